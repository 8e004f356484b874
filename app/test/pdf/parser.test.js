import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Lexer, StringIndex, ser, dget, dset, ddel, N, R, NUM, STR, D, A, decodeTextString } from '../../src/core/index.js';

const lies = (s) => new Lexer(s).value();

test('values are read into tagged records and written back unchanged', () => {
  const faelle = [
    // [input, expected serialisation]
    ['<</Type/Catalog /Pages 3 0 R/A 1/A 2>>', '<</Type /Catalog /Pages 3 0 R /A 1 /A 2>>'],
    ['/text#2Fxml', '/text#2Fxml'],
    ['(a\\)b(c)d)', '(a\\)b(c)d)'],
    ['<FEFF 0041>', '<FEFF 0041>'],
    ['[1 0 R 2 0 obj 3 4 -.5 +3 1. 007 true false null R]', '[1 0 R 2 0 obj 3 4 -.5 +3 1. 007 true false null R]'],
    ['[1 0 Rx 5 6]', '[1 0 Rx 5 6]'],
    ['[1 0\n R]', '[1 0 R]'],
    ['<</K[<</A(x)>>]>>', '<</K [<</A (x)>>]>>'],
    ['% Kommentar\n  /Name', '/Name'],
    ['1.2.3', '1.2.3'],
    ['<<>>', '<<>>'],
    ['/', '/'],
  ];
  for (const [ein, aus] of faelle) assert.equal(ser(lies(ein)), aus, ein);

  const d = lies('<</A 1/B(x)/A 2>>');
  assert.deepEqual(d.v.map((e) => e[0]), ['A', 'B', 'A']);
  assert.equal(dget(d, 'A').v, 1, 'the first entry wins');
  assert.deepEqual(lies('[1 0 R]').v[0], { t: 'ref', n: 1, g: 0 });
  assert.deepEqual(lies('[1 0 Rx]').v.map((v) => v.t), ['num', 'num', 'kw']);
  assert.deepEqual(lies('-.5'), { t: 'num', v: -0.5, raw: '-.5' });
  assert.equal(lies('1.2.3').t, 'kw');
  assert.equal(lies('BT').t, 'kw');
});

test('the lexer leaves its position after the value, for content streams', () => {
  const lx = new Lexer('BT /F1 12 Tf (Hallo) Tj ET');
  const gesehen = [];
  for (;;) {
    lx.skip();
    if (lx.pos >= lx.s.length) break;
    gesehen.push(ser(lx.value()));
  }
  assert.deepEqual(gesehen, ['BT', '/F1', '12', 'Tf', '(Hallo)', 'Tj', 'ET']);
});

test('lexing errors are German sentences with the position', () => {
  const faelle = [
    ['<</A 1 2 3>>', /^PDF: Schlüssel erwartet bei 7$/],
    [')', /^PDF: unerwartetes Zeichen bei 0$/],
    ['[1 {2}]', /^PDF: unerwartetes Zeichen bei 3$/],
    ['<</A>>', /^PDF: unerwartetes Zeichen bei 4$/],
    ['(offen', /^PDF: Zeichenkette ohne Ende bei 0$/],
    ['<ABC', /^PDF: Zeichenkette ohne Ende bei 0$/],
    ['[1 2', /^PDF: unerwartetes Ende der Daten bei 4$/],
    ['', /^PDF: unerwartetes Ende der Daten bei 0$/],
  ];
  for (const [ein, meldung] of faelle) assert.throws(() => lies(ein), { message: meldung }, ein);
});

