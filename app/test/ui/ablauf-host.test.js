// Processing in program mode where the host's answers decide: the reading copy of old
// formats and the PDF made through the office program, with the host's headers and refusals.
// The host is answered here by a stand-in, so that engines and failures which this machine
// cannot produce (Word, a busy Excel) are reachable; the PDF it hands back is real
// LibreOffice output of the same document. The real host is driven by app/e2e/ablauf.test.js.
import '../eng/umgebung.js';
import { test, before, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import * as G from '../fixtures/generator.js';
import { KORPUS } from '../fixtures/korpus.js';
import { verarbeite } from '../../src/ui/ablauf-verarbeite.js';
import { bauErgebnis } from '../../src/ui/ablauf-ergebnis.js';
import { pdfInfo } from '../../src/core/index.js';
import { oeffneXlsx } from '../../src/eng/index.js';
import { PRG } from '../../src/ui/programm.js';
import { save } from '../../src/ui/speicher.js';
import { kundenSetzen } from '../../src/ui/kunden.js';
import { loWandle } from '../../e2e/ablauf-hilfe.js';

const eintrag = (id) => KORPUS.find((e) => e.id === id);
const datei = (name, b) => ({ name, arrayBuffer: async () => b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength) });
const echtesFetch = globalThis.fetch;

let DOCX;
let DECKBLATT;
let PDF; // plain PDF (no PDF/A) of DOCX, as LibreOffice prints it through the host
before(async () => {
  DOCX = Buffer.from(await G.erzeuge(eintrag('d01-freiberufler-stunden').desc, 'docx'));
  DECKBLATT = Buffer.from(await G.erzeuge(eintrag('x07-excel-deckblatt').desc, 'xlsx'));
  PDF = new Uint8Array(loWandle([{ name: 'd01.docx', bytes: DOCX }], 'pdf', 'pdf').get('d01.docx'));
});
beforeEach(() => {
  kundenSetzen([]); save('kunden', []); save('buch', []); save('stamm', {});
  Object.assign(PRG, { da: true, word: false, excel: false, lo: true, aoo: false });
});
afterEach(() => {
  globalThis.fetch = echtesFetch;
  Object.assign(PRG, { da: false, word: false, excel: false, lo: false, aoo: false });
});

/** Answers the page's calls like the host; records each path. `antwort` (path) gives {status, body, headers}. */
function host(antwort) {
  const pfade = [];
  globalThis.fetch = async (pfad) => {
    pfade.push(pfad);
    const a = antwort(pfad);
    return new Response(a.body, { status: a.status ?? 200, headers: a.headers ?? {} });
  };
  return pfade;
}
const json = (status, wert) => ({ status, body: JSON.stringify(wert), headers: { 'Content-Type': 'application/json' } });
const pdfAntwort = (kopf) => ({ body: PDF, headers: { 'Content-Type': 'application/pdf', ...kopf } });

test('the host\'s PDF: engine headers, the layout hint when another suite made it, conversion to PDF/A-3 on building', async () => {
  const LAYOUT = (suite, es) => 'Die Rechnung wurde mit ' + suite + ' erstellt, die PDF hat aber LibreOffice erzeugt, weil ' + es
    + ' auf diesem Rechner nicht installiert ist. Layout bitte prüfen (Schriften, Zeilenumbrüche, Seitenumbruch).';
  const faelle = [
    { kopf: { 'X-Motor': 'lo', 'X-Motor-Name': 'LibreOffice', 'X-Ersteller': 'lo' }, hinweis: '' },
    { kopf: { 'X-Motor': 'lo', 'X-Motor-Name': 'LibreOffice', 'X-Ersteller': 'ms', 'X-Layout': 'abweichend' }, hinweis: LAYOUT('Microsoft Office', 'Microsoft Office') },
    { kopf: { 'X-Motor': 'lo', 'X-Motor-Name': 'LibreOffice', 'X-Ersteller': '', 'X-Layout': 'abweichend' }, hinweis: LAYOUT('einem anderen Programm', 'es') },
  ];
  for (const f of faelle) {
    const pfade = host(() => pdfAntwort(f.kopf));
    const a = { id: 'ahost01', docx: datei('Rechnung Müller.docx', DOCX), pdf: null };
    const { err, warn } = await verarbeite(a, { still: true });
    const fall = JSON.stringify(f.kopf);
    assert.deepEqual(err, [], fall);
    assert.deepEqual(pfade, ['api/pdf?typ=docx'], fall);
    assert.deepEqual([a.pdfAuto, a.motor, a.motorName, a.ersteller, a.pdfOk, a.zuPdfA], [true, 'lo', 'LibreOffice', f.kopf['X-Ersteller'], true, true], fall);
    assert.equal(a.layoutHinweis, f.hinweis, fall);
    assert.equal(warn.includes(f.hinweis), !!f.hinweis, fall);
    assert.equal(a.warteAufPdf, false);
  }
  // The plain PDF of the host becomes a PDF/A-3 when the e-invoice is built.
  const a = { id: 'ahost02', docx: datei('Rechnung Müller.docx', DOCX), pdf: null };
  host(() => pdfAntwort({ 'X-Motor': 'word', 'X-Motor-Name': 'Microsoft_Word', 'X-Ersteller': 'ms' }));
  assert.deepEqual((await verarbeite(a, { still: true })).err, []);
  assert.equal(a.motorName, 'Microsoft Word', 'underscores of the header are spaces');
  const r = await bauErgebnis(a);
  const info = await pdfInfo(r.dateien.find((d) => d.name === 'Rechnung Müller.pdf').data);
  assert.deepEqual([info.part, info.conf], [3, 'B']);
});

