// ZUGFeRD embedding on real LibreOffice PDFs and on small hand-built ones. Every PDF that
// embedding writes here is checked by veraPDF (PDF/A-3B) in one run at the end.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { DOMParser } from '@xmldom/xmldom';
import { fixturePdfs } from '../../../tools/fixture-pdfs.mjs';
import { embedZugferd, extractEmbedded, pdfInfo, dget, ser, ciiXml, pdfDate, latin1, utf8, FX_NS } from '../../src/core/index.js';
import { rechnung, verkaeufer } from '../core/beispiele.js';
import { baue } from '../pdf/baue-pdf.js';
import { verapdfPruefe, pdfdetachFacturX, pdfdetachListe } from '../helfer/verapdf.js';
import { build } from 'esbuild';
import { starteBrowser } from '../../e2e/helfer/browser.js';

const WURZEL = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
mkdirSync(join(WURZEL, 'build'), { recursive: true });
const AUS = mkdtempSync(join(WURZEL, 'build', 'zugferd-test-'));
const geschrieben = [];
function ablegen(name, daten) {
  const p = join(AUS, name + '.pdf');
  writeFileSync(p, daten);
  geschrieben.push(p);
  return p;
}

const DATUM = new Date(Date.UTC(2026, 2, 14, 9, 30, 0));
// Real CII from the writer; the seller and buyer carry umlauts, so bytes ≠ characters.
const XML = ciiXml(rechnung({ kunde: { name: 'Jana Öztürk', strasse: 'Grüne Gasse 12', plz: '80331', ort: 'München', land: 'DE' } }), verkaeufer());

const ZU_VIELE = 'PDF: Die Datei ist beschädigt – sie nennt mehr Objekte, als eine PDF haben kann.';
const RDF = 'http://www.w3.org/1999/02/22-rdf-syntax-ns#';
const SCHEMA = 'http://www.aiim.org/pdfa/ns/schema#';

const objekt = (pdf, v) => pdf.resolve(v);

// Everything an auditor looks at in a ZUGFeRD PDF, independent of how the input looked.
async function pruefeZugferd(aus, xml) {
  const text = latin1(aus);
  assert.ok(text.startsWith('%PDF-1.7\n%\u00e2\u00e3\u00cf\u00d3\n'));
  // One classic table, no appended revision, nothing left in object or xref streams.
  assert.equal(text.match(/(^|[\r\n])xref[\r\n]/g).length, 1);
  assert.equal(text.match(/startxref/g).length, 1);
  assert.equal(text.match(/%%EOF/g).length, 1);
  assert.doesNotMatch(text, /\/Type\s*\/(ObjStm|XRef)\b/);
  const info = await pdfInfo(aus);
  assert.equal(info.pdf.xrefArt, 'table');
  assert.equal(dget(info.pdf.trailer, 'Prev'), undefined);
  assert.equal(info.part, 3);
  assert.equal(info.conf, 'B');
  assert.ok(info.hasAF && info.hasEmb);

  const doc = new DOMParser().parseFromString(info.xmp.replace(/^[^<]*/, ''), 'application/xml');
  const fx = (n) => [...doc.getElementsByTagNameNS(FX_NS, n)].map((e) => e.textContent);
  assert.deepEqual([fx('DocumentType'), fx('DocumentFileName'), fx('Version'), fx('ConformanceLevel')],
    [['INVOICE'], ['factur-x.xml'], ['1.0'], ['EN 16931']]);
  assert.ok([...doc.getElementsByTagNameNS(SCHEMA, 'namespaceURI')].some((e) => e.textContent === FX_NS));
  assert.ok(doc.getElementsByTagNameNS(RDF, 'RDF').length === 1);

  const { pdf, cat } = info;
  const af = await objekt(pdf, dget(cat, 'AF'));
  assert.equal(af.v.length, 1);
  const spez = await objekt(pdf, af.v[0]);
  assert.equal(ser(dget(spez, 'AFRelationship')), '/Alternative');
  assert.equal(ser(dget(spez, 'F')), '(factur-x.xml)');
  assert.equal(ser(dget(spez, 'UF')), '(factur-x.xml)');
  const ef = await objekt(pdf, dget(spez, 'EF'));
  const datei = await pdf.getObject(dget(ef, 'F').n);
  assert.equal(ser(dget(datei.val, 'Subtype')), '/text#2Fxml');
  const params = dget(datei.val, 'Params');
  assert.equal(dget(params, 'Size').v, Buffer.byteLength(xml, 'utf8'));
  assert.equal(ser(dget(params, 'ModDate')), '(' + pdfDate(DATUM) + ')');
  assert.equal(utf8(await pdf.streamData(datei.val, datei.stream)), xml);
  // The same file spec is what the name tree lists.
  const names = await objekt(pdf, dget(cat, 'Names'));
  const baum = await objekt(pdf, dget(names, 'EmbeddedFiles'));
  assert.equal(ser(dget(baum, 'Names')), '[(factur-x.xml) ' + ser(af.v[0]) + ']');

  assert.equal(await extractEmbedded(aus), xml);
  return info;
}

