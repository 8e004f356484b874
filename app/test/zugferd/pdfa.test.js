import test from 'node:test';
import assert from 'node:assert/strict';
import { Lexer, ser } from '../../src/core/index.js';
import { pdfaFix, schriftName } from '../../src/core/zugferd/pdfa.js';

const wert = (s) => new Lexer(s, 0).value();

test('pdfaFix: annotation flags, images and graphics states, copying only what changes', () => {
  const faelle = [
    ['<</Type/Annot/Subtype/Link/Rect[0 0 1 1]>>', '<</Type /Annot /Subtype /Link /Rect [0 0 1 1] /F 4>>'],
    ['<</Subtype/Text/Rect[0 0 1 1]/F 2>>', '<</Subtype /Text /Rect [0 0 1 1] /F 4>>'],
    ['<</Subtype/Widget/Rect[0 0 1 1]/F 39/T(x)>>', '<</Subtype /Widget /Rect [0 0 1 1] /F 4 /T (x)>>'],
    ['<</Subtype/Stamp/Rect[0 0 1 1]/F 132>>', '<</Subtype /Stamp /Rect [0 0 1 1] /F 132>>'],
    ['<</Subtype/Popup/Rect[0 0 1 1]>>', '<</Subtype /Popup /Rect [0 0 1 1]>>'],
    ['<</Type/Annot/Subtype/Link>>', '<</Type /Annot /Subtype /Link /F 4>>'],
    ['<</Subtype/Link>>', '<</Subtype /Link>>'],
    ['<</Type/XObject/Subtype/Image/Interpolate true/Alternates[5 0 R]/Width 1>>', '<</Type /XObject /Subtype /Image /Width 1>>'],
    ['<</Type/ExtGState/TR/Identity/TR2 7 0 R/LW 1>>', '<</Type /ExtGState /TR2 /Default /LW 1>>'],
    ['<</Type/ExtGState/TR2/Default>>', '<</Type /ExtGState /TR2 /Default>>'],
    // nested: direct annotations in a page's array, a graphics state inside resources
    ['<</Type/Page/Annots[<</Subtype/Link/Rect[0 0 1 1]/F 0>>]/Resources<</ExtGState<</G<</Type/ExtGState/TR/Identity>>>>>>>>',
      '<</Type /Page /Annots [<</Subtype /Link /Rect [0 0 1 1] /F 4>>] /Resources <</ExtGState <</G <</Type /ExtGState>>>>>>>>'],
  ];
  for (const [ein, aus] of faelle) {
    const v = wert(ein);
    const vorher = ser(v);
    const r = pdfaFix(v);
    assert.equal(ser(r), aus, ein);
    assert.equal(ser(v), vorher, 'Eingabe unverändert: ' + ein);
    if (aus === vorher) assert.equal(r, v, 'keine Kopie ohne Änderung: ' + ein);
  }
});

test('pdfaFix: annotations get an appearance where PDF/A wants one, and keep only the normal one', () => {
  const faelle = [
    ['<</Type/Annot/Subtype/Text/Rect[0 0 9 9]/F 4>>', '<</Type /Annot /Subtype /Text /Rect [0 0 9 9] /F 4 /AP <</N 99 0 R>>>>', true],
    ['<</Subtype/Widget/Rect[0 0 9 9]/F 4/AP<</N<</On 7 0 R/Off 8 0 R>>/D<</On 9 0 R>>/R 6 0 R>>>>',
      '<</Subtype /Widget /Rect [0 0 9 9] /F 4 /AP <</N <</On 7 0 R /Off 8 0 R>>>>>>', false],
    ['<</Subtype/Square/Rect[0 0 9 9]/F 4/AP<</N 5 0 R>>>>', '<</Subtype /Square /Rect [0 0 9 9] /F 4 /AP <</N 5 0 R>>>>', false],
    ['<</Type/Annot/Subtype/Link/Rect[0 0 9 9]/F 4>>', '<</Type /Annot /Subtype /Link /Rect [0 0 9 9] /F 4>>', false],
    ['<</Type/Annot/Subtype/Popup/Rect[0 0 9 9]>>', '<</Type /Annot /Subtype /Popup /Rect [0 0 9 9]>>', false],
    ['<</Type/Page/Annots[<</Subtype/FreeText/Rect[0 0 9 9]/F 4>>]>>', '<</Type /Page /Annots [<</Subtype /FreeText /Rect [0 0 9 9] /F 4 /AP <</N 99 0 R>>>>]>>', true],
  ];
  for (const [ein, aus, benutzt] of faelle) {
    const opt = { leer: { t: 'ref', n: 99, g: 0 }, benutzt: false };
    assert.equal(ser(pdfaFix(wert(ein), opt)), aus, ein);
    assert.equal(opt.benutzt, benutzt, ein);
  }
  // Without an empty appearance to hand out, nothing is added.
  assert.equal(ser(pdfaFix(wert('<</Subtype/Text/Rect[0 0 9 9]/F 4>>'))), '<</Subtype /Text /Rect [0 0 9 9] /F 4>>');
});

test('schriftName drops the subset prefix and decodes #xx escapes', () => {
  const faelle = [
    ['/ABCDEF+Arial', 'Arial'], ['/Arial', 'Arial'], ['/ABCDE+Arial', 'ABCDE+Arial'], ['/abcdef+Arial', 'abcdef+Arial'],
    ['/ABCDEF+Segoe#20UI', 'Segoe UI'], ['(kein Name)', '?'],
  ];
  for (const [ein, soll] of faelle) assert.equal(schriftName(wert(ein)), soll, ein);
  assert.equal(schriftName(undefined), '?');
});
