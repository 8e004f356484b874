import { test } from 'node:test';
import assert from 'node:assert/strict';
import './umgebung.js';
import * as G from '../fixtures/generator.js';
import * as ENG from '../../src/eng/index.js';
import { ownNodes, pText, setRange, setText, appendRun } from '../../src/eng/modell.js';

const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const zeile = (it) => [it.cont, it.box ?? '', it.text];

// Generated .docx, the same written again by LibreOffice, and LibreOffice's .odt of it.
async function dreiFassungen(desc) {
  const docx = await G.erzeuge(desc, 'docx');
  const lo = await G.loFassungen([
    { id: 'docx', bytes: docx, von: 'docx', nach: 'docx' },
    { id: 'odt', bytes: docx, von: 'docx', nach: 'odt' },
  ]);
  return [
    ['erzeugt', await ENG.oeffne(docx)],
    ['LibreOffice .docx', await ENG.oeffne(lo.get('docx'))],
    ['LibreOffice .odt', await ENG.oeffneOdt(lo.get('odt'))],
  ];
}

test('Textfeld steht vor seinem Anker, Choice und Fallback werden einmal gelesen', async () => {
  const desc = { inhalt: [
    'Oben',
    { p: ['Anker vorne ', { box: ['Max Muster GmbH', 'Hauptstraße 1'] }, 'und hinten'] },
    'Unten',
  ] };
  for (const [name, dok] of await dreiFassungen(desc)) {
    const { items } = ENG.sammle(dok);
    const texte = items.filter((i) => i.text).map(zeile);
    assert.deepEqual(texte, [
      ['body', '', 'Oben'],
      ['tb', 'tb0', 'Max Muster GmbH'],
      ['tb', 'tb0', 'Hauptstraße 1'],
      ['body', '', 'Anker vorne und hinten'],
      ['body', '', 'Unten'],
    ], name);
    items.forEach((it, k) => assert.equal(it.i, k));
  }
  // a VML-only box (older Word) reads the same; two boxes get running identifiers
  const dok = await ENG.oeffne(await G.erzeuge({ inhalt: [{ p: ['A', { box: ['eins'], nurVml: true }, { box: ['zwei'] }] }] }, 'docx'));
  assert.deepEqual(ENG.sammle(dok).items.map(zeile), [['tb', 'tb0', 'eins'], ['tb', 'tb1', 'zwei'], ['body', '', 'A']]);
});

test('Tab, Zeilenumbruch, geschütztes Leerzeichen und was nicht zum Text gehört', async () => {
  const desc = { inhalt: [
    { p: ['Rechnung', { tab: 1 }, 'Nr. 1'] },
    { p: ['Zeile eins', { br: 1 }, 'Zeile zwei'] },
    { p: ['Betrag\u00a0100,00\u00a0€'] },
    { p: ['alt', { del: 'gelöscht' }, { ins: ' neu' }, ' ', { link: 'www.example.org' }] },
    { p: ['Kunde: ', { sdt: 'K-100' }, '   '] },
  ] };
  for (const [name, dok] of await dreiFassungen(desc)) {
    const texte = ENG.sammle(dok).items.map((i) => i.text);
    assert.deepEqual(texte, ['Rechnung\tNr. 1', 'Zeile eins\nZeile zwei', 'Betrag 100,00 €',
      'alt neu www.example.org', 'Kunde: K-100'], name);
  }
  // field instructions and symbols give nothing, the field's result and a no-break hyphen do
  const dok = await ENG.oeffne(await G.erzeuge({ inhalt: [{ p: ['Seite ', { feld: ' PAGE ', wert: '1' }, ' A', { nbh: 1 }, 'B',
    { roh: '<w:r><w:sym w:font="Wingdings" w:char="F04A"/><w:softHyphen/></w:r>' }] }] }, 'docx'));
  assert.equal(ENG.sammle(dok).items[0].text, 'Seite 1 A-B');
});