test('PDF/A input and ordinary PDFs become ZUGFeRD PDF/A-3B files', async () => {
  const fx = await fixturePdfs();
  assert.notEqual(Buffer.byteLength(XML, 'utf8'), XML.length);
  const faelle = [
    { name: 'a2b', datei: fx.pdfA2b },
    { name: 'a1b', datei: fx.pdfA1b },
    { name: 'a1a', datei: fx.pdfA1a },
    { name: 'objekt-streams', datei: fx.objektStreams },
    { name: 'normal', datei: fx.normal, zuPdfA: true },
    { name: 'inkrementell', datei: fx.inkrementell, zuPdfA: true },
    { name: 'falsche-laenge', datei: fx.falscheLaenge, zuPdfA: true },
    { name: 'zwanzig-seiten', datei: fx.zwanzigSeiten, zuPdfA: true },
    { name: 'nur-bild', datei: fx.nurBild, zuPdfA: true },
  ];
  for (const f of faelle) {
    const ein = readFileSync(f.datei);
    const vorher = await pdfInfo(ein);
    const aus = await embedZugferd(ein, XML, { zuPdfA: f.zuPdfA, date: DATUM });
    ablegen(f.name, aus);
    const nachher = await pruefeZugferd(aus, XML);
    const neu = f.zuPdfA ? 5 : 3;
    const alteGroesse = Math.max(dget(vorher.pdf.trailer, 'Size').v, vorher.pdf.nummernBis());
    assert.equal(dget(nachher.pdf.trailer, 'Size').v, alteGroesse + neu, f.name);
    assert.equal(ser(dget(nachher.pdf.trailer, 'Root')), ser(vorher.rootRef));
    // The input's first identifier stays; the second is new.
    const [id0, id1] = dget(nachher.pdf.trailer, 'ID').v;
    assert.equal(id0.v, dget(vorher.pdf.trailer, 'ID').v[0].v, f.name);
    assert.match(id1.v, /^<[0-9a-f]{32}>$/);
    if (f.zuPdfA) {
      assert.equal(dget(nachher.pdf.trailer, 'Info'), undefined);
      assert.equal(dget(nachher.cat, 'OpenAction'), undefined);
      const intents = await objekt(nachher.pdf, dget(nachher.cat, 'OutputIntents'));
      const oi = await objekt(nachher.pdf, intents.v[0]);
      assert.equal(ser(dget(oi, 'OutputConditionIdentifier')), '(sRGB IEC61966-2.1)');
      assert.equal(ser(dget(oi, 'S')), '/GTS_PDFA1');
      assert.equal(nachher.title, vorher.title);
    } else {
      // A PDF/A keeps its Info, output intent and structure tree as they were.
      assert.equal(ser(dget(nachher.pdf.trailer, 'Info')), ser(dget(vorher.pdf.trailer, 'Info')));
      assert.equal(ser(dget(nachher.cat, 'OutputIntents')), ser(dget(vorher.cat, 'OutputIntents')));
      assert.equal(ser(dget(nachher.cat, 'StructTreeRoot')), ser(dget(vorher.cat, 'StructTreeRoot')));
      assert.equal(nachher.title, vorher.title);
    }
    // Objects that lived in object streams are plain objects now, with the same content.
    const ersetzt = new Set([vorher.rootRef.n, dget(vorher.cat, 'Metadata')?.n, dget(vorher.cat, 'Names')?.n]);
    for (const [n, e] of vorher.pdf.xref) {
      if (e.typ !== 2 || ersetzt.has(n)) continue;
      assert.equal(nachher.pdf.xref.get(n)?.typ, 1, 'Objekt ' + n);
      assert.equal(ser((await nachher.pdf.getObject(n)).val), ser((await vorher.pdf.getObject(n)).val));
    }
  }
});