test('objects of a file: a value running into the next object is an error; long strings end where they end', () => {
  const imDatei = (text, pos = 0) => { const lx = new Lexer(text, pos, new StringIndex(text)); lx.inDatei = true; return lx.value(); };
  const faelle = [
    ['[1 2\n3 0 obj\n(x)]', /^PDF: Objekt ohne Ende bei 9$/],
    ['<</A [1\nendobj]>>', /^PDF: Objekt ohne Ende bei 8$/],
    ['<41 endobj 4 0 obj <</A 1>>', /^PDF: ungültige Hex-Zeichenkette bei 0$/],
  ];
  for (const [ein, meldung] of faelle) {
    assert.throws(() => imDatei(ein), { message: meldung }, ein);
    assert.doesNotThrow(() => lies(ein), 'content streams keep the plain reading: ' + ein);
  }
  assert.equal(ser(imDatei('<4 1\n4A>')), '<4 1\n4A>');
  // Strings longer than the near scan: nesting, escaped parentheses and an escaped start.
  const lang = 'x'.repeat(5000);
  for (const s of ['(' + lang + '(a\\)b)' + lang + ')', '(' + lang + '\\(' + lang + '\\)c)', '(' + lang + '\\\\)']) {
    const text = '/Vorher ' + s + ' /Nachher (' + lang + ' offen';
    assert.equal(ser(imDatei(text, 8)), ser(lies(s)), s.slice(-12));
    assert.throws(() => imDatei(text, text.lastIndexOf('(')), { message: /^PDF: Zeichenkette ohne Ende/ });
  }
  // A "(" escaped in the text around it still starts a string when a value begins there.
  const esc = '\\(' + lang + ')';
  assert.equal(ser(imDatei(esc, 1)), esc.slice(1));
});

test('deep nesting neither overflows the stack nor takes long', () => {
  const tief = '['.repeat(100000) + ']'.repeat(100000);
  const start = Date.now();
  assert.throws(() => lies(tief), { message: /^PDF: zu tief verschachtelte Werte bei \d+$/ });
  assert.throws(() => lies("<</A ".repeat(100000)), { message: /^PDF: zu tief verschachtelte Werte/ });
  assert.ok(Date.now() - start < 1000);
  // Real files nest a few levels; hundreds still read.
  const v = lies('['.repeat(500) + '1' + ']'.repeat(500));
  assert.equal(ser(v).length, 1001);
});

test('dictionary helpers and builders', () => {
  const d = D([['Type', N('Catalog')], ['A', NUM(1)], ['A', NUM(2)]]);
  dset(d, 'A', NUM(3));
  dset(d, 'Neu', R(7));
  assert.equal(ser(d), '<</Type /Catalog /A 3 /A 2 /Neu 7 0 R>>');
  ddel(d, 'A');
  assert.equal(ser(d), '<</Type /Catalog /Neu 7 0 R>>');
  assert.equal(dget(A([]), 'Type'), undefined);
  assert.equal(dget(undefined, 'Type'), undefined);
  assert.equal(ser(R(12, 3)), '12 3 R');
  assert.deepEqual([NUM(0.5), NUM(-3), NUM(1 / 3), NUM(1e21 / 1e21)].map(ser), ['0.5', '-3', '0.333333', '1']);
  assert.equal(ser(STR('Factur-X (ZUGFeRD) a\\b')), '(Factur-X \\(ZUGFeRD\\) a\\\\b)');
  for (const text of ['Rechnung über 5 € (netto)', 'Grüße', 'a\\b)c', '']) {
    assert.equal(decodeTextString(STR(text)), text, text);
  }
});

test('decodeTextString reads escapes, hex, UTF-16BE and UTF-8', () => {
  const faelle = [
    ['(a\\nb\\r\\t\\b\\f)', 'a\nb\r\t\b\f'],
    ['(\\(x\\)\\\\)', '(x)\\'],
    ['(\\101\\60\\0601)', 'A001'],
    ['(\\7)', '\u0007'],
    ['(zwei\\\nZeilen\\\r\nhier\\\rda)', 'zweiZeilenhierda'],
    ['(\\q)', 'q'],
    ['(M\xfcller)', 'Müller'],
    ['<48 61 6C 6c 6F>', 'Hallo'],
    ['<414>', 'A@'],
    ['<FEFF00DC0062006500720020D83DDE00>', 'Über 😀'],
    ['(\xfe\xff\x00R\x00E)', 'RE'],
    ['<EFBBBF C3BC>', 'ü'],
    ['/Name', ''],
    ['12', ''],
  ];
  for (const [ein, aus] of faelle) assert.equal(decodeTextString(lies(ein)), aus, ein);
});
