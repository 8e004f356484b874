import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { pdfInfo } from '../../src/core/index.js';
import { fixturePdfs } from '../../../tools/fixture-pdfs.mjs';
import { baue, zlib } from './baue-pdf.js';

const F = await fixturePdfs();

test('pdfInfo on LibreOffice PDFs: PDF/A part and level, title, output intent, version', async () => {
  const faelle = [
    ['normal', { part: null, conf: null, hasOutputIntent: false, version: '1.6' }],
    ['pdfA1a', { part: 1, conf: 'A', hasOutputIntent: true, version: '1.4' }],
    ['pdfA1b', { part: 1, conf: 'B', hasOutputIntent: true, version: '1.4' }],
    ['pdfA2b', { part: 2, conf: 'B', hasOutputIntent: true, version: '1.6' }],
    ['objektStreams', { part: 2, conf: 'B', hasOutputIntent: true, version: '1.6' }],
  ];
  for (const [name, erwartet] of faelle) {
    const i = await pdfInfo(readFileSync(F[name]));
    const { part, conf, hasOutputIntent, version } = i;
    assert.deepEqual({ part, conf, hasOutputIntent, version }, erwartet, name);
    assert.equal(i.title, 'Rechnung RE-2026-0042', name);
    assert.equal(i.hasAF, false);
    assert.equal(i.hasEmb, false);
    assert.equal(i.cat.t, 'dict');
    assert.equal(i.rootRef.t, 'ref');
    if (part) assert.match(i.xmp, /<x:xmpmeta[\s\S]*<\/x:xmpmeta>/);
    else assert.equal(i.xmp, '');
  }
  assert.equal((await pdfInfo(readFileSync(F.inkrementell))).title, 'Rechnung RE-2026-0042 korrigiert');
});

function mitXmp(xmp, { info = '', cat = '', extra = [] } = {}) {
  return baue([
    { n: 1, body: '<</Type/Catalog/Metadata 2 0 R' + cat + '>>' },
    { n: 2, body: '<</Type/Metadata/Subtype/XML>>', stream: xmp },
    { n: 3, body: '<<' + info + '>>' },
    ...extra,
  ], { trailer: '/Root 1 0 R/Info 3 0 R', kopf: '%PDF-1.7\n' });
}

test('pdfInfo reads both XMP forms, the dc:title fallback and the attachment markers', async () => {
  const faelle = [
    ['<rdf:Description pdfaid:part="3" pdfaid:conformance="b"/>', { part: 3, conf: 'B', title: '' }],
    ["<rdf:Description pdfaid:part = ' 2' pdfaid:conformance='U'/>", { part: 2, conf: 'U', title: '' }],
    ['<pdfaid:part>\n  1\n</pdfaid:part><pdfaid:conformance> a</pdfaid:conformance>', { part: 1, conf: 'A', title: '' }],
    ['<pdfaid:conformance>X</pdfaid:conformance>', { part: null, conf: null, title: '' }],
    ['<dc:title><rdf:Alt><rdf:li xml:lang="x-default">M&amp;S &lt;Rechnung&gt; &quot;7&quot; &apos;x&apos;</rdf:li><rdf:li>zwei</rdf:li></rdf:Alt></dc:title>',
      { part: null, conf: null, title: 'M&S <Rechnung> "7" \'x\'' }],
  ];
  for (const [xmp, erwartet] of faelle) {
    const { part, conf, title } = await pdfInfo(mitXmp(xmp));
    assert.deepEqual({ part, conf, title }, erwartet, xmp);
  }
  const titel = await pdfInfo(mitXmp('<dc:title><rdf:Alt><rdf:li>XMP</rdf:li></rdf:Alt></dc:title>', { info: '/Title <FEFF00DC>' }));
  assert.equal(titel.title, 'Ü', 'the Info title comes first');
  assert.equal(titel.version, '1.7');

  const anhang = await pdfInfo(mitXmp('<x/>', { cat: '/AF[5 0 R]/Names 4 0 R/OutputIntents[]', extra: [{ n: 4, body: '<</EmbeddedFiles<</Names[]>>>>' }] }));
  assert.deepEqual([anhang.hasAF, anhang.hasEmb, anhang.hasOutputIntent], [true, true, true]);
  const direkt = await pdfInfo(mitXmp('<x/>', { cat: '/Names<</EmbeddedFiles<<>>>>' }));
  assert.deepEqual([direkt.hasAF, direkt.hasEmb], [false, true]);

  const gepackt = baue([
    { n: 1, body: '<</Type/Catalog/Metadata 2 0 R>>' },
    { n: 2, body: '<</Type/Metadata/Filter/FlateDecode>>', stream: zlib(Buffer.from('<pdfaid:part>2</pdfaid:part><dc:title><rdf:Alt><rdf:li>Größe</rdf:li></rdf:Alt></dc:title>', 'utf8')) },
  ], { trailer: '/Root 1 0 R' });
  const g = await pdfInfo(gepackt);
  assert.deepEqual([g.part, g.title], [2, 'Größe']);

  await assert.rejects(pdfInfo(baue([{ n: 1, body: '[]' }], { trailer: '/Root 1 0 R' })), { message: 'PDF: Der Katalog (Root) fehlt oder ist ungültig.' });
  await assert.rejects(pdfInfo(baue([{ n: 1, body: '<<>>' }], {})), { message: 'PDF: Der Katalog (Root) fehlt oder ist ungültig.' });
});