test('no PDF is asked for in a preview, without an office program for the type, or with errors; a refusal of the host names the program', async () => {
  const pfade = host(() => pdfAntwort({ 'X-Motor': 'lo' }));
  const vorschau = { id: 'ahost03', docx: datei('a.docx', DOCX) };
  await verarbeite(vorschau, { still: true, vorschau: true });
  PRG.lo = false;
  const ohneOffice = { id: 'ahost04', docx: datei('a.docx', DOCX) };
  await verarbeite(ohneOffice, { still: true });
  assert.deepEqual(pfade, []);
  assert.deepEqual([vorschau.warteAufPdf, ohneOffice.warteAufPdf], [true, true], 'both wait for a PDF dropped by the user');

  PRG.lo = true;
  const faelle = [
    // Only LibreOffice is there: it is the program the message names, not the one the file suggests.
    [json(503, { fehler: 'LibreOffice ist gerade beschäftigt. Bitte gleich noch einmal versuchen.' }), 'a.docx', 'PDF über LibreOffice: LibreOffice ist gerade beschäftigt. Bitte gleich noch einmal versuchen.'],
    [{ status: 500, body: 'kaputt' }, 'a.docx', 'PDF über LibreOffice: Das Programm hat die Anfrage abgelehnt (Fehler 500). Bitte es noch einmal versuchen; hilft das nicht, Tarvelo neu starten.'],
    [json(500, { fehler: 'soffice lief zu lange.' }), 'a.odt', null],
  ];
  for (const [antwort, name, erwartet] of faelle) {
    host(() => antwort);
    const bytes = name.endsWith('.odt') ? Buffer.from(await G.erzeuge(eintrag('o08-odt-rahmen').desc, 'odt')) : DOCX;
    const a = { id: 'ahost05', docx: datei(name, bytes) };
    const { err } = await verarbeite(a, { still: true });
    assert.deepEqual(err, [erwartet ?? 'PDF über LibreOffice: soffice lief zu lange.'], name);
    assert.equal(a.warteAufPdf, false, 'a job with errors waits for nothing');
  }
});

test('a workbook of several sheets: the invoice sheet is asked for, and the office program gets a copy in which only that sheet is visible', async () => {
  const BLAETTER = 'LibreOffice würde alle Blätter in die PDF übernehmen';
  for (const [prg, motor] of [[{ excel: false }, 'lo'], [{ excel: true }, 'lo'], [{ excel: true }, 'excel']]) {
    Object.assign(PRG, prg);
    const pfade = [];
    const koerper = [];
    globalThis.fetch = async (pfad, opt) => {
      pfade.push(pfad);
      koerper.push(opt.body);
      return new Response(PDF, { headers: { 'Content-Type': 'application/pdf', 'X-Motor': motor, 'X-Motor-Name': motor === 'lo' ? 'LibreOffice' : 'Microsoft Excel', 'X-Ersteller': 'ms' } });
    };
    const a = { id: 'ahost06', docx: datei('Mit Deckblatt.xlsx', DECKBLATT) };
    const { err } = await verarbeite(a, { still: true });
    assert.deepEqual(pfade, ['api/pdf?typ=xlsx&blatt=Rechnung'], motor);
    assert.ok(!err.some((e) => e.includes(BLAETTER)), motor + ' ' + err.join(' | '));
    // The file dropped keeps both sheets; what the host converts shows the invoice sheet alone.
    assert.deepEqual((await oeffneXlsx(DECKBLATT)).blaetter.map((b) => b.name), ['Deckblatt', 'Rechnung']);
    assert.deepEqual((await oeffneXlsx(koerper[0])).blaetter.map((b) => b.name), ['Rechnung'], motor);
  }
});

test('old formats in program mode: the reading copy in the format the host names, and its failure', async () => {
  const pfade = host((p) => (p.startsWith('api/lesekopie') ? { body: DOCX, headers: { 'X-Format': 'DOCX' } } : pdfAntwort({ 'X-Motor': 'lo', 'X-Motor-Name': 'LibreOffice' })));
  const a = { id: 'ahost07', docx: datei('Alt.doc', new Uint8Array([0xd0, 0xcf, 0x11, 0xe0])) };
  const { err } = await verarbeite(a, { still: true });
  assert.deepEqual(err, []);
  assert.deepEqual(pfade, ['api/lesekopie?typ=doc', 'api/pdf?typ=doc'], 'the original goes to the office program, not the copy');
  assert.equal(a.inv.nr, '2026-0142');

  const faelle = [
    [json(422, { fehler: 'Die Datei ist beschädigt.' }), 'Lesekopie: Die Datei ist beschädigt.'],
    [{ status: 502, body: '' }, 'Lesekopie: Das Programm hat die Anfrage abgelehnt (Fehler 502). Bitte es noch einmal versuchen; hilft das nicht, Tarvelo neu starten.'],
  ];
  for (const [antwort, erwartet] of faelle) {
    host(() => antwort);
    assert.deepEqual((await verarbeite({ id: 'ahost08', docx: datei('Alt.RTF', new Uint8Array([123])) }, { still: true })).err, [erwartet]);
  }
});
