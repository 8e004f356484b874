import { test } from 'node:test';
import assert from 'node:assert/strict';
import './umgebung.js';
import * as G from '../fixtures/generator.js';
import * as ENG from '../../src/eng/index.js';

test('anzeige: Zahlen, Prozent, Währung und Datum wie Excel sie zeigt, immer deutsch', () => {
  const faelle = [
    ['1234.5', '#,##0.00', false, '1.234,50'],
    ['1234.5', '#,##0.00 €', false, '1.234,50 €'],
    ['1234.5', '#,##0.00 [$€-407]', false, '1.234,50 €'],
    ['-1234.5', '#,##0.00 "EUR"', false, '-1.234,50 €'],
    ['-0.001', '0.00', false, '0,00'],
    ['-0.005', '0.00', false, '-0,01'],
    ['1.005', '0.00', false, '1,01'],
    ['0.19', '0%', false, '19 %'],
    ['0.075', '0.0%', false, '7,5 %'],
    ['46361', 'dd.mm.yyyy', false, '05.12.2026'],
    ['44899', 'dd.mm.yyyy', true, '05.12.2026'],
    ['46361.75', 'dd/mm/yyyy\\ hh:mm', false, '05.12.2026'],
    ['46361', '[$-407]mmmm\\ yyyy;@', false, '05.12.2026'],
    ['950', 'General', false, '950'],
    ['0.30000000000000004', 'General', false, '0,3'],
    ['12.5', '@', false, '12,5'],
    ['-5', '#,##0.00;(#,##0.00)', false, '-5,00'],
    ['2500', '#,##0', false, '2.500'],
    ['1234.5', '_-* #,##0.00 €_-', false, '1.234,50 €'],
    ['1E+21', 'General', false, '1000000000000000000000'],
    ['1E-7', 'General', false, '0,0000001'],
    ['-2.5E-5', '@', false, '-0,000025'],
    ['0.0625', '[h]:mm', false, '1:30'],
    ['1.5', '[h]:mm', false, '36:00'],
    ['1.5', 'h:mm', false, '12:00'],
    ['0.03125', 'hh:mm:ss', false, '00:45:00'],
    ['abc', '0.00', false, 'abc'],
    ['', '0.00', false, ''],
  ];
  for (const [v, code, d1904, soll] of faelle) assert.equal(ENG.anzeige(v, code, d1904), soll, `${v} / ${code}`);
});

const mappe = {
  datum1904: false,
  blaetter: [
    {
      name: 'Rechnung',
      merges: ['A1:C1', 'XFD1048576'],
      zeilen: [
        ['Überschrift über drei Spalten'],
        ['Menge', 'Preis', 'Betrag', 'Wahr?', 'Text'],
        [2, { v: 1234.5, fmt: '#,##0.00 €' }, { v: 2469, fmt: '#,##0.00 €', f: 'A3*B3', si: 0, ref: 'C3:C4' }, { bool: true }, { text: 'inline\u00a0mit Leerzeichen  ', inline: true }],
        [1, { v: -0.001, fmt: '0.00' }, { v: 0, fmt: '0.00', si: 0 }, { bool: false }],
        [null, { v: 12, fmt: '0.00', f: 'A3*6', ohneWert: true }, { datum: '2026-12-05' }],
        [],
        [{ v: 1234.5678, fmt: '#,##0.00 €' }, { v: 1234.5678, fmt: '0.0' }, { v: 0.19, fmt: '0%' }],
      ],
    },
    // the active first sheet cannot be hidden, office programs show it again
    { name: 'Versteckt', versteckt: true, zeilen: [['geheim']] },
  ],
};

