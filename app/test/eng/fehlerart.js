// What a user may see when a file cannot be read: a German sentence, never an
// engine's raw error (TypeError, RangeError, a stack overflow or parser text).
import assert from 'node:assert/strict';

const ROH = /is not|undefined|null|cannot|Cannot|Maximum call stack|Invalid|Unexpected|of undefined|out of memory|\bat line\b/;

export function istDeutscherFehler(f) {
  return f instanceof Error && f.constructor === Error && typeof f.message === 'string'
    && f.message.length > 10 && !ROH.test(f.message) && /[.!]$|\)$/.test(f.message.trim());
}

export function pruefeDeutsch(f, wo) {
  assert.ok(istDeutscherFehler(f), `${wo}: kein deutscher Fehlertext: ${f && f.constructor && f.constructor.name}: ${f && f.message}`);
}

// Runs fn, which must either succeed or fail with a German sentence, within the time limit.
export async function hoechstens(ms, wo, fn) {
  const t0 = Date.now();
  let fehler = null;
  try { await fn(); } catch (f) { fehler = f; }
  const dauer = Date.now() - t0;
  assert.ok(dauer < ms, `${wo}: ${dauer} ms`);
  if (fehler) pruefeDeutsch(fehler, wo);
  return fehler;
}
