// Benchmark of the PDF side, each figure beside qpdf rewriting the same file in the same run:
//   - pdfText of a 20-page LibreOffice PDF,
//   - pdfInfo + embedZugferd + self-check read-back for a 60 KB and a 5 MB office PDF.
//   node app/bench/pdf.js [runs]
import { readFileSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { execFileSync } from 'node:child_process';
import { fixturePdfs, grossePdf } from '../../tools/fixture-pdfs.mjs';
import * as ER from '../src/core/index.js';
import { pdfText, kompakt } from '../src/pdftext/index.js';

const LAEUFE = Number(process.argv[2]) || 9;
const median = (w) => { const s = [...w].sort((a, b) => a - b); return s[s.length >> 1]; };

async function zeit(f) {
  await f(); // warm-up: JIT and caches
  const w = [];
  for (let i = 0; i < LAEUFE; i++) {
    const t = performance.now();
    await f();
    w.push(performance.now() - t);
  }
  return median(w);
}

async function qpdfZeit(pfad) {
  const ordner = mkdtempSync(join(tmpdir(), 'bench-pdf-'));
  try {
    return await zeit(() => {
      try { execFileSync('qpdf', [pfad, join(ordner, 'aus.pdf')], { stdio: 'ignore' }); } catch (e) { if (e.status !== 3) throw e; }
    });
  } finally {
    rmSync(ordner, { recursive: true, force: true });
  }
}

function zeile(was, pfad, wir, qpdf) {
  const kb = (statSync(pfad).size / 1024).toFixed(0).padStart(6);
  console.log(`${was.padEnd(34)} ${kb} KB ${wir.toFixed(1).padStart(9)} ms   qpdf ${qpdf.toFixed(1).padStart(8)} ms   Faktor ${(wir / qpdf).toFixed(2)}`);
  return wir / qpdf;
}

const fx = await fixturePdfs();
console.log(`Median aus ${LAEUFE} Läufen`);

const zwanzig = readFileSync(fx.zwanzigSeiten);
const text = await pdfText(zwanzig);
if (!kompakt(text).includes('Seite20von20')) throw new Error('pdfText hat die letzte Seite nicht gelesen');
zeile('pdfText (20 Seiten)', fx.zwanzigSeiten, await zeit(() => pdfText(zwanzig)), await qpdfZeit(fx.zwanzigSeiten));

if (typeof ER.embedZugferd !== 'function' || typeof ER.extractEmbedded !== 'function') {
  console.log('embedZugferd fehlt noch: nur pdfText gemessen.');
} else {
  const xml = '<?xml version="1.0" encoding="UTF-8"?>\n<rsm:CrossIndustryInvoice xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100">' +
    '<!-- Größe wie eine echte Rechnung -->' + ' '.repeat(12000) + '</rsm:CrossIndustryInvoice>\n';
  const weg = async (ein) => {
    const info = await ER.pdfInfo(ein);
    const aus = await ER.embedZugferd(ein, xml, { zuPdfA: info.part == null });
    const zurueck = await ER.pdfInfo(aus);
    if (zurueck.part !== 3 || !zurueck.hasAF || (await ER.extractEmbedded(aus)) !== xml) throw new Error('Selbstprüfung fehlgeschlagen');
  };
  const gross = await grossePdf();
  for (const [was, pfad] of [['Einbetten + Rücklesen (klein)', fx.pdfA2b], ['Einbetten + Rücklesen (groß)', gross]]) {
    const ein = readFileSync(pfad);
    const faktor = zeile(was, pfad, await zeit(() => weg(ein)), await qpdfZeit(pfad));
    if (pfad === gross) console.log(faktor <= 3 ? 'Ziel erreicht: höchstens 3× qpdf bei der großen PDF.' : 'Ziel verfehlt: mehr als 3× qpdf bei der großen PDF.');
  }
}
