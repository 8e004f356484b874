// XML parts of office packages: parsing with the platform's parser, refused
// before parsing when they declare entities, and checked for parser errors and
// nesting depth before any walker touches them.
import * as ER from '../core/index.js';

export const NS = Object.freeze({
  w: 'http://schemas.openxmlformats.org/wordprocessingml/2006/main',
  mc: 'http://schemas.openxmlformats.org/markup-compatibility/2006',
  xml: 'http://www.w3.org/XML/1998/namespace',
  s: 'http://schemas.openxmlformats.org/spreadsheetml/2006/main',
  r: 'http://schemas.openxmlformats.org/officeDocument/2006/relationships',
  pr: 'http://schemas.openxmlformats.org/package/2006/relationships',
  text: 'urn:oasis:names:tc:opendocument:xmlns:text:1.0',
  table: 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
  draw: 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0',
  office: 'urn:oasis:names:tc:opendocument:xmlns:office:1.0',
  style: 'urn:oasis:names:tc:opendocument:xmlns:style:1.0',
});

// Deeper than any real office document; keeps the recursive walkers far from the stack limit.
export const MAX_TIEFE = 400;

const DOCTYPE_RE = /<!DOCTYPE[\s\S]*?(?:\[[\s\S]*?\]\s*)?>/i;

function defekt(name, grund) {
  return new Error(`Die Datei ist beschädigt: „${name}“ ${grund}`);
}

export function tiefe(doc) {
  let max = 0, d = 0;
  let n = doc.firstChild;
  while (n) {
    if (n.firstChild) {
      n = n.firstChild;
      if (++d > max) { max = d; if (max > MAX_TIEFE) return max; }
      continue;
    }
    while (n && !n.nextSibling) { n = n.parentNode; d--; if (n === doc) return max; }
    if (n) n = n.nextSibling;
  }
  return max;
}

// Strict Open XML names the same vocabulary under other namespaces (and relationship
// types under the same prefix): http://purl.oclc.org/ooxml/<a>/<b> is the transitional
// http://schemas.openxmlformats.org/<a>/2006/<b>. Read under the transitional names, a
// Strict document is read like any other instead of as an empty one.
const STRIKT_RE = /http:\/\/purl\.oclc\.org\/ooxml\/([A-Za-z]+)\/([A-Za-z]+)/g;
export const istStrikt = (text) => text.includes('http://purl.oclc.org/ooxml/');
export function transitional(text) {
  return istStrikt(text) ? text.replace(STRIKT_RE, 'http://schemas.openxmlformats.org/$1/2006/$2') : text;
}
// The way back, for a part parsed from a Strict document and written into it again.
const TRANSITIONAL_RE = /http:\/\/schemas\.openxmlformats\.org\/(wordprocessingml|spreadsheetml|drawingml|officeDocument|presentationml)\/2006\/([A-Za-z]+)/g;
export function alsStrikt(text) {
  return text.replace(TRANSITIONAL_RE, 'http://purl.oclc.org/ooxml/$1/$2');
}

/** Bytes (or text) of one package part → parsed document; German error when unusable. */
export function leseXml(daten, name) {
  const text = transitional(typeof daten === 'string' ? daten : ER.utf8(daten));
  // entity declarations can only stand in the prolog's DOCTYPE
  const dt = DOCTYPE_RE.exec(text.slice(0, 65536));
  if (dt && /<!ENTITY/i.test(dt[0] + text.slice(dt.index, dt.index + 65536))) {
    throw new Error(`Die Datei wird nicht gelesen: „${name}“ enthält eine DOCTYPE-Deklaration mit Entitäten.`);
  }
  const Parser = globalThis.DOMParser;
  if (!Parser) throw new Error('Diese Umgebung kann kein XML lesen (DOMParser fehlt).');
  let doc;
  try {
    doc = new Parser().parseFromString(text, 'application/xml');
  } catch {
    throw defekt(name, 'ist kein gültiges XML.');
  }
  const wurzel = doc && doc.documentElement;
  if (!wurzel || wurzel.localName === 'parsererror'
    || (doc.getElementsByTagName && [...doc.getElementsByTagName('parsererror')].some((e) => e.namespaceURI !== wurzel.namespaceURI || e === wurzel))) {
    throw defekt(name, 'ist kein gültiges XML.');
  }
  if (tiefe(doc) > MAX_TIEFE) throw defekt(name, 'ist zu tief verschachtelt.');
  return doc;
}

export function ist(n, ns, local) {
  return !!n && n.nodeType === 1 && n.localName === local && n.namespaceURI === ns;
}

export function kinder(el) {
  const aus = [];
  for (let n = el ? el.firstChild : null; n; n = n.nextSibling) if (n.nodeType === 1) aus.push(n);
  return aus;
}

export function kind(el, ns, local) {
  for (let n = el ? el.firstChild : null; n; n = n.nextSibling) if (ist(n, ns, local)) return n;
  return null;
}

export function alle(el, ns, local) {
  return el ? Array.from(el.getElementsByTagNameNS(ns, local)) : [];
}

export function attr(el, ns, local) {
  if (!el) return null;
  const v = el.getAttributeNS(ns, local);
  return v === '' && !el.hasAttributeNS(ns, local) ? null : v;
}

export function esc(s) {
  return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}
