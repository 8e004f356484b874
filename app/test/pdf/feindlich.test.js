// Damaged and hostile PDFs: each ends quickly in a German sentence or in a harmless result.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PdfDoc, pdfInfo, latin1, embedZugferd } from '../../src/core/index.js';
import { pdfText } from '../../src/pdftext/index.js';
import { baue, seite, zlib } from './baue-pdf.js';

// Processor time of this test process in ms: what the code itself spends, not how long a busy
// machine keeps it waiting (the test files run side by side).
const cpuMs = () => {
  const c = process.cpuUsage();
  return (c.user + c.system) / 1000;
};

async function schnell(f, grenze = 2000) {
  const start = cpuMs();
  const r = await f();
  assert.ok(cpuMs() - start < grenze, 'took ' + (cpuMs() - start).toFixed(0) + ' ms of processor time');
  return r;
}

async function lehnt(promise, meldung) {
  await assert.rejects(promise, (f) => {
    for (const roh of [TypeError, RangeError, SyntaxError, ReferenceError]) assert.ok(!(f instanceof roh), String(f));
    assert.match(f.message, meldung);
    return true;
  });
}

async function streamVon(b, n) {
  const pdf = await new PdfDoc(b).load();
  const o = await pdf.getObject(n);
  return pdf.streamData(o.val, o.stream);
}

test('a corrupt Flate stream', async () => {
  const kaputt = zlib('BT (Rechnung) Tj ET'.repeat(20));
  kaputt.fill(0xee, 4, 14);
  const abgeschnitten = zlib('BT (Rechnung) Tj ET'.repeat(20)).subarray(0, 12);
  for (const daten of [kaputt, abgeschnitten, new Uint8Array([1, 2, 3])]) {
    const b = seite('', { extra: [{ n: 6, body: '<</Filter/FlateDecode>>', stream: daten }] });
    await schnell(() => lehnt(streamVon(b, 6), /^PDF: Die komprimierten Daten eines Streams sind beschädigt\.$/));
    const inhalt = baue([
      { n: 1, body: '<</Type/Catalog/Pages 2 0 R>>' }, { n: 2, body: '<</Type/Pages/Kids[3 0 R]>>' },
      { n: 3, body: '<</Type/Page/Contents 4 0 R>>' }, { n: 4, body: '<</Filter/FlateDecode>>', stream: daten },
    ], { trailer: '/Root 1 0 R' });
    await schnell(() => lehnt(pdfText(inhalt), /^PDF: Die komprimierten Daten eines Streams sind beschädigt\.$/));
  }
});

// The cap (128 MB) lies far above any content stream of an office PDF.
test('a Flate bomb inside a PDF is stopped at the stream cap', async () => {
  // zlib header, 300 blocks of 1 MB of zeros each, never unpacked in the test itself.
  const zlibMod = await import('node:zlib');
  const block = zlibMod.deflateRawSync(Buffer.alloc(1024 * 1024), { finishFlush: zlibMod.constants.Z_FULL_FLUSH });
  const bombe = new Uint8Array(Buffer.concat([Buffer.from([0x78, 0x9c]), ...Array(300).fill(block), Buffer.from([3, 0, 0, 0, 0, 1])]));
  const b = seite('', { extra: [{ n: 6, body: '<</Filter/FlateDecode>>', stream: bombe }] });
  await schnell(() => lehnt(streamVon(b, 6), /^PDF: Ein Stream ist entpackt größer als 128 MB\.$/), 5000);
});

