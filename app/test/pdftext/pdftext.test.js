import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { pdfText, kompakt, parseCMap } from '../../src/pdftext/index.js';
import { fixturePdfs } from '../../../tools/fixture-pdfs.mjs';
import { baue, seite, zlib } from '../pdf/baue-pdf.js';

const F = await fixturePdfs();

test('LibreOffice PDFs (subset TrueType with ToUnicode) give the invoice number, total and umlauts', async () => {
  for (const name of ['normal', 'pdfA1b', 'pdfA2b', 'objektStreams', 'inkrementell', 'falscheLaenge']) {
    const text = await pdfText(readFileSync(F[name]));
    const k = kompakt(text);
    for (const teil of ['RechnungRE-2026-0042', 'Gesamtbetrag:1.234,56€', '760,00€', 'JanaÖztürk', 'Größenänderung', 'Rechnungsdatum:14.03.2026']) {
      assert.ok(k.includes(teil), name + ' enthält ' + teil + ': ' + text);
    }
  }
  const zwanzig = await pdfText(readFileSync(F.zwanzigSeiten));
  const seiten = [...zwanzig.matchAll(/Seite (\d+) von 20/g)].map((m) => +m[1]);
  assert.deepEqual(seiten, Array.from({ length: 20 }, (_, i) => i + 1), 'pages in order');
  assert.equal(zwanzig.split('\n').length - 1, 20, 'one line feed after each page');
  assert.ok(kompakt(zwanzig).includes('Position20.30:WartungAnlageNr.2030,Menge30Stück'));
  assert.equal(kompakt(await pdfText(readFileSync(F.nurBild))), '', 'an image-only PDF has no text');
  await assert.rejects(pdfText(readFileSync(F.verschluesselt)), { message: 'Die PDF ist verschlüsselt – bitte ohne Kennwort/Schutz exportieren.' });
});

const F1 = '<</Font<</F1 5 0 R>>>>';
const helv = { n: 5, body: '<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>' };

test('text operators: strings, kerning gaps, spaces at text positioning, inline images', async () => {
  const faelle = [
    ['BT /F1 12 Tf [(1.2) -50 (34,56)] TJ ET', '1.234,56 '],
    ['BT /F1 12 Tf [(RE-) -200 (2026)] TJ ET', 'RE-2026 '],
    ['BT /F1 12 Tf [(Summe) -201 (5)] TJ ET', 'Summe 5 '],
    ['BT /F1 12 Tf [(Summe) -1500.5 (5) 300 (0)] TJ ET', 'Summe 50 '],
    ['BT (a) Tj 10 0 Td (b) Tj 0 -12 TD (c) \' T* 1 0 0 1 0 0 Tm 1 2 (d) " ET', 'a b c  d '],
    ['BT <48616c6C 6f> Tj ET', 'Hallo '],
    ['BT (Gr\\366\\337e \\(x\\)) Tj ET', 'Größe (x) '],
    ['BT /F9 12 Tf (ohne Font) Tj /F1 Tf (ohne Größe) Tj ET', 'ohne Fontohne Größe '],
    ['q BI /W 4 /H 4 /BPC 8 /CS /G ID \x00(Tj) Tj EIx\x01 EI Q BT (nach dem Bild) Tj ET', 'nach dem Bild '],
    ['BT (kaputt) ) } Tj (weiter) Tj ET', 'kaputtweiter '],
    ['BT (a) Tj 5 Tj /N Tj [1 2] Tj (b) TJ ET', 'a '],
    ['BT (offen', ''],
  ];
  for (const [inhalt, erwartet] of faelle) {
    assert.equal(await pdfText(seite(inhalt, { resources: F1, extra: [helv] })), erwartet + '\n', inhalt);
  }
});

