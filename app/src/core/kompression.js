// Raw deflate (RFC 1951) and zlib (RFC 1950) through the platform's compression streams.
// Inflation can be capped, so a small hostile input cannot make us allocate gigabytes.

import { alsBytes, concat } from './bytes.js';

export const INFLATE_FEHLER = 'Komprimierte Daten sind beschädigt und lassen sich nicht entpacken.';

export class ZuGrossFehler extends Error {}

async function sammle(stream, max) {
  const leser = stream.getReader();
  const teile = [];
  let n = 0;
  for (;;) {
    let stueck;
    try {
      stueck = await leser.read();
    } catch (e) {
      const f = new Error(INFLATE_FEHLER);
      f.cause = e;
      throw f;
    }
    if (stueck.done) break;
    n += stueck.value.length;
    if (max != null && n > max) {
      leser.cancel().catch(() => {});
      throw new ZuGrossFehler('Entpackte Daten sind größer als ' + max + ' Bytes.');
    }
    teile.push(stueck.value);
  }
  return teile.length === 1 ? teile[0] : concat(teile);
}

function lauf(art, richtung, daten, max) {
  const u = alsBytes(daten) || new Uint8Array(0);
  const strom = richtung === 'ein' ? new DecompressionStream(art) : new CompressionStream(art);
  return sammle(new Blob([u]).stream().pipeThrough(strom), max);
}

/** Options: `max` caps the output in bytes (a ZuGrossFehler beyond it). */
export function inflateRaw(daten, opt = {}) { return lauf('deflate-raw', 'ein', daten, opt.max); }
export function inflateZlib(daten, opt = {}) { return lauf('deflate', 'ein', daten, opt.max); }
export function deflateRaw(daten) { return lauf('deflate-raw', 'aus', daten); }
export function deflateZlib(daten) { return lauf('deflate', 'aus', daten); }
