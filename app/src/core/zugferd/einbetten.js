// ZUGFeRD (Factur-X) PDF: the invoice PDF rewritten as PDF/A-3B with "factur-x.xml" as its
// associated file. The result is a complete new file, never an appended update, so receivers
// see one clean revision; object streams and cross-reference streams are dissolved.

import { bytes, utf8 } from '../bytes.js';
import { deflateZlib } from '../kompression.js';
import { PdfDoc } from '../pdf/dokument.js';
import { pdfInfo } from '../pdf/info.js';
import { dget, dset, ddel, istName, zahlWert, N, R, D, A, NUM, STR } from '../pdf/objekte.js';
import { newXmp, frischeXmp, pdfDate } from './xmp.js';
import { srgbIcc, SRGB_NAME } from './icc.js';
import { pdfaVorpruefung, pdfaFix } from './pdfa.js';
import { schreibePdf } from './schreiber.js';

export const FACTURX_NAME = 'factur-x.xml';
const KEINE_PDFA = 'Die PDF ist keine PDF/A. Bitte in Word beim Speichern als PDF unter „Optionen“ den Haken „PDF/A-kompatibel“ setzen.';
const OHNE_OUTPUTINTENT = 'Der PDF fehlt der Farbprofil-Eintrag (OutputIntent) – keine gültige PDF/A.';
const BEREITS_ANHAENGE = 'Die PDF enthält bereits Anhänge. Bitte die frische PDF aus Word verwenden.';
const ICC_REGISTRY = 'http://www.color.org';
const KATALOG_FEHLT = 'PDF: Der Katalog (Root) fehlt oder ist ungültig.';
// The format's limit on object numbers. A larger Size or object number is damage, and taking it
// at its word would mean a cross-reference table of gigabytes.
const MAX_OBJEKTE = 8388607;
const ZU_VIELE_OBJEKTE = 'PDF: Die Datei ist beschädigt – sie nennt mehr Objekte, als eine PDF haben kann.';

const kopie = (d) => ({ t: 'dict', v: d.v.map((e) => [e[0], e[1]]) });

function zufallsHex(n) {
  const b = new Uint8Array(n);
  crypto.getRandomValues(b);
  return Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
}

/** Checks what the input must be, in this order; gives whether it is to be converted. */
async function vorbedingungen(info, opt) {
  const umwandeln = info.part == null && !!opt.zuPdfA;
  if (info.part == null && !umwandeln) throw new Error(KEINE_PDFA);
  if (info.part != null && ![1, 2, 3].includes(Number(info.part))) throw new Error('Unbekannte PDF/A-Version: ' + info.part);
  if (!umwandeln && !info.hasOutputIntent) throw new Error(OHNE_OUTPUTINTENT);
  if (umwandeln) await pdfaVorpruefung(info.pdf);
  if (info.hasAF || info.hasEmb) throw new Error(BEREITS_ANHAENGE);
  if (Number(info.version.replace('.', '')) > 17) throw new Error('PDF-Version ' + info.version + ' ist für PDF/A-3 zu neu.');
  return umwandeln;
}

/**
 * Embeds the CII XML into the invoice PDF; gives the bytes of the new ZUGFeRD PDF/A-3B.
 * Options: `zuPdfA` converts an ordinary PDF to PDF/A-3B, `date` is the creation time.
 */
