// The common document model: paragraphs in reading order with their origin,
// plus the tables with rows and cells; and the in-place editing of Word paragraphs.
import { NS, ist, kinder, kind } from './xml.js';

const W = NS.w;

// Comparison form for fingerprints, column mappings and text comparisons.
export function kompakt(t) {
  return String(t ?? '').replace(/\s+/g, '').replace(/[\u2010-\u2015]/g, '-').toLowerCase();
}

/** Pieces of text that belong to the paragraph itself: {el, text, virt}. */
export function ownNodes(p) {
  const aus = [];
  const lauf = (el) => {
    for (let n = el.firstChild; n; n = n.nextSibling) {
      if (n.nodeType !== 1) continue;
      if (n.namespaceURI === NS.mc && n.localName === 'Fallback') continue;
      if (n.namespaceURI === W) {
        switch (n.localName) {
          case 'p': case 'txbxContent': continue;
          case 't': aus.push({ el: n, text: n.textContent ?? '', virt: false }); continue;
          case 'tab': aus.push({ el: n, text: '\t', virt: true }); continue;
          case 'br': case 'cr': aus.push({ el: n, text: '\n', virt: true }); continue;
          case 'noBreakHyphen': aus.push({ el: n, text: '-', virt: true }); continue;
          case 'delText': case 'instrText': case 'sym': case 'softHyphen': continue;
          default: break;
        }
      }
      lauf(n);
    }
  };
  lauf(p);
  return aus;
}

export function pText(p) {
  let t = '';
  for (const s of ownNodes(p)) t += s.text;
  return t.replace(/\u00a0/g, ' ');
}

// Text boxes anchored in this paragraph (not in a nested one, not in a fallback branch).
function boxenVon(p) {
  const aus = [];
  const lauf = (el) => {
    for (let n = el.firstChild; n; n = n.nextSibling) {
      if (n.nodeType !== 1) continue;
      if (n.namespaceURI === NS.mc && n.localName === 'Fallback') continue;
      if (ist(n, W, 'p')) continue;
      if (ist(n, W, 'txbxContent')) { aus.push(n); continue; }
      lauf(n);
    }
  };
  lauf(p);
  return aus;
}

// Block-level wrappers whose content stands in their place: content controls, custom XML
// markup (documents generated from business systems) and the chosen branch of alternate
// content. Anything else (section properties, bookmarks) holds no text of its own: null.
function huellenInhalt(k) {
  if (ist(k, W, 'sdt')) return kind(k, W, 'sdtContent');
  if (ist(k, W, 'customXml')) return k;
  if (ist(k, NS.mc, 'AlternateContent')) return kind(k, NS.mc, 'Choice');
  return null;
}

/**
 * Where a text is printed, for the rules that read the sender: "header" and "footer" (the
 * page's header and footer, text boxes in them and boxes placed in the top or bottom
 * margin included), "box" (another text box or frame in the body) and "body". `cont` says
 * how the text is held, `rolle` where it stands.
 */
/**
 * Where an item is printed, for every rule that skips or ranks the page's header and footer.
 * Items built without a role (by hand, in tests) fall back to how their text is held.
 */
export function ortVon(it) {
  if (it.rolle) return it.rolle;
  if (it.cont === 'header' || it.cont === 'footer') return it.cont;
  return it.cont === 'tb' ? 'box' : 'body';
}
export const imFuss = (it) => ortVon(it) === 'footer';
export const amRand = (it) => { const o = ortVon(it); return o === 'header' || o === 'footer'; };

const WP = 'http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing';
const VML = 'urn:schemas-microsoft-com:vml';
function randLage(tb) {
  for (let n = tb.parentNode; n && n.nodeType === 1 && !ist(n, W, 'p'); n = n.parentNode) {
    if (ist(n, WP, 'anchor')) {
      const v = kind(n, WP, 'positionV');
      const bezug = v ? v.getAttribute('relativeFrom') : null;
      if (bezug === 'topMargin') return 'header';
      if (bezug === 'bottomMargin') return 'footer';
      return null;
    }
    if (n.namespaceURI === VML && n.getAttribute('style')) {
      const stil = n.getAttribute('style');
      if (/mso-position-vertical-relative:\s*top-margin-area/i.test(stil)) return 'header';
      if (/mso-position-vertical-relative:\s*bottom-margin-area/i.test(stil)) return 'footer';
      return null;
    }
  }
  return null;
}