test('Excel-Mappe: versteckte Blätter, geteilte Formeln, Werte ohne Ergebnis, Verbünde', async () => {
  for (const [name, bytes, fmt] of [
    ['erzeugt', await G.erzeuge(mappe, 'xlsx'), 'xlsx'],
    ['erzeugt, 1904', await G.erzeuge({ ...mappe, datum1904: true }, 'xlsx'), 'xlsx'],
  ]) {
    const dok = await ENG.oeffneXlsx(bytes);
    assert.equal(dok.typ, 'xlsx');
    assert.equal(dok.blaetter.length, 1, name);
    const b = dok.blaetter[0];
    assert.equal(b.name, 'Rechnung');
    assert.equal(b.pfad, 'xl/worksheets/sheet1.xml');
    assert.deepEqual(b.zellen['2:1'], '1.234,50 €');
    assert.deepEqual(b.zellen['3:1'], '0,00');
    assert.equal(b.zellen['2:3'], 'WAHR');
    assert.equal(b.zellen['3:3'], 'FALSCH');
    assert.equal(b.zellen['4:2'], '05.12.2026', name);
    assert.equal(b.formeln['2:2'], 'A3*B3');
    assert.equal(b.formeln['3:2'], 'A3*B3', 'Mitglied liest die Formel des Masters unverschoben');
    assert.equal(b.ohneWert, 1);
    assert.equal(b.zellen['4:1'], undefined);
    assert.deepEqual(b.merges, [{ r0: 0, c0: 0, r1: 0, c1: 2 }, { r0: 1048575, c0: 16383, r1: 1048575, c1: 16383 }]);
    assert.deepEqual([b.maxR, b.maxC], [6, 4]);
    assert.deepEqual([b.zellen['6:0'], b.zellen['6:1'], b.zellen['6:2']], ['1.234,57 €', '1234,6', '19 %']);
    const m = ENG.xlsxModell(dok);
    assert.equal(m.items.length, 35);
    assert.equal(m.tables[0].rows.length, 7);
    assert.ok(m.tables[0].rows.every((r) => r.cells.length === 5 && r.cells.every((c) => c.paras.length === 1)));
    assert.equal(m.items[14].text, 'inline mit Leerzeichen');
    assert.deepEqual([m.items[14].ri, m.items[14].ci, m.items[14].cont, m.items[14].p], [2, 4, 'xls', null]);
    assert.equal(m.blatt, b);
    assert.equal(m.tables[0].merges, b.merges);
  }
});

test('Excel-Mappe von LibreOffice geschrieben: Format, 1904-Datum und Formeln bleiben lesbar', async () => {
  const quelle = await G.erzeuge({ ...mappe, datum1904: true }, 'xlsx');
  const lo = await G.loFassungen([{ id: 'x', bytes: quelle, von: 'xlsx', nach: 'xlsx' }, { id: 'o', bytes: quelle, von: 'xlsx', nach: 'ods' }]);
  const x = (await ENG.oeffneXlsx(lo.get('x'))).blaetter;
  const o = (await ENG.oeffneOds(lo.get('o'))).blaetter;
  for (const [name, blaetter] of [['xlsx', x], ['ods', o]]) {
    assert.deepEqual(blaetter.map((b) => b.name), ['Rechnung'], name);
    const b = blaetter[0];
    assert.equal(b.zellen['2:1'], '1.234,50 €', name);
    assert.equal(b.zellen['3:1'], '0,00', name);
    assert.equal(b.zellen['4:2'], '05.12.2026', name);
    // .ods keeps the signs around the number as LibreOffice showed them
    assert.deepEqual([b.zellen['6:0'], b.zellen['6:1'], b.zellen['6:2']], ['1.234,57 €', '1234,6', name === 'ods' ? '19%' : '19 %'], name);
    assert.ok(b.formeln['3:2'], name);
  }
});

