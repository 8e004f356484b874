// Damaged input: truncated files and flipped bytes must end in a German sentence (or a
// correct result) within seconds, never in a raw TypeError, RangeError or a hang.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fixturePdfs } from '../../../tools/fixture-pdfs.mjs';
import { embedZugferd, extractEmbedded } from '../../src/core/index.js';

const XML = '<?xml version="1.0" encoding="UTF-8"?>\n<rsm:CrossIndustryInvoice xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"/>\n';

function zufall(saat) {
  let z = saat >>> 0;
  return (n) => { z = (Math.imul(z, 1664525) + 1013904223) >>> 0; return z % n; };
}

function mutationen(daten, saat, anzahl) {
  const r = zufall(saat);
  const aus = [];
  for (let i = 0; i < anzahl; i++) {
    const b = Uint8Array.from(daten);
    const art = i % 3;
    if (art === 0) {
      aus.push(['gekürzt', b.subarray(0, r(b.length))]);
      continue;
    }
    // Flips in the cross-reference table and trailer, or anywhere in the file.
    const von = art === 1 ? Math.max(0, b.length - 1500) : 0;
    for (let k = 0; k < 1 + r(4); k++) b[von + r(b.length - von)] ^= 1 << r(8);
    aus.push([art === 1 ? 'Bytes im Trailer' : 'Bytes irgendwo', b]);
  }
  return aus;
}

const ROH = /TypeError|RangeError|ReferenceError|undefined|Cannot read|is not a function|Maximum call stack|Invalid array length/;

test('damaged PDFs end in a German sentence or a readable ZUGFeRD PDF, each within 5 seconds', async () => {
  const fx = await fixturePdfs();
  const eingaben = [[fx.pdfA2b, {}], [fx.objektStreams, {}], [fx.normal, { zuPdfA: true }]];
  let saat = 20261230;
  for (const [datei, opt] of eingaben) {
    for (const [art, pdf] of mutationen(readFileSync(datei), saat++, 60)) {
      const start = Date.now();
      try {
        const aus = await embedZugferd(pdf, XML, opt);
        assert.equal(await extractEmbedded(aus), XML);
      } catch (e) {
        assert.ok(e instanceof Error && ![TypeError, RangeError, ReferenceError, SyntaxError].some((k) => e instanceof k), art + ': ' + e.stack);
        assert.doesNotMatch(e.message, ROH, art);
        assert.ok(e.message.length > 10, art);
      }
      assert.ok(Date.now() - start < 5000, art + ' dauerte zu lange');
    }
  }
});
