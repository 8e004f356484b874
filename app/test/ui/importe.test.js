// The page's modules import one another without a circle: a circle makes the load order
// decide which bindings are still undefined when a module's top level runs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';

const WURZEL = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');

/** The module graph of the page script: file → files it imports. */
async function graph() {
  const r = await build({
    entryPoints: [join(WURZEL, 'app/src/main.js')], bundle: true, write: false, metafile: true, logLevel: 'silent',
    platform: 'browser', format: 'iife', absWorkingDir: WURZEL,
    plugins: [{
      name: 'bedingungen',
      setup(b) {
        b.onResolve({ filter: /^tarvelo:/ }, (a) => ({ path: a.path, namespace: 'tarvelo' }));
        b.onLoad({ filter: /.*/, namespace: 'tarvelo' }, () => ({ contents: 'export const LIZENZ_DE = "", LIZENZ_EN = "", ANLEITUNG_DE = "", ANLEITUNG_EN = "";' }));
      },
    }],
  });
  const g = new Map();
  for (const [f, i] of Object.entries(r.metafile.inputs)) g.set(f, i.imports.map((x) => x.path));
  return g;
}

/** The strongly connected parts with more than one module (Tarjan). */
function kreise(g) {
  let zaehler = 0;
  const stapel = [];
  const auf = new Set();
  const nr = new Map();
  const tief = new Map();
  const aus = [];
  const besuche = (v) => {
    nr.set(v, zaehler); tief.set(v, zaehler); zaehler++;
    stapel.push(v); auf.add(v);
    for (const w of g.get(v) ?? []) {
      if (!nr.has(w)) { besuche(w); tief.set(v, Math.min(tief.get(v), tief.get(w))); } else if (auf.has(w)) tief.set(v, Math.min(tief.get(v), nr.get(w)));
    }
    if (tief.get(v) === nr.get(v)) {
      const teil = [];
      let w;
      do { w = stapel.pop(); auf.delete(w); teil.push(w); } while (w !== v);
      if (teil.length > 1 || (g.get(v) ?? []).includes(v)) aus.push(teil.sort());
    }
  };
  for (const v of g.keys()) if (!nr.has(v)) besuche(v);
  return aus;
}

test('the circle finder finds a circle of three and leaves a chain alone', () => {
  const g = new Map([['a', ['b']], ['b', ['c']], ['c', ['a', 'd']], ['d', []], ['e', ['d']]]);
  assert.deepEqual(kreise(g), [['a', 'b', 'c']]);
  assert.deepEqual(kreise(new Map([['a', ['b']], ['b', []]])), []);
});

test('the page script has no import circle', async () => {
  const g = await graph();
  assert.ok(g.size > 50, 'the graph holds the page modules');
  assert.deepEqual(kreise(g), []);
});
