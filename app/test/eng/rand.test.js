// Every place an office document keeps text: print headers and footers of sheets, text
// boxes and shapes over sheets, Writer frames and text boxes in Word footers, each read
// with where it is printed; and invoices whose seller data stand only there, converted
// end to end (also as LibreOffice wrote them) into CII XML the official checker accepts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import './umgebung.js';
import * as ER from '../../src/core/index.js';
import * as ENG from '../../src/eng/index.js';
import { kopfzeileAbschnitte } from '../../src/eng/blattrand.js';
import { erkenne } from '../../src/eng/erkenne.js';
import { zuRechnung, nachrechnen, zerlegeAdresse } from '../../src/eng/bauen.js';
import { absender } from '../../src/eng/absender.js';
import { fassungen, LESER } from './korpus-hilfe.js';
import * as G from '../fixtures/generator.js';
import { KORPUS_RAND } from '../fixtures/korpus-rand.js';
import { ciiCheckOk } from '../helfer/ciicheck.js';

const modell = (dok) => (dok.typ === 'xlsx' ? ENG.xlsxModell(dok) : ENG.sammle(dok));
const sicht = (m) => m.items.filter((it) => it.text).map((it) => [it.rolle, it.text]);

test('Kopf- und Fußzeilen-Codes von Excel: Abschnitte links, Mitte, rechts, ohne Formate und Felder', () => {
  const faelle = [
    ['&LLinks&CMitte&RRechts', ['Links', 'Mitte', 'Rechts']],
    ['nur Text', ['nur Text']],
    ['&R&"Arial,Fett"&14Muster & Co&L&8Seite &P von &N', ['Seite  von', 'Muster & Co']],
    ['&C&KFF0000Rot&K01+000 und Thema', ['Rot und Thema']],
    ['&L&&-Zeichen &D &T &F &A &Z &G', ['&-Zeichen']],
    ['&CZeile 1\nZeile 2', ['Zeile 1\nZeile 2']],
    ['&L&12 123 Stück&C&"-,Regular"', ['123 Stück']],
    ['&L&"ohne Ende', []],
    ['', []],
  ];
  for (const [code, erwartet] of faelle) assert.deepEqual(kopfzeileAbschnitte(code), erwartet, code);
});

test('Druckkopf, Druckfuß und Textfelder eines Blatts stehen im Modell, mit ihrer Rolle und an ihrem Platz', async () => {
  const desc = {
    blaetter: [{
      kopf: { links: 'Kopf links', rechts: 'Kopf rechts' },
      fuss: { mitte: 'IBAN DE02 1203 0000 0000 2020 51\nBIC BYLADEM1001' },
      formen: [{ zeile: 1, spalte: 2, absaetze: ['Box oben'] }, { zeile: 8, spalte: 0, absaetze: ['Box unten'] }],
      zeilen: [['A1'], ['A2'], ['A3']],
    }],
  };
  const erwartet = [['header', 'Kopf links'], ['header', 'Kopf rechts'], ['body', 'A1'], ['box', 'Box oben'], ['body', 'A2'], ['body', 'A3'],
    ['box', 'Box unten'], ['footer', 'IBAN DE02 1203 0000 0000 2020 51\nBIC BYLADEM1001']];
  for (const format of ['xlsx', 'ods']) {
    const m = modell(await LESER[format](await G.erzeuge(desc, format)));
    assert.deepEqual(sicht(m), erwartet, format);
    // the grid stays the one table, every item's position its index
    assert.equal(m.tables.length, 1);
    m.items.forEach((it, k) => assert.equal(it.i, k));
    assert.ok(m.tables[0].rows.flatMap((r) => r.cells).every((c) => c.paras.length === 1 && c.paras[0].cont === 'xls'));
  }
  // page-anchored shapes in .ods stand by their height on the page
  const seite = { blaetter: [{ formen: [{ zeile: 2, spalte: 0, absaetze: ['Seitenform'], seite: true }], zeilen: [['A1'], ['A2'], ['A3'], ['A4']] }] };
  assert.deepEqual(sicht(modell(await ENG.oeffneOds(await G.erzeuge(seite, 'ods')))), [['body', 'A1'], ['body', 'A2'], ['box', 'Seitenform'], ['body', 'A3'], ['body', 'A4']]);
});

