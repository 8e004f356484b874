import { test } from 'node:test';
import assert from 'node:assert/strict';
import './umgebung.js';
import * as G from '../fixtures/generator.js';
import * as ENG from '../../src/eng/index.js';
import { odsAnzeige } from '../../src/eng/odf.js';

const NS = 'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"';
const odt = (body, styles = null, mime = 'application/vnd.oasis.opendocument.text') => G.packe([
  ...(mime ? [{ name: 'mimetype', text: mime, store: true }] : []),
  { name: 'content.xml', text: `<office:document-content ${NS}><office:body><office:text>${body}</office:text></office:body></office:document-content>` },
  ...(styles ? [{ name: 'styles.xml', text: `<office:document-styles ${NS}>${styles}</office:document-styles>` }] : []),
]);
const ods = (tabellen, auto = '') => G.packe([
  { name: 'mimetype', text: 'application/vnd.oasis.opendocument.spreadsheet', store: true },
  { name: 'content.xml', text: `<office:document-content ${NS}><office:automatic-styles>${auto}</office:automatic-styles><office:body><office:spreadsheet>${tabellen}</office:spreadsheet></office:body></office:document-content>` },
]);
const texte = (m) => m.items.map((i) => [i.cont, i.text]);

test('.odt: Kopf und Fuß aus der Seitenvorlage des ersten Absatzes, erste Seite bevorzugt', async () => {
  const desc = {
    kopf: ['Standardkopf'], fuss: ['Standardfuß'],
    seiten: [{ name: 'Brief', kopf: ['Briefkopf Folgeseiten'], fuss: ['Brief Fuß'] }],
    inhalt: [{ p: ['Erster Absatz'], stil: 'MP_Brief' }, 'Zweiter'],
  };
  // generated, with a first-page header added by hand
  const roh = G.teile(desc, 'odt').map((d) => (d.name === 'styles.xml'
    ? { ...d, text: d.text.replace('<style:header><text:p text:style-name="Standard">Briefkopf Folgeseiten</text:p></style:header>',
      '<style:header><text:p>Briefkopf Folgeseiten</text:p></style:header><style:header-first><text:p>Briefkopf Seite 1</text:p></style:header-first>') }
    : d));
  const m = ENG.sammle(await ENG.oeffneOdt(await G.packe(roh)));
  assert.deepEqual(texte(m), [['header', 'Briefkopf Seite 1'], ['body', 'Erster Absatz'], ['body', 'Zweiter'], ['footer', 'Brief Fuß']]);
  // LibreOffice's own .odt of it keeps the named master page
  const lo = await G.loFassungen([{ id: 'o', bytes: G.erzeuge(desc, 'odt'), von: 'odt', nach: 'odt' }, { id: 'd', bytes: G.erzeuge(desc, 'odt'), von: 'odt', nach: 'docx' }]);
  assert.deepEqual(texte(ENG.sammle(await ENG.oeffneOdt(lo.get('o')))), [['header', 'Briefkopf Folgeseiten'], ['body', 'Erster Absatz'], ['body', 'Zweiter'], ['footer', 'Brief Fuß']]);
  // without a style naming one, the Standard page; a hidden header does not count
  const ohne = await odt('<text:p>Text</text:p>', '<office:master-styles><style:master-page style:name="Standard"><style:header style:display="false"><text:p>aus</text:p></style:header><style:footer><text:p>Fuß</text:p></style:footer></style:master-page></office:master-styles>');
  assert.deepEqual(texte(ENG.sammle(await ENG.oeffneOdt(ohne))), [['body', 'Text'], ['footer', 'Fuß']]);
  assert.ok(lo.get('d'));
});

