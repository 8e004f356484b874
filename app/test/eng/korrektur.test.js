import './umgebung.js';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { unzip, zip } from '../../src/core/index.js';
import { oeffneXlsx, oeffneOds, erkenne, zuRechnung, nachrechnen, korrigierteKopie, mitNeuberechnung } from '../../src/eng/index.js';
import { erzeuge, loFassungen } from '../fixtures/generator.js';
import { rundungsMappe as mappe } from '../fixtures/runden.js';

const text = (u8) => new TextDecoder().decode(u8);
const teile = async (bytes) => new Map((await unzip(bytes)).map((e) => [e.name, e.data]));

function pruefen(dok) {
  const r = erkenne(dok, {}, null);
  if (r.err.length) return { r, err: r.err };
  return { r, err: nachrechnen(zuRechnung(r), r, 'inland') };
}

for (const format of ['xlsx', 'ods']) {
  test(`${format}: the copy rounds exactly the listed cells, LibreOffice recomputes it and the invoice that was a cent off passes`, async () => {
    const quelle = await erzeuge(mappe(format === 'ods'), format);
    const vorher = new Uint8Array(quelle);
    const oeffne = format === 'ods' ? oeffneOds : oeffneXlsx;
    const dok = await oeffne(quelle);
    const alt = pruefen(dok);
    assert.deepEqual(alt.r.rundung.map((x) => x.ref), ['D9', 'D10', 'D12']);
    assert.ok(alt.err.some((e) => /96,75/.test(e) && /96,76/.test(e)), alt.err.join('\n'));

    const k = await korrigierteKopie(dok, alt.r.rundung);
    assert.deepEqual(k.geaendert, ['D9', 'D10', 'D12']);
    assert.deepEqual(quelle, vorher, 'the source bytes stay');
    const zweimal = await korrigierteKopie(dok, alt.r.rundung);
    assert.deepEqual(zweimal.geaendert, k.geaendert);

    const t = await teile(k.bytes);
    if (format === 'xlsx') {
      const blatt = text(t.get('xl/worksheets/sheet1.xml'));
      assert.match(blatt, /<c r="D9"[^>]*><f>ROUND\(B9\*C9,2\)<\/f><\/c>/);
      assert.match(blatt, /<c r="D12"[^>]*><f>ROUND\(D11\*0\.19,2\)<\/f><\/c>/);
      assert.match(blatt, /<c r="D11"[^>]*><f>SUM\(D9:D10\)<\/f><\/c>/, 'the sum is not listed and stays as it is');
      assert.doesNotMatch(blatt, /<\/f><v>/, 'no stored results');
      assert.match(text(t.get('xl/workbook.xml')), /<calcPr fullCalcOnLoad="1"\/><\/workbook>$/);
    } else {
      const c = text(t.get('content.xml'));
      assert.match(c, /table:formula="of:=ROUND\(\[\.B9\]\*\[\.C9\];2\)"/);
      assert.match(c, /table:formula="of:=ROUND\(\[\.D11\]\*0\.19;2\)"/);
      assert.doesNotMatch(c, /table:formula="[^"]*"[^>]*office:value=/);
      assert.equal((await unzip(k.bytes))[0].name, 'mimetype');
    }

    const neu = (await loFassungen([{ id: format, bytes: k.bytes, von: format, nach: format }])).get(format);
    const spaeter = pruefen(await oeffne(neu));
    assert.deepEqual(spaeter.err, [], 'recomputed by LibreOffice, the copy passes');
    assert.equal(spaeter.r.rundung, undefined, 'nothing is left unrounded');
    assert.equal(spaeter.r.f.brutto.b.v, 115.14);
  });
}