test('nonsense PNG predictor parameters', async () => {
  const daten = zlib(new Uint8Array(64).fill(1));
  const faelle = ['/Columns 0', '/Columns -3', '/Columns 16777217', '/Columns 2.5', '/Columns 99999999999', '/BitsPerComponent 7', '/Colors 0', '/Colors 100000'];
  for (const p of faelle) {
    const b = seite('', { extra: [{ n: 6, body: '<</Filter/FlateDecode/DecodeParms<</Predictor 12 ' + p + '>>>>', stream: daten }] });
    await schnell(() => lehnt(streamVon(b, 6), /^PDF: Die Predictor-Angaben eines Streams sind ungültig\.$/));
  }
  // Rows longer than the data and unknown row filters are harmless.
  const gross = seite('', { extra: [{ n: 6, body: '<</Filter/FlateDecode/DecodeParms<</Predictor 15/Columns 1000000>>>>', stream: daten }] });
  assert.equal((await streamVon(gross, 6)).length, 0);
  const art = seite('', { extra: [{ n: 6, body: '<</Filter/FlateDecode/DecodeParms<</Predictor 12/Columns 3>>>>', stream: zlib(new Uint8Array([9, 1, 2, 3, 2, 1, 1, 1, 7])) }] });
  assert.deepEqual([...(await streamVon(art, 6))], [1, 2, 3, 2, 3, 4], 'filter 9 as none, then Up; the short last row is dropped');
  // The same damage in a cross-reference stream stops loading with the sentence.
  const x = latin1(seite('q Q', { opt: { art: 'stream', praediktor: true } })).replace('/Columns 5', '/Columns 0');
  await lehnt(new PdfDoc(Buffer.from(x, 'latin1')).load(), /^PDF: Die Predictor-Angaben eines Streams sind ungültig\.$/);
});

test('cross-reference rows counted from Size and Index far beyond the data', async () => {
  const b = latin1(seite('BT (Betrag 5,00) Tj ET', { opt: { art: 'stream' } }));
  for (const ersatz of ['/Type/XRef/Size 2147483647', '/Type/XRef/Index[0 2147483647 5 99999999999]', '/Type/XRef/Index[0 1000000000]/W[1 4 2]']) {
    const text = b.replace('/Type/XRef', ersatz).replace(/\/Size 7\b/, '');
    const t = await schnell(() => pdfText(Buffer.from(text, 'latin1')));
    assert.equal(t, 'Betrag 5,00 \n', ersatz);
  }
  const tab = latin1(seite('q Q')).replace(/xref\n0 1\n/, 'xref\n0 4294967296\n');
  await schnell(() => lehnt(new PdfDoc(Buffer.from(tab, 'latin1')).load(), /^PDF: Querverweistabelle fehlerhaft\.$/));
});

test('object streams that resolve through each other, and a reference to itself', async () => {
  // Object 5 lies in object stream 7 and object 7 in object stream 5.
  const kreis = baue([{ n: 1, body: '<</Type/Catalog/Pages 5 0 R>>' }],
    { art: 'stream', trailer: '/Root 1 0 R', eintraege: { 5: { typ: 2, stm: 7, idx: 0 }, 7: { typ: 2, stm: 5, idx: 0 }, 8: { typ: 2, stm: 8, idx: 0 } } });
  const pdf = await new PdfDoc(kreis).load();
  await schnell(() => lehnt(pdf.getObject(5), /^PDF: Objekt 5 verweist im Kreis auf sich selbst\.$/));
  await lehnt(pdf.getObject(8), /^PDF: Objekt 8 verweist im Kreis auf sich selbst\.$/);
  await lehnt(pdfText(kreis), /^PDF: Objekt \d verweist im Kreis auf sich selbst\.$/);
  // Not an object stream at all, and an object stream whose header lies.
  const falsch = baue([{ n: 1, body: '<</Type/Catalog>>' }, { n: 2, body: '(kein Stream)' },
    { n: 3, body: '<</Type/ObjStm/N 99999999/First 99999>>', stream: '1 0 2 5' }],
  { art: 'stream', trailer: '/Root 1 0 R', eintraege: { 20: { typ: 2, stm: 2, idx: 0 }, 21: { typ: 2, stm: 3, idx: 0 }, 22: { typ: 2, stm: 99, idx: 0 } } });
  const f = await new PdfDoc(falsch).load();
  await lehnt(f.getObject(20), /^PDF: Objekt-Stream 2 fehlt oder ist kein Stream\.$/);
  await lehnt(f.getObject(21), /^PDF: Objekt 21 nicht im Objekt-Stream\.$/);
  await lehnt(f.getObject(22), /^PDF: Objekt-Stream 99 fehlt oder ist kein Stream\.$/);
  // A value that is a reference to itself, a catalog that is one, a page tree that contains itself.
  const selbst = baue([{ n: 1, body: '1 0 R' }, { n: 2, body: '<</Type/Pages/Kids[2 0 R 2 0 R]/Resources 2 0 R>>' },
    { n: 3, body: '<</Type/Catalog/Pages 2 0 R>>' }], { trailer: '/Root 1 0 R' });
  const s = await new PdfDoc(selbst).load();
  assert.equal((await s.resolve({ t: 'ref', n: 1, g: 0 })).t, 'null');
  await lehnt(pdfInfo(selbst), /^PDF: Der Katalog \(Root\) fehlt oder ist ungültig\.$/);
  assert.equal(await pdfText(selbst), '');
  const baum = latin1(selbst).replace('/Root 1 0 R', '/Root 3 0 R');
  assert.equal(await schnell(() => pdfText(Buffer.from(baum, 'latin1'))), '');
});

