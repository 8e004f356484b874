// PdfDoc: the whole file in memory, its cross-reference chain, objects parsed lazily and cached.

import { alsBytes, latin1 } from '../bytes.js';
import { Lexer, StringIndex, istWeiss } from './parser.js';
import { NULL, dget, zahlWert, istName } from './objekte.js';
import { leseTabelle, leseXrefStream } from './xref.js';
import { dekodiere } from './filter.js';

const ZIFFERN = /^\d+$/;
const istZiffer = (c) => c >= 48 && c <= 57;
const VERSCHLUESSELT = 'Die PDF ist verschlüsselt – bitte ohne Kennwort/Schutz exportieren.';

export class PdfDoc {
  constructor(daten) {
    this.bytes = alsBytes(daten) || new Uint8Array(0);
    this.text = latin1(this.bytes);
    this.xref = new Map();
    this.cache = new Map();
    this.trailer = null;
    this.xrefArt = null;
    this.startxref = null;
    this.objStms = new Map();
    this.inArbeit = new Set();
    this.fundstellen = null;
    this.endstreams = null;
    this.stringIndex = null;
  }

  async load() {
    const t = this.text;
    if (!t.startsWith('%PDF-')) throw new Error('Das ist keine PDF-Datei.');
    const sx = t.lastIndexOf('startxref');
    const lx = new Lexer(t, sx + 9);
    lx.skip();
    const w = sx < 0 ? '' : lx.regular();
    if (!ZIFFERN.test(w)) throw new Error('PDF ohne Querverweistabelle (startxref).');
    this.startxref = +w;
    const besucht = new Set();
    let pos = this.startxref;
    while (pos !== null && !besucht.has(pos)) {
      besucht.add(pos);
      const abschnitt = await this.leseAbschnitt(pos);
      if (this.trailer === null) {
        this.trailer = abschnitt.trailer;
        this.xrefArt = abschnitt.art;
        // Checked before older sections, so that damage there cannot hide the real reason.
        if (dget(this.trailer, 'Encrypt') !== undefined) throw new Error(VERSCHLUESSELT);
      }
      for (const [n, e] of abschnitt.eintraege) if (!this.xref.has(n)) this.xref.set(n, e);
      const prev = zahlWert(dget(abschnitt.trailer, 'Prev'));
      pos = Number.isInteger(prev) && prev >= 0 ? prev : null;
    }
    return this;
  }

  async leseAbschnitt(pos) {
    const lx = new Lexer(this.text, pos);
    lx.skip();
    if (this.text.startsWith('xref', lx.pos)) {
      const { eintraege, trailer } = leseTabelle(this.text, lx.pos + 4);
      const stm = zahlWert(dget(trailer, 'XRefStm'));
      if (Number.isInteger(stm)) {
        // Hybrid file: the stream adds what the table lacks or lists as free.
        for (const [n, e] of (await this.leseStreamAbschnitt(stm)).eintraege) {
          const tab = eintraege.get(n);
          if (!tab || tab.typ === 0) eintraege.set(n, e);
        }
      }
      return { eintraege, trailer, art: 'table' };
    }
    return { ...(await this.leseStreamAbschnitt(pos)), art: 'stream' };
  }

  async leseStreamAbschnitt(pos) {
    const o = this.parseIndirectAt(pos);
    if (o.stream === null) throw new Error('PDF: Querverweis-Stream erwartet.');
    if (!istName(dget(o.val, 'Type'), 'XRef')) throw new Error('PDF: Querverweis-Stream erwartet.');
    const daten = await this.streamData(o.val, o.stream);
    return { eintraege: leseXrefStream(o.val, daten), trailer: o.val };
  }

