// Worker of the mutation test: damages the fixture PDFs in fixed-seed ways and runs the
// readers on each copy, reporting start and outcome of every call to the watching thread.
import { parentPort, workerData } from 'node:worker_threads';
import { readFileSync } from 'node:fs';
import * as ER from '../../src/core/index.js';
import { pdfText } from '../../src/pdftext/index.js';
import { zufall } from '../helfer/zufall.js';

// The cross-reference data and the trailer: from the newest section to the end of the file.
function xrefBereich(b) {
  const t = Buffer.from(b).toString('latin1');
  const m = /startxref\s+(\d+)/.exec(t.slice(t.lastIndexOf('startxref')));
  const start = m && +m[1] < b.length ? +m[1] : Math.max(0, b.length - 2048);
  return [Math.min(start, t.lastIndexOf('trailer') >= 0 ? t.lastIndexOf('trailer') : start), b.length];
}

export function mutanten(name, basis, seed, anzahl) {
  const r = zufall(seed);
  const ganz = (a, b) => a + Math.floor(r() * (b - a));
  const [von, bis] = xrefBereich(basis);
  const aus = [];
  for (let i = 0; i < anzahl; i++) {
    const art = i % 4;
    const b = new Uint8Array(basis);
    if (art === 0) {
      const p = i % 8 === 0 ? ganz(0, b.length) : ganz(von, bis);
      aus.push({ name: name + ' abgeschnitten bei ' + p, daten: b.slice(0, p) });
    } else if (art === 1) {
      const stellen = [];
      for (let k = ganz(1, 4); k > 0; k--) { const p = ganz(von, bis); b[p] = ganz(0, 256); stellen.push(p); }
      aus.push({ name: name + ' Bytes verändert bei ' + stellen.join(','), daten: b });
    } else if (art === 2) {
      // Digits changed to other digits: offsets, counts and sizes that look plausible but lie.
      const ziffern = [];
      for (let p = von; p < bis; p++) if (b[p] >= 48 && b[p] <= 57) ziffern.push(p);
      const p = ziffern.length ? ziffern[ganz(0, ziffern.length)] : ganz(von, bis);
      b[p] = 48 + ((b[p] - 48 + ganz(1, 10)) % 10);
      aus.push({ name: name + ' Ziffer verändert bei ' + p, daten: b });
    } else {
      // A byte anywhere: inside streams, object headers, dictionaries.
      const p = ganz(0, b.length);
      b[p] ^= 1 << ganz(0, 8);
      aus.push({ name: name + ' Bit gekippt bei ' + p, daten: b });
    }
  }
  return aus;
}

if (parentPort && workerData) {
  const { dateien, seed, anzahl } = workerData;
  const aufrufe = [['pdfInfo', ER.pdfInfo], ['pdfText', pdfText]];
  const basen = Object.entries(dateien).map(([name, pfad]) => [name, new Uint8Array(readFileSync(pfad))]);
  // Where the embedding exists, it meets the damaged files too, and its own output is damaged
  // as well, so that the attachment tree is read back from broken bytes.
  if (typeof ER.embedZugferd === 'function' && typeof ER.extractEmbedded === 'function') {
    const xml = '<?xml version="1.0" encoding="UTF-8"?><rsm:CrossIndustryInvoice xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100">Größe</rsm:CrossIndustryInvoice>';
    aufrufe.push(['extractEmbedded', ER.extractEmbedded], ['embedZugferd', (d) => ER.embedZugferd(d, xml, { zuPdfA: true, date: new Date(2026, 2, 14) })]);
    basen.push(['zugferd', await ER.embedZugferd(basen.find(([n]) => n === 'pdfA2b')[1], xml, { date: new Date(2026, 2, 14) })]);
  }
  let i = 0;
  for (const [name, basis] of basen) {
    for (const m of mutanten(name, basis, seed + i, anzahl)) {
      for (const [art, f] of aufrufe) {
        parentPort.postMessage({ start: true, fall: m.name, art });
        const t0 = performance.now();
        let fehler = null;
        try { await f(m.daten); } catch (e) { fehler = { klasse: e?.constructor?.name, meldung: String(e?.message ?? e) }; }
        parentPort.postMessage({ fall: m.name, art, ms: performance.now() - t0, fehler });
      }
      i++;
    }
  }
  parentPort.postMessage({ fertig: true });
}