test('100,000 levels of nested arrays in an object and in a content stream', async () => {
  const tief = '['.repeat(100000) + ']'.repeat(100000);
  const b = seite('BT (vorher) Tj ' + tief + ' (nachher) Tj ET', { extra: [{ n: 6, body: tief }] });
  const pdf = await new PdfDoc(b).load();
  await schnell(() => lehnt(pdf.getObject(6), /^PDF: zu tief verschachtelte Werte bei \d+$/));
  const t = await schnell(() => pdfText(b));
  assert.ok(t.startsWith('vorher') && t.includes('nachher'), t.slice(0, 80));
  // Unterminated strings do not make the lexer rescan the rest again and again.
  const offen = seite('BT (sichtbar) Tj ' + '('.repeat(200000));
  assert.equal(await schnell(() => pdfText(offen)), 'sichtbar\n');
});

test('page tree cycle and Kids that is not an array', async () => {
  const b = baue([
    { n: 1, body: '<</Type/Catalog/Pages 2 0 R>>' },
    { n: 2, body: '<</Type/Pages/Kids[3 0 R 4 0 R 5 0 R 6 0 R]>>' },
    { n: 3, body: '<</Type/Pages/Kids[2 0 R 7 0 R]>>' },
    { n: 4, body: '<</Type/Pages/Kids 42>>' },
    { n: 5, body: '<</Type/Pages/Kids<</A 1>>>>' },
    { n: 6, body: '<</Type/Pages/Kids 99 0 R>>' },
    { n: 7, body: '<</Type/Page/Contents 8 0 R>>' },
    { n: 8, body: '<<>>', stream: 'BT (einmal) Tj ET' },
  ], { trailer: '/Root 1 0 R' });
  assert.equal(await schnell(() => pdfText(b)), 'einmal \n');
});

test('a form XObject drawing itself hundreds of times is bounded in total work', async () => {
  const form = { n: 10, body: '<</Type/XObject/Subtype/Form/Resources<</XObject<</X 10 0 R>>>>>>', stream: 'BT (x) Tj ET ' + '/X Do '.repeat(500) };
  const b = seite('/X Do BT (Seite) Tj ET', { resources: '<</XObject<</X 10 0 R>>>>', extra: [form] });
  const t = await schnell(() => pdfText(b));
  assert.ok(t.endsWith('Seite \n'));
  assert.ok(t.length < 20000, String(t.length));
  // Two forms calling each other behave the same.
  const a = { n: 10, body: '<</Type/XObject/Subtype/Form/Resources<</XObject<</Y 11 0 R>>>>>>', stream: '/Y Do '.repeat(300) + 'BT (a) Tj ET' };
  const c = { n: 11, body: '<</Type/XObject/Subtype/Form/Resources<</XObject<</X 10 0 R>>>>>>', stream: '/X Do '.repeat(300) + 'BT (c) Tj ET' };
  await schnell(() => pdfText(seite('/X Do', { resources: '<</XObject<</X 10 0 R>>>>', extra: [a, c] })));
  // Thousands of pages whose contents name one large stream thousands of times.
  const gross = 'BT (Zeile) Tj ET\n'.repeat(20000);
  const refs = Array(2000).fill('5 0 R').join(' ');
  const seiten = Array.from({ length: 3000 }, (_, i) => ({ n: 10 + i, body: '<</Type/Page/Contents 4 0 R>>' }));
  const viel = baue([
    { n: 1, body: '<</Type/Catalog/Pages 2 0 R>>' },
    { n: 2, body: '<</Type/Pages/Kids[' + seiten.map((x) => x.n + ' 0 R').join(' ') + ']>>' },
    { n: 4, body: '[' + refs + ']' },
    { n: 5, body: '<</Filter/FlateDecode>>', stream: zlib(gross) },
    ...seiten,
  ], { trailer: '/Root 1 0 R' });
  const text = await schnell(() => pdfText(viel), 3000);
  assert.ok(text.startsWith('Zeile Zeile'));
});

