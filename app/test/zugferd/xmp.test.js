import test from 'node:test';
import assert from 'node:assert/strict';
import { DOMParser } from '@xmldom/xmldom';
import { newXmp, frischeXmp, pdfDate, FX_NS } from '../../src/core/zugferd/xmp.js';
import { srgbIcc } from '../../src/core/zugferd/icc.js';

const RDF = 'http://www.w3.org/1999/02/22-rdf-syntax-ns#';
const ID = 'http://www.aiim.org/pdfa/ns/id/';
const EXT = 'http://www.aiim.org/pdfa/ns/extension/';
const SCHEMA = 'http://www.aiim.org/pdfa/ns/schema#';
const PROP = 'http://www.aiim.org/pdfa/ns/property#';

// Parses strictly: any well-formedness or namespace problem fails the test.
function parse(xml) {
  const fehler = [];
  const doc = new DOMParser({ onError: (lvl, msg) => fehler.push(lvl + ': ' + msg) })
    .parseFromString(xml.replace(/^[^<]*/, ''), 'application/xml');
  assert.deepEqual(fehler, []);
  return doc;
}
const text = (doc, ns, name) => [...doc.getElementsByTagNameNS(ns, name)].map((e) => e.textContent.trim());

// Shape of the packets LibreOffice writes for PDF/A-1B and PDF/A-2B.
const LO = (part) => `<?xpacket begin="\uFEFF" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="${RDF}">
  <rdf:Description rdf:about="" xmlns:pdfaid="${ID}">
   <pdfaid:part>${part}</pdfaid:part>
   <pdfaid:conformance>B</pdfaid:conformance>
  </rdf:Description>
  <rdf:Description rdf:about="" xmlns:pdf="http://ns.adobe.com/pdf/1.3/">
   <pdf:Producer>LibreOffice 7.4</pdf:Producer>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
${' '.repeat(100)}
<?xpacket end="w"?>`;

function pruefeFacturX(doc) {
  assert.deepEqual(text(doc, ID, 'part'), ['3']);
  assert.deepEqual(text(doc, ID, 'conformance'), ['B']);
  assert.deepEqual(text(doc, FX_NS, 'DocumentType'), ['INVOICE']);
  assert.deepEqual(text(doc, FX_NS, 'DocumentFileName'), ['factur-x.xml']);
  assert.deepEqual(text(doc, FX_NS, 'Version'), ['1.0']);
  assert.deepEqual(text(doc, FX_NS, 'ConformanceLevel'), ['EN 16931']);
  const schemas = text(doc, SCHEMA, 'namespaceURI');
  assert.ok(schemas.includes(FX_NS));
  assert.deepEqual(text(doc, PROP, 'name').slice(0, 4), ['DocumentFileName', 'DocumentType', 'Version', 'ConformanceLevel']);
  // The Factur-X description is a direct child of rdf:RDF, not nested in another description.
  const fxDesc = doc.getElementsByTagNameNS(FX_NS, 'DocumentType')[0].parentNode;
  assert.equal(fxDesc.parentNode.localName, 'RDF');
}

test('newXmp: LibreOffice packets of part 1 and 2 become PDF/A-3B with Factur-X, padding kept', () => {
  for (const part of [1, 2, 3]) {
    const alt = LO(part);
    const neu = newXmp(alt);
    pruefeFacturX(parse(neu));
    assert.ok(neu.includes('<pdf:Producer>LibreOffice 7.4</pdf:Producer>'));
    assert.ok(neu.endsWith(' '.repeat(100) + '\n<?xpacket end="w"?>'));
    assert.equal(parse(neu).getElementsByTagNameNS(EXT, 'schemas').length, 1);
  }
});

test('newXmp: part and conformance in attribute form, any conformance letter becomes B', () => {
  for (const [vorher, q] of [['a', '"'], ['U', "'"], ['b', '"'], ['A', "'"]]) {
    const alt = `<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="${RDF}">`
      + `<rdf:Description rdf:about="" xmlns:pdfaid="${ID}" pdfaid:part=${q} 2${q} pdfaid:conformance=${q}${vorher}${q}/>`
      + '</rdf:RDF></x:xmpmeta>';
    const doc = parse(newXmp(alt));
    const d = doc.getElementsByTagNameNS(RDF, 'Description')[0];
    assert.equal(d.getAttributeNS(ID, 'part'), '3');
    assert.equal(d.getAttributeNS(ID, 'conformance'), 'B');
  }
});