  /** The object definition at a file offset: { num, val, gen, stream } (stream: where its data begin). */
  parseIndirectAt(offset) {
    const t = this.text;
    if (!Number.isInteger(offset) || offset < 0 || offset >= t.length) throw new Error('PDF: Objekt erwartet bei ' + offset);
    if (!this.stringIndex) this.stringIndex = new StringIndex(t);
    const lx = new Lexer(t, offset, this.stringIndex);
    lx.inDatei = true;
    lx.skip();
    const num = lx.regular();
    lx.skip();
    const gen = lx.regular();
    lx.skip();
    if (!ZIFFERN.test(num) || !ZIFFERN.test(gen) || lx.regular() !== 'obj') throw new Error('PDF: Objekt erwartet bei ' + offset);
    const val = lx.value();
    lx.skip();
    let stream = null;
    if (val.t === 'dict' && t.startsWith('stream', lx.pos)) {
      let p = lx.pos + 6;
      if (t.charCodeAt(p) === 13) p++;
      if (t.charCodeAt(p) === 10) p++;
      stream = p;
    }
    return { num: +num, val, gen: +gen, stream };
  }

  /** The object with number n: { val, gen, stream }; missing or free objects have the value null. */
  async getObject(n) {
    const fertig = this.cache.get(n);
    if (fertig) return fertig;
    const e = this.xref.get(n);
    if (!e || e.typ === 0) return { val: NULL, gen: 0, stream: null };
    if (this.inArbeit.has(n)) throw new Error('PDF: Objekt ' + n + ' verweist im Kreis auf sich selbst.');
    this.inArbeit.add(n);
    try {
      const o = e.typ === 1 ? this.ausDatei(n, e) : await this.ausObjStm(n, e);
      this.cache.set(n, o);
      return o;
    } finally {
      this.inArbeit.delete(n);
    }
  }

  ausDatei(n, e) {
    let o, fehler;
    try { o = this.parseIndirectAt(e.offset); } catch (f) { fehler = f; }
    if (o && o.num === n) return { val: o.val, gen: o.gen, stream: o.stream };
    // A wrong offset in the table: find the object by its "n g obj" in the file, as repair tools do.
    const stelle = this.fundstelle(n);
    if (stelle !== undefined) {
      const r = this.parseIndirectAt(stelle);
      return { val: r.val, gen: r.gen, stream: r.stream };
    }
    throw fehler || new Error('PDF: Objekt ' + n + ' steht nicht an der angegebenen Stelle.');
  }

  // Every "n g obj" in the file, found backwards from each "obj" so that long runs of digits
  // cost their length once, not once per digit. The last definition of a number wins.
  fundstelle(n) {
    if (!this.fundstellen) {
      this.fundstellen = new Map();
      const t = this.text;
      let q;
      const weiss = () => { const e = q; while (q > 0 && istWeiss(t.charCodeAt(q - 1))) q--; return q < e; };
      const ziffern = () => {
        const e = q;
        while (q > 0 && e - q <= 10 && istZiffer(t.charCodeAt(q - 1))) q--;
        return q < e && e - q <= 10;
      };
      for (let p = t.indexOf('obj'); p >= 0; p = t.indexOf('obj', p + 3)) {
        q = p;
        if (!weiss() || !ziffern() || !weiss()) continue;
        const ende = q;
        if (!ziffern()) continue;
        this.fundstellen.set(+t.slice(q, ende), q);
      }
    }
    return this.fundstellen.get(n);
  }

  // Where the first "endstream" at or after `start` begins (-1 for none). The positions are
  // gathered once, so many streams with wrong lengths do not each search the rest of the file.
  naechstesEndstream(start) {
    if (!this.endstreams) {
      this.endstreams = [];
      for (let p = this.text.indexOf('endstream'); p >= 0; p = this.text.indexOf('endstream', p + 9)) this.endstreams.push(p);
    }
    const e = this.endstreams;
    let lo = 0, hi = e.length;
    while (lo < hi) { const m = (lo + hi) >> 1; if (e[m] < start) lo = m + 1; else hi = m; }
    return lo < e.length ? e[lo] : -1;
  }

  async ausObjStm(n, e) {
    const kopf = await this.objStmKopf(e.stm);
    const off = kopf.offsets.get(n);
    if (off === undefined) throw new Error('PDF: Objekt ' + n + ' nicht im Objekt-Stream.');
    const lx = new Lexer(kopf.text, kopf.first + off, kopf.index);
    lx.inDatei = true;
    return { val: lx.value(), gen: 0, stream: null };
  }