test('ODS-Kopfzeilen: Felder für Seite, Datum und Datei geben keinen Text; die erste Seite zählt', async () => {
  const ns = 'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"';
  const content = `<office:document-content ${ns}><office:automatic-styles><style:style style:name="ta1" style:family="table" style:master-page-name="Bericht"/></office:automatic-styles>`
    + '<office:body><office:spreadsheet><table:table table:name="A" table:style-name="ta1"><table:table-row><table:table-cell office:value-type="string"><text:p>x</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet></office:body></office:document-content>';
  const styles = `<office:document-styles ${ns}><office:master-styles>`
    + '<style:master-page style:name="Default"><style:footer><text:p>falsche Seite</text:p></style:footer></style:master-page>'
    + '<style:master-page style:name="Bericht"><style:header><text:p>Stand <text:date>30.12.2026</text:date>, Seite <text:page-number>1</text:page-number></text:p></style:header>'
    + '<style:footer style:display="false"><text:p>ausgeblendet</text:p></style:footer>'
    + '<style:footer-first><style:region-right><text:p>Erste Seite</text:p><text:p><text:file-name>re.ods</text:file-name>USt-IdNr. DE123456788</text:p></style:region-right></style:footer-first>'
    + '</style:master-page></office:master-styles></office:document-styles>';
  const bytes = await G.packe([{ name: 'mimetype', text: 'application/vnd.oasis.opendocument.spreadsheet', store: true }, { name: 'content.xml', text: content }, { name: 'styles.xml', text: styles }]);
  assert.deepEqual(sicht(modell(await ENG.oeffneOds(bytes))), [['header', 'Stand , Seite'], ['body', 'x'], ['footer', 'Erste Seite\nUSt-IdNr. DE123456788']]);
});

test('Textfelder in Kopf- und Fußzeilen von Word und Rahmen in Writer tragen die Rolle ihres Platzes', async () => {
  const desc = {
    kopf: [{ box: ['Box im Kopf'] }],
    fuss: ['Fußtext', { box: ['Box im Fuß'], opt: { nurVml: true } }],
    inhalt: ['Text', { box: ['Box im Text'] }],
  };
  const erwartet = [['header', 'Box im Kopf'], ['body', 'Text'], ['box', 'Box im Text'], ['footer', 'Fußtext'], ['footer', 'Box im Fuß']];
  for (const format of ['docx', 'odt']) {
    const m = modell(await LESER[format](await G.erzeuge(desc, format)));
    assert.deepEqual(sicht(m), erwartet, format);
    assert.deepEqual(m.items.filter((it) => it.text.startsWith('Box')).map((it) => it.cont), ['tb', 'tb', 'tb'], format);
  }
});

// Master data of a user who never entered bank or tax ids: they must come from the document.
const STAMM = { firma: 'Platzhalter GmbH', strasse: 'Weg 1', plz: '99999', ort: 'Irgendwo', land: 'DE', kontakt: 'Chris Beispiel', tel: '0300 000000', email: 'test@example.org' };
const FELDER = ['firma', 'strasse', 'plz', 'ort', 'iban', 'bic', 'ustid', 'stnr', 'gf', 'hrb', 'amtsgericht'];

async function verarbeite(format, bytes) {
  const dok = await LESER[format](bytes);
  const abs = absender(dok, null);
  const stamm = { ...STAMM, ...abs };
  const erk = erkenne(dok, stamm, null);
  const inv = zuRechnung(erk);
  inv.kunde = zerlegeAdresse(erk.f.adresse ?? []);
  inv.empfaengerTyp = 'inland';
  inv.format = ER.EMPF.inland.format;
  const fehler = erk.err.length ? erk.err : nachrechnen(inv, erk, 'inland');
  return { abs, stamm, inv, fehler, pruef: ER.pruefe(inv, stamm) };
}

test('Verkäuferdaten nur im Druckfuß, in einem Textfeld, in einem Rahmen: die Rechnung wird mit ihnen gültig', async () => {
  const xml = [];
  for (const v of await fassungen(KORPUS_RAND)) {
    const w = v.eintrag.erwartet;
    const r = await verarbeite(v.format, v.bytes);
    assert.deepEqual(r.fehler, [], v.name);
    const gefunden = Object.fromEntries(FELDER.filter((k) => r.abs[k] !== undefined).map((k) => [k, r.abs[k]]));
    assert.deepEqual(gefunden, w.absender, v.name + ': Absender');
    assert.deepEqual(r.pruef.err, [], v.name + ': Prüfung');
    assert.equal(r.inv.nr, w.nr, v.name);
    assert.equal(ER.berechne(r.inv).brutto, w.brutto, v.name);
    const text = ER.ciiXml(r.inv, r.stamm);
    assert.ok(text.includes(`<ram:IBANID>${w.absender.iban}</ram:IBANID>`), v.name + ': IBAN im XML');
    if (w.absender.ustid) assert.match(text, new RegExp(`<ram:ID schemeID="VA">${w.absender.ustid}</ram:ID>`), v.name + ': USt-IdNr. im XML');
    else assert.match(text, new RegExp(`<ram:ID schemeID="FC">[^<]*</ram:ID>`), v.name + ': Steuernummer im XML');
    xml.push({ name: v.name, xml: text });
  }
  ciiCheckOk(xml);
  // the same invoices without that place lack the seller's account and ids: refused, never guessed
  for (const e of KORPUS_RAND) {
    const r = await verarbeite(e.format, await G.erzeuge(e.ohneRand, e.format));
    assert.equal(r.abs.iban, undefined, e.id);
    assert.ok(r.fehler.length + r.pruef.err.length > 0, e.id + ': ohne Druckfuß, Textfeld oder Rahmen abgelehnt');
  }
});

