// Workbooks of several sheets through the workflow in program mode: the host is given a
// copy in which only the invoice sheet is visible, real LibreOffice converts exactly that
// copy, and the PDF holds the invoice sheet's pages only (pdfinfo, pdftotext). The host
// is a stand-in that hands the bytes it receives to LibreOffice.
import '../eng/umgebung.js';
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as G from '../fixtures/generator.js';
import { KORPUS_ZAHLUNG, FREMDE_BLAETTER } from '../fixtures/korpus-zahlung.js';
import { fassungen } from '../eng/korpus-hilfe.js';
import { verarbeite } from '../../src/ui/ablauf-verarbeite.js';
import { PRG } from '../../src/ui/programm.js';
import { save } from '../../src/ui/speicher.js';
import { kundenSetzen } from '../../src/ui/kunden.js';
import { nurBlatt, E_BLATT_UNKLAR, oeffneXlsx, oeffneOds } from '../../src/eng/index.js';
import { loWandle } from '../../e2e/ablauf-hilfe.js';
import { unzip } from '../../src/core/index.js';

const datei = (name, b) => ({ name, arrayBuffer: async () => b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength) });
const echtesFetch = globalThis.fetch;
const LEER_PDF = 'Bitte später noch einmal.';

beforeEach(() => {
  kundenSetzen([]); save('kunden', []); save('buch', []); save('stamm', {});
  Object.assign(PRG, { da: true, word: false, excel: false, lo: true, aoo: false });
});
afterEach(() => {
  globalThis.fetch = echtesFetch;
  Object.assign(PRG, { da: false, word: false, excel: false, lo: false, aoo: false });
});

/** Stand-in host: records each PDF request's body; answers with `pdf(name)` or a refusal. */
function host(pdf) {
  const bodies = [];
  globalThis.fetch = async (pfad, opt) => {
    bodies.push({ pfad, body: new Uint8Array(opt.body) });
    const p = pdf(bodies.length - 1);
    if (!p) return new Response(JSON.stringify({ fehler: LEER_PDF }), { status: 503, headers: { 'Content-Type': 'application/json' } });
    return new Response(p, { headers: { 'Content-Type': 'application/pdf', 'X-Motor': 'lo', 'X-Motor-Name': 'LibreOffice', 'X-Ersteller': 'lo' } });
  };
  return bodies;
}

const seiten = (pdf, ordner, name) => {
  const p = join(ordner, name + '.pdf');
  writeFileSync(p, pdf);
  return {
    seiten: Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [p], { encoding: 'utf8' }))[1]),
    text: execFileSync('pdftotext', ['-layout', p, '-'], { encoding: 'utf8' }),
  };
};