test('Excel-Fehler: keine Mappe, nur versteckte Blätter, Blatt außerhalb des Pakets, kaputte Zellbezüge', async () => {
  const packe = (extra) => G.packe([...G.teile({ blaetter: [{ zeilen: [['a']] }] }, 'xlsx').filter((d) => !extra.ohne?.includes(d.name)), ...(extra.mit ?? [])]);
  const rels = (ziel) => ({
    name: 'xl/_rels/workbook.xml.rels',
    text: `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rIdB1" Type="x" Target="${ziel}"/></Relationships>`,
  });
  const blatt = (c) => ({ name: 'xl/worksheets/sheet1.xml', text: `<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row>${c}</row></sheetData></worksheet>` });
  const faelle = [
    [packe({ ohne: ['xl/workbook.xml'] }), 'Das ist keine Excel-Datei (XLSX).'],
    [packe({ ohne: ['xl/_rels/workbook.xml.rels'] }), 'Das ist keine Excel-Datei (XLSX).'],
    [await G.erzeuge({ blaetter: [{ versteckt: true, zeilen: [['a']] }] }, 'xlsx'), 'Kein sichtbares Tabellenblatt gefunden.'],
    [packe({ ohne: ['xl/_rels/workbook.xml.rels'], mit: [rels('../../../etc/passwd')] }), 'Kein sichtbares Tabellenblatt gefunden.'],
    [packe({ ohne: ['xl/_rels/workbook.xml.rels'], mit: [rels('file:///etc/passwd')] }), 'Kein sichtbares Tabellenblatt gefunden.'],
    [packe({ ohne: ['xl/worksheets/sheet1.xml'], mit: [blatt('<c t="inlineStr"><is><t>x</t></is></c>')] }), /Zelle im Blatt „Tabelle1“ hat keinen gültigen Zellbezug/],
    [packe({ ohne: ['xl/worksheets/sheet1.xml'], mit: [blatt('<c r="XFE1"><v>1</v></c>')] }), /keinen gültigen Zellbezug/],
    [packe({ ohne: ['xl/worksheets/sheet1.xml'], mit: [blatt('<c r="A1048577"><v>1</v></c>')] }), /keinen gültigen Zellbezug/],
  ];
  for (const [bytes, meldung] of faelle) await assert.rejects(ENG.oeffneXlsx(await bytes), { message: meldung });
  // an absolute target inside the package is fine
  const abs = await ENG.oeffneXlsx(await G.erzeuge({ zielAbsolut: true, blaetter: [{ zeilen: [['a']] }] }, 'xlsx'));
  assert.equal(abs.blaetter[0].zellen['0:0'], 'a');
});

test('Zelle bei XFD1048576: kein Raster aus Zeilen × Spalten', async () => {
  const bytes = await G.packe([
    ...G.teile({ blaetter: [{ zeilen: [['a']] }] }, 'xlsx').filter((d) => d.name !== 'xl/worksheets/sheet1.xml'),
    { name: 'xl/worksheets/sheet1.xml', text: '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Rechnung</t></is></c></row><row r="1048576"><c r="XFD1048576"><v>1</v></c></row></sheetData></worksheet>' },
  ]);
  const dok = await ENG.oeffneXlsx(bytes);
  assert.deepEqual([dok.blaetter[0].maxR, dok.blaetter[0].maxC], [1048575, 16383]);
  const t0 = Date.now();
  assert.throws(() => ENG.xlsxModell(dok), { message: /Das Tabellenblatt „Tabelle1“ ist zu groß/ });
  assert.ok(Date.now() - t0 < 100);
});

test('Excel-Stile und -Zeichenketten: nur Elemente der Tabellensprache, Format-Ids sind bloße Namen', async () => {
  const S = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main';
  const ersetzt = {
    'xl/styles.xml': `<styleSheet xmlns="${S}" xmlns:x="urn:fremd"><numFmts><numFmt numFmtId="170" formatCode="0.000"/></numFmts>`
      + '<cellXfs><xf numFmtId="0"/><xf numFmtId="hasOwnProperty"/><xf numFmtId="__proto__"/><x:xf numFmtId="14"/><xf numFmtId="170"/><xf numFmtId="999"/></cellXfs></styleSheet>',
    'xl/sharedStrings.xml': `<sst xmlns="${S}" xmlns:x="urn:fremd"><x:si><t>fremd</t></x:si><si><t>Rechnung</t></si></sst>`,
    'xl/worksheets/sheet1.xml': `<worksheet xmlns="${S}"><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c>`
      + '<c r="B1" s="1"><v>46361</v></c><c r="C1" s="2"><v>2.5</v></c><c r="D1" s="3"><v>1.23456</v></c><c r="E1" s="4"><v>7</v></c></row></sheetData></worksheet>',
  };
  const teile = G.teile({ blaetter: [{ zeilen: [['a', 1]] }] }, 'xlsx').map((d) => (d.name in ersetzt ? { name: d.name, text: ersetzt[d.name] } : d));
  const b = (await ENG.oeffneXlsx(await G.packe(teile))).blaetter[0];
  // a foreign x:xf is no style: style 3 is the "0.000" one; unknown ids read as General
  assert.deepEqual(b.zellen, { '0:0': 'Rechnung', '0:1': '46361', '0:2': '2,5', '0:3': '1,235', '0:4': '7' });
});