test('an ordinary PDF: its link annotation gets the print flag, its title moves into the new XMP', async () => {
  const fx = await fixturePdfs();
  const ein = readFileSync(fx.normal);
  const vorher = await pdfInfo(ein);
  const links = [];
  for (const [n] of vorher.pdf.xref) {
    const o = await vorher.pdf.getObject(n).catch(() => null);
    if (ser(dget(o?.val, 'Subtype')) === '/Link') links.push(n);
  }
  assert.ok(links.length > 0, 'die Fixture hat einen Link');
  for (const n of links) assert.equal(dget((await vorher.pdf.getObject(n)).val, 'F'), undefined);
  const aus = await embedZugferd(ein, XML, { zuPdfA: true, date: DATUM });
  const nachher = await pdfInfo(aus);
  for (const n of links) assert.equal(ser(dget((await nachher.pdf.getObject(n)).val, 'F')), '4');
  assert.match(nachher.xmp, /<dc:title><rdf:Alt><rdf:li xml:lang="x-default">Rechnung RE-2026-0042<\/rdf:li>/);
});

test('refusals come in their order with the German sentence', async () => {
  const fx = await fixturePdfs();
  const a2b = readFileSync(fx.pdfA2b);
  const fertig = await embedZugferd(a2b, XML, { date: DATUM });
  const kopf20 = Buffer.from(a2b);
  kopf20.write('%PDF-2.0', 0, 'latin1');
  // LibreOffice's ordinary PDF with its font programs unhooked (same length, offsets stay right).
  const ohneSchrift = Buffer.from(latin1(readFileSync(fx.normal)).replaceAll('/FontFile2', '/FontFileX'), 'latin1');
  const faelle = [
    ['schon eingebettet', fertig, {}, 'Die PDF enthält bereits Anhänge. Bitte die frische PDF aus Word verwenden.'],
    ['schon eingebettet, mit Umwandlung verlangt', fertig, { zuPdfA: true }, 'Die PDF enthält bereits Anhänge. Bitte die frische PDF aus Word verwenden.'],
    ['PDF 2.0', kopf20, {}, 'PDF-Version 2.0 ist für PDF/A-3 zu neu.'],
    ['keine PDF/A', readFileSync(fx.normal), {}, 'Die PDF ist keine PDF/A. Bitte in Word beim Speichern als PDF unter „Optionen“ den Haken „PDF/A-kompatibel“ setzen.'],
    ['Schriften nicht eingebettet', ohneSchrift, { zuPdfA: true }, 'Die Schrift „LiberationSans-Bold“, „LiberationSans“ ist nicht in die PDF '
      + 'eingebettet. Bitte in der Rechnung eine einbettbare Schrift verwenden (z. B. Arial, Calibri, Segoe UI).'],
    ['verschlüsselt', readFileSync(fx.verschluesselt), { zuPdfA: true }, 'Die PDF ist verschlüsselt – bitte ohne Kennwort/Schutz exportieren.'],
    // A damaged Size or object number beyond what the format allows would mean a table of gigabytes.
    ['Size unmöglich groß', Buffer.from(latin1(a2b).replace(/\/Size \d+/, '/Size 99999999'), 'latin1'), {}, ZU_VIELE],
    ['Objektnummer unmöglich groß', Buffer.from(latin1(baue([{ n: 1, body: '<</Type/Catalog/Pages 2 0 R>>' }, { n: 2, body: '<</Type/Pages/Kids[]/Count 0>>' }],
      { trailer: '/Root 1 0 R', eintraege: { 2000000000: { typ: 0 } } })).replace('/Size 2000000001', '/Size 3'), 'latin1'), { zuPdfA: true }, ZU_VIELE],
  ];
  for (const [was, pdf, opt, meldung] of faelle) {
    await assert.rejects(embedZugferd(pdf, XML, opt), { message: meldung }, was);
  }
});

