// The facts about a PDF that embedding and the workflow need.

import { utf8 } from '../bytes.js';
import { PdfDoc } from './dokument.js';
import { dget } from './objekte.js';
import { decodeTextString } from './text.js';

const ENTITAETEN = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };

function xmlText(s) {
  return s.replace(/&(amp|lt|gt|quot|apos);/g, (_, e) => ENTITAETEN[e]);
}

/** Reads the catalog's Metadata stream as text; empty when there is none. */
export async function leseXmp(pdf, cat) {
  const ref = dget(cat, 'Metadata');
  if (ref?.t !== 'ref') return '';
  const o = await pdf.getObject(ref.n);
  if (o.stream === null) return '';
  return utf8(await pdf.streamData(o.val, o.stream));
}

// The start of the first tag `name` (followed by a non-word character) from `ab`, and the
// position after its closing ">"; null when there is none.
function tag(s, name, ab) {
  for (let p = s.indexOf(name, ab); p >= 0; p = s.indexOf(name, p + 1)) {
    if (/\w/.test(s.charAt(p + name.length))) continue;
    const g = s.indexOf('>', p);
    return g < 0 ? null : g + 1;
  }
  return null;
}

/**
 * The first list item of dc:title, raw. Found step by step with indexOf: a lazy pattern over a
 * hostile packet full of unclosed tags would take time quadratic in its length.
 */
function xmpTitel(xmp) {
  const t = tag(xmp, '<dc:title', 0);
  if (t === null) return '';
  const li = tag(xmp, '<rdf:li', t);
  if (li === null) return '';
  const e = xmp.indexOf('</rdf:li>', li);
  return e < 0 ? '' : xmp.slice(li, e);
}

export function xmpTeil(xmp) {
  const m = /pdfaid:part\s*(?:>|=\s*["'])\s*(\d)/.exec(xmp);
  return m ? +m[1] : null;
}

export function xmpKonformitaet(xmp) {
  const m = /pdfaid:conformance\s*(?:>|=\s*["'])\s*([ABUabu])/.exec(xmp);
  return m ? m[1].toUpperCase() : null;
}

export async function pdfInfo(daten) {
  const pdf = await new PdfDoc(daten).load();
  const rootRef = dget(pdf.trailer, 'Root');
  const cat = await pdf.resolve(rootRef);
  if (cat?.t !== 'dict') throw new Error('PDF: Der Katalog (Root) fehlt oder ist ungültig.');
  const xmp = await leseXmp(pdf, cat);
  const info = await pdf.resolve(dget(pdf.trailer, 'Info'));
  let title = decodeTextString(await pdf.resolve(dget(info, 'Title')));
  if (!title) title = xmlText(xmpTitel(xmp));
  const names = await pdf.resolve(dget(cat, 'Names'));
  return {
    pdf,
    rootRef,
    cat,
    xmp,
    part: xmpTeil(xmp),
    conf: xmpKonformitaet(xmp),
    title,
    hasOutputIntent: dget(cat, 'OutputIntents') !== undefined,
    hasAF: dget(cat, 'AF') !== undefined,
    hasEmb: dget(names, 'EmbeddedFiles') !== undefined,
    version: pdf.text.slice(5, 8),
  };
}