test('Kopfzeilen in Paketreihenfolge, dann Text, dann Fußzeilen; Fußnoten fehlen', async () => {
  const fussnote = {
    name: 'word/footnotes.xml',
    text: `<w:footnotes xmlns:w="${W}"><w:footnote w:id="1"><w:p><w:r><w:t>Fußnote</w:t></w:r></w:p></w:footnote></w:footnotes>`,
  };
  const desc = { koepfe: [['Kopf eins'], ['Kopf zwei a', 'Kopf zwei b']], fuesse: [['Fuß eins']], inhalt: ['Text'], extraTeile: [fussnote] };
  const dok = await ENG.oeffne(await G.erzeuge(desc, 'docx'));
  assert.deepEqual(Object.keys(dok.parts).sort(), ['word/document.xml', 'word/footer1.xml', 'word/header1.xml', 'word/header2.xml']);
  assert.deepEqual(ENG.sammle(dok).items.map((i) => [i.cont, i.text]),
    [['header', 'Kopf eins'], ['header', 'Kopf zwei a'], ['header', 'Kopf zwei b'], ['body', 'Text'], ['footer', 'Fuß eins']]);
  assert.ok(dok.files.some((f) => f.name === 'word/footnotes.xml'), 'das Paket bleibt vollständig');
  // LibreOffice writes the parts again (its own names and order): all headers still come first
  const lo = await G.loFassungen([{ id: 'd', bytes: G.erzeuge(desc, 'docx'), von: 'docx', nach: 'docx' }]);
  const items = ENG.sammle(await ENG.oeffne(lo.get('d'))).items.filter((i) => i.text);
  const art = items.map((i) => i.cont);
  assert.deepEqual(art, [...art].sort((a, b) => ['header', 'body', 'footer'].indexOf(a) - ['header', 'body', 'footer'].indexOf(b)));
  assert.deepEqual(items.filter((i) => i.cont === 'header').map((i) => i.text).sort(), ['Kopf eins', 'Kopf zwei a', 'Kopf zwei b']);
  assert.deepEqual(items.filter((i) => i.cont !== 'header').map((i) => i.text), ['Text', 'Fuß eins']);
});

test('verschachtelte Tabelle bekommt den höheren Index, die äußere Zelle listet sie nicht', async () => {
  const desc = { inhalt: [{ tabelle: [
    ['außen A', { bl: ['vor innen', { tabelle: [['i1', 'i2'], ['i3', 'i4']] }, 'nach innen'] }],
    ['außen C', 'außen D'],
  ] }, 'dazwischen', { tabelle: [['zweite']] }] };
  for (const [name, dok] of await dreiFassungen(desc)) {
    const { items, tables } = ENG.sammle(dok);
    assert.equal(tables.length, 3, name);
    assert.deepEqual(tables.map((t) => t.ti), [0, 1, 2]);
    const zelle = tables[0].rows[0].cells[1];
    assert.deepEqual(zelle.paras.map((p) => p.text), ['vor innen', 'nach innen'], name);
    assert.deepEqual(tables[1].rows.map((r) => r.cells.map((c) => c.paras.map((p) => p.text).join())), [['i1', 'i2'], ['i3', 'i4']]);
    const i4 = items.find((i) => i.text === 'i4');
    assert.deepEqual([i4.ti, i4.ri, i4.ci], [1, 1, 1]);
    assert.equal(tables[2].rows[0].cells[0].paras[0].text, 'zweite');
    // cell paragraphs are the very items of the list
    assert.equal(items[zelle.paras[0].i], zelle.paras[0]);
  }
});

