// Text of a PDF for the comparison with the office document: words and numbers, not layout.

import { PdfDoc } from '../core/pdf/dokument.js';
import { Lexer, PdfLexFehler } from '../core/pdf/parser.js';
import { dget, istName } from '../core/pdf/objekte.js';
import { strBytes } from '../core/pdf/text.js';
import { latin1, utf8 } from '../core/bytes.js';
import { parseCMap } from './cmap.js';

export { strBytes };

const MAX_TIEFE = 4;
// A hostile file can make a form draw itself over and over; the total work is bounded.
export const TEXT_GRENZEN = { formen: 500, zeichen: 8 * 1024 * 1024 };
const ENDE_FEHLER = /ohne Ende|unerwartetes Ende/;

class Lauf {
  constructor(pdf) {
    this.pdf = pdf;
    this.fonts = new Map();
    this.formInhalt = new Map(); // decoded content and form streams by object number
    this.formen = 0;
    this.zeichen = 0;
    this.aus = [];
  }

  async font(resources, name) {
    const fonts = await this.pdf.resolve(dget(resources, 'Font'));
    const ref = dget(fonts, name);
    if (ref === undefined) return null;
    if (ref.t === 'ref' && this.fonts.has(ref.n)) return this.fonts.get(ref.n);
    const dict = await this.pdf.resolve(ref);
    if (dict?.t !== 'dict') return null;
    let map = null;
    let breite = istName(dget(dict, 'Subtype'), 'Type0') ? 2 : 1;
    const tu = dget(dict, 'ToUnicode');
    if (tu?.t === 'ref') {
      const o = await this.pdf.getObject(tu.n);
      if (o.stream !== null) {
        const cmap = parseCMap(utf8(await this.pdf.streamData(o.val, o.stream)).replace(/[^\x00-\x7f]/g, ''));
        map = cmap.map;
        breite = cmap.breite;
      }
    }
    const rec = { map, breite };
    if (ref.t === 'ref') this.fonts.set(ref.n, rec);
    return rec;
  }

  dekodiere(v, font) {
    const b = strBytes(v);
    const breite = font ? font.breite : 1;
    let s = '';
    for (let i = 0; i + breite <= b.length; i += breite) {
      let code = 0;
      for (let k = 0; k < breite; k++) code = code * 256 + b[i + k];
      const t = font?.map?.get(code);
      if (t !== undefined) s += t;
      else if (breite === 1) s += String.fromCharCode(code);
    }
    return s;
  }

  async form(resources, name, tiefe, font) {
    const xo = await this.pdf.resolve(dget(resources, 'XObject'));
    const ref = dget(xo, name);
    if (ref?.t !== 'ref') return;
    const o = await this.pdf.getObject(ref.n);
    if (o.stream === null || !istName(dget(o.val, 'Subtype'), 'Form')) return;
    this.formen++;
    let inhalt = this.formInhalt.get(ref.n);
    // Past the budget a form is not even decoded: each could unpack to many megabytes.
    if (inhalt === undefined && this.zeichen >= TEXT_GRENZEN.zeichen) return;
    if (inhalt === undefined) {
      inhalt = latin1(await this.pdf.streamData(o.val, o.stream));
      this.formInhalt.set(ref.n, inhalt);
    }
    const eigene = await this.pdf.resolve(dget(o.val, 'Resources'));
    // A form runs in the graphics state of its caller, the current font included.
    await this.interpretiere(inhalt, eigene?.t === 'dict' ? eigene : resources, tiefe + 1, font);
  }

