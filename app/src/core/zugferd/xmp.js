// XMP metadata of a ZUGFeRD PDF: PDF/A-3B identification plus the Factur-X description and
// its PDF/A extension schema. An existing packet is edited as text, so everything else in it
// (other descriptions, padding) stays exactly as the office program wrote it.

export const FX_NS = 'urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#';
const NS = {
  x: 'adobe:ns:meta/',
  rdf: 'http://www.w3.org/1999/02/22-rdf-syntax-ns#',
  pdfaid: 'http://www.aiim.org/pdfa/ns/id/',
  pdfaExtension: 'http://www.aiim.org/pdfa/ns/extension/',
  pdfaSchema: 'http://www.aiim.org/pdfa/ns/schema#',
  pdfaProperty: 'http://www.aiim.org/pdfa/ns/property#',
  dc: 'http://purl.org/dc/elements/1.1/',
};

export const XMP_UNVOLLSTAENDIG = 'XMP-Metadaten der PDF sind unvollständig.';
export const BEREITS_ZUGFERD = 'Diese PDF enthält bereits ZUGFeRD-Daten. Bitte die frische PDF aus Word verwenden.';

const FX_EIGENSCHAFTEN = [
  ['DocumentFileName', 'name of the embedded XML invoice file'],
  ['DocumentType', 'INVOICE'],
  ['Version', 'The actual version of the Factur-X XML schema'],
  ['ConformanceLevel', 'The conformance level of the embedded Factur-X data'],
];

function fxBeschreibung() {
  return '<rdf:Description rdf:about="" xmlns:fx="' + FX_NS + '">\n'
    + '  <fx:DocumentType>INVOICE</fx:DocumentType>\n'
    + '  <fx:DocumentFileName>factur-x.xml</fx:DocumentFileName>\n'
    + '  <fx:Version>1.0</fx:Version>\n'
    + '  <fx:ConformanceLevel>EN 16931</fx:ConformanceLevel>\n'
    + '</rdf:Description>\n';
}

function fxSchema() {
  let s = '<rdf:li rdf:parseType="Resource">\n'
    + '  <pdfaSchema:schema>Factur-X PDFA Extension Schema</pdfaSchema:schema>\n'
    + '  <pdfaSchema:namespaceURI>' + FX_NS + '</pdfaSchema:namespaceURI>\n'
    + '  <pdfaSchema:prefix>fx</pdfaSchema:prefix>\n'
    + '  <pdfaSchema:property>\n'
    + '    <rdf:Seq>\n';
  for (const [name, text] of FX_EIGENSCHAFTEN) {
    s += '      <rdf:li rdf:parseType="Resource">\n'
      + '        <pdfaProperty:name>' + name + '</pdfaProperty:name>\n'
      + '        <pdfaProperty:valueType>Text</pdfaProperty:valueType>\n'
      + '        <pdfaProperty:category>external</pdfaProperty:category>\n'
      + '        <pdfaProperty:description>' + text + '</pdfaProperty:description>\n'
      + '      </rdf:li>\n';
  }
  return s + '    </rdf:Seq>\n  </pdfaSchema:property>\n</rdf:li>\n';
}

const decl = (p) => ' xmlns:' + p + '="' + NS[p] + '"';

// Inserts `neu` before the last closing rdf:RDF tag.
function vorRdfEnde(xmp, neu) {
  const i = xmp.lastIndexOf('</rdf:RDF');
  if (i < 0) throw new Error(XMP_UNVOLLSTAENDIG);
  return xmp.slice(0, i) + neu + xmp.slice(i);
}

const SCHEMAS = '<pdfaExtension:schemas';
const istWeiss = (c) => c === ' ' || c === '\t' || c === '\n' || c === '\r';

/**
 * The first pdfaExtension:schemas element whose content starts with an rdf:Bag: where the
 * schemas tag starts and its head ends, where the bag's tag starts and ends, and whether the
 * bag is written as one empty tag. Scanned with indexOf, remembering the last ">" found, so a
 * hostile packet of unclosed tags costs one pass, not one per tag.
 */
function schemaBag(s) {
  let gt = -1;
  const naechstesGt = (p) => { if (gt < p) gt = s.indexOf('>', p); return gt; };
  for (let p = s.indexOf(SCHEMAS); p >= 0; p = s.indexOf(SCHEMAS, p + 1)) {
    const c = s.charAt(p + SCHEMAS.length);
    if (c !== '>' && !istWeiss(c)) continue;
    const g = naechstesGt(p);
    if (g < 0) return null;
    let b = g + 1;
    while (b < s.length && istWeiss(s.charAt(b))) b++;
    if (!s.startsWith('<rdf:Bag', b)) continue;
    const d = s.charAt(b + 8);
    if (d !== '>' && d !== '/' && !istWeiss(d)) continue;
    const h = s.indexOf('>', b);
    if (h < 0) return null;
    return { start: p, kopfEnde: g, bagStart: b, bagEnde: h + 1, leer: s.charAt(h - 1) === '/' };
  }
  return null;
}