export async function embedZugferd(pdfBytes, xml, opt = {}) {
  const info = await pdfInfo(pdfBytes);
  const { pdf } = info;
  // The catalog is rewritten under its number, so it must be an indirect object.
  if (info.rootRef?.t !== 'ref') throw new Error(KATALOG_FEHLT);
  const umwandeln = await vorbedingungen(info, opt);
  const xmp = umwandeln ? frischeXmp(info.title) : newXmp(info.xmp);

  const xmlBytes = bytes(xml);
  const alteGroesse = zahlWert(dget(pdf.trailer, 'Size'));
  const groesse0 = Math.max(Number.isInteger(alteGroesse) ? alteGroesse : 0, pdf.nummernBis());
  let naechste = groesse0;
  const nrDatei = naechste++;
  const nrSpez = naechste++;
  const nrMeta = naechste++;
  const nrIcc = umwandeln ? naechste++ : 0;
  const nrIntent = umwandeln ? naechste++ : 0;
  // One more number, used only when an annotation of the input needs an appearance.
  const nrLeer = naechste;
  if (nrLeer > MAX_OBJEKTE) throw new Error(ZU_VIELE_OBJEKTE);
  const fix = { leer: umwandeln ? R(nrLeer) : null, benutzt: false };

  const ersatz = new Map();
  const neu = (n, val, daten = null, gen = 0) => ersatz.set(n, { n, gen, val, daten });

  const dateiDaten = await deflateZlib(xmlBytes);
  neu(nrDatei, D([
    ['Type', N('EmbeddedFile')],
    ['Subtype', N('text#2Fxml')],
    ['Filter', N('FlateDecode')],
    ['Length', NUM(dateiDaten.length)],
    ['Params', D([['ModDate', STR(pdfDate(opt.date ?? new Date()))], ['Size', NUM(xmlBytes.length)]])],
  ]), dateiDaten);
  neu(nrSpez, D([
    ['Type', N('Filespec')],
    ['F', STR(FACTURX_NAME)],
    ['UF', STR(FACTURX_NAME)],
    ['Desc', STR('Factur-X/ZUGFeRD Rechnung')],
    ['AFRelationship', N('Alternative')],
    ['EF', D([['F', R(nrDatei)], ['UF', R(nrDatei)]])],
  ]));
  const xmpBytes = bytes(xmp);
  neu(nrMeta, D([['Type', N('Metadata')], ['Subtype', N('XML')], ['Length', NUM(xmpBytes.length)]]), xmpBytes);
  if (umwandeln) {
    const icc = await deflateZlib(srgbIcc());
    neu(nrIcc, D([['N', NUM(3)], ['Filter', N('FlateDecode')], ['Length', NUM(icc.length)]]), icc);
    neu(nrIntent, D([
      ['Type', N('OutputIntent')],
      ['S', N('GTS_PDFA1')],
      ['OutputConditionIdentifier', STR(SRGB_NAME)],
      ['Info', STR(SRGB_NAME)],
      ['RegistryName', STR(ICC_REGISTRY)],
      ['DestOutputProfile', R(nrIcc)],
    ]));
  }

  // The catalog and, when it has one of its own, the names dictionary.
  const cat = kopie(info.cat);
  const baum = D([['Names', A([STR(FACTURX_NAME), R(nrSpez)])]]);
  const names = dget(cat, 'Names');
  const altNames = names?.t === 'ref' ? await pdf.resolve(names) : null;
  if (names?.t === 'ref' && altNames?.t === 'dict' && pdf.xref.get(names.n)?.typ > 0) {
    const nd = dset(kopie(altNames), 'EmbeddedFiles', baum);
    neu(names.n, umwandeln ? pdfaFix(nd, fix) : nd, null, names.g);
  } else if (names?.t === 'dict') {
    dset(cat, 'Names', dset(kopie(names), 'EmbeddedFiles', baum));
  } else {
    // None, or a reference that leads nowhere: the catalog gets a names dictionary of its own.
    dset(cat, 'Names', D([['EmbeddedFiles', baum]]));
  }
  const altMeta = dget(info.cat, 'Metadata');
  dset(cat, 'Metadata', R(nrMeta));
  if (umwandeln) {
    dset(cat, 'OutputIntents', A([R(nrIntent)]));
    ddel(cat, 'OpenAction');
    ddel(cat, 'AA');
  }
  dset(cat, 'AF', A([R(nrSpez)]));
  // Replaced objects keep the generation their references carry, so Root and Names still
  // point at what is written.
  const rootRef = info.rootRef;
  neu(rootRef.n, umwandeln ? pdfaFix(cat, fix) : cat, null, rootRef.g);

  // Every object: the replaced and new ones, and the input's own in ascending order.
  const nummern = new Set([...pdf.xref.keys(), ...ersatz.keys()]);
  const liste = [...nummern].filter((n) => n > 0 && n < nrLeer).sort((a, b) => a - b);
  const objekte = [];
  for (const n of liste) {
    const r = ersatz.get(n);
    if (r) { objekte.push(r); continue; }
    const e = pdf.xref.get(n);
    if (!e || e.typ === 0) continue;
    if (altMeta?.t === 'ref' && altMeta.n === n) continue;
    const o = await pdf.getObject(n);
    const typ = dget(o.val, 'Type');
    if (istName(typ, 'ObjStm') || istName(typ, 'XRef')) continue;
    let val = umwandeln ? pdfaFix(o.val, fix) : o.val;
    let daten = null;
    if (o.stream !== null && val.t === 'dict') {
      await pdf.ladeLaenge(o.val);
      daten = pdf.rawStream(o.val, o.stream);
      val = dset(val === o.val ? kopie(val) : val, 'Length', NUM(daten.length));
    }
    objekte.push({ n, gen: e.typ === 1 ? o.gen : 0, val, daten });
  }

  const id = zufallsHex(16);
  const altId = dget(pdf.trailer, 'ID');
  const erste = altId?.t === 'arr' && (altId.v[0]?.t === 'str' || altId.v[0]?.t === 'hex') ? altId.v[0] : { t: 'hex', v: '<' + id + '>' };
  if (fix.benutzt) {
    objekte.push({ n: nrLeer, gen: 0, daten: new Uint8Array(0),
      val: D([['Type', N('XObject')], ['Subtype', N('Form')], ['BBox', A([NUM(0), NUM(0), NUM(1), NUM(1)])], ['Length', NUM(0)]]) });
  }
  const size = fix.benutzt ? nrLeer + 1 : nrLeer;
  const trailer = D([['Size', NUM(size)], ['Root', R(rootRef.n, rootRef.g)]]);
  const infoRef = dget(pdf.trailer, 'Info');
  if (infoRef?.t === 'ref' && !umwandeln) dset(trailer, 'Info', infoRef);
  dset(trailer, 'ID', A([erste, { t: 'hex', v: '<' + id + '>' }]));
  // Dissolved object streams and a long table may grow the file; many times over is damage.
  const grenze = 32 * pdf.bytes.length + 2 * (xmlBytes.length + xmpBytes.length) + 20 * size + (1 << 20);
  return schreibePdf(objekte, size, trailer, grenze);
}

