// Benchmark of the engine's hot path: berechne + pruefe + ciiXml on realistic invoices.
//   node app/bench/core.js [runs]
// Prints the median and the 90th percentile per invoice size against its budget.
import { performance } from 'node:perf_hooks';
import { berechne, pruefe, ciiXml } from '../src/core/index.js';
import { verkaeufer, grosseRechnung } from '../test/core/beispiele.js';

const laeufe = Number(process.argv[2]) || 500;
const s = verkaeufer();

function messe(inv) {
  let laenge = 0;
  for (let i = 0; i < 50; i++) laenge += ciiXml(inv, s).length; // warm-up for the JIT
  const zeiten = [];
  for (let i = 0; i < laeufe; i++) {
    const t0 = performance.now();
    const r = berechne(inv);
    const p = pruefe(inv, s);
    const xml = ciiXml(inv, s);
    zeiten.push(performance.now() - t0);
    if (p.err.length || !(r.brutto > 0) || !xml) throw new Error('Benchmark-Rechnung ist ungültig: ' + p.err.join(' '));
  }
  zeiten.sort((a, b) => a - b);
  return { median: zeiten[Math.floor(zeiten.length / 2)], p90: zeiten[Math.floor(zeiten.length * 0.9)], laenge };
}

let ueber = false;
for (const [zeilen, budget] of [[10, 1], [200, 20]]) {
  const { median, p90 } = messe(grosseRechnung(zeilen));
  const ok = median < budget;
  ueber ||= !ok;
  console.log(`${String(zeilen).padStart(3)} Positionen: Median ${median.toFixed(3)} ms, 90 % ${p90.toFixed(3)} ms (Budget < ${budget} ms) ${ok ? 'ok' : 'ÜBER BUDGET'}`);
}
process.exitCode = ueber ? 1 : 0;