test('newXmp: an existing extension-schema bag gets the Factur-X schema as its first item', () => {
  const andere = `<rdf:li rdf:parseType="Resource"><pdfaSchema:schema>Other</pdfaSchema:schema>`
    + `<pdfaSchema:namespaceURI>urn:other#</pdfaSchema:namespaceURI><pdfaSchema:prefix>o</pdfaSchema:prefix>`
    + `<pdfaSchema:property><rdf:Seq><rdf:li rdf:parseType="Resource"><pdfaProperty:name>X</pdfaProperty:name>`
    + `</rdf:li></rdf:Seq></pdfaSchema:property></rdf:li>`;
  const faelle = [
    // prefixes declared on the description that holds the bag
    `<rdf:Description rdf:about="" xmlns:pdfaExtension="${EXT}" xmlns:pdfaSchema="${SCHEMA}" xmlns:pdfaProperty="${PROP}">`
      + `<pdfaExtension:schemas> <rdf:Bag>${andere}</rdf:Bag></pdfaExtension:schemas></rdf:Description>`,
    // prefixes declared inside the bag's items only: the new entry needs its own declarations
    `<rdf:Description rdf:about="" xmlns:pdfaExtension="${EXT}"><pdfaExtension:schemas>\n<rdf:Bag>`
      + andere.replace('<rdf:li ', `<rdf:li xmlns:pdfaSchema="${SCHEMA}" xmlns:pdfaProperty="${PROP}" `)
      + '</rdf:Bag></pdfaExtension:schemas></rdf:Description>',
    // schema prefix declared, property prefix forgotten by the writer of the packet
    `<rdf:Description rdf:about="" xmlns:pdfaExtension="${EXT}"><pdfaExtension:schemas xmlns:pdfaSchema="${SCHEMA}"><rdf:Bag>`
      + andere.replace('<pdfaProperty:name>X</pdfaProperty:name>', '') + '</rdf:Bag></pdfaExtension:schemas></rdf:Description>',
  ];
  // an empty bag written as a single tag
  faelle.push(`<rdf:Description rdf:about="" xmlns:pdfaExtension="${EXT}" xmlns:pdfaSchema="${SCHEMA}" xmlns:pdfaProperty="${PROP}">`
    + '<pdfaExtension:schemas><rdf:Bag/></pdfaExtension:schemas></rdf:Description>');
  for (const ext of faelle) {
    const alt = `<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="${RDF}">`
      + `<rdf:Description rdf:about="" xmlns:pdfaid="${ID}"><pdfaid:part>2</pdfaid:part><pdfaid:conformance>U</pdfaid:conformance></rdf:Description>`
      + ext + '</rdf:RDF></x:xmpmeta>';
    const doc = parse(newXmp(alt));
    pruefeFacturX(doc);
    assert.equal(doc.getElementsByTagNameNS(EXT, 'schemas').length, 1);
    const bag = doc.getElementsByTagNameNS(RDF, 'Bag')[0];
    const items = [...bag.childNodes].filter((n) => n.nodeType === 1);
    const uris = items.map((i) => i.getElementsByTagNameNS(SCHEMA, 'namespaceURI')[0].textContent);
    assert.deepEqual(uris, ext.includes('urn:other#') ? [FX_NS, 'urn:other#'] : [FX_NS]);
  }
});

test('newXmp refuses packets without rdf:RDF and packets that already carry Factur-X', () => {
  assert.throws(() => newXmp('<x:xmpmeta xmlns:x="adobe:ns:meta/"></x:xmpmeta>'), { message: 'XMP-Metadaten der PDF sind unvollständig.' });
  assert.throws(() => newXmp('<rdf:RDFx></rdf:RDFx>'), { message: 'XMP-Metadaten der PDF sind unvollständig.' });
  assert.throws(() => newXmp(newXmp(LO(2))),
    { message: 'Diese PDF enthält bereits ZUGFeRD-Daten. Bitte die frische PDF aus Word verwenden.' });
});

test('frischeXmp: one-line packet, escaped title in dc:title, no title element without a title', () => {
  const titel = 'Rechnung <RE-1> & „Müller“';
  const mit = frischeXmp(titel);
  assert.ok(mit.startsWith('<?xpacket begin="\uFEFF" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta'));
  assert.ok(mit.endsWith('<?xpacket end="w"?>'));
  const doc = parse(mit);
  pruefeFacturX(doc);
  const li = doc.getElementsByTagNameNS('http://purl.org/dc/elements/1.1/', 'title')[0].getElementsByTagNameNS(RDF, 'li')[0];
  assert.equal(li.textContent, titel);
  assert.equal(li.getAttribute('xml:lang'), 'x-default');
  const ohne = parse(frischeXmp(''));
  pruefeFacturX(ohne);
  assert.equal(ohne.getElementsByTagNameNS('http://purl.org/dc/elements/1.1/', 'title').length, 0);
  // Characters XML does not allow are left out (producers end Info strings with a NUL, and a
  // broken UTF-16 string gives lone surrogates); a title of nothing else gets no title element.
  const faelle = [['RE-7\u0000', 'RE-7'], ['a\u0001b\u000bc\tz', 'abc\tz'], ['x\uD800y\uDC00', 'xy'], ['😀\uFFFF', '😀'], ['\u0000\u0000', null]];
  for (const [ein, aus] of faelle) {
    const t = parse(frischeXmp(ein)).getElementsByTagNameNS('http://purl.org/dc/elements/1.1/', 'title');
    assert.equal(t.length ? t[0].textContent : null, aus, JSON.stringify(ein));
  }
});