const ANHANG_DEFEKT = 'Der Anhang der PDF ist beschädigt und lässt sich nicht lesen.';

// The first leaf of an embedded-files name tree: its Names array, following Kids if need be.
async function ersteBlattNamen(pdf, knoten) {
  let k = knoten;
  for (let tiefe = 0; tiefe < 32; tiefe++) {
    if (k?.t !== 'dict') return null;
    const namen = await pdf.resolve(dget(k, 'Names'));
    if (namen?.t === 'arr') return namen;
    const kinder = await pdf.resolve(dget(k, 'Kids'));
    if (kinder?.t !== 'arr' || kinder.v.length === 0) return null;
    k = await pdf.resolve(kinder.v[0]);
  }
  return null;
}

/** The text of the PDF's first embedded file, or null when it has no embedded-files tree. */
export async function extractEmbedded(pdfBytes) {
  const pdf = await new PdfDoc(pdfBytes).load();
  const cat = await pdf.resolve(dget(pdf.trailer, 'Root'));
  const names = await pdf.resolve(dget(cat, 'Names'));
  const baum = await pdf.resolve(dget(names, 'EmbeddedFiles'));
  if (baum === undefined || baum?.t === 'null') return null;
  const namen = await ersteBlattNamen(pdf, baum);
  if (!namen || namen.v.length < 2) throw new Error(ANHANG_DEFEKT);
  const spez = await pdf.resolve(namen.v[1]);
  const ef = await pdf.resolve(dget(spez, 'EF'));
  const f = dget(ef, 'F') ?? dget(ef, 'UF');
  if (f?.t !== 'ref') throw new Error(ANHANG_DEFEKT);
  const o = await pdf.getObject(f.n);
  if (o.stream === null) throw new Error(ANHANG_DEFEKT);
  return utf8(await pdf.streamData(o.val, o.stream));
}