// --- Small hand-built PDFs: exactly the feature a case is about. ---

const SEITE = [
  { n: 2, body: '<</Type/Pages/Kids[3 0 R]/Count 1>>' },
  { n: 3, body: '<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Resources<<>>/Contents 4 0 R>>' },
  { n: 4, body: '<<>>', stream: '0 0 1 rg 10 10 50 50 re f' },
];
const ID = '/ID[<00112233445566778899aabbccddeeff><00112233445566778899aabbccddeeff>]';
const klein = (katalog, extra = [], { gen = 0, trailer = '' } = {}) =>
  baue([{ n: 1, gen, body: katalog }, ...SEITE, ...extra], { trailer: '/Root 1 ' + gen + ' R' + ID + trailer });

function xmpObjekt(n, part) {
  const x = '<?xpacket begin="\uFEFF" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">'
    + '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
    + 'xmlns:pdfaid="http://www.aiim.org/pdfa/ns/id/" pdfaid:part="' + part + '" pdfaid:conformance="B"/>'
    + '</rdf:RDF></x:xmpmeta><?xpacket end="w"?>';
  return { n, body: '<</Type/Metadata/Subtype/XML>>', stream: Buffer.from(x, 'utf8') };
}

test('hand-built inputs: PDF/A facts and pre-check refusals', async () => {
  const schrift = (n, name, datei) => [
    { n, body: '<</Type/Font/Subtype/TrueType/BaseFont/' + name + '/FontDescriptor ' + (n + 1) + ' 0 R>>' },
    { n: n + 1, body: '<</Type/FontDescriptor/FontName/' + name + (datei ? '/FontFile2 ' + (n + 2) + ' 0 R' : '') + '>>' },
    ...(datei ? [{ n: n + 2, body: '<<>>', stream: 'x' }] : []),
  ];
  const fx = `{"x":1}`;
  const faelle = [
    ['PDF/A-4', klein('<</Type/Catalog/Pages 2 0 R/Metadata 5 0 R/OutputIntents[]>>', [xmpObjekt(5, 4)]), {},
      'Unbekannte PDF/A-Version: 4'],
    ['PDF/A ohne OutputIntent', klein('<</Type/Catalog/Pages 2 0 R/Metadata 5 0 R>>', [xmpObjekt(5, 2)]), {},
      'Der PDF fehlt der Farbprofil-Eintrag (OutputIntent) – keine gültige PDF/A.'],
    ['Factur-X im XMP, aber kein Anhang', klein('<</Type/Catalog/Pages 2 0 R/Metadata 5 0 R/OutputIntents[]>>',
      [{ ...xmpObjekt(5, 3), stream: Buffer.from(xmpObjekt(5, 3).stream.toString().replace('</rdf:RDF>',
        '<rdf:Description rdf:about="" xmlns:fx="' + FX_NS + '"><fx:Version>1.0</fx:Version></rdf:Description></rdf:RDF>')) }]), {},
      'Diese PDF enthält bereits ZUGFeRD-Daten. Bitte die frische PDF aus Word verwenden.'],
    ['Anhänge ohne AF', klein('<</Type/Catalog/Pages 2 0 R/Names<</EmbeddedFiles<</Names[(a.txt) 5 0 R]>>>>>>', [{ n: 5, body: '<<>>' }]),
      { zuPdfA: true }, 'Die PDF enthält bereits Anhänge. Bitte die frische PDF aus Word verwenden.'],
    // Fonts first, each named once without subset prefix and with #20 decoded; embedded ones are not named.
    ['Schriften nicht eingebettet', klein('<</Type/Catalog/Pages 2 0 R/OpenAction<</S/JavaScript/JS(app.alert(1))>>>>', [
      ...schrift(10, 'ABCDEF+Helvetica', false), ...schrift(20, 'Times#20New#20Roman', false),
      ...schrift(30, 'GHIJKL+LiberationSans', true), ...schrift(40, 'ABCDEF+Helvetica', false),
      { n: 50, body: '<</Type/Font/Subtype/Type1/BaseFont/Courier>>' },
      { n: 51, body: '<</Type/Font/Subtype/Type0/BaseFont/Ohne/DescendantFonts[]>>' }]), { zuPdfA: true },
      'Die Schrift „Helvetica“, „Times New Roman“, „Courier“ ist nicht in die PDF eingebettet. '
      + 'Bitte in der Rechnung eine einbettbare Schrift verwenden (z. B. Arial, Calibri, Segoe UI).'],
    // A Launch action without its optional Type, a JavaScript action referenced by the catalog, PostScript.
    ['verbotene Elemente', klein('<</Type/Catalog/Pages 2 0 R/OpenAction 6 0 R>>', [
      { n: 5, body: '<</Type/Annot/Subtype/Link/Rect[0 0 1 1]/A<</S/Launch/F(rechnung.exe)>>>>' },
      { n: 6, body: '<</S/JavaScript/JS 7 0 R>>' }, { n: 7, body: '(app.alert(1))' },
      { n: 8, body: '<</Type/XObject/Subtype/PS>>', stream: '%!' },
      { n: 9, body: '<</Type/Annot/Subtype/Widget/Rect[0 0 1 1]/AA<</E<</S/Sound>>>>>>' }]), { zuPdfA: true },
      'Die PDF enthält Elemente, die in PDF/A nicht erlaubt sind (Launch, JavaScript, PS, Sound).'],
  ];
  for (const [was, pdf, opt, meldung] of faelle) {
    await assert.rejects(embedZugferd(pdf, fx, opt), { message: meldung }, was);
  }
});

