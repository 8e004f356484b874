// Draws the program icon (a "T" on a rounded blue square) and writes it as a Windows .ico
// with PNG images of 16, 24, 32, 48, 64, 128 and 256 pixels.
//   node tools/icon.mjs ZIEL.ico
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const GROESSEN = [16, 24, 32, 48, 64, 128, 256];
const BLAU = [0x1f, 0x5f, 0xa8];

const CRC = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(b) {
  let c = 0xffffffff;
  for (const x of b) c = CRC[(c ^ x) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function stueck(typ, daten) {
  const b = Buffer.alloc(12 + daten.length);
  b.writeUInt32BE(daten.length, 0);
  b.write(typ, 4, 'latin1');
  daten.copy(b, 8);
  b.writeUInt32BE(crc32(b.subarray(4, 8 + daten.length)), 8 + daten.length);
  return b;
}

// Coverage of one pixel by the shape, sampled 4 × 4 for smooth edges.
function deckung(n, x, y, innen) {
  let treffer = 0;
  for (let i = 0; i < 4; i++) for (let j = 0; j < 4; j++) if (innen((x + (i + 0.5) / 4) / n, (y + (j + 0.5) / 4) / n)) treffer++;
  return treffer / 16;
}

const quadrat = (u, v) => {
  const r = 0.18;
  const dx = Math.max(0, Math.abs(u - 0.5) - (0.5 - r));
  const dy = Math.max(0, Math.abs(v - 0.5) - (0.5 - r));
  return dx * dx + dy * dy <= r * r;
};
const buchstabe = (u, v) => (v >= 0.22 && v <= 0.36 && u >= 0.2 && u <= 0.8) || (u >= 0.43 && u <= 0.57 && v >= 0.22 && v <= 0.8);

function png(n) {
  const zeilen = Buffer.alloc(n * (1 + 4 * n));
  for (let y = 0; y < n; y++) {
    zeilen[y * (1 + 4 * n)] = 0;
    for (let x = 0; x < n; x++) {
      const a = deckung(n, x, y, quadrat);
      const w = deckung(n, x, y, buchstabe);
      const o = y * (1 + 4 * n) + 1 + 4 * x;
      for (let k = 0; k < 3; k++) zeilen[o + k] = Math.round(BLAU[k] * (1 - w) + 255 * w);
      zeilen[o + 3] = Math.round(255 * a);
    }
  }
  const kopf = Buffer.alloc(13);
  kopf.writeUInt32BE(n, 0);
  kopf.writeUInt32BE(n, 4);
  kopf[8] = 8; kopf[9] = 6; // 8 bits, RGBA
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    stueck('IHDR', kopf), stueck('IDAT', deflateSync(zeilen, { level: 9 })), stueck('IEND', Buffer.alloc(0))]);
}

const bilder = GROESSEN.map(png);
const kopf = Buffer.alloc(6 + 16 * bilder.length);
kopf.writeUInt16LE(0, 0);
kopf.writeUInt16LE(1, 2);
kopf.writeUInt16LE(bilder.length, 4);
let versatz = kopf.length;
bilder.forEach((b, i) => {
  const e = 6 + 16 * i;
  const n = GROESSEN[i];
  kopf[e] = n >= 256 ? 0 : n;
  kopf[e + 1] = n >= 256 ? 0 : n;
  kopf.writeUInt16LE(1, e + 4);
  kopf.writeUInt16LE(32, e + 6);
  kopf.writeUInt32LE(b.length, e + 8);
  kopf.writeUInt32LE(versatz, e + 12);
  versatz += b.length;
});
const ziel = process.argv[2];
if (!ziel) { console.error('Aufruf: node tools/icon.mjs ZIEL.ico'); process.exit(2); }
writeFileSync(ziel, Buffer.concat([kopf, ...bilder]));
