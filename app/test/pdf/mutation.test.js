// Damaged copies of the fixture PDFs (fixed seed): every reader call must end within 5 seconds,
// either with a result or with one of our German sentences, never with a raw engine error.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Worker } from 'node:worker_threads';
import { fixturePdfs } from '../../../tools/fixture-pdfs.mjs';

const ERLAUBT = [
  /^PDF: [A-ZÄÖÜa-zäöü]/,
  /^PDF-Filter \S+ wird nicht unterstützt\.$/,
  /^Das ist keine PDF-Datei\.$/,
  /^PDF ohne Querverweistabelle \(startxref\)\.$/,
  /^Die PDF ist verschlüsselt – bitte ohne Kennwort\/Schutz exportieren\.$/,
  // The embedding's refusals.
  /^Die PDF (ist keine PDF\/A|enthält bereits Anhänge|enthält Elemente, die in PDF\/A nicht erlaubt sind)/,
  /^Der PDF fehlt der Farbprofil-Eintrag/,
  /^Diese PDF enthält bereits ZUGFeRD-Daten/,
  /^Die Schrift „/,
  /^PDF-Version \S+ ist für PDF\/A-3 zu neu\.$/,
  /^Unbekannte PDF\/A-Version: \d$/,
  /^XMP-Metadaten der PDF sind unvollständig\.$/,
  /^Der Anhang der PDF ist beschädigt/,
];
const ROH = /undefined|NaN|Cannot|is not|Maximum call stack|Invalid|Unexpected|\bnull\b/;
const GRENZE_MS = 5000;

test('mutated fixture PDFs end in a result or a German sentence in every reader, each call within 5 seconds', { timeout: 240000 }, async () => {
  const f = await fixturePdfs();
  const dateien = { normal: f.normal, pdfA2b: f.pdfA2b, objektStreams: f.objektStreams, inkrementell: f.inkrementell, zwanzigSeiten: f.zwanzigSeiten };
  const ergebnisse = [];
  await new Promise((fertig, abbruch) => {
    const w = new Worker(new URL('./mutanten.js', import.meta.url), { workerData: { dateien, seed: 20260314, anzahl: 100 } });
    let wache = null;
    w.on('message', (m) => {
      clearTimeout(wache);
      if (m.fertig) { w.terminate(); fertig(); return; }
      if (m.start) {
        // A hang blocks the worker's event loop, so the watch runs here.
        wache = setTimeout(() => { w.terminate(); abbruch(new Error(m.art + ' hängt über ' + GRENZE_MS + ' ms: ' + m.fall)); }, GRENZE_MS);
        return;
      }
      ergebnisse.push(m);
    });
    w.on('error', abbruch);
  });
  assert.ok(ergebnisse.length >= 400);
  const schlecht = [];
  for (const e of ergebnisse) {
    if (e.ms > GRENZE_MS) schlecht.push(e.art + ' ' + Math.round(e.ms) + ' ms: ' + e.fall);
    if (!e.fehler) continue;
    const { klasse, meldung } = e.fehler;
    if (!['Error', 'PdfLexFehler'].includes(klasse) || !ERLAUBT.some((re) => re.test(meldung)) || ROH.test(meldung)) {
      schlecht.push(e.art + ' ' + klasse + ' „' + meldung + '“: ' + e.fall);
    }
  }
  assert.deepEqual(schlecht, []);
  // The damage must reach the readers: some copies fail, some still read.
  assert.ok(ergebnisse.some((e) => e.fehler) && ergebnisse.some((e) => !e.fehler));
});
