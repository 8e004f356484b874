// Turning an ordinary office PDF into PDF/A-3B: what must be refused before (fonts that are
// not embedded, forbidden actions and PostScript) and what is repaired on the way.

import { dget, ddel, dset, istName, zahlWert, N, NUM, D } from '../pdf/objekte.js';

const VERBOTENE_AKTIONEN = new Set(['Launch', 'JavaScript', 'ResetForm', 'ImportData', 'Sound', 'Movie', 'Hide',
  'SetOCGState', 'Rendition', 'Trans', 'GoTo3DView']);
// Keys whose value is an action even when the action dictionary omits its optional Type.
const AKTION_SCHLUESSEL = new Set(['A', 'Next', 'OpenAction']);

const ANNOT_ARTEN = new Set(['Link', 'Text', 'FreeText', 'Line', 'Square', 'Circle', 'Polygon', 'PolyLine',
  'Highlight', 'Underline', 'Squiggly', 'StrikeOut', 'Stamp', 'Caret', 'Ink', 'FileAttachment', 'Widget',
  'Watermark', 'Redact']);

const EINGEBETTET = ['FontFile', 'FontFile2', 'FontFile3'];

/** A font name as the user knows it: subset prefix removed, #xx escapes decoded. */
export function schriftName(v) {
  if (!istName(v)) return '?';
  const roh = v.v.replace(/^[A-Z]{6}\+/, '');
  return roh.replace(/#([0-9A-Fa-f]{2})/g, (_, h) => String.fromCharCode(parseInt(h, 16)));
}

function pruefeAktion(d, verboten) {
  const s = dget(d, 'S');
  if (istName(s) && VERBOTENE_AKTIONEN.has(s.v)) verboten.push(s.v);
}

// Walks one object's value; `alsAktion` marks a dictionary reached through an action key.
function durchlaufe(v, alsAktion, fund) {
  const stapel = [[v, alsAktion]];
  while (stapel.length) {
    const [w, aktion] = stapel.pop();
    if (w?.t === 'arr') {
      for (const x of w.v) stapel.push([x, aktion]);
      continue;
    }
    if (w?.t === 'ref') {
      if (aktion) fund.aktionRefs.add(w.n);
      continue;
    }
    if (w?.t !== 'dict') continue;
    const typ = dget(w, 'Type');
    const art = dget(w, 'Subtype');
    if (istName(typ, 'Font') && !istName(art, 'Type0') && !istName(art, 'Type3')) fund.schriften.push(w);
    if (istName(art, 'PS')) fund.verboten.push('PS');
    if (aktion || istName(typ, 'Action')) pruefeAktion(w, fund.verboten);
    if (istName(dget(w, 'S'), 'JavaScript') || dget(w, 'JS') !== undefined) fund.verboten.push('JavaScript');
    for (const [k, x] of w.v) {
      if (k === 'AA' && x?.t === 'dict') {
        for (const [, y] of x.v) stapel.push([y, true]);
      } else {
        stapel.push([x, AKTION_SCHLUESSEL.has(k)]);
      }
    }
  }
}

/** Refuses what cannot become PDF/A: fonts not embedded first, then forbidden elements. */
export async function pdfaVorpruefung(doc) {
  const fund = { schriften: [], verboten: [], aktionRefs: new Set() };
  const objekte = new Map();
  for (const [n, e] of doc.xref) {
    if (e.typ === 0) continue;
    let o;
    try { o = await doc.getObject(n); } catch { continue; }
    if (o.val?.t !== 'dict') continue;
    objekte.set(n, o.val);
    durchlaufe(o.val, false, fund);
  }
  // Actions referenced from action keys, in case their dictionary has no Type.
  for (const n of fund.aktionRefs) {
    const d = objekte.get(n);
    if (d && !istName(dget(d, 'Type'), 'Action')) pruefeAktion(d, fund.verboten);
  }

  const fehlend = [];
  for (const f of fund.schriften) {
    let fd;
    try { fd = await doc.resolve(dget(f, 'FontDescriptor')); } catch { fd = undefined; }
    if (EINGEBETTET.some((k) => fd?.t === 'dict' && dget(fd, k) !== undefined)) continue;
    const name = schriftName(dget(f, 'BaseFont'));
    if (!fehlend.includes(name)) fehlend.push(name);
  }
  if (fehlend.length) {
    throw new Error('Die Schrift ' + fehlend.map((s) => '„' + s + '“').join(', ')
      + ' ist nicht in die PDF eingebettet. Bitte in der Rechnung eine einbettbare Schrift verwenden (z. B. Arial, Calibri, Segoe UI).');
  }
  if (fund.verboten.length) {
    throw new Error('Die PDF enthält Elemente, die in PDF/A nicht erlaubt sind (' + [...new Set(fund.verboten)].join(', ') + ').');
  }
}

const kopie = (d) => ({ t: 'dict', v: d.v.map((e) => [e[0], e[1]]) });

// The repairs of one dictionary itself; gives the same dictionary when nothing changes.
function repariere(d, opt) {
  let neu = d;
  const aendern = () => { if (neu === d) neu = kopie(d); return neu; };
  const art = dget(d, 'Subtype');
  if ((istName(dget(d, 'Type'), 'Annot') || dget(d, 'Rect') !== undefined) && istName(art) && ANNOT_ARTEN.has(art.v)) {
    const f = dget(d, 'F');
    const alt = Number.isInteger(zahlWert(f)) ? zahlWert(f) : null;
    // Print on; Invisible, Hidden and NoView off.
    const soll = ((alt ?? 0) | 4) & ~(1 | 2 | 32);
    if (alt === null || soll !== alt) dset(aendern(), 'F', NUM(soll));
    // PDF/A wants an appearance for every annotation but links, and only its normal one
    // (a comment exported without one would make the file fail); rollover and down go.
    const ap = dget(d, 'AP');
    if (ap === undefined && art.v !== 'Link' && opt.leer) {
      dset(aendern(), 'AP', D([['N', opt.leer]]));
      opt.benutzt = true;
    } else if (ap?.t === 'dict' && ap.v.some(([k]) => k !== 'N') && dget(ap, 'N') !== undefined) {
      dset(aendern(), 'AP', D(ap.v.filter(([k]) => k === 'N')));
    }
  }
  if (istName(art, 'Image')) {
    if (dget(d, 'Interpolate') !== undefined) ddel(aendern(), 'Interpolate');
    if (dget(d, 'Alternates') !== undefined) ddel(aendern(), 'Alternates');
  }
  if (istName(dget(d, 'Type'), 'ExtGState')) {
    if (dget(d, 'TR') !== undefined) ddel(aendern(), 'TR');
    const tr2 = dget(d, 'TR2');
    if (tr2 !== undefined && !istName(tr2, 'Default')) dset(aendern(), 'TR2', N('Default'));
  }
  return neu;
}

/**
 * Applies the PDF/A repairs to a value and every dictionary inside it; copies only what changes.
 * `opt.leer`: a reference to an empty form XObject, given to annotations without appearance
 * (`opt.benutzt` is then set).
 */
export function pdfaFix(v, opt = {}) {
  if (v?.t === 'arr') {
    let neu = null;
    for (let i = 0; i < v.v.length; i++) {
      const w = pdfaFix(v.v[i], opt);
      if (w !== v.v[i]) { if (!neu) neu = v.v.slice(); neu[i] = w; }
    }
    return neu ? { t: 'arr', v: neu } : v;
  }
  if (v?.t !== 'dict') return v;
  let d = v;
  for (let i = 0; i < v.v.length; i++) {
    const w = pdfaFix(v.v[i][1], opt);
    if (w !== v.v[i][1]) { if (d === v) d = kopie(v); d.v[i][1] = w; }
  }
  return repariere(d, opt);
}
