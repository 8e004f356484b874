import { test } from 'node:test';
import assert from 'node:assert/strict';
import './umgebung.js';
import * as G from '../fixtures/generator.js';
import * as ENG from '../../src/eng/index.js';
import * as ER from '../../src/core/index.js';
import { hoechstens } from './fehlerart.js';

const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const ODF = 'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"';
const docx = (dokument) => G.packe([{ name: 'word/document.xml', text: dokument }]);
const odt = (body) => G.packe([{ name: 'content.xml', text: `<office:document-content ${ODF}><office:body><office:text>${body}</office:text></office:body></office:document-content>` }]);
const ods = (tab) => G.packe([{ name: 'content.xml', text: `<office:document-content ${ODF}><office:body><office:spreadsheet>${tab}</office:spreadsheet></office:body></office:document-content>` }]);
const xlsxMit = (name, text) => G.packe([...G.teile({ blaetter: [{ zeilen: [['a', 1]] }] }, 'xlsx').filter((d) => d.name !== name), { name, text }]);
const tief = (n, auf, zu) => auf.repeat(n) + zu.repeat(n);

// Whole path a user's file takes: open, model, notation, positions table.
async function lesen(bytes, leser) {
  const dok = await leser(bytes);
  const m = dok.typ === 'xlsx' ? ENG.xlsxModell(dok) : ENG.sammle(dok);
  ENG.formateErkennen(m.items.map((i) => i.text).join('\n'));
  ENG.leseTabelle(m, null);
  return m;
}

test('feindliche und kaputte Dateien enden mit einem deutschen Satz, schnell', async () => {
  const bomb = '<?xml version="1.0"?><!DOCTYPE w:document [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>'
    + `<w:document xmlns:w="${W}"><w:body><w:p><w:r><w:t>&b;</w:t></w:r></w:p></w:body></w:document>`;
  const faelle = [
    ['.docx ohne document.xml', G.packe([{ name: 'word/header1.xml', text: '<x/>' }]), ENG.oeffne, 'Das ist keine Word-Datei (DOCX).'],
    ['leere Datei', Promise.resolve(new Uint8Array(0)), ENG.oeffne, /ZIP/],
    ['Zufallsbytes', Promise.resolve(Uint8Array.from({ length: 4000 }, (_, i) => (i * 7919) % 251)), ENG.oeffneXlsx, /ZIP/],
    ['abgeschnittene ZIP', G.erzeuge({ inhalt: ['x'] }, 'docx').then((b) => b.slice(0, b.length - 30)), ENG.oeffne, /./],
    ['XML kaputt', docx(`<w:document xmlns:w="${W}"><w:body><w:p></w:body>`), ENG.oeffne, 'Die Datei ist beschädigt: „word/document.xml“ ist kein gültiges XML.'],
    ['leeres XML', docx(''), ENG.oeffne, 'Die Datei ist beschädigt: „word/document.xml“ ist kein gültiges XML.'],
    ['Entitäten', docx(bomb), ENG.oeffne, 'Die Datei wird nicht gelesen: „word/document.xml“ enthält eine DOCTYPE-Deklaration mit Entitäten.'],
    ['10 000 tief (Word)', docx(`<w:document xmlns:w="${W}"><w:body>${tief(10000, '<w:sdt><w:sdtContent>', '</w:sdtContent></w:sdt>')}</w:body></w:document>`), ENG.oeffne,
      'Die Datei ist beschädigt: „word/document.xml“ ist zu tief verschachtelt.'],
    ['10 000 tief (Tabellen)', docx(`<w:document xmlns:w="${W}"><w:body>${tief(3000, '<w:tbl><w:tr><w:tc>', '</w:tc></w:tr></w:tbl>')}</w:body></w:document>`), ENG.oeffne, /zu tief verschachtelt/],
    ['10 000 tief (.odt)', odt(tief(10000, '<text:section>', '</text:section>')), ENG.oeffneOdt, 'Die Datei ist beschädigt: „content.xml“ ist zu tief verschachtelt.'],
    ['10 000 tief (.ods)', ods(`<table:table><table:table-row><table:table-cell>${tief(10000, '<text:p><text:span>', '</text:span></text:p>')}</table:table-cell></table:table-row></table:table>`), ENG.oeffneOds, /zu tief verschachtelt/],
    ['10 000 tief (Excel-Zeichenketten)', xlsxMit('xl/sharedStrings.xml', `<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si>${tief(10000, '<r>', '</r>')}</si></sst>`), ENG.oeffneXlsx, /zu tief verschachtelt/],
    ['Excel-Blatt kaputt', xlsxMit('xl/worksheets/sheet1.xml', '<worksheet><sheetData><row>'), ENG.oeffneXlsx, 'Die Datei ist beschädigt: „xl/worksheets/sheet1.xml“ ist kein gültiges XML.'],
    ['Excel-Entitäten', xlsxMit('xl/sharedStrings.xml', '<!DOCTYPE sst [<!ENTITY x SYSTEM "file:///etc/passwd">]><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>&x;</t></si></sst>'), ENG.oeffneXlsx, /DOCTYPE-Deklaration mit Entitäten/],
    ['.odt verschachtelte Wiederholungen', odt(tief(4, '<table:table><table:table-row table:number-rows-repeated="50"><table:table-cell table:number-columns-repeated="50"><text:p>x</text:p>', '</table:table-cell></table:table-row></table:table>')), ENG.oeffneOdt,
      'Die .odt-Datei ist zu groß oder wiederholt Tabellen zu oft, um sie als Rechnung zu lesen.'],
    ['.ods Zellen ohne Ende', ods(`<table:table>${'<table:table-row table:number-rows-repeated="1000000"><table:table-cell table:number-columns-repeated="16384" office:value-type="string"><text:p>x</text:p></table:table-cell></table:table-row>'.repeat(60)}</table:table>`), ENG.oeffneOds,
      'Die .ods-Datei hat zu viele Zellen, um sie als Rechnung zu lesen.'],
  ];
  for (const [name, bytes, leser, meldung] of faelle) {
    const f = await hoechstens(2000, name, async () => lesen(await bytes, leser));
    assert.ok(f, `${name}: kein Fehler`);
    assert.match(f.message, typeof meldung === 'string' ? new RegExp('^' + meldung.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '$') : meldung, name);
  }
});