test('form XObjects: text found up to depth 4 with their own or the current resources; images ignored', async () => {
  // Form 10 (depth 1) draws 11, which draws 12, then 13 (depth 4); 13 draws 14 (depth 5, ignored).
  const form = (n, text, weiter, res = '') => ({ n, body: '<</Type/XObject/Subtype/Form/BBox[0 0 100 100]' + res + '>>',
    stream: 'BT /F1 9 Tf (' + text + ') Tj ET' + (weiter ? ' /X' + weiter + ' Do' : '') });
  const xo = '/XObject<</X10 10 0 R/X11 11 0 R/X12 12 0 R/X13 13 0 R/X14 14 0 R/X15 15 0 R/Bild 16 0 R>>';
  const pdf = seite('BT /F1 9 Tf (Seite) Tj ET /Bild Do /X10 Do', {
    resources: '<</Font<</F1 5 0 R>>' + xo + '>>',
    extra: [helv, form(10, 'Gesamt 1.234,56', 11), form(11, 'T2', 12), form(12, 'T3', 13), form(13, 'T4', 14), form(14, 'T5', 15), form(15, 'T6', null),
      { n: 16, body: '<</Type/XObject/Subtype/Image/Width 1/Height 1/BitsPerComponent 8/ColorSpace/DeviceGray>>', stream: 'BT (Bild) Tj ET' }],
  });
  assert.equal(await pdfText(pdf), 'Seite Gesamt 1.234,56 T2 T3 T4 \n');
  // A form with its own Resources decodes through its own fonts.
  const eigen = seite('/X Do', {
    resources: '<</XObject<</X 10 0 R>>>>',
    extra: [form(10, '\\001\\002', null, '/Resources<</Font<</F1 6 0 R>>>>'),
      { n: 6, body: '<</Type/Font/Subtype/TrueType/ToUnicode 7 0 R>>' },
      { n: 7, body: '<<>>', stream: 'begincmap 1 begincodespacerange <00> <FF> endcodespacerange 2 beginbfchar <01> <0052> <02> <0045> endbfchar endcmap' }],
  });
  assert.equal(await pdfText(eigen), 'RE \n');
  // Without a Tf of its own, a form's strings use the font set before the Do.
  const geerbt = seite('BT /F1 9 Tf ET /X Do', {
    resources: '<</XObject<</X 10 0 R>>/Font<</F1 6 0 R>>>>',
    extra: [{ n: 10, body: '<</Type/XObject/Subtype/Form>>', stream: 'BT (\\001\\002) Tj ET' },
      { n: 6, body: '<</Type/Font/Subtype/TrueType/ToUnicode 7 0 R>>' },
      { n: 7, body: '<<>>', stream: 'begincodespacerange <00> <FF> endcodespacerange beginbfchar <01> <0052> <02> <0045> endbfchar' }],
  });
  assert.equal(await pdfText(geerbt), ' RE \n');
});

test('ToUnicode: two-byte codes, ranges with arrays, surrogates; without map a wide code gives nothing', async () => {
  const cmap = '/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n' +
    '2 beginbfchar\n<0003> <0020>\n<0010> <D83DDE00>\nendbfchar\n2 beginbfrange\n<0020> <0029> <0030>\n<0040> <0042> [<0052> <0045> <002D>]\nendbfrange\nendcmap end end';
  const typ0 = (n, tu) => ({ n, body: '<</Type/Font/Subtype/Type0/BaseFont/ABCDEF+Calibri/Encoding/Identity-H' + tu + '>>' });
  const pdf = seite('BT /F1 11 Tf <004000410042> Tj [<0022> -80 <0023>] TJ <0003 0010 00FF> Tj /F2 11 Tf <00410042> Tj ET', {
    resources: '<</Font<</F1 5 0 R/F2 6 0 R>>>>',
    extra: [typ0(5, '/ToUnicode 7 0 R'), typ0(6, ''), { n: 7, body: '<</Filter/FlateDecode>>', stream: zlib(cmap) }],
  });
  assert.equal(await pdfText(pdf), 'RE-23 😀 \n');
});