test('.odt: Rahmen werden Textfelder vor ihrem Absatz, Listen und Bereiche werden aufgelöst', async () => {
  const body = '<text:sequence-decls><text:sequence-decl text:name="x"/></text:sequence-decls>'
    + '<text:p>Anker<draw:frame><draw:text-box><text:p>Im Rahmen</text:p><text:list><text:list-item><text:p>Listenpunkt</text:p></text:list-item></text:list></draw:text-box></draw:frame> Text</text:p>'
    + '<draw:custom-shape><text:p>In der Form</text:p></draw:custom-shape>'
    + '<draw:frame><draw:image/></draw:frame>'
    + '<text:section><text:h>Überschrift</text:h><text:list><text:list-item><text:p>A<text:s text:c="3"/>B<text:tab/>C<text:line-break/>D</text:p></text:list-item></text:list></text:section>'
    + '<text:p>Fuß<text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>Notiztext</text:p></text:note-body></text:note>'
    + '<office:annotation><text:p>Kommentar</text:p></office:annotation> &amp; &lt;Ende&gt; "x"</text:p>'
    + '<text:tracked-changes><text:changed-region><text:p>alt</text:p></text:changed-region></text:tracked-changes><text:soft-page-break/>';
  const m = ENG.sammle(await ENG.oeffneOdt(await odt(body, null, null)));
  assert.deepEqual(m.items.map((i) => [i.cont, i.box ?? '', i.text]), [
    ['tb', 'tb0', 'Im Rahmen'], ['tb', 'tb0', 'Listenpunkt'], ['body', '', 'Anker Text'],
    ['tb', 'tb1', 'In der Form'], ['body', '', ''],
    ['body', '', 'Überschrift'], ['body', '', 'A   B\tC\nD'], ['body', '', 'Fuß1 & <Ende> "x"'],
  ]);
});

test('.odt-Tabellen: Wiederholungen bis 50, Spannen schlucken verdeckte Zellen, Kopfzeilengruppen', async () => {
  const body = '<table:table><table:table-header-rows><table:table-row><table:table-cell table:number-columns-spanned="2"><text:p>breit</text:p></table:table-cell><table:covered-table-cell/><table:table-cell><text:p>c</text:p></table:table-cell></table:table-row></table:table-header-rows>'
    + '<table:table-row-group><table:table-row table:number-rows-repeated="1000"><table:table-cell table:number-columns-repeated="70"><text:p>x</text:p></table:table-cell></table:table-row></table:table-row-group>'
    + '<table:table-row><table:covered-table-cell/><table:table-cell/></table:table-row></table:table>';
  const { tables } = ENG.sammle(await ENG.oeffneOdt(await odt(body)));
  const rows = tables[0].rows;
  assert.equal(rows.length, 1 + 50 + 1);
  assert.deepEqual(rows[0].cells.map((c) => c.paras[0].text), ['breit', 'c']);
  assert.equal(rows[1].cells.length, 50);
  assert.deepEqual(rows[51].cells.map((c) => c.paras.map((p) => p.text)), [[''], ['']]);
});

test('.odt-Fehler', async () => {
  await assert.rejects(ENG.oeffneOdt(await odt('<text:p>x</text:p>', null, 'application/vnd.oasis.opendocument.spreadsheet')), { message: 'Das ist kein Textdokument (.odt).' });
  await assert.rejects(ENG.oeffneOdt(await G.packe([{ name: 'mimetype', text: 'application/vnd.oasis.opendocument.text' }])), { message: 'Die OpenDocument-Datei ist beschädigt (content.xml fehlt).' });
  await assert.rejects(ENG.oeffneOdt(await G.erzeuge({ blaetter: [{ zeilen: [['a']] }] }, 'ods').then(async (b) => {
    const { unzip } = await import('../../src/core/index.js');
    return G.packe((await unzip(b)).filter((f) => f.name !== 'mimetype'));
  })), { message: 'Kein Text in der .odt gefunden.' });
});

function zelle(attrs, text) {
  const doc = new DOMParser().parseFromString(`<table:table-cell ${NS} ${attrs}/>`, 'application/xml');
  return odsAnzeige(doc.documentElement, text);
}

test('odsAnzeige: Nachkommastellen aus dem gespeicherten Wert, deutsch geschrieben', () => {
  const faelle = [
    ['office:value-type="currency" office:value="1234.5678"', '1.234,57 €', '1.234,57 €'],
    ['office:value-type="float" office:value="1234.5678"', '1234,6', '1234,6'],
    ['office:value-type="currency" office:value="1234.5678"', '1,234.57 €', '1.234,57 €'],
    ['office:value-type="currency" office:value="-1234.5"', '-€1,234.50', '-€1.234,50'],
    ['office:value-type="float" office:value="1234.5678"', '1 T€', '1 T€'],
    ['office:value-type="percentage" office:value="0.19"', '19%', '19%'],
    ['office:value-type="percentage" office:value="0.075"', '7.5 %', '7,5 %'],
    ['office:value-type="currency" office:value="12.5"', '12,50 €_-', '12,50 €'],
    ['office:value-type="float" office:value="0"', '0,00', '0,00'],
    ['office:value-type="float" office:value="-0.001"', '-0,00', '0,00'],
    ['office:value-type="float" office:value="1234"', "1'234", '1.234'],
    ['office:value-type="date" office:date-value="2026-12-05T00:00:00"', '5. Dezember 2026', '05.12.2026'],
    ['office:value-type="string"', '1.234,5', '1.234,5'],
    ['office:value-type="float" office:value="kaputt"', '12', '12'],
    ['', 'Text', 'Text'],
  ];
  for (const [a, shown, soll] of faelle) assert.equal(zelle(a, shown), soll, `${a} ${shown}`);
});

