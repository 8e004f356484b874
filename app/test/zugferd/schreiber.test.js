import test from 'node:test';
import assert from 'node:assert/strict';
import { D, N, NUM, R, A, STR, latin1, PdfDoc, dget } from '../../src/core/index.js';
import { schreibePdf } from '../../src/core/zugferd/schreiber.js';

test('schreibePdf writes exact bytes: header, objects, streams, one table with gaps as free entries', async () => {
  const daten = Uint8Array.from([0x80, 0x0a, 0xff]);
  const aus = schreibePdf([
    { n: 1, gen: 0, val: D([['Type', N('Catalog')], ['Pages', R(3)]]), daten: null },
    { n: 3, gen: 2, val: D([['Length', NUM(3)]]), daten },
  ], 5, D([['Size', NUM(5)], ['Root', R(1)], ['ID', A([STR('a'), STR('b')])]]));
  const o1 = 15;
  const o3 = o1 + '1 0 obj\n<</Type /Catalog /Pages 3 0 R>>\nendobj\n'.length;
  const tab = o3 + '3 2 obj\n<</Length 3>>\nstream\n\u0080\n\u00ff\nendstream\nendobj\n'.length;
  const soll = '%PDF-1.7\n%\u00e2\u00e3\u00cf\u00d3\n'
    + '1 0 obj\n<</Type /Catalog /Pages 3 0 R>>\nendobj\n'
    + '3 2 obj\n<</Length 3>>\nstream\n\u0080\n\u00ff\nendstream\nendobj\n'
    + 'xref\n0 5\n0000000000 65535 f\r\n'
    + String(o1).padStart(10, '0') + ' 00000 n\r\n'
    + '0000000000 00001 f\r\n'
    + String(o3).padStart(10, '0') + ' 00002 n\r\n'
    + '0000000000 00001 f\r\n'
    + 'trailer\n<</Size 5 /Root 1 0 R /ID [(a) (b)]>>\nstartxref\n' + tab + '\n%%EOF\n';
  assert.equal(latin1(aus), soll);
  // and our own reader takes it as it is
  const doc = await new PdfDoc(aus).load();
  const o = await doc.getObject(3);
  assert.equal(o.gen, 2);
  assert.deepEqual([...doc.rawStream(o.val, o.stream)], [...daten]);
  assert.equal(dget((await doc.getObject(1)).val, 'Type').v, 'Catalog');
});
