// The ZIP, PDF and text code on Chromium's own compression streams, the engine the page runs on.
// Chromium's decompression is stricter than node's (no bytes after the end of the data), so the
// readers are checked there too, bundled the way the page bundles them.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { build } from 'esbuild';
import { starteBrowser } from '../../e2e/helfer/browser.js';
import { fixturePdfs } from '../../../tools/fixture-pdfs.mjs';
import { baue, seite, zlib } from './baue-pdf.js';

const F = await fixturePdfs();
const eingang = "import * as ER from './app/src/core/index.js'; import * as ERP from './app/src/pdftext/index.js'; window.ER = ER; window.ERP = ERP;";
const skript = (await build({ stdin: { contents: eingang, resolveDir: new URL('../../../', import.meta.url).pathname }, bundle: true, format: 'iife', write: false })).outputFiles[0].text;
const browser = await starteBrowser();
const page = await (await browser.newContext()).newPage();
await page.setContent('<!doctype html><title>t</title>');
await page.addScriptTag({ content: skript });
after(() => browser.close());

const b64 = (b) => Buffer.from(b).toString('base64');

test('in Chromium: PDF text, a Flate stream followed by white space, damaged data in German', async () => {
  const mitEol = new Uint8Array([...zlib('BT (Betrag 12,50) Tj ET'), 13, 10]);
  const kaputt = zlib('BT (x) Tj ET'.repeat(30));
  kaputt.fill(0xee, 3, 12);
  const eingaben = {
    rechnung: b64(readFileSync(F.pdfA2b)),
    objekte: b64(readFileSync(F.objektStreams)),
    // Length counts the CR LF before "endstream": the data end with two bytes after the stream.
    mitEol: b64(seite('', { extra: [{ n: 6, body: '<</Filter/FlateDecode/Length ' + mitEol.length + '>>', stream: mitEol }] })),
    inhaltEol: b64(baue([
      { n: 1, body: '<</Type/Catalog/Pages 2 0 R>>' }, { n: 2, body: '<</Type/Pages/Kids[3 0 R]>>' },
      { n: 3, body: '<</Type/Page/Contents 4 0 R>>' }, { n: 4, body: '<</Filter/FlateDecode>>', stream: mitEol },
    ], { trailer: '/Root 1 0 R' })),
    kaputt: b64(seite('', { extra: [{ n: 6, body: '<</Filter/FlateDecode>>', stream: kaputt }] })),
  };
  const r = await page.evaluate(async (e) => {
    const roh = (s) => Uint8Array.from(atob(s), (c) => c.charCodeAt(0));
    const strom = async (b, n) => { const pdf = await new ER.PdfDoc(b).load(); const o = await pdf.getObject(n); return ER.latin1(await pdf.streamData(o.val, o.stream)); };
    const fehler = async (f) => { try { await f(); return 'kein Fehler'; } catch (x) { return x.constructor.name + ': ' + x.message; } };
    return {
      text: ERP.kompakt(await ERP.pdfText(roh(e.rechnung))),
      objekte: ERP.kompakt(await ERP.pdfText(roh(e.objekte))),
      info: (await ER.pdfInfo(roh(e.objekte))).part,
      mitEol: await strom(roh(e.mitEol), 6),
      inhaltEol: await ERP.pdfText(roh(e.inhaltEol)),
      kaputt: await fehler(() => strom(roh(e.kaputt), 6)),
    };
  }, eingaben);
  assert.ok(r.text.includes('RechnungRE-2026-0042') && r.text.includes('Gesamtbetrag:1.234,56€'), r.text);
  assert.equal(r.objekte, r.text);
  assert.equal(r.info, 2);
  assert.equal(r.mitEol, 'BT (Betrag 12,50) Tj ET');
  assert.equal(r.inhaltEol, 'Betrag 12,50 \n');
  assert.equal(r.kaputt, 'Error: PDF: Die komprimierten Daten eines Streams sind beschädigt.');
});

test('in Chromium: ZIP round trip, a LibreOffice DOCX, corrupt and oversized members in German', async () => {
  const r = await page.evaluate(async (docx) => {
    const roh = Uint8Array.from(atob(docx), (c) => c.charCodeAt(0));
    const fehler = async (f) => { try { await f(); return 'kein Fehler'; } catch (x) { return x.constructor.name + ': ' + x.message; } };
    const z = await ER.zip([{ name: 'mimetype', data: ER.bytes('application/vnd.oasis.opendocument.text'), store: true }, { name: 'content.xml', data: ER.bytes('<a>' + 'ä'.repeat(5000) + '</a>') }]);
    const zurueck = await ER.unzip(z);
    const kaputt = z.slice();
    kaputt.fill(0xff, 120, 140);
    const docxNamen = (await ER.unzip(roh)).map((m) => m.name);
    return {
      namen: zurueck.map((m) => m.name),
      laenge: ER.utf8(zurueck[1].data).length,
      docx: docxNamen.includes('word/document.xml'),
      kaputt: await fehler(() => ER.unzip(kaputt)),
      gross: await fehler(() => ER.unzip(z, { maxEintrag: 1000 })),
      crc: ER.crc32(ER.bytes('123456789')),
    };
  }, b64(readFileSync(F.docx)));
  assert.deepEqual(r, {
    namen: ['mimetype', 'content.xml'], laenge: 5007, docx: true,
    kaputt: 'Error: ZIP-Eintrag „content.xml“ ist beschädigt und lässt sich nicht entpacken.',
    gross: 'Error: ZIP-Eintrag „content.xml“ ist entpackt größer als 1 KB – so groß ist keine Rechnung.',
    crc: 0xcbf43926,
  });
});