test('unsinnige Wiederholungs- und Leerzeichenzahlen werden begrenzt, nicht geglaubt', async () => {
  const absatz = (c) => `<text:p>a<text:s text:c="${c}"/>b</text:p>`;
  for (const c of ['1000000000', '-5', 'NaN', '1e9', '']) {
    const m = await lesen(await odt(absatz(c)), ENG.oeffneOdt);
    assert.ok(m.items[0].text.length <= 1002, c);
    const zelle = await ENG.oeffneOds(await ods(`<table:table><table:table-row><table:table-cell office:value-type="string">${absatz(c)}</table:table-cell></table:table-row></table:table>`));
    assert.ok(zelle.blaetter[0].zellen['0:0'].length <= 1002, c);
  }
  for (const n of ['-3', 'abc', '0', '99999999999999999999', '1.5e300']) {
    const tab = `<table:table><table:table-row table:number-rows-repeated="${n}"><table:table-cell table:number-columns-repeated="${n}" office:value-type="string"><text:p>x</text:p></table:table-cell></table:table-row><table:table-row><table:table-cell office:value-type="string"><text:p>danach</text:p></table:table-cell></table:table-row></table:table>`;
    const bytes = await ods(tab);
    assert.equal(await hoechstens(2000, n, () => ENG.oeffneOds(bytes)), null);
    const b = (await ENG.oeffneOds(bytes)).blaetter[0];
    assert.ok(Object.keys(b.zellen).length <= 200 * 200 + 1, n);
    // a row pushed past the sheet's last row (1 048 576) is no row
    assert.equal(Object.values(b.zellen).includes('danach'), n !== '99999999999999999999', n);
    await hoechstens(2000, 'odt ' + n, () => lesen(odt(tab), ENG.oeffneOdt).then(() => undefined));
  }
});