test('Word: Absätze, Zeilen und Zellen in Custom-XML-Hüllen und Alternativinhalten zählen, die Ersatzfassung einmal nicht', async () => {
  const p = (t) => `<w:p><w:r><w:t>${t}</w:t></w:r></w:p>`;
  const cx = (inhalt) => `<w:customXml w:element="feld">${inhalt}</w:customXml>`;
  const tc = (t) => `<w:tc>${p(t)}</w:tc>`;
  const body = cx(p('Rechnung Nr. 7') + cx(p('verschachtelt')))
    + `<mc:AlternateContent><mc:Choice Requires="w14">${p('Wahl')}</mc:Choice><mc:Fallback>${p('Ersatz')}</mc:Fallback></mc:AlternateContent>`
    + `<w:tbl>${cx(`<w:tr>${tc('A')}${cx(tc('B'))}</w:tr>`)}<w:tr>${tc('C')}<w:tc>${cx(p('D'))}</w:tc></w:tr></w:tbl>`;
  const desc = { inhalt: [{ roh: body }] };
  const m = ENG.sammle(await ENG.oeffne(await G.erzeuge(desc, 'docx')));
  assert.deepEqual(m.items.map((it) => it.text), ['Rechnung Nr. 7', 'verschachtelt', 'Wahl', 'A', 'B', 'C', 'D']);
  assert.deepEqual(m.tables[0].rows.map((r) => r.cells.map((c) => c.paras.map((x) => x.text).join())), [['A', 'B'], ['C', 'D']]);
});

test('Excel-Zeichnungen: Gruppen, absolute Anker und Alternativinhalte, jede Form einmal', async () => {
  const { xlsxBoxen } = await import('../../src/eng/blattrand.js');
  const ns = 'xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"';
  const sp = (...absaetze) => `<xdr:sp><xdr:txBody><a:bodyPr/>${absaetze.map((t) => `<a:p>${t}</a:p>`).join('')}</xdr:txBody></xdr:sp>`;
  const r = (t) => `<a:r><a:t>${t}</a:t></a:r>`;
  const xml = `<xdr:wsDr ${ns}>`
    + `<xdr:twoCellAnchor><xdr:from><xdr:col>5</xdr:col><xdr:row>2</xdr:row></xdr:from><xdr:grpSp>${sp(r('Gruppe 1'))}${sp(r('Gruppe 2') + '<a:br/>' + r('zweite Zeile'))}</xdr:grpSp></xdr:twoCellAnchor>`
    + `<xdr:absoluteAnchor><xdr:pos x="0" y="${190500 * 30}"/>${sp(r('Seite'), '', `<a:fld type="slidenum"><a:t>7</a:t></a:fld>`)}</xdr:absoluteAnchor>`
    + `<mc:AlternateContent><mc:Choice Requires="a14"><xdr:oneCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:row>9</xdr:row></xdr:from>${sp(r('Wahl'))}</xdr:oneCellAnchor></mc:Choice>`
    + `<mc:Fallback><xdr:oneCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:row>9</xdr:row></xdr:from>${sp(r('Ersatz'))}</xdr:oneCellAnchor></mc:Fallback></mc:AlternateContent>`
    + `<xdr:twoCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:row>1</xdr:row></xdr:from><xdr:pic/></xdr:twoCellAnchor></xdr:wsDr>`;
  const doc = new DOMParser().parseFromString(xml, 'application/xml');
  assert.deepEqual(xlsxBoxen(doc).map((b) => [b.r, b.c, b.absaetze]), [
    [2, 5, ['Gruppe 1']], [2, 5, ['Gruppe 2\nzweite Zeile']], [30, 0, ['Seite', '7']], [9, 1, ['Wahl']],
  ]);
});

test('Word: ein Textfeld im oberen oder unteren Seitenrand gilt als Kopf- oder Fußzeile, eines im Text als Kasten', async () => {
  const desc = { inhalt: ['Text', { box: ['Fußkasten'] }, { box: ['Kopfkasten'], opt: { nurVml: true } }, { box: ['Kasten'] }] };
  let zahl = 0;
  const teile = G.teile(desc, 'docx').map((d) => (d.name !== 'word/document.xml' ? d : {
    ...d,
    text: d.text.replace(/<wp:positionV relativeFrom="paragraph">/, () => (zahl++, '<wp:positionV relativeFrom="bottomMargin">'))
      .replace(/(<v:shape id="Textfeld2"[^>]*style=")/, '$1mso-position-vertical-relative:top-margin-area;'),
  }));
  assert.equal(zahl, 1);
  const m = ENG.sammle(await ENG.oeffne(await G.packe(teile)));
  assert.deepEqual(sicht(m), [['body', 'Text'], ['footer', 'Fußkasten'], ['body', ''], ['header', 'Kopfkasten'], ['body', ''], ['box', 'Kasten'], ['body', '']].filter(([, t]) => t));
});
