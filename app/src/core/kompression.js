// Raw deflate (RFC 1951) and zlib (RFC 1950) through the platform's compression streams.
// Inflation can be capped, so a small hostile input cannot make us allocate gigabytes.

import { alsBytes, concat } from './bytes.js';

export const INFLATE_FEHLER = 'Komprimierte Daten sind beschädigt und lassen sich nicht entpacken.';

export class ZuGrossFehler extends Error {}

// Compressed input is handed to the decompressor in slices of this size, one after the
// other as the output is taken. Deflate expands at most about 1032 : 1, so one slice never
// yields more than some 17 MB, and a cap is noticed within one slice. (Piping a whole Blob
// lets the platform inflate a large input chunk in one go: gigabytes before we see a byte.)
export const EINGABE_SCHRITT = 16 * 1024;

function beschaedigt(e) {
  const f = new Error(INFLATE_FEHLER);
  f.cause = e;
  return f;
}

async function entpacke(art, daten, max) {
  const u = alsBytes(daten) || new Uint8Array(0);
  const strom = new DecompressionStream(art);
  const schreiber = strom.writable.getWriter();
  const leser = strom.readable.getReader();
  let halt = false;
  // The writer waits for `ready`: the stream takes the next slice only when the output of
  // the last one has been read, so at most one slice's output is ever waiting.
  const zufuhr = (async () => {
    for (let p = 0; p < u.length && !halt; p += EINGABE_SCHRITT) {
      await schreiber.ready;
      if (halt) return;
      schreiber.write(u.subarray(p, p + EINGABE_SCHRITT)).catch(() => {});
    }
    if (!halt) await schreiber.close();
  })().catch(() => {});
  const teile = [];
  let n = 0;
  try {
    for (;;) {
      let stueck;
      try {
        stueck = await leser.read();
      } catch (e) {
        throw beschaedigt(e);
      }
      if (stueck.done) break;
      n += stueck.value.length;
      if (max != null && n > max) throw new ZuGrossFehler('Entpackte Daten sind größer als ' + max + ' Bytes.');
      teile.push(stueck.value);
    }
  } catch (e) {
    halt = true;
    leser.cancel().catch(() => {});
    schreiber.abort().catch(() => {});
    throw e;
  }
  await zufuhr;
  return teile.length === 1 ? teile[0] : concat(teile);
}

async function packe(art, daten) {
  const u = alsBytes(daten) || new Uint8Array(0);
  const leser = new Blob([u]).stream().pipeThrough(new CompressionStream(art)).getReader();
  const teile = [];
  for (;;) {
    const stueck = await leser.read();
    if (stueck.done) break;
    teile.push(stueck.value);
  }
  return teile.length === 1 ? teile[0] : concat(teile);
}

/** Options: `max` caps the output in bytes (a ZuGrossFehler beyond it, within one input slice). */
export function inflateRaw(daten, opt = {}) { return entpacke('deflate-raw', daten, opt.max); }
export function inflateZlib(daten, opt = {}) { return entpacke('deflate', daten, opt.max); }
export function deflateRaw(daten) { return packe('deflate-raw', daten); }
export function deflateZlib(daten) { return packe('deflate', daten); }