test('ToUnicode CMaps with thousands of large ranges and targets beyond U+10FFFF', async () => {
  const mitCmap = (cmap, codes) => seite('BT /F1 9 Tf <' + codes + '> Tj ET', {
    resources: '<</Font<</F1 5 0 R>>>>',
    extra: [{ n: 5, body: '<</Type/Font/Subtype/Type0/ToUnicode 6 0 R>>' }, { n: 6, body: '<</Filter/FlateDecode>>', stream: zlib(cmap) }],
  });
  // 5000 full ranges alternate between "A" onwards and U+10FFF0 onwards (which leaves the
  // Unicode range after 15 codes). Only the cap of mappings is worked through: the 16th block wins.
  let cmap = 'begincodespacerange <0000> <FFFF> endcodespacerange\n';
  for (let i = 0; i < 5000; i++) cmap += '1 beginbfrange <0000> <FFFF> <' + (i % 2 ? 'DBFFDFF0' : '0041') + '> endbfrange\n';
  cmap += '1 beginbfchar <0000> <0058> endbfchar';
  const t = await schnell(() => pdfText(mitCmap(cmap, '0000000100020041')), 1500);
  assert.equal(t, '\u{10FFF0}\u{10FFF1}\u{10FFF2} \n');
  // Targets beyond U+10FFFF and broken hex map to nothing instead of throwing.
  const jenseits = 'begincodespacerange <0000> <FFFF> endcodespacerange 1 beginbfrange <0004> <0005> <DBFFDFFF> endbfrange ' +
    '2 beginbfchar <0006> <110000> <zz> <0041> endbfchar';
  assert.equal(await pdfText(mitCmap(jenseits, '0004000500060007')), '\u{10FFFF}\u1100 \n');
});

test('attachment and catalog links that are missing or of the wrong type', async () => {
  const faelle = ['/Names 99 0 R', '/Names[1 2]', '/Names 7', '/Names<</EmbeddedFiles 99 0 R>>', '/Names 2 0 R/AF 99 0 R', '/Metadata 99 0 R', '/Metadata 2 0 R', '/Metadata(x)/OutputIntents 5'];
  const ergebnisse = [];
  for (const cat of faelle) {
    const b = baue([{ n: 1, body: '<</Type/Catalog' + cat + '>>' }, { n: 2, body: '<</EmbeddedFiles 3 0 R>>' }], { trailer: '/Root 1 0 R/Info 8 0 R' });
    const i = await pdfInfo(b);
    ergebnisse.push([i.hasEmb, i.hasAF, i.xmp, i.title, i.hasOutputIntent]);
  }
  assert.deepEqual(ergebnisse, [
    [false, false, '', '', false], [false, false, '', '', false], [false, false, '', '', false], [true, false, '', '', false],
    [true, true, '', '', false], [false, false, '', '', false], [false, false, '', '', false], [false, false, '', '', true],
  ]);
});

