// The batch's state beside the folder record, and the cache key of a listed file.
import { ABL } from './ablage.js';
import { basis, istOffice, istPdf } from './ablauf-paare.js';

// The batch shares the folder record: `da` program mode with filing folders, `laeuft` a run,
// `laedt` a listing with its pre-checks, `pause` a panel open that the listing must not disturb.
Object.assign(ABL, {
  da: false, laeuft: false, laedt: false, pause: false, stopp: false,
  cache: new Map(), liste: [], andere: [], pdfAllein: [], fehlerListe: '', lauf: null, fortschritt: null,
});

export { ABL };

/** The pre-check cache key: name, size, time, open flag, occupied names and the matching PDF. */
export function schluessel(f, pdfF) {
  return [f.name, f.groesse, f.geaendert, f.offen ? '1' : '0', (f.belegt ?? []).join(','),
    pdfF ? pdfF.name : '', pdfF ? pdfF.geaendert : ''].join('|');
}

/**
 * Merges a listing of INPUT into the cache: unchanged files keep their entries, new or
 * changed ones get a fresh entry to be checked, vanished ones leave. Gives the entries in
 * listing order, the PDFs without a document and the unsupported names.
 */
export function listeAbgleichen(cache, dateien, andere = []) {
  const office = dateien.filter((f) => istOffice(f.name));
  const pdfs = dateien.filter((f) => !istOffice(f.name) && istPdf(f.name));
  const pdfVon = new Map();
  for (const p of pdfs) if (!pdfVon.has(basis(p.name))) pdfVon.set(basis(p.name), p);
  const schluesselDoks = new Set(office.map((f) => basis(f.name)));
  const liste = [];
  const namen = new Set();
  for (const f of office) {
    const pdfF = pdfVon.get(basis(f.name)) ?? null;
    const key = schluessel(f, pdfF);
    let e = cache.get(f.name);
    if (!e || e.key !== key) {
      e = { key, f, pdfF, status: 'pruefe', err: [], warn: [], a: null, korrHtml: '' };
      cache.set(f.name, e);
    } else {
      e.f = f;
      e.pdfF = pdfF;
    }
    namen.add(f.name);
    liste.push(e);
  }
  for (const n of [...cache.keys()]) if (!namen.has(n)) cache.delete(n);
  const pdfAllein = pdfs.filter((p) => !schluesselDoks.has(basis(p.name))).map((p) => p.name);
  return { liste, pdfAllein, andere: [...andere] };
}
