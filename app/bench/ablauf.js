// Benchmark of the conversion workflow: from the bytes of an office document and its PDF/A
// to the finished ZUGFeRD PDF (read, recognise, recompute, check, compare the PDF, write the
// XML, embed, read back), per corpus invoice. The office conversion is measured apart.
//   node app/bench/ablauf.js [runs]
import '../test/eng/umgebung.js';
import { performance } from 'node:perf_hooks';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import * as G from '../test/fixtures/generator.js';
import { KORPUS } from '../test/fixtures/korpus.js';
import { verarbeite } from '../src/ui/ablauf-verarbeite.js';
import { bauErgebnis } from '../src/ui/ablauf-ergebnis.js';
import { save } from '../src/ui/speicher.js';

const BUDGET = 300;
const laeufe = Number(process.argv[2]) || 5;
const WURZEL = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const ARBEIT = join(WURZEL, '.cache', 'bench-ablauf');
const PROFIL = pathToFileURL(join(WURZEL, '.cache', 'soffice-bench-ablauf')).href;
const FILTER = 'pdf:writer_pdf_Export:' + JSON.stringify({ SelectPdfVersion: { type: 'long', value: '2' } });

function soffice(dateien, aus) {
  const t0 = performance.now();
  execFileSync('soffice', ['-env:UserInstallation=' + PROFIL, '--headless', '--norestore', '--nolockcheck',
    '--convert-to', FILTER, '--outdir', aus, ...dateien], { timeout: 300000, stdio: 'ignore' });
  return performance.now() - t0;
}

rmSync(ARBEIT, { recursive: true, force: true });
mkdirSync(join(ARBEIT, 'ein'), { recursive: true });
const dokumente = [];
for (const e of KORPUS) {
  const name = e.id + '.' + e.format;
  const bytes = await G.erzeuge(e.desc, e.format);
  writeFileSync(join(ARBEIT, 'ein', name), bytes);
  dokumente.push({ e, name, bytes });
}
// Once for a single file (what a user waits for, start-up included), once for all files in one call.
soffice([join(ARBEIT, 'ein', dokumente[0].name)], join(ARBEIT, 'warm'));
const einzeln = soffice([join(ARBEIT, 'ein', dokumente[0].name)], join(ARBEIT, 'eins'));
const alle = soffice(dokumente.map((d) => join(ARBEIT, 'ein', d.name)), join(ARBEIT, 'aus'));
console.log(`LibreOffice → PDF/A: eine Datei ${einzeln.toFixed(0)} ms; ${dokumente.length} Dateien in einem Aufruf ${alle.toFixed(0)} ms (${(alle / dokumente.length).toFixed(0)} ms je Datei)`);

// The corpus sellers without a tax id in the document take it from the settings.
save('stamm', { stnr: '12/345/67890' });
const datei = (name, b) => ({ name, arrayBuffer: async () => b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength) });

async function einmal(d, pdf) {
  const a = { id: 'abench0', docx: datei(d.name, d.bytes), pdf: datei(d.name.replace(/\.\w+$/, '.pdf'), pdf) };
  const t0 = performance.now();
  const { err } = await verarbeite(a, { still: true });
  if (err.length) return { fehler: err };
  const r = await bauErgebnis(a);
  const ms = performance.now() - t0;
  if (!r.dateien.some((f) => f.type === 'application/pdf')) throw new Error('keine ZUGFeRD-PDF für ' + d.name);
  return { ms };
}

let ueber = false;
let gemessen = 0;
for (const d of dokumente) {
  const pdf = new Uint8Array(readFileSync(join(ARBEIT, 'aus', d.e.id + '.pdf')));
  const erst = await einmal(d, pdf);
  if (erst.fehler) {
    // Invoices the workflow rightly refuses (e.g. German VAT to a company outside the EU) make no result.
    console.log(`${d.e.id.padEnd(34)} keine E-Rechnung: ${erst.fehler[0]}`);
    continue;
  }
  const zeiten = [];
  for (let i = 0; i < laeufe; i++) zeiten.push((await einmal(d, pdf)).ms);
  zeiten.sort((x, y) => x - y);
  const median = zeiten[Math.floor(zeiten.length / 2)];
  const ok = median < BUDGET;
  ueber ||= !ok;
  gemessen++;
  console.log(`${d.e.id.padEnd(34)} Median ${median.toFixed(1).padStart(6)} ms, erster Lauf ${zeiten.length ? erst.ms.toFixed(1) : '-'} ms (Budget < ${BUDGET} ms) ${ok ? 'ok' : 'ÜBER BUDGET'}`);
}
rmSync(ARBEIT, { recursive: true, force: true });
if (!gemessen) throw new Error('keine Rechnung gemessen');
process.exitCode = ueber ? 1 : 0;