/** Turns an XMP packet of a PDF/A into the packet of a ZUGFeRD PDF/A-3B. */
export function newXmp(xmp) {
  let s = String(xmp);
  if (!/<rdf:RDF[\s>]/.test(s)) throw new Error(XMP_UNVOLLSTAENDIG);
  s = s.replace(/(<pdfaid:part\s*>)\s*\d+\s*(<\/pdfaid:part\s*>)/g, '$13$2')
    .replace(/(pdfaid:part\s*=\s*)(["'])\s*\d+\s*\2/g, '$1$23$2')
    .replace(/(<pdfaid:conformance\s*>)\s*[ABUabu]\s*(<\/pdfaid:conformance\s*>)/g, '$1B$2')
    .replace(/(pdfaid:conformance\s*=\s*)(["'])\s*[ABUabu]\s*\2/g, '$1$2B$2');
  if (s.includes(FX_NS)) throw new Error(BEREITS_ZUGFERD);

  const bag = schemaBag(s);
  if (bag) {
    // The schemas element's own declarations keep the inserted entry well-formed wherever
    // the packet declared (or forgot to declare) the two schema prefixes.
    const kopf = s.slice(bag.start, bag.kopfEnde);
    let zusatz = '';
    for (const p of ['pdfaSchema', 'pdfaProperty']) {
      if (!new RegExp('xmlns:' + p + '\\s*=').test(kopf)) zusatz += decl(p);
    }
    const tagEnde = bag.start + SCHEMAS.length;
    // An empty bag written as one tag is opened up, so the entry can go into it.
    const bagTag = bag.leer ? s.slice(bag.bagStart, bag.bagEnde - 2) + '>' : s.slice(bag.bagStart, bag.bagEnde);
    s = s.slice(0, tagEnde) + zusatz + s.slice(tagEnde, bag.bagStart) + bagTag + '\n' + fxSchema()
      + (bag.leer ? '</rdf:Bag>' : '') + s.slice(bag.bagEnde);
    return vorRdfEnde(s, fxBeschreibung());
  }
  const erweiterung = '<rdf:Description rdf:about=""' + decl('pdfaExtension') + decl('pdfaSchema') + decl('pdfaProperty') + '>\n'
    + '<pdfaExtension:schemas>\n<rdf:Bag>\n' + fxSchema() + '</rdf:Bag>\n</pdfaExtension:schemas>\n'
    + '</rdf:Description>\n';
  return vorRdfEnde(s, fxBeschreibung() + erweiterung);
}

export function xmlEscape(t) {
  return String(t).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;').replace(/'/g, '&apos;');
}

// Characters that XML 1.0 does not allow: control codes, lone surrogates, U+FFFE and U+FFFF.
// Some producers end their Info strings with a NUL, which would make the packet unreadable.
const KEIN_XML = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** A new PDF/A-3B packet for a converted PDF, carrying the title when there is one. */
export function frischeXmp(titel) {
  const title = String(titel ?? '').replace(KEIN_XML, '');
  let s = '<?xpacket begin="\uFEFF" id="W5M0MpCehiHzreSzNTczkc9d"?>'
    + '<x:xmpmeta xmlns:x="' + NS.x + '">'
    + '<rdf:RDF xmlns:rdf="' + NS.rdf + '">'
    + '<rdf:Description rdf:about=""' + decl('pdfaid') + '>'
    + '<pdfaid:part>3</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance></rdf:Description>';
  if (title) {
    s += '<rdf:Description rdf:about=""' + decl('dc') + '>'
      + '<dc:title><rdf:Alt><rdf:li xml:lang="x-default">' + xmlEscape(title) + '</rdf:li></rdf:Alt></dc:title>'
      + '</rdf:Description>';
  }
  s += '</rdf:RDF></x:xmpmeta><?xpacket end="w"?>';
  return newXmp(s);
}

const zwei = (n) => String(n).padStart(2, '0');

/** A PDF date string of the local time, e.g. D:20260315143005+01'00'. */
export function pdfDate(when = new Date()) {
  const d = when instanceof Date ? when : new Date(when);
  const off = -d.getTimezoneOffset();
  const b = Math.abs(off);
  return 'D:' + String(d.getFullYear()).padStart(4, '0') + zwei(d.getMonth() + 1) + zwei(d.getDate())
    + zwei(d.getHours()) + zwei(d.getMinutes()) + zwei(d.getSeconds())
    + (off < 0 ? '-' : '+') + zwei(Math.floor(b / 60)) + "'" + zwei(b % 60) + "'";
}