test('hand-built conversion: indirect Names keeps its number, generations stay consistent, repairs apply', async () => {
  // The catalog has generation 2 and the names dictionary generation 1, as after old edits.
  const eingabe = klein('<</Type/Catalog/Pages 2 0 R/Names 5 1 R/OpenAction[3 0 R/Fit]/AA<<>>>>', [
    { n: 5, gen: 1, body: '<</Dests 6 0 R>>' },
    { n: 6, body: '<</Names[(start) [3 0 R /Fit]]>>' },
    { n: 7, body: '<</Type/ExtGState/TR/Identity/TR2/Identity/CA 1>>' },
    { n: 8, body: '<</Type/Annot/Subtype/Popup/Rect[0 0 1 1]>>' },
  ], { gen: 2 });
  const aus = await embedZugferd(eingabe, XML, { zuPdfA: true, date: DATUM });
  ablegen('names-indirekt', aus);
  const info = await pruefeZugferd(aus, XML);
  assert.equal(ser(info.rootRef), '1 2 R');
  assert.equal(ser(dget(info.cat, 'Names')), '5 1 R');
  assert.equal(info.pdf.xref.get(1).gen, 2);
  assert.equal(info.pdf.xref.get(5).gen, 1);
  const names = (await info.pdf.getObject(5)).val;
  assert.equal(ser(dget(names, 'Dests')), '6 0 R');
  assert.equal(dget(info.cat, 'OpenAction'), undefined);
  assert.equal(dget(info.cat, 'AA'), undefined);
  const gs = (await info.pdf.getObject(7)).val;
  assert.equal(ser(gs), '<</Type /ExtGState /TR2 /Default /CA 1>>');
  assert.equal(dget((await info.pdf.getObject(8)).val, 'F'), undefined);
});