test('Excel: Verweise ins Leere bleiben leer', async () => {
  const blatt = '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1">'
    + '<c r="A1" t="s"><v>999</v></c><c r="B1" t="s"><v>x</v></c><c r="C1" s="9999"><v>5</v></c><c r="D1" t="s"/><c r="E1"><f t="shared" si="7"/><v>3</v></c></row></sheetData>'
    + '<mergeCells><mergeCell ref="kaputt"/><mergeCell ref="A1:ZZZZ9"/></mergeCells></worksheet>';
  const dok = await ENG.oeffneXlsx(await xlsxMit('xl/worksheets/sheet1.xml', blatt));
  const b = dok.blaetter[0];
  assert.deepEqual(b.zellen, { '0:2': '5', '0:4': '3' });
  assert.deepEqual(b.merges, []);
  assert.deepEqual(b.formeln, {});
});

test('ein Parser, der statt zu werfen ein Fehlerdokument liefert (wie Browser), wird erkannt', async () => {
  const echt = globalThis.DOMParser;
  class BrowserArtig {
    parseFromString(text, typ) {
      try { return new echt().parseFromString(text, typ); } catch {
        // Chromium: the partial tree with an XHTML parsererror element inside
        return new echt().parseFromString('<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><parsererror xmlns="http://www.w3.org/1999/xhtml">error on line 1</parsererror><w:body/></w:document>', typ);
      }
    }
  }
  globalThis.DOMParser = BrowserArtig;
  try {
    await assert.rejects(ENG.oeffne(await docx(`<w:document xmlns:w="${W}"><w:body><w:p></w:body>`)),
      { message: 'Die Datei ist beschädigt: „word/document.xml“ ist kein gültiges XML.' });
    const gut = await ENG.oeffne(await docx(`<w:document xmlns:w="${W}"><w:body><w:p><w:r><w:t>gut</w:t></w:r></w:p></w:body></w:document>`));
    assert.equal(ENG.sammle(gut).items[0].text, 'gut');
  } finally {
    globalThis.DOMParser = echt;
  }
});

test('.ods: Zellen jenseits der letzten Spalte zählen nicht, eine sehr breite Zeile bleibt lesbar', async () => {
  const breit = '<table:table-cell office:value-type="string" table:number-columns-repeated="150"><text:p>x</text:p></table:table-cell>'.repeat(150);
  const tab = `<table:table><table:table-row><table:table-cell office:value-type="string"><text:p>Bezeichnung</text:p></table:table-cell>${breit}</table:table-row></table:table>`;
  const dok = await ENG.oeffneOds(await ods(tab));
  assert.equal(dok.blaetter[0].maxC, 16383);
  const bytes = await ods(tab);
  assert.equal(await hoechstens(2000, 'breit', () => lesen(bytes, ENG.oeffneOds)), null);
});

test('ein kaputtes Vorschaubild stört das Lesen nicht, es wird gar nicht entpackt', async () => {
  const teile = G.teile({ inhalt: ['Rechnung'] }, 'odt');
  const gut = await G.packe([...teile, { name: 'Thumbnails/thumbnail.png', data: new Uint8Array(5000).fill(7) }]);
  // spoil the deflate stream of the thumbnail only (its data starts after its local header)
  const kaputt = gut.slice();
  const name = new TextEncoder().encode('Thumbnails/thumbnail.png');
  let p = 0;
  for (; p < kaputt.length; p++) if (kaputt[p] === 0x50 && kaputt[p + 1] === 0x4b && kaputt[p + 2] === 3 && kaputt[p + 30] === name[0] && kaputt[p + 31] === name[1]) break;
  for (let i = p + 30 + name.length; i < p + 30 + name.length + 12; i++) kaputt[i] = 0xff;
  await assert.rejects(ER.unzip(kaputt), /thumbnail\.png/, 'das Vorschaubild ist wirklich kaputt');
  const dok = await ENG.oeffneOdt(kaputt);
  assert.equal(ENG.sammle(dok).items[0].text, 'Rechnung');
  // listed in the package, left packed; only writing the package back would meet the damage
  assert.deepEqual(dok.files.filter((f) => f.geladen).map((f) => f.name).sort(), ['content.xml', 'mimetype', 'styles.xml']);
  assert.ok(dok.files.some((f) => f.name === 'Thumbnails/thumbnail.png'));
  await assert.rejects(ENG.entpackeAlle(dok), { message: 'ZIP-Eintrag „Thumbnails/thumbnail.png“ ist beschädigt und lässt sich nicht entpacken.' });
});