  async interpretiere(inhalt, resources, tiefe, anfangsFont = null) {
    // Past the budget the rest is cut off: the invoice's figures stand long before it.
    const rest = TEXT_GRENZEN.zeichen - this.zeichen;
    if (rest <= 0) return;
    if (inhalt.length > rest) inhalt = inhalt.slice(0, rest);
    this.zeichen += inhalt.length;
    const lx = new Lexer(inhalt, 0);
    const n = inhalt.length;
    let stapel = [];
    let font = anfangsFont;
    for (;;) {
      lx.skip();
      if (lx.pos >= n) break;
      const start = lx.pos;
      const c = inhalt.charCodeAt(start);
      // A stray closing delimiter is damage: skip it without the cost of an exception.
      if (c === 41 || c === 93 || c === 125 || c === 123 || (c === 62 && inhalt.charCodeAt(start + 1) !== 62)) { lx.pos = start + 1; continue; }
      let v;
      try {
        v = lx.value();
      } catch (f) {
        if (!(f instanceof PdfLexFehler)) throw f;
        // Nothing can follow an unterminated string; other damage is skipped by one character.
        if (ENDE_FEHLER.test(f.message)) break;
        lx.pos = Math.max(start + 1, f.message.includes('verschachtelt') ? f.pos + 1 : 0);
        continue;
      }
      if (v.t !== 'kw') {
        stapel.push(v);
        if (stapel.length > 4096) stapel = stapel.slice(-64);
        continue;
      }
      const letzter = stapel[stapel.length - 1];
      switch (v.v) {
        case 'BI': {
          // Inline image data are binary: the image ends at an "EI" standing on its own.
          const re = /[\0\t\n\f\r ]EI(?=[\0\t\n\f\r ]|$)/g;
          re.lastIndex = lx.pos;
          const m = re.exec(inhalt);
          lx.pos = m ? m.index + 3 : n;
          break;
        }
        case 'Tf': {
          const name = stapel[stapel.length - 2];
          font = name?.t === 'name' && resources ? await this.font(resources, name.v) : null;
          break;
        }
        case 'Tj': case "'": case '"':
          if (letzter?.t === 'str' || letzter?.t === 'hex') this.aus.push(this.dekodiere(letzter, font));
          break;
        case 'TJ':
          if (letzter?.t === 'arr') {
            for (const e of letzter.v) {
              if (e.t === 'str' || e.t === 'hex') this.aus.push(this.dekodiere(e, font));
              else if (e.t === 'num' && e.v < -200) this.aus.push(' ');
            }
          }
          break;
        case 'ET': case 'Td': case 'TD': case 'T*': case 'Tm':
          this.aus.push(' ');
          break;
        case 'Do':
          if (letzter?.t === 'name' && resources && tiefe < MAX_TIEFE && this.formen < TEXT_GRENZEN.formen) await this.form(resources, letzter.v, tiefe, font);
          break;
        default:
      }
      stapel = [];
    }
  }

  async seiten() {
    const cat = await this.pdf.resolve(dget(this.pdf.trailer, 'Root'));
    const wurzel = dget(cat, 'Pages');
    // Depth-first in page order without recursion; a node is visited once, so cycles end.
    const offen = [{ knoten: wurzel, resources: undefined }];
    const besucht = new Set();
    while (offen.length > 0) {
      const { knoten, resources: geerbt } = offen.pop();
      if (knoten?.t === 'ref') {
        if (besucht.has(knoten.n)) continue;
        besucht.add(knoten.n);
      }
      const d = await this.pdf.resolve(knoten);
      if (d?.t !== 'dict') continue;
      const eigene = await this.pdf.resolve(dget(d, 'Resources'));
      const resources = eigene?.t === 'dict' ? eigene : geerbt;
      const kids = dget(d, 'Kids');
      if (istName(dget(d, 'Type'), 'Pages') || kids !== undefined) {
        const liste = await this.pdf.resolve(kids);
        if (liste?.t === 'arr') for (let i = liste.v.length - 1; i >= 0; i--) offen.push({ knoten: liste.v[i], resources });
        continue;
      }
      await this.seite(d, resources);
    }
  }

  async seite(d, resources) {
    const c = await this.pdf.resolve(dget(d, 'Contents'));
    const refs = c?.t === 'arr' ? c.v : [dget(d, 'Contents')];
    const teile = [];
    let laenge = 0;
    for (const r of refs) {
      // Many references to one large stream must not multiply the work either.
      if (this.zeichen + laenge >= TEXT_GRENZEN.zeichen) break;
      if (r?.t !== 'ref') continue;
      let text = this.formInhalt.get(r.n);
      if (text === undefined) {
        const o = await this.pdf.getObject(r.n);
        if (o.stream === null) continue;
        text = latin1(await this.pdf.streamData(o.val, o.stream));
        this.formInhalt.set(r.n, text);
      }
      teile.push(text);
      laenge += text.length + 1;
    }
    await this.interpretiere(teile.join('\n'), resources, 0);
    this.aus.push('\n');
  }
}

/** The text of all pages in page order. */
export async function pdfText(daten) {
  const pdf = await new PdfDoc(daten).load();
  const lauf = new Lauf(pdf);
  await lauf.seiten();
  return lauf.aus.join('');
}

