// Benchmark: what the workflow does with an invoice PDF (pdfInfo, embedZugferd, self-check
// read-back), beside qpdf rewriting the same file as a yardstick, in the same run.
//   node app/bench/zugferd.js [runs]
import { readFileSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { execFileSync } from 'node:child_process';
import { fixturePdfs, grossePdf } from '../../tools/fixture-pdfs.mjs';
import { pdfInfo, embedZugferd, extractEmbedded, ciiXml } from '../src/core/index.js';
import { rechnung, verkaeufer } from '../test/core/beispiele.js';

const LAEUFE = Number(process.argv[2]) || 9;
const XML = ciiXml(rechnung(), verkaeufer());

const median = (w) => { const s = [...w].sort((a, b) => a - b); return s[s.length >> 1]; };

async function unserWeg(ein) {
  const info = await pdfInfo(ein);
  const aus = await embedZugferd(ein, XML, { zuPdfA: info.part == null });
  const zurueck = await pdfInfo(aus);
  if (zurueck.part !== 3 || !zurueck.hasAF || (await extractEmbedded(aus)) !== XML) throw new Error('Selbstprüfung fehlgeschlagen');
  return aus.length;
}

async function miss(name, pfad) {
  const ein = readFileSync(pfad);
  await unserWeg(ein); // warm-up: JIT and caches
  const wir = [];
  for (let i = 0; i < LAEUFE; i++) {
    const t = performance.now();
    await unserWeg(ein);
    wir.push(performance.now() - t);
  }
  const ordner = mkdtempSync(join(tmpdir(), 'bench-qpdf-'));
  const qpdf = [];
  try {
    for (let i = 0; i <= LAEUFE; i++) {
      const t = performance.now();
      try { execFileSync('qpdf', [pfad, join(ordner, 'aus.pdf')], { stdio: 'ignore' }); } catch (e) { if (e.status !== 3) throw e; }
      if (i > 0) qpdf.push(performance.now() - t);
    }
  } finally {
    rmSync(ordner, { recursive: true, force: true });
  }
  const a = median(wir);
  const b = median(qpdf);
  console.log(`${name.padEnd(8)} ${(statSync(pfad).size / 1024).toFixed(0).padStart(7)} KB   `
    + `pdfInfo+embedZugferd+Rücklesen ${a.toFixed(1).padStart(8)} ms   qpdf ${b.toFixed(1).padStart(8)} ms   Faktor ${(a / b).toFixed(2)}`);
  return a / b;
}

const fx = await fixturePdfs();
const gross = await grossePdf();
console.log(`Median aus ${LAEUFE} Läufen`);
await miss('klein', fx.pdfA2b);
const faktor = await miss('gross', gross);
if (statSync(gross).size < 4 << 20) console.log('Hinweis: die große Test-PDF ist kleiner als 4 MB.');
console.log(faktor <= 3 ? 'Ziel erreicht: höchstens 3× qpdf bei der großen PDF.' : 'Ziel verfehlt: mehr als 3× qpdf bei der großen PDF.');