test('Inhaltssteuerelemente um Blöcke, Zeilen und Zellen werden gelesen', async () => {
  const zeileSdt = `<w:sdt><w:sdtContent><w:tr><w:tc><w:p><w:r><w:t>Zeile im Feld</w:t></w:r></w:p></w:tc>`
    + `<w:sdt><w:sdtContent><w:tc><w:p><w:r><w:t>Zelle im Feld</w:t></w:r></w:p></w:tc></w:sdtContent></w:sdt></w:tr></w:sdtContent></w:sdt>`;
  const desc = { inhalt: [{ sdt: ['im Block'] }, { roh: `<w:tbl><w:tr><w:tc><w:p><w:r><w:t>normal</w:t></w:r></w:p></w:tc></w:tr>${zeileSdt}</w:tbl>` }] };
  const { tables, items } = ENG.sammle(await ENG.oeffne(await G.erzeuge(desc, 'docx')));
  assert.equal(items[0].text, 'im Block');
  assert.deepEqual(tables[0].rows.map((r) => r.cells.map((c) => c.paras[0].text)), [['normal'], ['Zeile im Feld', 'Zelle im Feld']]);
});

function absatz(xml) {
  const doc = new DOMParser().parseFromString(`<w:p xmlns:w="${W}">${xml}</w:p>`, 'application/xml');
  return doc.documentElement;
}
const serial = (p) => new XMLSerializer().serializeToString(p);

test('setRange über drei Läufe: ein Lauf trägt den neuen Text, die anderen verlieren ihre Teile', () => {
  const p = absatz('<w:r><w:rPr><w:b/></w:rPr><w:t>Nr. 20</w:t></w:r><w:r><w:t>26-00</w:t></w:r><w:r><w:t>42</w:t></w:r><w:r><w:t> vom</w:t></w:r>');
  assert.equal(pText(p), 'Nr. 2026-0042 vom');
  assert.equal(setRange(p, 4, 13, '{{nr}}'), true);
  assert.equal(pText(p), 'Nr. {{nr}} vom');
  const t = [...p.getElementsByTagNameNS(W, 't')];
  assert.deepEqual(t.map((x) => x.textContent), ['Nr. {{nr}}', '', '', ' vom']);
  assert.equal(t[0].parentNode.getElementsByTagNameNS(W, 'b').length, 1, 'Formatierung des ersten Laufs');
  assert.equal(t[1].getAttributeNS('http://www.w3.org/XML/1998/namespace', 'space'), 'preserve');
  assert.equal(setRange(p, 50, 60, 'x'), false);
});

test('setRange ersetzt virtuelle Stücke, setText und appendRun', () => {
  const p = absatz('<w:r><w:t>A</w:t><w:tab/><w:t>B</w:t></w:r>');
  setRange(p, 1, 2, ': ');
  assert.equal(pText(p), 'A: B');
  const q = absatz('<w:r><w:tab/><w:t>x</w:t></w:r>');
  setRange(q, 0, 1, 'neu');
  assert.equal(pText(q), 'neux');
  assert.equal(q.getElementsByTagNameNS(W, 'tab').length, 0);
  const r = absatz('<w:r><w:t>alt</w:t></w:r><w:r><w:t>er Text</w:t></w:r>');
  setText(r, 'neu');
  assert.equal(pText(r), 'neu');
  const leer = absatz('<w:pPr><w:rPr><w:rStyle w:val="X"/><w:b/><w:sz w:val="18"/><w:ins w:id="1"/></w:rPr></w:pPr>');
  setText(leer, 'getippt');
  assert.equal(pText(leer), 'getippt');
  const run = leer.getElementsByTagNameNS(W, 'r')[0];
  const props = [...run.getElementsByTagNameNS(W, 'rPr')[0].childNodes].map((n) => n.localName);
  assert.deepEqual(props, ['b', 'sz']);
  appendRun(leer, ' mehr');
  assert.equal(pText(leer), 'getippt mehr');
  assert.match(serial(leer), /xml:space="preserve"/);
  assert.equal(ownNodes(leer).length, 2);
});

test('kompakt', () => {
  assert.equal(ENG.kompakt(' Lfd.\tNr – Einzel\u2011Preis '), 'lfd.nr-einzel-preis');
  assert.equal(ENG.kompakt(null), '');
});
