// Lexer for PDF objects, for the file itself and for content streams.
// Nesting is parsed with an explicit stack and limited, so hostile input cannot overflow the call stack.

import { NULL } from './objekte.js';

const WEISS = new Uint8Array(256);
for (const c of [0, 9, 10, 12, 13, 32]) WEISS[c] = 1;
const TRENNER = new Uint8Array(256);
for (const c of '()<>[]{}/%') TRENNER[c.charCodeAt(0)] = 1;

export const MAX_TIEFE = 1000;
const ZAHL = /^[+-]?(\d+\.?\d*|\.\d+)$/;
const ZIFFERN = /^\d+$/;
const HEX = /^<[0-9A-Fa-f\0\t\n\f\r ]*>$/;

export class PdfLexFehler extends Error {
  constructor(text, pos) { super(text + pos); this.pos = pos; }
}

export function istWeiss(c) { return c < 256 && WEISS[c] === 1; }
export function istTrenner(c) { return c < 256 && TRENNER[c] === 1; }

// How far a string is scanned character by character before the index of the whole text
// answers; office files have no strings nearly this long.
const NAH = 1024;

/**
 * Where literal and hexadecimal strings of one text end, for texts that are lexed many times
 * (a file, an object stream). A hostile file of many strings that never close would otherwise
 * make every object scan the rest of the file. Built on first need, in one pass.
 */
export class StringIndex {
  constructor(text) {
    this.s = text;
    this.tiefeBei = null; // paren depth after each "(" (escaped ones included)
    this.fallend = null; // depth → ascending positions of unescaped ")" that reach it
    this.gts = null; // ascending positions of ">"
  }

  baue() {
    const s = this.s;
    this.tiefeBei = new Map();
    this.fallend = new Map();
    let tiefe = 0;
    for (let i = 0; i < s.length; i++) {
      const c = s.charCodeAt(i);
      if (c === 92) {
        // The escaped character: a "(" there can still start a string of its own.
        if (s.charCodeAt(i + 1) === 40) this.tiefeBei.set(i + 1, tiefe);
        i++;
      } else if (c === 40) {
        this.tiefeBei.set(i, ++tiefe);
      } else if (c === 41) {
        tiefe--;
        let l = this.fallend.get(tiefe);
        if (!l) this.fallend.set(tiefe, (l = []));
        l.push(i);
      }
    }
  }

  /** The closing ")" of the literal string that starts at p, or -1. */
  stringEnde(p) {
    if (!this.tiefeBei) this.baue();
    const t = this.tiefeBei.get(p);
    if (t === undefined) return -1;
    return ersteNach(this.fallend.get(t - 1), p);
  }

  /** The first ">" after p, or -1. */
  gtNach(p) {
    if (!this.gts) {
      this.gts = [];
      for (let i = this.s.indexOf('>'); i >= 0; i = this.s.indexOf('>', i + 1)) this.gts.push(i);
    }
    return ersteNach(this.gts, p);
  }
}

function ersteNach(liste, p) {
  if (!liste) return -1;
  let lo = 0, hi = liste.length;
  while (lo < hi) { const m = (lo + hi) >> 1; if (liste[m] <= p) lo = m + 1; else hi = m; }
  return lo < liste.length ? liste[lo] : -1;
}

export class Lexer {
  /** `index`: a StringIndex of the same text, for texts lexed many times (optional). */
  constructor(text, pos = 0, index = null) {
    this.s = text;
    this.pos = pos;
    this.index = index;
    // Set for objects of a file: there a keyword "obj" or "endobj" inside an array or a
    // dictionary, or a hexadecimal string with other characters than hex digits, means that
    // the value runs into the next object, and reading on would swallow the rest of the file.
    this.inDatei = false;
  }

  /** Passes white space and comments. */
  skip() {
    const s = this.s;
    const n = s.length;
    let p = this.pos;
    for (;;) {
      while (p < n && istWeiss(s.charCodeAt(p))) p++;
      if (p < n && s.charCodeAt(p) === 37) {
        while (p < n && s.charCodeAt(p) !== 10 && s.charCodeAt(p) !== 13) p++;
        continue;
      }
      break;
    }
    this.pos = p;
  }

  /** A run of characters that are neither white space nor delimiters. */
  regular() {
    const s = this.s;
    const n = s.length;
    const a = this.pos;
    let p = a;
    while (p < n) {
      const c = s.charCodeAt(p);
      if (c < 256 && (WEISS[c] || TRENNER[c])) break;
      p++;
    }
    this.pos = p;
    return s.slice(a, p);
  }