test('objects from object streams are copied whole: a Length kept there, a stream ending in a line break', async () => {
  // The page content ends in CR LF and names its Length indirectly, inside an object stream.
  const inhalt = 'BT /F1 9 Tf (endstream) Tj ET\r\n';
  const eingabe = (katalog, extra = []) => baue([
    { n: 1, body: katalog },
    { n: 2, body: '<</Type/Pages/Kids[3 0 R]/Count 1>>' },
    { n: 3, body: '<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Resources<<>>/Contents 4 0 R>>' },
    { n: 4, body: '<</Length 5 0 R>>', stream: inhalt },
    { n: 5, body: String(inhalt.length) },
    ...extra,
  ], { art: 'stream', objStm: [1, 2, 3, 5], trailer: '/Root 1 0 R' + ID });
  // Converted (every object is read for the pre-check) and as a PDF/A (only what is copied is read).
  const umgewandelt = await embedZugferd(eingabe('<</Type/Catalog/Pages 2 0 R>>'), XML, { zuPdfA: true, date: DATUM });
  ablegen('laenge-im-objekt-stream', umgewandelt);
  const pdfA = await embedZugferd(eingabe('<</Type/Catalog/Pages 2 0 R/Metadata 6 0 R/OutputIntents[]>>', [xmpObjekt(6, 2)]), XML, { date: DATUM });
  for (const aus of [umgewandelt, pdfA]) {
    const info = await pruefeZugferd(aus, XML);
    const o = await info.pdf.getObject(4);
    assert.equal(ser(dget(o.val, 'Length')), String(inhalt.length));
    assert.equal(latin1(info.pdf.rawStream(o.val, o.stream)), inhalt);
    assert.equal(ser((await info.pdf.getObject(2)).val), '<</Type /Pages /Kids [3 0 R] /Count 1>>');
  }
});

test('an ordinary PDF with a comment: the comment gets an empty appearance, its popup and links none', async () => {
  const pdf = baue([
    { n: 1, body: '<</Type/Catalog/Pages 2 0 R>>' },
    { n: 2, body: '<</Type/Pages/Kids[3 0 R]/Count 1>>' },
    { n: 3, body: '<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Resources<<>>/Contents 4 0 R/Annots[5 0 R 6 0 R 7 0 R 8 0 R]>>' },
    { n: 4, body: '<<>>', stream: '0 0 1 rg 10 10 50 50 re f' },
    { n: 5, body: '<</Type/Annot/Subtype/Text/Rect[10 10 30 30]/Contents(Bitte pr\\374fen)/Popup 6 0 R>>' },
    { n: 6, body: '<</Type/Annot/Subtype/Popup/Rect[30 30 90 90]/Parent 5 0 R>>' },
    { n: 7, body: '<</Type/Annot/Subtype/Link/Rect[10 40 30 50]/Border[0 0 0]/A<</S/URI/URI(https://example.org)>>>>' },
    { n: 8, body: '<</Type/Annot/Subtype/Square/Rect[40 40 60 60]/AP<</N 9 0 R/D 9 0 R>>>>' },
    { n: 9, body: '<</Type/XObject/Subtype/Form/BBox[0 0 20 20]>>', stream: '0 0 20 20 re S' },
  ], { trailer: '/Root 1 0 R' + ID });
  const aus = await embedZugferd(pdf, XML, { zuPdfA: true, date: DATUM });
  ablegen('kommentar', aus);
  const info = await pruefeZugferd(aus, XML);
  const ap = async (n) => dget((await info.pdf.getObject(n)).val, 'AP');
  const leer = dget(await ap(5), 'N');
  assert.equal(ser(dget((await info.pdf.getObject(leer.n)).val, 'Subtype')), '/Form');
  assert.equal(leer.n, dget(info.pdf.trailer, 'Size').v - 1, 'the one extra object comes last');
  assert.equal(await ap(6), undefined);
  assert.equal(await ap(7), undefined);
  assert.equal(ser(await ap(8)), '<</N 9 0 R>>');
});