  async objStmKopf(s) {
    const fertig = this.objStms.get(s);
    if (fertig) return fertig;
    const o = await this.getObject(s);
    if (o.stream === null) throw new Error('PDF: Objekt-Stream ' + s + ' fehlt oder ist kein Stream.');
    const text = latin1(await this.streamData(o.val, o.stream));
    const first = zahlWert(dget(o.val, 'First'));
    const anzahl = zahlWert(dget(o.val, 'N'));
    if (!Number.isInteger(first) || first < 0 || !Number.isInteger(anzahl) || anzahl < 0) throw new Error('PDF: Objekt-Stream ' + s + ' ist ungültig.');
    const offsets = new Map();
    const lx = new Lexer(text, 0);
    for (let i = 0; i < anzahl; i++) {
      lx.skip();
      const a = lx.regular();
      lx.skip();
      const b = lx.regular();
      if (!ZIFFERN.test(a) || !ZIFFERN.test(b)) break;
      if (!offsets.has(+a)) offsets.set(+a, +b);
    }
    const kopf = { text, first, offsets, index: new StringIndex(text) };
    this.objStms.set(s, kopf);
    return kopf;
  }

  /** Follows references (chains included) to the value; a cycle gives null. */
  async resolve(v) {
    let w = v;
    const gesehen = new Set();
    while (w?.t === 'ref') {
      if (gesehen.has(w.n)) return NULL;
      gesehen.add(w.n);
      w = (await this.getObject(w.n)).val;
    }
    return w;
  }

  // Without waiting: only what is cached or lies plainly in the file. Used for Length and filter
  // entries, which may not be read through an object stream that is itself being decoded.
  resolveSync(v) {
    if (v?.t !== 'ref') return v;
    const c = this.cache.get(v.n);
    if (c) return c.val;
    const e = this.xref.get(v.n);
    if (e?.typ === 1 && !this.inArbeit.has(v.n)) {
      try {
        const o = this.ausDatei(v.n, e);
        this.cache.set(v.n, o);
        return o.val;
      } catch { return undefined; }
    }
    return undefined;
  }

  /** The raw (still encoded) data of a stream; a wrong Length is repaired through "endstream". */
  rawStream(dict, start) {
    const t = this.text;
    if (!Number.isInteger(start) || start < 0 || start > t.length) throw new Error('PDF: Das Objekt ist kein Stream.');
    const laenge = zahlWert(this.resolveSync(dget(dict, 'Length')));
    if (Number.isInteger(laenge) && laenge >= 0 && start + laenge <= t.length) {
      let p = start + laenge;
      while (p < t.length && istWeiss(t.charCodeAt(p))) p++;
      if (t.startsWith('endstream', p)) return this.bytes.subarray(start, start + laenge);
    }
    const e = this.naechstesEndstream(start);
    if (e < 0) throw new Error('PDF: Ein Stream bei Position ' + start + ' hat kein Ende (endstream).');
    let ende = e;
    while (ende > start && (t.charCodeAt(ende - 1) === 10 || t.charCodeAt(ende - 1) === 13)) ende--;
    return this.bytes.subarray(start, ende);
  }

  /**
   * Makes an indirect Length that lives in an object stream available to `rawStream`, which
   * reads only what is cached or lies plainly in the file. A Length that cannot be read this
   * way (damage, or a stream whose length sits inside itself) is left to the "endstream" repair.
   */
  async ladeLaenge(dict) {
    const l = dget(dict, 'Length');
    if (l?.t !== 'ref' || this.cache.has(l.n) || this.xref.get(l.n)?.typ !== 2) return;
    try { await this.getObject(l.n); } catch { /* repaired through "endstream" */ }
  }

  async streamData(dict, start) {
    await this.ladeLaenge(dict);
    const roh = this.rawStream(dict, start);
    return dekodiere(roh, await this.resolve(dget(dict, 'Filter')), await this.resolve(dget(dict, 'DecodeParms')));
  }

  /** One more than the highest object number any cross-reference section lists. */
  nummernBis() {
    let max = 0;
    for (const n of this.xref.keys()) if (n > max) max = n;
    return max + 1;
  }
}