test('parseCMap: code width, bfchar, bfrange forms, later entries win, invalid targets give nothing', () => {
  const { map, breite } = parseCMap('begincodespacerange <00> <FF> endcodespacerange beginbfchar <41> <0061> <42> <00660069> <43> <D834DD1E> <44> <004> endbfchar ' +
    'beginbfrange <50> <52> <00E4> <60> <62> [<0041> <0042>] <70> <71> <FB01> <80> <81> <D83DDE00> <90> <91> <DBFFDFFF> endbfrange beginbfchar <51> <0021> endbfchar');
  assert.equal(breite, 1);
  const erwartet = { 0x41: 'a', 0x42: 'fi', 0x43: '𝄞', 0x44: '', 0x50: 'ä', 0x51: '!', 0x52: 'æ', 0x60: 'A', 0x61: 'B', 0x62: '',
    0x70: 'ﬁ', 0x71: 'ﬂ', 0x80: '😀', 0x81: '😁', 0x90: '\u{10FFFF}', 0x91: '' };
  for (const [code, text] of Object.entries(erwartet)) assert.equal(map.get(+code), text, 'code ' + code);
  assert.equal(parseCMap('beginbfchar <0041> <0041> endbfchar').breite, 1, 'no code space: width 1');
  assert.equal(parseCMap('begincodespacerange <0000> <FFFF> endcodespacerange').breite, 2);
  assert.equal(parseCMap('begincodespacerange <000000> <FFFFFF> endcodespacerange').breite, 3);
  // A range wider than 65536 codes maps only its first 65536.
  const gross = parseCMap('beginbfrange <000000> <FFFFFF> <0041> endbfrange').map;
  assert.equal(gross.size, 65536);
});

test('kompakt removes all white space and makes Unicode dashes hyphens, keeping the case', () => {
  const faelle = [
    ['RE – 2026', 'RE-2026'],
    ['Summe:\t1.234,56\u00a0€\n', 'Summe:1.234,56€'],
    ['1\u202f234\u2009Euro', '1234Euro'],
    ['a\u2010b\u2011c\u2012d\u2013e\u2014f\u2015g\u2212h', 'a-b-c-d-e-f-g\u2212h'],
    ['Rechnung Nr. AbC', 'RechnungNr.AbC'],
    ['', ''],
  ];
  for (const [ein, aus] of faelle) assert.equal(kompakt(ein), aus, ein);
});

test('page tree: inherited resources, content arrays, cycles and non-array Kids', async () => {
  const objekte = [
    { n: 1, body: '<</Type/Catalog/Pages 2 0 R>>' },
    { n: 2, body: '<</Type/Pages/Kids[3 0 R 4 0 R 2 0 R 9 0 R]/Count 3/Resources<</Font<</F1 5 0 R>>>>>>' },
    { n: 3, body: '<</Type/Page/Parent 2 0 R/Contents[6 0 R 7 0 R]>>' },
    { n: 4, body: '<</Type/Pages/Kids 8 0 R/Count 1>>' },
    { n: 8, body: '[10 0 R 4 0 R]' },
    { n: 9, body: '<</Type/Pages/Kids (keine Liste)>>' },
    { n: 10, body: '<</Type/Page/Contents 11 0 R/Resources<</Font<</F1 12 0 R>>>>>>' },
    { n: 5, body: '<</Type/Font/Subtype/Type1>>' },
    { n: 12, body: '<</Type/Font/Subtype/TrueType/ToUnicode 13 0 R>>' },
    { n: 13, body: '<<>>', stream: 'begincodespacerange <00> <FF> endcodespacerange beginbfchar <41> <005A> endbfchar' },
    { n: 6, body: '<<>>', stream: 'BT /F1 9 Tf (A' },
    { n: 7, body: '<<>>', stream: 'B) Tj ET' },
    { n: 11, body: '<</Filter/FlateDecode>>', stream: zlib('BT /F1 9 Tf (AB) Tj ET') },
  ];
  const start = Date.now();
  assert.equal(await pdfText(baue(objekte, { trailer: '/Root 1 0 R' })), 'A\nB \nZB \n');
  assert.ok(Date.now() - start < 1000);
});