test('a direct Names dictionary is extended in the catalog, its other trees kept', async () => {
  const ein = klein('<</Type/Catalog/Pages 2 0 R/Names<</Dests 5 0 R>>/PageMode/UseNone>>', [{ n: 5, body: '<</Names[]>>' }]);
  const aus = await embedZugferd(ein, XML, { zuPdfA: true, date: DATUM });
  ablegen('names-direkt', aus);
  const info = await pruefeZugferd(aus, XML);
  const katalog = ser(info.cat);
  assert.match(katalog, /^<<\/Type \/Catalog \/Pages 2 0 R \/Names <<\/Dests 5 0 R \/EmbeddedFiles <<\/Names \[\(factur-x\.xml\) \d+ 0 R\]>>>> \/PageMode \/UseNone \/Metadata \d+ 0 R \/OutputIntents \[\d+ 0 R\] \/AF \[\d+ 0 R\]>>$/);
});

test('a Names reference that leads nowhere is replaced by a names dictionary in the catalog', async () => {
  const ein = klein('<</Type/Catalog/Pages 2 0 R/Names 40 0 R>>');
  const aus = await embedZugferd(ein, XML, { zuPdfA: true, date: DATUM });
  ablegen('names-ins-leere', aus);
  const info = await pruefeZugferd(aus, XML);
  assert.equal(dget(info.cat, 'Names').t, 'dict');
});

test('a title ending in a NUL, as some producers write it, gives a readable XMP packet', async () => {
  const ein = klein('<</Type/Catalog/Pages 2 0 R>>', [{ n: 5, body: '<</Title<FEFF00520045002D00370000>>>' }], { trailer: '/Info 5 0 R' });
  const aus = await embedZugferd(ein, XML, { zuPdfA: true, date: DATUM });
  ablegen('titel-mit-nul', aus);
  const info = await pruefeZugferd(aus, XML);
  assert.match(info.xmp, /<rdf:li xml:lang="x-default">RE-7<\/rdf:li>/);
});

test('an input without file identifier gets the new random one twice', async () => {
  const ein = baue([{ n: 1, body: '<</Type/Catalog/Pages 2 0 R>>' }, ...SEITE], { trailer: '/Root 1 0 R' });
  const aus = await embedZugferd(ein, XML, { zuPdfA: true, date: DATUM });
  ablegen('ohne-id', aus);
  const info = await pruefeZugferd(aus, XML);
  const [a, b] = dget(info.pdf.trailer, 'ID').v;
  assert.match(a.v, /^<[0-9a-f]{32}>$/);
  assert.equal(a.v, b.v);
  const zweite = dget((await pdfInfo(await embedZugferd(ein, XML, { zuPdfA: true }))).pdf.trailer, 'ID').v[1];
  assert.notEqual(zweite.v, b.v);
});

