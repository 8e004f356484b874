// Cross-reference sections: classic tables and cross-reference streams.
// Entries: { typ: 0 } free, { typ: 1, offset, gen } in the file, { typ: 2, stm, idx } in an object stream.

import { Lexer } from './parser.js';
import { dget, zahlWert, istName } from './objekte.js';

export const TABELLE_FEHLER = 'PDF: Querverweistabelle fehlerhaft.';
const STREAM_FEHLER = 'PDF: Querverweis-Stream fehlerhaft.';
const FREI = Object.freeze({ typ: 0 });
const EINTRAG = /^(\d{10}) (\d{5}) ([nf])/;

function ganzeZahl(lx) {
  lx.skip();
  const w = lx.regular();
  if (!/^\d+$/.test(w)) throw new Error(TABELLE_FEHLER);
  return +w;
}

/** Reads a classic table starting after the word "xref"; gives its entries and the trailer. */
export function leseTabelle(text, pos) {
  const eintraege = new Map();
  const lx = new Lexer(text, pos);
  for (;;) {
    lx.skip();
    const merk = lx.pos;
    if (text.startsWith('trailer', merk)) {
      lx.pos = merk + 7;
      const trailer = lx.value();
      if (trailer.t !== 'dict') throw new Error(TABELLE_FEHLER);
      return { eintraege, trailer };
    }
    const erste = ganzeZahl(lx);
    const anzahl = ganzeZahl(lx);
    lx.skip();
    let p = lx.pos;
    // Each entry is 20 bytes; a count beyond the data fails at the end of the data, never later.
    for (let i = 0; i < anzahl; i++, p += 20) {
      const m = EINTRAG.exec(text.slice(p, p + 18));
      if (!m) throw new Error(TABELLE_FEHLER);
      const n = erste + i;
      if (!eintraege.has(n)) eintraege.set(n, m[3] === 'n' ? { typ: 1, offset: +m[1], gen: +m[2] } : FREI);
    }
    lx.pos = p;
  }
}

/** Reads the rows of a decoded cross-reference stream whose dictionary is `dict`. */
export function leseXrefStream(dict, daten) {
  if (!istName(dget(dict, 'Type'), 'XRef')) throw new Error('PDF: Querverweis-Stream erwartet.');
  const w = dget(dict, 'W');
  if (w?.t !== 'arr' || w.v.length < 3) throw new Error(STREAM_FEHLER);
  const breiten = w.v.slice(0, 3).map(zahlWert);
  if (breiten.some((b) => !Number.isInteger(b) || b < 0 || b > 8)) throw new Error(STREAM_FEHLER);
  const zeile = breiten[0] + breiten[1] + breiten[2];
  const index = dget(dict, 'Index');
  let paare;
  if (index?.t === 'arr') {
    paare = [];
    for (let i = 0; i + 1 < index.v.length; i += 2) paare.push([zahlWert(index.v[i]), zahlWert(index.v[i + 1])]);
  } else {
    paare = [[0, zahlWert(dget(dict, 'Size'))]];
  }
  const eintraege = new Map();
  if (zeile === 0) return eintraege;
  let p = 0;
  const feld = (breite, standard) => {
    if (breite === 0) return standard;
    let x = 0;
    for (let i = 0; i < breite; i++) x = x * 256 + daten[p++];
    return x;
  };
  for (const [erste, anzahl] of paare) {
    if (!Number.isInteger(erste) || !Number.isInteger(anzahl) || erste < 0 || anzahl < 0) throw new Error(STREAM_FEHLER);
    // Rows claimed beyond the data are not there: stop at the end of the data.
    for (let i = 0; i < anzahl && p + zeile <= daten.length; i++) {
      const typ = feld(breiten[0], 1);
      const a = feld(breiten[1], 0);
      const b = feld(breiten[2], 0);
      const n = erste + i;
      if (eintraege.has(n)) continue;
      if (typ === 1) eintraege.set(n, { typ: 1, offset: a, gen: b });
      else if (typ === 2) eintraege.set(n, { typ: 2, stm: a, idx: b });
      else eintraege.set(n, FREI);
    }
  }
  return eintraege;
}
