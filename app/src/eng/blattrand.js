// Text that a sheet prints outside its cells: the print header and footer, and text
// boxes and shapes drawn over the sheet. Sellers often keep their ids and bank account
// only there. Each sheet record gets `kopf` and `fuss` (the texts of the left, centre
// and right sections, non-empty ones only) and `boxen` ({r, c, absaetze}: the anchor
// cell and the paragraphs of each box, in reading order).
import { NS, kinder, ist, attr, alle } from './xml.js';
import { odfText } from './odf-text.js';

const A = 'http://schemas.openxmlformats.org/drawingml/2006/main';
const XDR = 'http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing';
const { text: T, table: TB, draw: D, style: ST, office: O } = NS;
const SVG = 'urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0';

// Boxes and paragraphs per sheet: far above any invoice, a bound against hostile files.
export const MAX_BOXEN = 200;
export const MAX_ABSAETZE = 2000;

// Default row height of both programs (15 pt, 0.45 cm): where no cell anchors a shape,
// its vertical position gives the row it stands beside.
const ZEILE_EMU = 190500;
const ZEILE_CM = 0.452;

// Letters of Excel's header and footer codes that are fields or switches.
const CODES = new Set('PNDTFAZGBIUESXYOH+-'.split(''));

/**
 * Excel's header and footer code → the texts of its sections in the order left, centre,
 * right. "&L", "&C", "&R" start a section; "&&", or an "&" before no code, is an ampersand;
 * fonts (&"Arial,Bold"), sizes (&12), colours (&KFF0000) and switches give no text; fields
 * (page, pages, date, time, file, path, sheet, picture) give none either: a printing date is
 * no invoice date.
 */
export function kopfzeileAbschnitte(code) {
  const aus = { L: '', C: '', R: '' };
  const s = String(code ?? '');
  let ab = 'C';
  for (let i = 0; i < s.length;) {
    const ch = s[i];
    if (ch !== '&') { aus[ab] += ch; i++; continue; }
    const n = s[i + 1];
    if (n === undefined) break;
    if (n === '&') { aus[ab] += '&'; i += 2; continue; }
    if (n === 'L' || n === 'C' || n === 'R') { ab = n; i += 2; continue; }
    if (n === '"') { const e = s.indexOf('"', i + 2); i = e < 0 ? s.length : e + 1; continue; }
    if (n >= '0' && n <= '9') { i += 2; while (i < s.length && s[i] >= '0' && s[i] <= '9') i++; continue; }
    if (n === 'K') { const m = /^(?:[0-9A-Fa-f]{6}|\d\d[+-]\d{3})/.exec(s.slice(i + 2, i + 8)); i += 2 + (m ? m[0].length : 0); continue; }
    // an ampersand before anything that is no code is a plain one
    if (!CODES.has(n)) { aus[ab] += '&'; i++; continue; }
    i += 2;
  }
  return [aus.L, aus.C, aus.R].map((t) => t.replace(/\r/g, '').trim()).filter(Boolean);
}

/** The first page's header and footer of a worksheet part. */
export function xlsxKopfFuss(blattDoc) {
  const hf = alle(blattDoc, NS.s, 'headerFooter')[0];
  if (!hf) return { kopf: [], fuss: [] };
  const erste = ['1', 'true'].includes(hf.getAttribute('differentFirst') ?? '');
  const text = (name) => { const e = kinder(hf).find((k) => ist(k, NS.s, name)); return e ? e.textContent ?? '' : ''; };
  const wahl = (art) => {
    const t = erste ? kopfzeileAbschnitte(text('first' + art)) : [];
    return t.length ? t : kopfzeileAbschnitte(text('odd' + art));
  };
  return { kopf: wahl('Header'), fuss: wahl('Footer') };
}

// DrawingML paragraph: runs, fields and line breaks.
function aText(p) {
  let aus = '';
  for (const k of kinder(p)) {
    if (ist(k, A, 'r') || ist(k, A, 'fld')) aus += alle(k, A, 't').map((t) => t.textContent ?? '').join('');
    else if (ist(k, A, 'br')) aus += '\n';
  }
  return aus.replace(/\u00a0/g, ' ').trimEnd();
}

function zahl(el, local) {
  const e = el ? kinder(el).find((k) => ist(k, XDR, local)) : null;
  const n = Number.parseInt(e?.textContent ?? '', 10);
  return Number.isFinite(n) && n >= 0 ? n : 0;
}

/** Text boxes and shapes of a sheet drawing part (xl/drawings/…): one box per shape. */
export function xlsxBoxen(zeichnung) {
  const boxen = [];
  const wurzel = zeichnung?.documentElement;
  if (!wurzel) return boxen;
  // anchors, those wrapped in alternate content taken from its chosen branch
  const anker = [];
  for (const k of kinder(wurzel)) {
    if (ist(k, NS.mc, 'AlternateContent')) anker.push(...kinder(kinder(k).find((x) => ist(x, NS.mc, 'Choice')) ?? null));
    else anker.push(k);
  }
  for (const a of anker) {
    let r = 0, c = 0;
    const von = kinder(a).find((k) => ist(k, XDR, 'from'));
    if (von) { r = zahl(von, 'row'); c = zahl(von, 'col'); }
    else {
      const pos = kinder(a).find((k) => ist(k, XDR, 'pos'));
      r = Math.floor((Number(pos?.getAttribute('y')) || 0) / ZEILE_EMU);
    }
    // every shape of the anchor, groups looked through, the fallback of alternate content skipped
    const formen = [];
    const such = (el) => {
      for (const k of kinder(el)) {
        if (k.namespaceURI === NS.mc && k.localName === 'Fallback') continue;
        if (ist(k, XDR, 'sp')) formen.push(k);
        else such(k);
      }
    };
    such(a);
    for (const sp of formen) {
      const body = kinder(sp).find((k) => ist(k, XDR, 'txBody'));
      const absaetze = body ? kinder(body).filter((k) => ist(k, A, 'p')).map(aText).filter(Boolean) : [];
      if (absaetze.length) boxen.push({ r, c, absaetze });
      if (boxen.length >= MAX_BOXEN) return boxen;
    }
  }
  return boxen;
}

