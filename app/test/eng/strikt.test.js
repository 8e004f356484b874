// Strict Open XML: the same vocabulary under the purl.oclc.org namespaces, read like a
// transitional document and never as an empty one; a main part in a vocabulary we do not
// know is refused with a sentence.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import './umgebung.js';
import * as G from '../fixtures/generator.js';
import * as ENG from '../../src/eng/index.js';
import { erkenne } from '../../src/eng/erkenne.js';
import { KORPUS } from '../fixtures/korpus.js';
import { KORPUS_RAND } from '../fixtures/korpus-rand.js';
import { uebersetzer } from '../../src/i18n/uebersetzen.js';
import { EN } from '../../src/i18n/woerterbuch.js';

// Transitional → Strict, as Word and Excel write it when saving "Strict Open XML"; the
// package's own vocabulary (content types, package relationships) is the same in both.
const strikt = (text) => text
  .replace(/http:\/\/schemas\.openxmlformats\.org\/(wordprocessingml|spreadsheetml|drawingml|officeDocument)\/2006\/([A-Za-z]+)/g, 'http://purl.oclc.org/ooxml/$1/$2')
  .replace(/<(w:document|workbook) /, '<$1 conformance="strict" ');
const striktePakete = (desc, format) => G.packe(G.teile(desc, format).map((d) => (d.text ? { ...d, text: strikt(d.text) } : d)));

const sicht = (dok) => (dok.typ === 'xlsx' ? ENG.xlsxModell(dok) : ENG.sammle(dok)).items.map((it) => [it.cont, it.rolle, it.text]);
const erkannt = (dok) => {
  const e = erkenne(dok, {}, null);
  return { err: e.err, nr: e.f.nr?.value, datum: e.f.datum?.value, pos: e.f.pos?.map((p) => [p.menge, p.preis, p.netto]), summen: e.f.summen?.map((s) => [s.art, s.b.v]) };
};

test('Strict-Dokumente aus Word und Excel lesen sich wie ihre gewöhnliche Fassung', async () => {
  const eintraege = [...KORPUS, ...KORPUS_RAND].filter((e) => e.format === 'docx' || e.format === 'xlsx');
  assert.ok(eintraege.length >= 10);
  for (const e of eintraege) {
    const leser = e.format === 'docx' ? ENG.oeffne : ENG.oeffneXlsx;
    const gewoehnlich = await leser(await G.erzeuge(e.desc, e.format));
    const s = await leser(await striktePakete(e.desc, e.format));
    if (e.blatt !== undefined) { gewoehnlich.blatt = e.blatt; s.blatt = e.blatt; }
    const items = sicht(s);
    assert.ok(items.some((it) => it[2] !== ''), e.id + ': nicht leer');
    assert.deepEqual(items, sicht(gewoehnlich), e.id);
    assert.deepEqual(erkannt(s), erkannt(gewoehnlich), e.id);
    if (e.format === 'docx') assert.equal(s.strikt, true, e.id + ': als Strict gekennzeichnet');
    else assert.equal(s.strikt, undefined);
  }
  assert.equal((await ENG.oeffne(await G.erzeuge(KORPUS[0].desc, 'docx'))).strikt, undefined);
});

test('Datumszellen als ISO-Datum (t="d") zeigen das Datum wie die Tabelle', async () => {
  const desc = { blaetter: [{ zeilen: [['Datum', { datum: '2026-12-10' }], ['Lieferung', { datum: '2026-02-28' }]] }] };
  const teile = G.teile(desc, 'xlsx').map((d) => (d.name === 'xl/worksheets/sheet1.xml'
    ? { ...d, text: strikt(d.text).replace(/<c r="B1"([^>]*)><v>\d+<\/v>/, '<c r="B1"$1 t="d"><v>2026-12-10T00:00:00</v>').replace(/<c r="B2"([^>]*)><v>\d+<\/v>/, '<c r="B2"$1 t="d"><v>2026-02-28</v>') }
    : { ...d, text: d.text && strikt(d.text) }));
  const dok = await ENG.oeffneXlsx(await G.packe(teile));
  assert.deepEqual([dok.blaetter[0].zellen['0:1'], dok.blaetter[0].zellen['1:1']], ['10.12.2026', '28.02.2026']);
});

test('ein Hauptteil in einem unbekannten Vokabular wird mit einem Satz abgelehnt, nie leer gelesen', async () => {
  const fremd = 'http://example.org/anderes-format';
  const docx = G.teile({ inhalt: ['Rechnung Nr. 1'] }, 'docx').map((d) => (d.name === 'word/document.xml'
    ? { ...d, text: `<?xml version="1.0"?><w:document xmlns:w="${fremd}"><w:body><w:p><w:r><w:t>Rechnung Nr. 1</w:t></w:r></w:p></w:body></w:document>` } : d));
  const { trText } = uebersetzer(EN, true);
  await assert.rejects(ENG.oeffne(await G.packe(docx)), (f) => {
    assert.equal(f.message, `Die Word-Datei wird nicht gelesen: ihr Hauptteil ist in einem unbekannten Format („${fremd}“).`);
    assert.equal(trText(f.message), `The Word file is not read: its main part is in an unknown format (“${fremd}”).`);
    return true;
  });
  const xlsx = G.teile({ blaetter: [{ zeilen: [['x']] }] }, 'xlsx').map((d) => (d.name === 'xl/workbook.xml' ? { ...d, text: d.text.replace('http://schemas.openxmlformats.org/spreadsheetml/2006/main', fremd) } : d));
  await assert.rejects(ENG.oeffneXlsx(await G.packe(xlsx)), (f) => {
    assert.equal(f.message, `Die Excel-Datei wird nicht gelesen: ihre Arbeitsmappe ist in einem unbekannten Format („${fremd}“).`);
    assert.equal(trText(f.message), `The Excel file is not read: its workbook is in an unknown format (“${fremd}”).`);
    return true;
  });
});

test('ein Teil eines Strict-Dokuments geht als Strict zurück ins Paket und liest sich wieder gleich', async () => {
  const { alsStrikt } = await import('../../src/eng/xml.js');
  const e = KORPUS.find((x) => x.format === 'docx');
  const teile = G.teile(e.desc, 'docx').map((d) => (d.text ? { ...d, text: strikt(d.text) } : d));
  const dok = await ENG.oeffne(await G.packe(teile));
  const zurueck = alsStrikt(new XMLSerializer().serializeToString(dok.parts['word/document.xml']));
  assert.match(zurueck, /xmlns:w="http:\/\/purl\.oclc\.org\/ooxml\/wordprocessingml\/main"/);
  assert.doesNotMatch(zurueck, /schemas\.openxmlformats\.org\/(wordprocessingml|officeDocument)/);
  const wieder = await ENG.oeffne(await G.packe(teile.map((d) => (d.name === 'word/document.xml' ? { ...d, text: zurueck } : d))));
  assert.deepEqual(sicht(wieder), sicht(dok));
});