  value() {
    const s = this.s;
    const stapel = [];
    for (;;) {
      this.skip();
      const p = this.pos;
      if (p >= s.length) throw new PdfLexFehler('PDF: unerwartetes Ende der Daten bei ', p);
      const c = s.charCodeAt(p);
      const oben = stapel[stapel.length - 1];
      let wert;
      if (oben && oben.t === 'arr' && c === 93) {
        this.pos = p + 1;
        wert = stapel.pop();
      } else if (oben && oben.t === 'dict' && oben.key === null && c === 62 && s.charCodeAt(p + 1) === 62) {
        this.pos = p + 2;
        wert = stapel.pop();
        delete wert.key;
      } else if (oben && oben.t === 'dict' && oben.key === null) {
        if (c !== 47) throw new PdfLexFehler('PDF: Schlüssel erwartet bei ', p);
        this.pos = p + 1;
        oben.key = this.regular();
        continue;
      } else if (c === 60 && s.charCodeAt(p + 1) === 60) {
        this.pos = p + 2;
        stapel.push({ t: 'dict', v: [], key: null });
      } else if (c === 91) {
        this.pos = p + 1;
        stapel.push({ t: 'arr', v: [] });
      } else {
        wert = this.atom();
      }
      if (wert === undefined) {
        if (stapel.length > MAX_TIEFE) throw new PdfLexFehler('PDF: zu tief verschachtelte Werte bei ', p);
        continue;
      }
      if (this.inDatei && stapel.length > 0 && wert.t === 'kw' && (wert.v === 'obj' || wert.v === 'endobj')) {
        throw new PdfLexFehler('PDF: Objekt ohne Ende bei ', p);
      }
      if (stapel.length === 0) return wert;
      const ziel = stapel[stapel.length - 1];
      if (ziel.t === 'arr') ziel.v.push(wert);
      else { ziel.v.push([ziel.key, wert]); ziel.key = null; }
    }
  }

  atom() {
    const s = this.s;
    const p = this.pos;
    const c = s.charCodeAt(p);
    if (c === 60) {
      let e = -1;
      const nah = Math.min(s.length, p + NAH);
      for (let q = p + 1; q < nah; q++) if (s.charCodeAt(q) === 62) { e = q; break; }
      if (e < 0 && nah < s.length) e = this.index ? this.index.gtNach(p) : s.indexOf('>', nah);
      if (e < 0) throw new PdfLexFehler('PDF: Zeichenkette ohne Ende bei ', p);
      const v = s.slice(p, e + 1);
      if (this.inDatei && !HEX.test(v)) throw new PdfLexFehler('PDF: ungültige Hex-Zeichenkette bei ', p);
      this.pos = e + 1;
      return { t: 'hex', v };
    }
    if (c === 40) {
      let tiefe = 0;
      let q = p;
      const n = s.length;
      const grenze = this.index ? Math.min(n, p + NAH) : n;
      for (; q < grenze; q++) {
        const d = s.charCodeAt(q);
        if (d === 92) q++;
        else if (d === 40) tiefe++;
        else if (d === 41 && --tiefe === 0) break;
      }
      if (q >= grenze && grenze < n) {
        const e = this.index.stringEnde(p);
        q = e < 0 ? n : e;
      }
      if (q >= n) throw new PdfLexFehler('PDF: Zeichenkette ohne Ende bei ', p);
      this.pos = q + 1;
      return { t: 'str', v: s.slice(p, q + 1) };
    }
    if (c === 47) {
      this.pos = p + 1;
      return { t: 'name', v: this.regular() };
    }
    const w = this.regular();
    if (w === '') throw new PdfLexFehler('PDF: unerwartetes Zeichen bei ', p);
    if (ZIFFERN.test(w)) {
      const zurueck = this.pos;
      const gen = this.nachWeiss(() => this.regular());
      if (ZIFFERN.test(gen)) {
        const r = this.nachWeiss(() => (s.charCodeAt(this.pos) === 82 ? (this.pos++, true) : false));
        const folgt = s.charCodeAt(this.pos);
        if (r && (this.pos >= s.length || istWeiss(folgt) || istTrenner(folgt))) return { t: 'ref', n: +w, g: +gen };
      }
      this.pos = zurueck;
      return { t: 'num', v: +w, raw: w };
    }
    if (ZAHL.test(w)) return { t: 'num', v: parseFloat(w), raw: w };
    if (w === 'true' || w === 'false') return { t: 'bool', v: w === 'true' };
    if (w === 'null') return NULL;
    return { t: 'kw', v: w };
  }

  nachWeiss(f) {
    const s = this.s;
    while (this.pos < s.length && istWeiss(s.charCodeAt(this.pos))) this.pos++;
    return f();
  }
}