test('text full of openings that never close: object search, CMap blocks, XMP tags, endstream search', async () => {
  const mb = (s) => s.repeat(Math.ceil(1_500_000 / s.length));
  // A wrong table offset makes the reader look for "n g obj" across a stream of digits.
  const ziffern = baue([{ n: 1, body: '<</Type/Catalog>>' }, { n: 2, body: '(zwei)' }, { n: 3, body: '<<>>', stream: mb('7') }],
    { trailer: '/Root 1 0 R', eintraege: { 2: { typ: 1, offset: 9, gen: 0 } } });
  const pdf = await new PdfDoc(ziffern).load();
  assert.equal((await schnell(() => pdf.getObject(2))).val.v, '(zwei)');
  // CMaps whose blocks are opened and never closed; a closed one after them still counts.
  for (const offen of ['beginbfchar <41> <0042> ', 'begincodespacerange <00> ', 'beginbfrange <41> <42> ']) {
    const cmap = mb(offen) + ' beginbfchar <41> <005A> endbfchar';
    const b = seite('BT /F1 9 Tf (A) Tj ET', { resources: '<</Font<</F1 5 0 R>>>>',
      extra: [{ n: 5, body: '<</Type/Font/Subtype/TrueType/ToUnicode 6 0 R>>' }, { n: 6, body: '<</Filter/FlateDecode>>', stream: zlib(cmap) }] });
    assert.equal(await schnell(() => pdfText(b)), 'Z \n', offen);
  }
  // XMP packets of unclosed title and extension-schema tags.
  for (const [xmp, titel] of [[mb('<dc:title '), ''], [mb('<dc:title><rdf:li '), ''], ['<dc:title>' + mb('<rdf:lix>') + '<rdf:li>T</rdf:li>', 'T']]) {
    const b = baue([{ n: 1, body: '<</Type/Catalog/Metadata 2 0 R>>' }, { n: 2, body: '<</Type/Metadata/Subtype/XML>>', stream: xmp }], { trailer: '/Root 1 0 R' });
    assert.equal((await schnell(() => pdfInfo(b))).title, titel);
  }
  const { newXmp } = await import('../../src/core/zugferd/xmp.js');
  const xmp = '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">' + mb('<pdfaExtension:schemas ') + '</rdf:RDF>';
  assert.ok((await schnell(() => newXmp(xmp))).includes('urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#'));
  // Thousands of streams with wrong lengths, the only "endstream" at the very end.
  const objekte = [{ n: 1, body: '<</Type/Catalog>>' }];
  for (let n = 2; n < 20000; n++) objekte.push({ n, body: '<</Length 1>>\nstream\nxyz' + (n === 19999 ? '\nendstream' : '') });
  const viele = await new PdfDoc(baue(objekte, { trailer: '/Root 1 0 R' })).load();
  const laengen = await schnell(async () => {
    const l = [];
    for (let n = 2; n < 20000; n++) { const o = await viele.getObject(n); l.push(viele.rawStream(o.val, o.stream).length); }
    return l;
  });
  assert.equal(laengen[laengen.length - 1], 3);
});

test('many form XObjects that each unpack to megabytes cost one of them, not all', async () => {
  const { deflateSync } = await import('node:zlib');
  const bombe = new Uint8Array(deflateSync(Buffer.alloc(20 * 1024 * 1024, 32), { level: 9 }));
  const anzahl = 40;
  const namen = Array.from({ length: anzahl }, (_, i) => '/X' + i);
  const pdf = seite('BT (vorher) Tj ET ' + namen.map((x) => x + ' Do').join(' '), {
    resources: '<</XObject<<' + namen.map((x, i) => x + ' ' + (10 + i) + ' 0 R').join(' ') + '>>>>',
    extra: namen.map((_, i) => ({ n: 10 + i, body: '<</Type/XObject/Subtype/Form/Filter/FlateDecode>>', stream: bombe })),
  });
  assert.equal(await schnell(() => pdfText(pdf)), 'vorher \n');
});

test('thousands of objects that never close do not each read the rest of the file', async () => {
  // Converting reads every object; each of these would otherwise scan on to the end of the file.
  for (const anfang of ['(', '<', '[', '[(', '<</A [']) {
    const objekte = [{ n: 1, body: '<</Type/Catalog/Pages 2 0 R>>' }, { n: 2, body: '<</Type/Pages/Kids[]/Count 0>>' }];
    for (let n = 10; n < 10010; n++) objekte.push({ n, body: anfang + ' x'.repeat(20) });
    const pdf = baue(objekte, { trailer: '/Root 1 0 R' });
    const start = cpuMs();
    await lehnt(embedZugferd(pdf, '<x/>', { zuPdfA: true }), /^PDF: /);
    assert.ok(cpuMs() - start < 2000, anfang + ': ' + (cpuMs() - start).toFixed(0) + ' ms of processor time');
  }
  // Strings that each run on into the objects after them, all closed by the last object: every
  // value is long, and copying them all would multiply the file.
  const objekte = [{ n: 1, body: '<</Type/Catalog/Pages 2 0 R>>' }, { n: 2, body: '<</Type/Pages/Kids[]/Count 0>>' }];
  for (let n = 10; n < 5010; n++) objekte.push({ n, body: '(' + 'x'.repeat(40) });
  objekte.push({ n: 5010, body: '(' + ')'.repeat(5001) });
  await lehnt(embedZugferd(baue(objekte, { trailer: '/Root 1 0 R' }), '<x/>', { zuPdfA: true }),
    /^PDF: Die Datei ist beschädigt – neu geschrieben würde sie ein Vielfaches größer\.$/);
});
