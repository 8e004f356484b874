// Stream filters: only what office programs write (FlateDecode, optionally with PNG predictors).

import { inflateZlib, ZuGrossFehler } from '../kompression.js';
import { dget, zahlWert } from './objekte.js';
import { pngPraediktor } from './praediktor.js';

// No office PDF has a stream near this size; beyond it the data are a bomb.
export const MAX_STREAM = 128 * 1024 * 1024;

// A Length that counts the end-of-line before "endstream" leaves white space after the
// compressed data. Chromium's decompression refuses any byte after the end of the data,
// so a failure is retried once without trailing white space before it counts as damage.
async function flate(d, max) {
  let ende = d.length;
  while (ende > 0 && (d[ende - 1] === 10 || d[ende - 1] === 13 || d[ende - 1] === 32 || d[ende - 1] === 0 || d[ende - 1] === 9 || d[ende - 1] === 12)) ende--;
  for (const versuch of ende < d.length ? [d, d.subarray(0, ende)] : [d]) {
    try {
      return await inflateZlib(versuch, { max });
    } catch (e) {
      if (e instanceof ZuGrossFehler) throw new Error('PDF: Ein Stream ist entpackt größer als ' + Math.round(max / 1048576) + ' MB.');
    }
  }
  throw new Error('PDF: Die komprimierten Daten eines Streams sind beschädigt.');
}

export async function dekodiere(daten, filter, parms, max = MAX_STREAM) {
  const namen = filter?.t === 'name' ? [filter] : filter?.t === 'arr' ? filter.v : [];
  let d = daten;
  for (const f of namen) {
    const name = f?.t === 'name' ? f.v : String(f?.v ?? '?');
    if (name !== 'FlateDecode') throw new Error('PDF-Filter ' + name + ' wird nicht unterstützt.');
    d = await flate(d, max);
  }
  if (parms?.t === 'dict' && namen.length > 0) {
    const p = zahlWert(dget(parms, 'Predictor'));
    if (p !== undefined && p >= 10) {
      d = pngPraediktor(d, { columns: zahlWert(dget(parms, 'Columns')), colors: zahlWert(dget(parms, 'Colors')), bits: zahlWert(dget(parms, 'BitsPerComponent')) });
    }
  }
  return d;
}
