// The batch without a browser: the pre-check cache and its keys, the table's texts, and the
// run through a stand-in host (its PDF is real LibreOffice output of the same document), with
// the failures that must not lose a result: a move refused, a result name taken, a Stopp.
// The real host, LibreOffice and Chromium drive the same code in app/e2e/stapel.test.js.
import '../eng/umgebung.js';
import { test, before, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import * as G from '../fixtures/generator.js';
import { KORPUS } from '../fixtures/korpus.js';
import { loWandle } from '../../e2e/ablauf-hilfe.js';
import { PRG } from '../../src/ui/programm.js';
import { save } from '../../src/ui/speicher.js';
import { kundenSetzen } from '../../src/ui/kunden.js';
import { ABL, listeAbgleichen, schluessel } from '../../src/ui/stapel-zustand.js';
import { startKnopf, infoZeile, zeileHtml, tabelleHtml, fortschrittHtml, LEER } from '../../src/ui/stapel-ansicht.js';
import { laufDurch, ANGEHALTEN } from '../../src/ui/stapel-lauf.js';
import { eintragZeile, laufSchluss } from '../../src/ui/stapel-kopflos.js';
import { eurUI } from '../../src/ui/ablauf-format.js';
import { berechne } from '../../src/core/index.js';
import { rechnung } from '../core/beispiele.js';

const echtesFetch = globalThis.fetch;
const f = (name, mehr = {}) => ({ name, groesse: 100, geaendert: 1000, offen: false, belegt: [], ...mehr });

test('the cache keeps an unchanged file and checks it anew when name, size, time, open flag, occupied names or its PDF change', () => {
  const cache = new Map();
  const erst = listeAbgleichen(cache, [f('A.docx'), f('A (1).pdf'), f('Allein.pdf'), f('B.xlsx')], ['notiz.txt']);
  assert.deepEqual(erst.liste.map((e) => [e.f.name, e.pdfF?.name ?? null, e.status]), [['A.docx', 'A (1).pdf', 'pruefe'], ['B.xlsx', null, 'pruefe']]);
  assert.deepEqual(erst.pdfAllein, ['Allein.pdf']);
  assert.deepEqual(erst.andere, ['notiz.txt']);
  for (const e of erst.liste) e.status = 'bereit';
  const faelle = [
    ['unchanged', f('B.xlsx'), null, 'bereit'],
    ['size', f('B.xlsx', { groesse: 101 }), null, 'pruefe'],
    ['time', f('B.xlsx', { geaendert: 2000 }), null, 'pruefe'],
    ['open flag', f('B.xlsx', { offen: true }), null, 'pruefe'],
    ['occupied names', f('B.xlsx', { belegt: ['B.pdf'] }), null, 'pruefe'],
    ['its PDF', f('B.xlsx'), f('B.pdf'), 'pruefe'],
  ];
  for (const [fall, datei, pdf, status] of faelle) {
    const c = new Map([['B.xlsx', { ...erst.liste[1], status: 'bereit', key: schluessel(f('B.xlsx'), null) }]]);
    const r = listeAbgleichen(c, [datei, ...(pdf ? [pdf] : [])]);
    assert.equal(r.liste[0].status, status, fall);
  }
  const weg = listeAbgleichen(cache, [f('B.xlsx')]);
  assert.deepEqual([...cache.keys()], ['B.xlsx'], 'a file no longer listed leaves the cache');
  assert.equal(weg.liste[0].status, 'bereit');
});

test('START label, disabled state and information line', () => {
  const abl = (liste, mehr = {}) => ({ liste, laeuft: false, pdfAllein: [], andere: [], fehlerListe: '', ...mehr });
  const e = (status) => ({ status, f: f('x.docx') });
  assert.deepEqual(startKnopf(abl([e('bereit')])), { text: '▶ START (1 Rechnung)', aus: false });
  assert.deepEqual(startKnopf(abl([e('bereit'), e('bereit'), e('fehler')])), { text: '▶ START (2 Rechnungen)', aus: false });
  assert.deepEqual(startKnopf(abl([e('fehler')])), { text: '▶ START (0 Rechnungen)', aus: true });
  assert.deepEqual(startKnopf(abl([e('bereit'), e('pruefe')])), { text: '⏳ Vorprüfung läuft …', aus: true });
  assert.deepEqual(startKnopf(abl([e('bereit')], { laeuft: true })), { text: '⏳ Verarbeitung läuft …', aus: true });
  assert.equal(infoZeile(abl([e('fehler'), e('bereit')], { pdfAllein: ['a.pdf', 'b.pdf'], andere: ['n.txt'] })),
    '1 mit Fehler, bleibt in INPUT (nach dem Korrigieren automatisch neu geprüft) · PDF ohne Rechnungsdatei: a.pdf, b.pdf · Nicht unterstützt: n.txt');
  assert.equal(infoZeile(abl([e('fehler'), e('fehler')])), '2 mit Fehler, bleiben in INPUT (nach dem Korrigieren automatisch neu geprüft)');
  assert.equal(infoZeile(abl([e('fehler')], { laeuft: true })), 'Bitte warten, Office arbeitet im Hintergrund.');
  assert.equal(tabelleHtml(abl([])), '<p class="hint">' + LEER + '</p>');
});

test('a row shows total and result kind only for an entry not in error; messages, error report and the copy button below', () => {
  const inv = rechnung({ nr: 'R-1', datum: '2026-12-05', format: 'xrechnung' });
  const gesamt = eurUI(berechne(inv).brutto);
  const bereit = zeileHtml({ status: 'bereit', f: f('R.docx'), pdfF: f('R.pdf'), a: { inv }, err: [], warn: [] }, 0);
  assert.match(bereit, /R-1<\/span><br><small>05\.12\.2026/);
  assert.match(bereit, /\+ <span data-notr>R\.pdf<\/span>/);
  assert.ok(bereit.includes('<td class="num">' + gesamt + '</td>'), bereit);
  assert.match(bereit, /XRechnung \+ ZUGFeRD-PDF/);
  assert.doesNotMatch(bereit, /stapelMeld/);
  const fehler = zeileHtml({ status: 'fehler', f: f('R.xlsx'), a: { inv, r: { rundung: [{ ref: 'D9' }] } }, err: ['kaputt'], warn: ['achtung'] }, 3,
    { fehlerbericht: () => '<button data-fb></button>' });
  assert.ok(!fehler.includes(gesamt) && !fehler.includes('XRechnung'), fehler);
  assert.match(fehler, /✕ bleibt in INPUT/);
  assert.match(fehler, /✕ kaputt.*! achtung.*data-fb.*data-korr="3">Korrigierte Kopie mit RUNDEN erzeugen/s);
  assert.doesNotMatch(zeileHtml({ status: 'fertig', f: f('R.docx'), a: { inv }, err: [], warn: ['w'] }, 0), /stapelMeld/, 'a done entry has no message row');
  const p = fortschrittHtml({ n: 3, gesamt: 5, datei: 'C.docx', start: 0, stopp: false }, 20000);
  assert.match(p, /3 von 5: <b data-notr>C\.docx<\/b>/);
  assert.match(p, /bisher 0:20 · noch etwa 0:30/);
  assert.match(p, /data-stopp>Stopp</);
});

// ---------------------------------------------------------------- the run through a stand-in host

let DOCX;
let PDF;
before(async () => {
  DOCX = Buffer.from(await G.erzeuge(KORPUS.find((e) => e.id === 'd05-rabatt-spalte').desc, 'docx'));
  PDF = new Uint8Array(loWandle([{ name: 'd05.docx', bytes: DOCX }], 'pdf', 'pdf').get('d05.docx'));
});
beforeEach(() => {
  kundenSetzen([]); save('kunden', []); save('buch', []); save('stamm', {});
  Object.assign(PRG, { da: true, word: false, excel: false, lo: true, aoo: false });
  ABL.stopp = false;
});
afterEach(() => {
  globalThis.fetch = echtesFetch;
  Object.assign(PRG, { da: false, word: false, excel: false, lo: false, aoo: false });
  ABL.stopp = false;
});

/** The host for the run: INPUT holds DOCX under every name; `weigern` (path) → {status, fehler} or null. */
function host(weigern = () => null) {
  const wege = [];
  const gespeichert = new Map();
  globalThis.fetch = async (pfad, opt = {}) => {
    wege.push(decodeURIComponent(pfad));
    const nein = weigern(decodeURIComponent(pfad));
    if (nein) return new Response(JSON.stringify({ fehler: nein.fehler }), { status: nein.status, headers: { 'Content-Type': 'application/json' } });
    if (pfad.startsWith('api/eingang/datei')) return new Response(DOCX);
    if (pfad.startsWith('api/pdf/vorab')) return Response.json({ vorgemerkt: true });
    if (pfad.startsWith('api/pdf')) return new Response(PDF, { headers: { 'X-Motor': 'lo', 'X-Motor-Name': 'LibreOffice', 'X-Ersteller': '' } });
    if (pfad.startsWith('api/ausgang')) gespeichert.set(decodeURIComponent(pfad), opt.body);
    return Response.json({});
  };
  return { wege, gespeichert };
}

const eintragFuer = (name, status = 'bereit', err = []) => ({ key: name, f: f(name), pdfF: null, status, err, warn: [], a: null });

test('a run converts the ready entries in order, skips the faulty one, and a refused move leaves the invoice done with its problem', async () => {
  const h = host((p) => (p === 'api/erledigt?name=C.docx' ? { status: 500, fehler: 'Das Original konnte nicht verschoben werden.' } : null));
  const liste = [eintragFuer('A.docx'), eintragFuer('B.docx', 'fehler', ['B ist kaputt.']), eintragFuer('C.docx')];
  const gemeldet = [];
  const lauf = await laufDurch(liste, { melde: (art, x) => gemeldet.push(art + (x?.n ? x.n : '')) });
  assert.deepEqual(lauf.eintraege.map((e) => [e.e.f.name, e.ok, !!e.uebersprungen]), [['A.docx', true, false], ['B.docx', false, true], ['C.docx', true, false]]);
  assert.deepEqual(lauf.eintraege[1].grund, ['B ist kaputt.']);
  assert.deepEqual(lauf.eintraege[0].verschoben, ['A.docx']);
  assert.deepEqual(lauf.eintraege[2].verschoben, []);
  assert.deepEqual(lauf.eintraege[2].probleme, ['Das Original konnte nicht verschoben werden.']);
  assert.deepEqual(liste.map((e) => e.status), ['fertig', 'fehler', 'fertig']);
  assert.deepEqual(gemeldet, ['beginn1', 'eintrag', 'beginn2', 'eintrag', 'ende']);
  const ablage = h.wege.filter((p) => /^api\/(ausgang|erledigt|pdf)/.test(p));
  assert.deepEqual(ablage, [
    'api/pdf/vorab?typ=docx&weitere=1', 'api/pdf/vorab?typ=docx', 'api/pdf?typ=docx',
    'api/ausgang?name=A.pdf', 'api/erledigt?name=A.docx', 'api/ausgang?name=A - Prüfbericht.html&ziel=bericht',
    'api/pdf?typ=docx', 'api/ausgang?name=C.pdf', 'api/erledigt?name=C.docx', 'api/ausgang?name=C - Prüfbericht.html&ziel=bericht',
    'api/ausgang?name=' + lauf.datei + '&ziel=bericht',
  ]);
  assert.match(lauf.datei, /^Prüflauf \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.html$/);
  const bericht = new TextDecoder().decode(h.gespeichert.get('api/ausgang?name=' + lauf.datei + '&ziel=bericht'));
  assert.match(bericht, /✕ nicht verarbeitet, bleibt in INPUT/);
  assert.match(bericht, /Das Original konnte nicht verschoben werden\./);
  assert.equal(laufSchluss(lauf).code, 1);
  assert.equal(eintragZeile(lauf.eintraege[0]), '✓ A.docx → A.pdf');
  assert.equal(eintragZeile(lauf.eintraege[1]), '– B.docx (nicht verarbeitet): B ist kaputt.');
  assert.equal(eintragZeile(lauf.eintraege[2]), '✓ C.docx → C.pdf (Das Original konnte nicht verschoben werden.)');
});

test('a taken result name fails the entry and moves nothing; "Stopp" skips the rest; a run report that cannot be stored is told', async () => {
  const h = host((p) => {
    if (p === 'api/ausgang?name=A.pdf') return { status: 409, fehler: '„A.pdf“ gibt es im OUTPUT-Ordner schon. Es wird nichts überschrieben.' };
    if (p.includes('Prüflauf')) return { status: 500, fehler: 'Schreiben nicht möglich: Platte voll' };
    return null;
  });
  const liste = [eintragFuer('A.docx'), eintragFuer('B.docx'), eintragFuer('C.docx')];
  const lauf = await laufDurch(liste, { melde: (art, x) => { if (art === 'beginn' && x.n === 2) ABL.stopp = true; } });
  assert.deepEqual(lauf.eintraege.map((e) => [e.e.f.name, e.ok]), [['A.docx', false], ['B.docx', true], ['C.docx', false]]);
  assert.deepEqual(lauf.eintraege[0].grund, ['„A.pdf“ gibt es im OUTPUT-Ordner schon. Es wird nichts überschrieben.']);
  assert.ok(!h.wege.includes('api/erledigt?name=A.docx'), 'nothing moved for a failed entry');
  assert.deepEqual(lauf.eintraege[2].grund, [ANGEHALTEN]);
  assert.equal(liste[2].status, 'bereit', 'a stopped entry stays ready for the next run');
  assert.equal(lauf.datei, '');
  assert.equal(lauf.dateiFehler, 'Schreiben nicht möglich: Platte voll');
  assert.match(laufSchluss(lauf).text, /^Lauf: 1 von 3 Rechnungen verarbeitet, 2 bleiben in INPUT · Prüfbericht des Laufs konnte nicht gespeichert werden: Schreiben/);
});