/** Word-shaped handle → {items, tables} in reading order. */
export function sammle(dok) {
  const items = [];
  const tables = [];
  let boxNr = 0;
  let bereich = 'body';
  let kastenRolle = 'box';
  const rolleVon = (cont) => (cont === 'tb' ? kastenRolle : bereich);

  const absatz = (p, cont, box, ort) => {
    for (const tb of boxenVon(p)) {
      const vorher = kastenRolle;
      kastenRolle = bereich === 'body' ? randLage(tb) ?? 'box' : bereich;
      behaelter(tb, 'tb', 'tb' + boxNr++);
      kastenRolle = vorher;
    }
    const it = { i: items.length, p, cont, rolle: rolleVon(cont), text: pText(p).trimEnd() };
    if (box) it.box = box;
    if (ort) { it.ti = ort.ti; it.ri = ort.ri; it.ci = ort.ci; }
    items.push(it);
    return it;
  };

  // Cell content; wrappers around paragraphs inside the cell are looked through.
  const zelle = (tc, cell, cont, box, ort) => {
    for (const k of kinder(tc)) {
      if (ist(k, W, 'p')) cell.paras.push(absatz(k, cont, box, ort));
      else if (ist(k, W, 'tbl')) tabelle(k, cont, box);
      else { const inhalt = huellenInhalt(k); if (inhalt) zelle(inhalt, cell, cont, box, ort); }
    }
  };

  // Rows and cells may be wrapped too (content controls of forms built in Word); their content counts.
  const stueckeVon = (el, local, aus = []) => {
    for (const k of kinder(el)) {
      if (ist(k, W, local)) aus.push(k);
      else { const inhalt = huellenInhalt(k); if (inhalt) stueckeVon(inhalt, local, aus); }
    }
    return aus;
  };

  const tabelle = (tbl, cont, box) => {
    const rec = { ti: tables.length, el: tbl, cont, rolle: rolleVon(cont), rows: [] };
    if (box) rec.box = box;
    tables.push(rec);
    for (const tr of stueckeVon(tbl, 'tr')) {
      const row = { el: tr, cells: [] };
      const ri = rec.rows.length;
      rec.rows.push(row);
      for (const tc of stueckeVon(tr, 'tc')) {
        const cell = { el: tc, paras: [] };
        const ci = row.cells.length;
        row.cells.push(cell);
        zelle(tc, cell, cont, box, { ti: rec.ti, ri, ci });
      }
    }
  };

  const behaelter = (el, cont, box) => {
    if (!el) return;
    for (const k of kinder(el)) {
      if (ist(k, W, 'p')) absatz(k, cont, box, null);
      else if (ist(k, W, 'tbl')) tabelle(k, cont, box);
      else { const inhalt = huellenInhalt(k); if (inhalt) behaelter(inhalt, cont, box); }
    }
  };

  const namen = Object.keys(dok.parts ?? {});
  const wurzel = (name) => dok.parts[name] && dok.parts[name].documentElement;
  bereich = 'header';
  for (const n of namen) if (n.includes('header')) behaelter(wurzel(n), 'header', null);
  bereich = 'body';
  const main = dok.parts['word/document.xml'];
  const body = main ? main.getElementsByTagNameNS(W, 'body')[0] : null;
  behaelter(body, 'body', null);
  bereich = 'footer';
  for (const n of namen) if (n.includes('footer')) behaelter(wurzel(n), 'footer', null);
  return { items, tables };
}

// ---------------------------------------------------------------- editing in place

function neuesT(doc, text) {
  const t = doc.createElementNS(W, 'w:t');
  t.setAttributeNS(NS.xml, 'xml:space', 'preserve');
  t.appendChild(doc.createTextNode(text));
  return t;
}

function setzeText(el, text) {
  while (el.firstChild) el.removeChild(el.firstChild);
  el.appendChild(el.ownerDocument.createTextNode(text));
  el.setAttributeNS(NS.xml, 'xml:space', 'preserve');
}

/** Replaces [s, e) of the paragraph's own text with `neu`, keeping the formatting of the first run touched. */
export function setRange(p, s, e, neu) {
  let pos = 0;
  let gesetzt = false;
  let geaendert = false;
  for (const stueck of ownNodes(p)) {
    const a = pos;
    const b = pos + stueck.text.length;
    pos = b;
    if (b <= s || a >= e) continue;
    if (stueck.virt) {
      if (!gesetzt) {
        stueck.el.parentNode.insertBefore(neuesT(p.ownerDocument, neu), stueck.el);
        gesetzt = true;
      }
      stueck.el.parentNode.removeChild(stueck.el);
    } else {
      const t = stueck.text;
      const von = Math.max(0, s - a);
      const bis = Math.min(t.length, e - a);
      setzeText(stueck.el, t.slice(0, von) + (gesetzt ? '' : neu) + t.slice(bis));
      gesetzt = true;
    }
    geaendert = true;
  }
  return geaendert;
}

export function setText(p, neu) {
  const laenge = ownNodes(p).reduce((n, s) => n + s.text.length, 0);
  if (laenge > 0) return setRange(p, 0, laenge, neu);
  appendRun(p, neu);
  return true;
}

const OHNE = new Set(['rStyle', 'ins', 'del', 'moveFrom', 'moveTo']);

export function appendRun(p, text) {
  const doc = p.ownerDocument;
  const r = doc.createElementNS(W, 'w:r');
  const ppr = kind(p, W, 'pPr');
  const markRpr = ppr ? kind(ppr, W, 'rPr') : null;
  if (markRpr) {
    const rpr = doc.createElementNS(W, 'w:rPr');
    for (const k of kinder(markRpr)) if (!(k.namespaceURI === W && OHNE.has(k.localName))) rpr.appendChild(k.cloneNode(true));
    r.appendChild(rpr);
  }
  r.appendChild(neuesT(doc, text));
  p.appendChild(r);
  return r;
}