// ---------------------------------------------------------------- OpenDocument spreadsheets

// Fields of a printed page give no text: page numbers, dates and times of printing, names.
const FELDER = new Set(['page-number', 'page-count', 'date', 'time', 'file-name', 'sheet-name', 'title', 'chapter']);

function randText(el) {
  const teile = [];
  const geh = (e) => {
    for (const k of kinder(e)) {
      if (ist(k, T, 'p') || ist(k, T, 'h')) {
        const kopie = k.cloneNode(true);
        for (const f of [...kopie.getElementsByTagNameNS(T, '*')]) if (FELDER.has(f.localName) && f.parentNode) f.parentNode.removeChild(f);
        teile.push(odfText(kopie));
      } else geh(k);
    }
  };
  geh(el);
  return teile.join('\n').replace(/\u00a0/g, ' ').trim();
}

// Header or footer element → the texts of its regions (left, centre, right) or of its paragraphs.
function odsBereich(el) {
  if (!el || attr(el, ST, 'display') === 'false') return [];
  const regionen = ['region-left', 'region-center', 'region-right'].map((n) => kinder(el).find((k) => ist(k, ST, n))).filter(Boolean);
  const texte = regionen.length ? regionen.map(randText) : [randText(el)];
  return texte.filter(Boolean);
}

/** Master page name per table style, from the automatic styles of content.xml. */
export function odsSeitenVonTabellen(content) {
  const aus = new Map();
  for (const s of alle(content, ST, 'style')) {
    const mp = attr(s, ST, 'master-page-name');
    if (mp && attr(s, ST, 'family') === 'table') aus.set(attr(s, ST, 'name'), mp);
  }
  return aus;
}

/** The first page's header and footer of a sheet whose table style names `seite`. */
export function odsKopfFuss(styles, seite) {
  if (!styles) return { kopf: [], fuss: [] };
  const seiten = alle(styles, ST, 'master-page');
  const mp = seiten.find((s) => attr(s, ST, 'name') === seite) ?? seiten.find((s) => attr(s, ST, 'name') === 'Default') ?? seiten[0];
  if (!mp) return { kopf: [], fuss: [] };
  const erstes = (name) => {
    for (const n of [name + '-first', name]) {
      const e = kinder(mp).find((k) => ist(k, ST, n) && attr(k, ST, 'display') !== 'false');
      const t = odsBereich(e);
      if (t.length) return t;
    }
    return [];
  };
  return { kopf: erstes('header'), fuss: erstes('footer') };
}

// Length in an ODF attribute ("2.5cm", "12mm", "1in", "30pt") in centimetres.
function cm(wert) {
  const m = /^(-?[\d.]+)(cm|mm|in|pt|pc)?$/.exec(String(wert ?? '').trim());
  if (!m) return 0;
  const f = { cm: 1, mm: 0.1, in: 2.54, pt: 2.54 / 72, pc: 2.54 / 6 }[m[2] ?? 'cm'];
  return Number(m[1]) * f;
}

/** Paragraphs of a drawing element (frame with text box, custom shape, group), nested frames included. */
function formAbsaetze(el) {
  const aus = [];
  const geh = (e) => {
    for (const k of kinder(e)) {
      if (ist(k, T, 'p') || ist(k, T, 'h')) { const t = odfText(k).replace(/\u00a0/g, ' ').trimEnd(); if (t) aus.push(t); for (const d of kinder(k)) if (d.namespaceURI === D) geh(d); }
      else if (ist(k, O, 'annotation')) continue;
      else geh(k);
    }
  };
  geh(el);
  return aus;
}

/** A shape drawn over an .ods sheet: anchored in a cell (row, column) or on the page (table:shapes). */
export function odsBox(el, r, c) {
  const absaetze = formAbsaetze(el).slice(0, MAX_ABSAETZE);
  if (!absaetze.length) return null;
  if (r === null) r = Math.max(0, Math.floor(cm(attr(el, SVG, 'y')) / ZEILE_CM));
  return { r, c: c ?? 0, absaetze };
}

/** The shapes anchored on the page of one sheet (table:shapes of the table). */
export function odsSeitenBoxen(tab) {
  const boxen = [];
  for (const k of kinder(tab)) {
    if (!ist(k, TB, 'shapes')) continue;
    for (const f of kinder(k)) {
      if (f.namespaceURI !== D) continue;
      const b = odsBox(f, null, null);
      if (b) boxen.push(b);
      if (boxen.length >= MAX_BOXEN) return boxen;
    }
  }
  return boxen;
}
