// The sRGB IEC61966-2.1 colour profile that a converted PDF/A gets as its output intent.
// Built at load time from the published sRGB parameters (primaries, D65 white, tone curve)
// as an ICC version 2.1 matrix/TRC monitor profile, so no foreign profile file is carried.

const D50 = [0.9642, 1.0, 0.8249]; // ICC connection-space illuminant
const D65 = [0.3127, 0.3290]; // sRGB white, chromaticity
const PRIMAER = [[0.64, 0.33], [0.30, 0.60], [0.15, 0.06]]; // red, green, blue

// Bradford cone response matrix, for adapting the D65 colorants to the D50 connection space.
const BRADFORD = [
  [0.8951, 0.2664, -0.1614],
  [-0.7502, 1.7135, 0.0367],
  [0.0389, -0.0685, 1.0296],
];

const xyz = ([x, y]) => [x / y, 1, (1 - x - y) / y];
const mal = (a, v) => a.map((z) => z[0] * v[0] + z[1] * v[1] + z[2] * v[2]);
const mm = (a, b) => a.map((z) => [0, 1, 2].map((j) => z[0] * b[0][j] + z[1] * b[1][j] + z[2] * b[2][j]));

function inverse(m) {
  const [[a, b, c], [d, e, f], [g, h, i]] = m;
  const det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  return [
    [(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det],
    [(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det],
    [(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det],
  ];
}

/** The sRGB colorants adapted to D50, as columns [red, green, blue] of XYZ triples. */
export function srgbKoloranten() {
  const weiss = xyz(D65);
  const p = PRIMAER.map(xyz); // rows: XYZ of each primary with Y = 1
  const m = [0, 1, 2].map((r) => [p[0][r], p[1][r], p[2][r]]);
  const s = mal(inverse(m), weiss);
  const rgbZuXyz = m.map((z) => z.map((w, j) => w * s[j]));
  const quelle = mal(BRADFORD, weiss);
  const ziel = mal(BRADFORD, D50);
  const skal = [0, 1, 2].map((r) => [0, 1, 2].map((j) => (r === j ? ziel[r] / quelle[r] : 0)));
  const anpassung = mm(mm(inverse(BRADFORD), skal), BRADFORD);
  const angepasst = mm(anpassung, rgbZuXyz);
  return [0, 1, 2].map((j) => [angepasst[0][j], angepasst[1][j], angepasst[2][j]]);
}

/** The sRGB transfer function from encoded value to linear light, both 0..1. */
export function srgbLinear(v) {
  return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
}

const s15f16 = (v) => Math.round(v * 65536) | 0;

class Puffer {
  constructor() { this.b = []; }
  u8(v) { this.b.push(v & 255); }
  u16(v) { this.u8(v >>> 8); this.u8(v); }
  u32(v) { this.u16(v >>> 16); this.u16(v & 0xffff); }
  sig(s) { for (let i = 0; i < 4; i++) this.u8(s.charCodeAt(i)); }
  ascii(s) { for (let i = 0; i < s.length; i++) this.u8(s.charCodeAt(i)); }
  null(n) { for (let i = 0; i < n; i++) this.u8(0); }
  ausrichten() { while (this.b.length % 4) this.u8(0); }
}

function xyzTag(v) {
  const p = new Puffer();
  p.sig('XYZ '); p.null(4);
  for (const w of v) p.u32(s15f16(w));
  return p.b;
}

// textDescriptionType of ICC version 2: ASCII, then empty Unicode and ScriptCode parts.
function descTag(text) {
  const p = new Puffer();
  p.sig('desc'); p.null(4);
  p.u32(text.length + 1); p.ascii(text); p.u8(0);
  p.u32(0); p.u32(0); // Unicode language code and count
  p.u16(0); p.u8(0); p.null(67); // ScriptCode code, count and its fixed 67-byte field
  return p.b;
}

function textTag(text) {
  const p = new Puffer();
  p.sig('text'); p.null(4);
  p.ascii(text); p.u8(0);
  return p.b;
}

function kurveTag(n) {
  const p = new Puffer();
  p.sig('curv'); p.null(4);
  p.u32(n);
  for (let i = 0; i < n; i++) p.u16(Math.round(srgbLinear(i / (n - 1)) * 65535));
  return p.b;
}

export const SRGB_NAME = 'sRGB IEC61966-2.1';

function baueProfil() {
  const [r, g, b] = srgbKoloranten();
  const weiss = xyz(D65);
  const kurve = kurveTag(1024);
  // Tag data, each block once; the three tone curves share one block.
  const bloecke = [
    ['desc', descTag(SRGB_NAME)],
    ['cprt', textTag('No copyright, use freely')],
    ['wtpt', xyzTag(weiss)],
    ['rXYZ', xyzTag(r)],
    ['gXYZ', xyzTag(g)],
    ['bXYZ', xyzTag(b)],
    ['rTRC', kurve],
    ['gTRC', kurve],
    ['bTRC', kurve],
  ];
  const tabelle = 4 + 12 * bloecke.length;
  let pos = 128 + tabelle;
  const lage = new Map();
  const eintraege = [];
  for (const [sig, daten] of bloecke) {
    if (!lage.has(daten)) {
      pos = (pos + 3) & ~3;
      lage.set(daten, pos);
      pos += daten.length;
    }
    eintraege.push([sig, lage.get(daten), daten.length]);
  }
  const groesse = (pos + 3) & ~3;

  const p = new Puffer();
  p.u32(groesse);
  p.u32(0); // preferred CMM: none
  p.u32(0x02100000); // version 2.1.0
  p.sig('mntr'); p.sig('RGB '); p.sig('XYZ ');
  // creation date: year, month, day, hours, minutes, seconds
  for (const v of [2026, 1, 1, 0, 0, 0]) p.u16(v);
  p.sig('acsp');
  p.u32(0); // primary platform: none
  p.u32(0); // flags
  p.u32(0); p.u32(0); // device manufacturer and model
  p.u32(0); p.u32(0); // device attributes
  p.u32(0); // rendering intent: perceptual
  for (const w of D50) p.u32(s15f16(w));
  p.u32(0); // creator
  p.null(128 - p.b.length);

  p.u32(eintraege.length);
  for (const [sig, off, len] of eintraege) { p.sig(sig); p.u32(off); p.u32(len); }
  for (const [daten, off] of lage) {
    while (p.b.length < off) p.u8(0);
    for (const v of daten) p.u8(v);
  }
  p.ausrichten();
  return Uint8Array.from(p.b);
}

let profil = null;

/** The built-in sRGB IEC61966-2.1 ICC profile (a fresh copy each call). */
export function srgbIcc() {
  if (!profil) profil = baueProfil();
  return profil.slice();
}