test('xlsx: a shared group changes at its master, ROUND stays, calcChain goes from the package, types and relationships', async () => {
  const quelle = await erzeuge({
    blaetter: [{
      zeilen: [
        [], ['Pos', 'Menge', 'Preis', 'Betrag'],
        ['A', 2, 1.5, { v: 3, f: 'B3*C3', si: 0, ref: 'D3:D4' }],
        ['B', 3, 1.5, { v: 4.5, si: 0 }],
        ['C', 1, 2, { v: 2, f: 'round(B5*C5,2)' }],
      ],
    }],
  }, 'xlsx');
  const glieder = new Map((await unzip(quelle)).map((e) => [e.name, e.data]));
  const enc = (s) => new TextEncoder().encode(s);
  glieder.set('xl/calcChain.xml', enc('<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="D3" i="1"/></calcChain>'));
  glieder.set('[Content_Types].xml', enc(text(glieder.get('[Content_Types].xml')).replace('</Types>',
    '<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/></Types>')));
  glieder.set('xl/_rels/workbook.xml.rels', enc(text(glieder.get('xl/_rels/workbook.xml.rels')).replace('</Relationships>',
    '<Relationship Id="rIdC" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/></Relationships>')));
  glieder.set('xl/workbook.xml', enc(text(glieder.get('xl/workbook.xml')).replace('</workbook>', '<calcPr calcId="191029" fullCalcOnLoad="0"/><extLst/></workbook>')));
  const dok = await oeffneXlsx(await zip([...glieder].map(([name, data]) => ({ name, data }))));
  const k = await korrigierteKopie(dok, [{ ref: 'D4', r: 3, c: 3 }, { ref: 'D5', r: 4, c: 3 }, { ref: 'D9', r: 8, c: 3 }]);
  assert.deepEqual(k.geaendert, ['D4'], 'the group member is changed through its master; ROUND and a missing cell are passed over');
  const t = await teile(k.bytes);
  const blatt = text(t.get('xl/worksheets/sheet1.xml'));
  assert.match(blatt, /<f t="shared" ref="D3:D4" si="0">ROUND\(B3\*C3,2\)<\/f>/);
  assert.match(blatt, /<f>round\(B5\*C5,2\)<\/f>/);
  assert.equal(t.has('xl/calcChain.xml'), false);
  assert.doesNotMatch(text(t.get('[Content_Types].xml')), /calcChain/);
  assert.doesNotMatch(text(t.get('xl/_rels/workbook.xml.rels')), /calcChain/);
  assert.match(text(t.get('xl/workbook.xml')), /<calcPr calcId="191029" fullCalcOnLoad="1"\/><extLst\/>/);
});

test('full recalculation on load is placed where the schema wants calcPr', () => {
  const fall = [
    ['<workbook><sheets/><definedNames/></workbook>', '<workbook><sheets/><definedNames/><calcPr fullCalcOnLoad="1"/></workbook>'],
    ['<workbook><sheets/><oleSize ref="A1"/><extLst/></workbook>', '<workbook><sheets/><calcPr fullCalcOnLoad="1"/><oleSize ref="A1"/><extLst/></workbook>'],
    ['<workbook><calcPr calcId="1" fullCalcOnLoad="false"></calcPr></workbook>', '<workbook><calcPr calcId="1" fullCalcOnLoad="1"></calcPr></workbook>'],
  ];
  for (const [ein, aus] of fall) assert.equal(mitNeuberechnung(ein), aus);
});

test('ods: a listed cell in a repeated row is not changed, but loses its stored value like every formula cell', async () => {
  const mit = (teil) => '<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    + 'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
    + 'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"><office:body><office:spreadsheet>'
    + teil + '</office:spreadsheet></office:body></office:document-content>';
  const zelle = (f) => '<table:table-cell table:formula="' + f + '" office:value-type="float" office:value="2" calcext:value-type="float"><text:p>2</text:p></table:table-cell>';
  const inhalt = mit('<table:table table:name="Rechnung"><table:table-row table:number-rows-repeated="2">' + zelle('of:=[.A1]*2') + '</table:table-row>'
    + '<table:table-row>' + zelle('of:=[.A1]*3') + '</table:table-row></table:table>'
    + '<table:table table:name="Andere"><table:table-row>' + zelle('of:=[.A1]*4') + '</table:table-row></table:table>');
  const bytes = await zip([{ name: 'mimetype', data: 'application/vnd.oasis.opendocument.spreadsheet', store: true }, { name: 'content.xml', data: inhalt }]);
  const dok = { odf: true, blatt: 0, blaetter: [{ name: 'Rechnung' }], paket: { alle: async () => (await unzip(bytes)) } };
  const k = await korrigierteKopie(dok, [{ ref: 'A1', r: 0, c: 0 }, { ref: 'A3', r: 2, c: 0 }]);
  assert.deepEqual(k.geaendert, ['A3']);
  const c = text((await teile(k.bytes)).get('content.xml'));
  assert.match(c, /table:formula="of:=\[\.A1\]\*2"/);
  assert.match(c, /table:formula="of:=ROUND\(\[\.A1\]\*3;2\)"/);
  assert.match(c, /table:formula="of:=\[\.A1\]\*4"/, 'other sheets keep their formulas');
  assert.doesNotMatch(c, /office:value|text:p|calcext:value-type/, 'no formula cell keeps a stored value');
});
