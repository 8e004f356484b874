// ZIP container: reader and writer for office documents (DOCX, XLSX, ODT, ODS), and CRC-32.
// Only what office programs write: stored and deflated members, no ZIP64, no encryption.

import { alsBytes, bytes, utf8, concat } from './bytes.js';
import { inflateRaw, deflateRaw, ZuGrossFehler } from './kompression.js';

const KEINE_ZIP = 'Keine gültige DOCX/ZIP-Datei.';
const VERZEICHNIS_DEFEKT = 'ZIP-Verzeichnis defekt.';

const MB = 1024 * 1024;
// Office members are a few MB at most (pictures included); far beyond that is a ZIP bomb,
// not an invoice, and must not take the page's memory. The XML parts a reader parses have
// a cap of their own, lower: their text and tree cost several times their size, and a bomb
// among them is then refused in a fraction of a second.
// `xmlGesamt` bounds all parsed parts of one package together (several parts just under
// their cap would otherwise add up).
export const ZIP_GRENZEN = { eintrag: 100 * MB, xml: 32 * MB, xmlGesamt: 48 * MB, gesamt: 250 * MB };

const CRC_TABELLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

export function crc32(daten) {
  const u = alsBytes(daten) || new Uint8Array(0);
  let c = 0xffffffff;
  for (let i = 0; i < u.length; i++) c = CRC_TABELLE[(c ^ u[i]) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function u16(u, p) { return u[p] | (u[p + 1] << 8); }
function u32(u, p) { return (u[p] | (u[p + 1] << 8) | (u[p + 2] << 16) | (u[p + 3] << 24)) >>> 0; }

function eintragFehler(name, warum) {
  return new Error('ZIP-Eintrag „' + name + '“ ' + warum);
}

function mbText(n) {
  return n >= MB ? Math.round(n / MB) + ' MB' : Math.ceil(n / 1024) + ' KB';
}

/**
 * Reads the central directory without inflating anything: the entries with name, method,
 * sizes and the offset of their data. Every offset is checked against the file's length.
 */
export function zipVerzeichnis(container) {
  const u = alsBytes(container);
  if (!u || u.length < 22) throw new Error(KEINE_ZIP);
  let ende = -1;
  const bis = Math.max(0, u.length - 65557);
  for (let p = u.length - 22; p >= bis; p--) {
    if (u[p] === 0x50 && u[p + 1] === 0x4b && u[p + 2] === 0x05 && u[p + 3] === 0x06) { ende = p; break; }
  }
  if (ende < 0) throw new Error(KEINE_ZIP);
  const anzahl = u16(u, ende + 10);
  let p = u32(u, ende + 16);
  const eintraege = [];
  for (let i = 0; i < anzahl; i++) {
    if (p + 46 > u.length || u32(u, p) !== 0x02014b50) throw new Error(VERZEICHNIS_DEFEKT);
    const methode = u16(u, p + 10);
    const komprimiert = u32(u, p + 20);
    const groesse = u32(u, p + 24);
    const nl = u16(u, p + 28), xl = u16(u, p + 30), kl = u16(u, p + 32);
    const lokal = u32(u, p + 42);
    if (p + 46 + nl > u.length) throw new Error(VERZEICHNIS_DEFEKT);
    const name = utf8(u.subarray(p + 46, p + 46 + nl));
    eintraege.push({ name, methode, komprimiert, groesse, lokal });
    p += 46 + nl + xl + kl;
  }
  return eintraege;
}

function rohdaten(u, e) {
  const l = e.lokal;
  if (l + 30 > u.length || u32(u, l) !== 0x04034b50) throw eintragFehler(e.name, 'ist beschädigt (Kopf außerhalb der Datei).');
  const start = l + 30 + u16(u, l + 26) + u16(u, l + 28);
  if (start + e.komprimiert > u.length) throw eintragFehler(e.name, 'ist beschädigt (Daten außerhalb der Datei).');
  return u.subarray(start, start + e.komprimiert);
}

/**
 * Unpacks the container. Options: `nur` (list of names or a test function) inflates only
 * those members, the others are left out; `maxEintrag` and `maxGesamt` cap the unpacked sizes,
 * `schonEntpackt` counts what earlier calls unpacked towards `maxGesamt`.
 */
export async function unzip(container, opt = {}) {
  const u = alsBytes(container);
  const eintraege = zipVerzeichnis(u);
  const maxEintrag = opt.maxEintrag ?? ZIP_GRENZEN.eintrag;
  const maxGesamt = opt.maxGesamt ?? ZIP_GRENZEN.gesamt;
  const nur = Array.isArray(opt.nur) ? (n) => opt.nur.includes(n) : opt.nur;
  const zuGross = (name) => eintragFehler(name, 'ist entpackt größer als ' + mbText(maxEintrag) + ' – so groß ist keine Rechnung.');
  const gesamtZuGross = () => new Error('Die ZIP-Datei ist entpackt größer als ' + mbText(maxGesamt) + ' – so groß ist keine Rechnung.');
  const ergebnis = [];
  let gesamt = opt.schonEntpackt ?? 0;
  for (const e of eintraege) {
    if (nur && !nur(e.name)) continue;
    if (e.name.endsWith('/')) { ergebnis.push({ name: e.name, data: new Uint8Array(0) }); continue; }
    if (e.methode !== 0 && e.methode !== 8) throw new Error('ZIP-Kompression ' + e.methode + ' nicht unterstützt.');
    const roh = rohdaten(u, e);
    const rest = maxGesamt - gesamt;
    let data;
    if (e.methode === 0) {
      if (roh.length > maxEintrag) throw zuGross(e.name);
      if (roh.length > rest) throw gesamtZuGross();
      data = roh.slice();
    } else {
      // The declared size can lie; the cap on the real output is what protects us.
      if (e.groesse > maxEintrag) throw zuGross(e.name);
      if (e.groesse > rest) throw gesamtZuGross();
      try {
        data = await inflateRaw(roh, { max: Math.min(maxEintrag, rest) });
      } catch (f) {
        if (f instanceof ZuGrossFehler) throw rest < maxEintrag ? gesamtZuGross() : zuGross(e.name);
        throw eintragFehler(e.name, 'ist beschädigt und lässt sich nicht entpacken.');
      }
    }
    gesamt += data.length;
    ergebnis.push({ name: e.name, data });
  }
  return ergebnis;
}

function dosZeit(when) {
  let d = when instanceof Date ? when : new Date(when ?? Date.now());
  if (isNaN(d.getTime()) || d.getFullYear() < 1980) d = new Date(1980, 0, 1);
  if (d.getFullYear() > 2107) d = new Date(2107, 11, 31, 23, 59, 58);
  return {
    zeit: d.getHours() * 2048 + d.getMinutes() * 32 + Math.floor(d.getSeconds() / 2),
    datum: (d.getFullYear() - 1980) * 512 + (d.getMonth() + 1) * 32 + d.getDate(),
  };
}

/** Writes the members in their order; `store` keeps a member uncompressed (OpenDocument "mimetype"). */
export async function zip(members, when) {
  // The end record counts entries in 16 bits; more would silently write a broken container.
  if (members.length > 0xffff) throw new Error('Zu viele Einträge für eine ZIP-Datei.');
  const { zeit, datum } = dosZeit(when);
  const lokal = [];
  const zentral = [];
  let offset = 0;
  for (const m of members) {
    const name = bytes(m.name);
    const roh = typeof m.data === 'string' ? bytes(m.data) : (alsBytes(m.data) || new Uint8Array(0));
    const methode = m.store ? 0 : 8;
    const daten = m.store ? roh : await deflateRaw(roh);
    const crc = crc32(roh);
    const kopf = new Uint8Array(30 + name.length);
    const k = new DataView(kopf.buffer);
    k.setUint32(0, 0x04034b50, true);
    k.setUint16(4, 20, true);
    k.setUint16(6, 0x0800, true);
    k.setUint16(8, methode, true);
    k.setUint16(10, zeit, true);
    k.setUint16(12, datum, true);
    k.setUint32(14, crc, true);
    k.setUint32(18, daten.length, true);
    k.setUint32(22, roh.length, true);
    k.setUint16(26, name.length, true);
    k.setUint16(28, 0, true);
    kopf.set(name, 30);
    const eintrag = new Uint8Array(46 + name.length);
    const z = new DataView(eintrag.buffer);
    z.setUint32(0, 0x02014b50, true);
    z.setUint16(4, 20, true);
    z.setUint16(6, 20, true);
    z.setUint16(8, 0x0800, true);
    z.setUint16(10, methode, true);
    z.setUint16(12, zeit, true);
    z.setUint16(14, datum, true);
    z.setUint32(16, crc, true);
    z.setUint32(20, daten.length, true);
    z.setUint32(24, roh.length, true);
    z.setUint16(28, name.length, true);
    z.setUint32(42, offset, true);
    eintrag.set(name, 46);
    lokal.push(kopf, daten);
    zentral.push(eintrag);
    offset += kopf.length + daten.length;
  }
  const verzeichnis = concat(zentral);
  const ende = new Uint8Array(22);
  const e = new DataView(ende.buffer);
  e.setUint32(0, 0x06054b50, true);
  e.setUint16(8, members.length, true);
  e.setUint16(10, members.length, true);
  e.setUint32(12, verzeichnis.length, true);
  e.setUint32(16, offset, true);
  return concat([...lokal, verzeichnis, ende]);
}