test('pdfDate gives local time with the offset from universal time', () => {
  const vorher = process.env.TZ;
  try {
    const faelle = [
      ['UTC', '2026-03-05T07:08:09Z', "D:20260305070809+00'00'"],
      ['Europe/Berlin', '2026-01-15T23:30:00Z', "D:20260116003000+01'00'"],
      ['Europe/Berlin', '2026-07-01T12:00:05Z', "D:20260701140005+02'00'"],
      ['America/St_Johns', '2026-01-10T12:00:00Z', "D:20260110083000-03'30'"],
    ];
    for (const [tz, iso, soll] of faelle) {
      process.env.TZ = tz;
      assert.equal(pdfDate(new Date(iso)), soll, tz);
    }
  } finally {
    if (vorher === undefined) delete process.env.TZ; else process.env.TZ = vorher;
  }
});

test('sRGB profile: a well-formed ICC v2 monitor profile with the sRGB colorants and tone curve', () => {
  const p = srgbIcc();
  const dv = new DataView(p.buffer, p.byteOffset, p.byteLength);
  const sig = (o) => String.fromCharCode(p[o], p[o + 1], p[o + 2], p[o + 3]);
  assert.equal(dv.getUint32(0), p.length);
  assert.equal(p[8], 2); // major version 2
  assert.deepEqual([sig(12), sig(16), sig(20), sig(36)], ['mntr', 'RGB ', 'XYZ ', 'acsp']);
  const s15 = (o) => dv.getInt32(o) / 65536;
  assert.deepEqual([s15(68), s15(72), s15(76)].map((v) => v.toFixed(4)), ['0.9642', '1.0000', '0.8249']);
  const tags = new Map();
  for (let i = 0, n = dv.getUint32(128); i < n; i++) {
    const o = 132 + 12 * i;
    const off = dv.getUint32(o + 4);
    const len = dv.getUint32(o + 8);
    assert.equal(off % 4, 0);
    assert.ok(off + len <= p.length);
    tags.set(sig(o), [off, len]);
  }
  assert.deepEqual([...tags.keys()].sort(), ['bTRC', 'bXYZ', 'cprt', 'desc', 'gTRC', 'gXYZ', 'rTRC', 'rXYZ', 'wtpt']);
  const [d] = tags.get('desc');
  const n = dv.getUint32(d + 8);
  assert.equal(String.fromCharCode(...p.subarray(d + 12, d + 12 + n - 1)), 'sRGB IEC61966-2.1');
  // The widely published D50-adapted sRGB colorants.
  const bekannt = { rXYZ: [0.4361, 0.2225, 0.0139], gXYZ: [0.3851, 0.7169, 0.0971], bXYZ: [0.1431, 0.0606, 0.7139] };
  for (const [t, soll] of Object.entries(bekannt)) {
    const [o] = tags.get(t);
    assert.equal(sig(o), 'XYZ ');
    for (let i = 0; i < 3; i++) assert.ok(Math.abs(s15(o + 8 + 4 * i) - soll[i]) < 0.0006, t + i);
  }
  const [k, klen] = tags.get('rTRC');
  assert.deepEqual(tags.get('gTRC'), [k, klen]);
  assert.equal(sig(k), 'curv');
  const anzahl = dv.getUint32(k + 8);
  assert.equal(anzahl, 1024);
  assert.equal(klen, 12 + 2 * anzahl);
  const kurve = Array.from({ length: anzahl }, (_, i) => dv.getUint16(k + 12 + 2 * i));
  assert.equal(kurve[0], 0);
  assert.equal(kurve[anzahl - 1], 65535);
  for (let i = 1; i < anzahl; i++) assert.ok(kurve[i] >= kurve[i - 1]);
  // Encoded 0.5 (entry 511.5) is about 21.4 % linear light.
  assert.ok(Math.abs((kurve[511] + kurve[512]) / 2 / 65535 - 0.2140) < 0.001);
});