test('cover + invoice and invoice + time sheet, also as LibreOffice wrote them: the PDF holds the invoice sheet only', async () => {
  const mappen = KORPUS_ZAHLUNG.filter((e) => FREMDE_BLAETTER[e.id]);
  const varianten = (await fassungen(mappen)).map((v, k) => ({ ...v, name: `${v.eintrag.id}-${k}.${v.format === 'ods' ? 'ods' : 'xlsx'}` }));
  // First pass: what the page sends to the host for each workbook.
  const gesendet = [];
  for (const v of varianten) {
    const bodies = host(() => null);
    const { err } = await verarbeite({ id: 'bl', docx: datei(v.name, v.bytes) }, { still: true });
    assert.equal(err.length, 1, v.name + ': ' + err.join(' | '));
    assert.match(err[0], new RegExp('^PDF über .*: ' + LEER_PDF), v.name);
    assert.equal(bodies.length, 1, v.name);
    assert.match(bodies[0].pfad, /^api\/pdf\?typ=(xlsx|ods)&blatt=Rechnung$/, v.name);
    gesendet.push({ name: 'kopie-' + v.name, bytes: bodies[0].body });
  }
  // Real LibreOffice converts what the host was given, and, to compare, the workbook as it is.
  const pdfs = loWandle([...gesendet, ...varianten.map((v) => ({ name: 'ganz-' + v.name, bytes: v.bytes }))], 'pdf', 'pdf');
  const ordner = mkdtempSync(join(tmpdir(), 'blaetter-'));
  try {
    for (const [k, v] of varianten.entries()) {
      const kopie = seiten(pdfs.get('kopie-' + v.name), ordner, 'kopie-' + k);
      const ganz = seiten(pdfs.get('ganz-' + v.name), ordner, 'ganz-' + k);
      assert.equal(kopie.seiten, 1, v.name + ': the invoice sheet is one page');
      assert.ok(ganz.seiten > kopie.seiten, v.name + ': the whole workbook prints more pages: ' + ganz.seiten);
      for (const fremd of FREMDE_BLAETTER[v.eintrag.id]) {
        assert.ok(ganz.text.includes(fremd), v.name + ': the other sheet prints when visible: ' + fremd);
        assert.ok(!kopie.text.includes(fremd), v.name + ': the other sheet is not in the invoice PDF: ' + fremd);
      }
      // Second pass: the host answers with that PDF and the workflow's PDF check compares as before.
      host(() => pdfs.get('kopie-' + v.name));
      const a = { id: 'bl2', docx: datei(v.name, v.bytes) };
      const { err } = await verarbeite(a, { still: true });
      assert.deepEqual(err, [], v.name);
      assert.equal(a.pdfOk, true, v.name);
      assert.ok(kopie.text.includes(a.inv.nr), v.name);
    }
  } finally {
    rmSync(ordner, { recursive: true, force: true });
  }
});

test('two sheets that both read as an invoice: refused naming both, nothing is converted', async () => {
  const m02 = KORPUS_ZAHLUNG.find((e) => e.id === 'm02-mappe-stundenzettel');
  const [rechnung] = m02.desc.blaetter;
  const bytes = await G.erzeuge({ blaetter: [rechnung, { ...rechnung, name: 'Rechnung (2)' }] }, 'xlsx');
  const bodies = host(() => null);
  const { err } = await verarbeite({ id: 'bl3', docx: datei('Zwei Rechnungen.xlsx', bytes) }, { still: true });
  assert.deepEqual(err, [E_BLATT_UNKLAR(['Rechnung', 'Rechnung (2)'])]);
  assert.deepEqual(bodies, []);
});

test('the copy: only the named sheet visible, the active tab on it, every other part unchanged; an unknown sheet is refused', async () => {
  const desc = { blaetter: [
    { name: 'Deckblatt', zeilen: [['Deckblatt']] },
    { name: 'Kalkulation', versteckt: true, zeilen: [['intern']] },
    { name: 'Rechnung & Co', zeilen: [['Rechnung Nr. 1']] },
    { name: 'Stunden', zeilen: [['Mo', 8]] },
  ] };
  for (const [typ, oeffnen] of [['xlsx', oeffneXlsx], ['ods', oeffneOds]]) {
    const roh = await G.erzeuge(desc, typ);
    const kopie = await nurBlatt(roh, typ, 'Rechnung & Co');
    assert.deepEqual((await oeffnen(kopie)).blaetter.map((b) => b.name), ['Rechnung & Co'], typ);
    assert.deepEqual((await oeffnen(roh)).blaetter.map((b) => b.name), ['Deckblatt', 'Rechnung & Co', 'Stunden'], typ + ': the original is untouched');
    await assert.rejects(nurBlatt(roh, typ, 'Fehlt'), { message: 'Das Rechnungsblatt „Fehlt“ steht nicht in der Arbeitsmappe.' });
  }
  const teile = await unzip(await nurBlatt(await G.erzeuge(desc, 'xlsx'), 'xlsx', 'Stunden'));
  const mappe = new TextDecoder().decode(teile.find((m) => m.name === 'xl/workbook.xml').data);
  assert.equal((mappe.match(/state="hidden"/g) ?? []).length, 3, mappe);
  assert.match(mappe, /<workbookView activeTab="3"\/>/);
});