test('extractEmbedded: null without attachments, a German sentence for broken trees', async () => {
  const fx = await fixturePdfs();
  assert.equal(await extractEmbedded(readFileSync(fx.normal)), null);
  // A tree split into Kids, as other producers write it, is followed to its first leaf.
  const kids = klein('<</Type/Catalog/Pages 2 0 R/Names<</EmbeddedFiles<</Kids[5 0 R]>>>>>>', [
    { n: 5, body: '<</Limits[(a)(z)]/Names[(factur-x.xml) 6 0 R]>>' },
    { n: 6, body: '<</Type/Filespec/F(factur-x.xml)/EF<</F 7 0 R>>>>' },
    { n: 7, body: '<</Type/EmbeddedFile>>', stream: Buffer.from('<x>Grüße</x>', 'utf8') }]);
  assert.equal(await extractEmbedded(kids), '<x>Grüße</x>');
  const kaputt = [
    ['Names ist keine Liste', '<</EmbeddedFiles<</Names 5>>>>', []],
    ['nur ein Name', '<</EmbeddedFiles<</Names[(factur-x.xml)]>>>>', []],
    ['Dateiangabe ohne EF', '<</EmbeddedFiles<</Names[(factur-x.xml) 5 0 R]>>>>', [{ n: 5, body: '<</Type/Filespec>>' }]],
    ['EF zeigt auf keinen Stream', '<</EmbeddedFiles<</Names[(f) 5 0 R]>>>>', [{ n: 5, body: '<</EF<</F 6 0 R>>>>' }, { n: 6, body: '(x)' }]],
    ['EF zeigt ins Leere', '<</EmbeddedFiles<</Names[(f) 5 0 R]>>>>', [{ n: 5, body: '<</EF<</F 99 0 R>>>>' }]],
    ['Kids im Kreis', '<</EmbeddedFiles 5 0 R>>', [{ n: 5, body: '<</Kids[5 0 R]>>' }]],
  ];
  // A tree that resolves to nothing counts as no tree.
  assert.equal(await extractEmbedded(klein('<</Type/Catalog/Pages 2 0 R/Names<</EmbeddedFiles 5 0 R>>>>', [{ n: 5, body: '5 0 R' }])), null);
  for (const [was, names, extra] of kaputt) {
    const pdf = klein('<</Type/Catalog/Pages 2 0 R/Names' + names + '>>', extra);
    let fehler;
    try { await extractEmbedded(pdf); } catch (e) { fehler = e; }
    if (fehler) {
      assert.ok(!(fehler instanceof TypeError) && !(fehler instanceof RangeError), was + ': ' + fehler);
      assert.match(fehler.message, /^(Der Anhang der PDF ist beschädigt|PDF: )/, was);
    } else {
      assert.fail(was + ': kein Fehler');
    }
  }
});

test('in Chromium the bundled module embeds the same way (compression streams, text decoders, random ID)', async () => {
  const fx = await fixturePdfs();
  const bundle = await build({ entryPoints: [join(WURZEL, 'app/src/core/index.js')], bundle: true, format: 'iife', globalName: 'ER', write: false });
  const browser = await starteBrowser();
  try {
    const seite = await browser.newPage();
    await seite.addScriptTag({ content: bundle.outputFiles[0].text });
    for (const [name, datei, zuPdfA] of [['browser-a2b', fx.pdfA2b, false], ['browser-normal', fx.normal, true]]) {
      const b64 = await seite.evaluate(async ([pdf, xml, zuPdfA, zeit]) => {
        const ein = Uint8Array.from(atob(pdf), (c) => c.charCodeAt(0));
        const aus = await window.ER.embedZugferd(ein, xml, { zuPdfA, date: new Date(zeit) });
        if ((await window.ER.extractEmbedded(aus)) !== xml) throw new Error('Rücklesen im Browser misslungen');
        let s = '';
        for (let i = 0; i < aus.length; i += 32768) s += String.fromCharCode.apply(null, aus.subarray(i, i + 32768));
        return btoa(s);
      }, [readFileSync(datei).toString('base64'), XML, zuPdfA, DATUM.getTime()]);
      const aus = Buffer.from(b64, 'base64');
      ablegen(name, aus);
      await pruefeZugferd(aus, XML);
    }
  } finally {
    await browser.close();
  }
});

test('veraPDF finds every written ZUGFeRD PDF valid PDF/A-3B, pdfdetach reads the same XML', async () => {
  assert.ok(geschrieben.length > 0);
  // The ordinary input goes along as a control: the validator must reject it.
  const { normal } = await fixturePdfs();
  const ergebnis = await verapdfPruefe([...geschrieben, normal]);
  const fehler = geschrieben.filter((p) => ergebnis.get(p).length > 0).map((p) => p + ': ' + ergebnis.get(p).join(' '));
  assert.deepEqual(fehler, []);
  assert.ok(ergebnis.get(normal).includes('6.6.2.1-1'), 'ohne Metadaten: ' + ergebnis.get(normal));
  for (const p of geschrieben) {
    assert.deepEqual(await pdfdetachListe(p), ['factur-x.xml']);
    assert.ok((await pdfdetachFacturX(p)).equals(Buffer.from(XML, 'utf8')), p);
  }
  // Kept for inspection when anything above failed.
  rmSync(AUS, { recursive: true, force: true });
});