test('.ods: riesige Wiederholung kostet nichts, 300 Wiederholungen geben 200 Zeilen und verschieben um 300', async () => {
  const tab = '<table:table table:name="Blatt"><table:table-column table:number-columns-repeated="1024"/>'
    + '<table:table-row><table:table-cell office:value-type="string"><text:p>Kopf</text:p></table:table-cell><table:table-cell table:number-columns-repeated="16000"/></table:table-row>'
    + '<table:table-row table:number-rows-repeated="1048000"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>'
    + '<table:table-row table:number-rows-repeated="300"><table:table-cell office:value-type="string"><text:p>Wdh</text:p></table:table-cell></table:table-row>'
    + '<table:table-row><table:table-cell table:number-columns-repeated="3"/><table:table-cell office:value-type="float" office:value="2" table:formula="of:=1+1"><text:p>2</text:p></table:table-cell>'
    + '<table:table-cell table:number-columns-spanned="2" table:number-rows-spanned="3" office:value-type="string"><text:p>verbunden</text:p></table:table-cell><table:covered-table-cell/>'
    + '<table:table-cell table:formula="of:=A1"/></table:table-row>'
    + '</table:table>';
  const t0 = Date.now();
  const dok = await ENG.oeffneOds(await ods(tab));
  assert.ok(Date.now() - t0 < 1000);
  const b = dok.blaetter[0];
  const wdh = Object.keys(b.zellen).filter((k) => b.zellen[k] === 'Wdh').map((k) => +k.split(':')[0]);
  assert.equal(wdh.length, 200);
  assert.deepEqual([Math.min(...wdh), Math.max(...wdh)], [1048001, 1048200]);
  const letzte = 1 + 1048000 + 300;
  assert.equal(b.zellen[`${letzte}:3`], '2');
  assert.equal(b.formeln[`${letzte}:3`], 'of:=1+1');
  assert.deepEqual(b.merges, [{ r0: letzte, c0: 4, r1: letzte + 2, c1: 5 }]);
  assert.equal(b.ohneWert, 1);
  assert.equal(b.maxR, letzte);
  assert.equal(dok.odf, true);
  assert.equal(b.pfad, undefined);
});

test('.ods: versteckte und leere Blätter fallen weg, eingebettete Tabellen sind keine Blätter', async () => {
  const auto = '<style:style style:name="aus" style:family="table"><style:table-properties table:display="false"/></style:style>';
  const zeile = (t) => `<table:table-row><table:table-cell office:value-type="string"><text:p>${t}</text:p></table:table-cell></table:table-row>`;
  const dok = await ENG.oeffneOds(await ods(`<table:table table:name="Weg" table:style-name="aus">${zeile('x')}</table:table>`
    + '<table:table table:name="Leer"><table:table-row table:number-rows-repeated="5"><table:table-cell/></table:table-row></table:table>'
    + `<table:table table:name="Da">${zeile('ja')}<table:table-row><table:table-cell><table:table table:name="innen">${zeile('innen')}</table:table></table:table-cell></table:table-row></table:table>`, auto));
  assert.deepEqual(dok.blaetter.map((b) => b.name), ['Da']);
  await assert.rejects(ENG.oeffneOds(await ods(`<table:table table:name="Weg" table:style-name="aus">${zeile('x')}</table:table>`, auto)), { message: 'Kein sichtbares Tabellenblatt mit Inhalt gefunden.' });
  await assert.rejects(ENG.oeffneOds(await G.erzeuge({ inhalt: ['x'] }, 'odt')), { message: 'Das ist keine Tabelle (.ods).' });
});
