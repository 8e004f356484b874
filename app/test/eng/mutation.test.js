// Damaged copies of every corpus invoice (truncated, bytes flipped, sizes and offsets
// lied about, XML garbled), with a fixed seed: each read must succeed or end with a
// German sentence (also when the whole package is unpacked for writing it back),
// and no call may take 5 seconds.
import { test } from 'node:test';
import './umgebung.js';
import * as ER from '../../src/core/index.js';
import * as G from '../fixtures/generator.js';
import * as ENG from '../../src/eng/index.js';
import { KORPUS } from '../fixtures/korpus.js';
import { LESER } from './korpus-hilfe.js';
import { hoechstens } from './fehlerart.js';
import { zufall } from '../helfer/zufall.js';

// Offsets of the central directory entries of a container.
function verzeichnis(b) {
  const dv = new DataView(b.buffer, b.byteOffset, b.byteLength);
  let ende = -1;
  for (let p = b.length - 22; p >= 0; p--) if (dv.getUint32(p, true) === 0x06054b50) { ende = p; break; }
  const aus = [];
  let p = dv.getUint32(ende + 16, true);
  for (let i = 0; i < dv.getUint16(ende + 10, true); i++) {
    aus.push(p);
    p += 46 + dv.getUint16(p + 28, true) + dv.getUint16(p + 30, true) + dv.getUint16(p + 32, true);
  }
  return { ende, eintraege: aus };
}

const ARTEN = {
  abschneiden(b, z) { return b.slice(0, Math.floor(z() * b.length)); },
  kippen(b, z) {
    const c = b.slice();
    const n = 1 + Math.floor(z() * 8);
    for (let i = 0; i < n; i++) c[Math.floor(z() * c.length)] ^= 1 << Math.floor(z() * 8);
    return c;
  },
  groessenluege(b, z) {
    const c = b.slice();
    const dv = new DataView(c.buffer);
    const { ende, eintraege } = verzeichnis(c);
    const e = eintraege[Math.floor(z() * eintraege.length)];
    const feld = [[e + 20, 4], [e + 24, 4], [e + 42, 4], [e + 28, 2], [ende + 16, 4], [ende + 10, 2]][Math.floor(z() * 6)];
    const werte = [0, 1, 0xffff, 0x7fffffff, 0xffffffff, c.length, Math.floor(z() * c.length)];
    const v = werte[Math.floor(z() * werte.length)];
    if (feld[1] === 2) dv.setUint16(feld[0], v & 0xffff, true); else dv.setUint32(feld[0], v >>> 0, true);
    return c;
  },
  async xmlVerderben(b, z) {
    const teile = await ER.unzip(b);
    const xml = teile.filter((t) => t.name.endsWith('.xml'));
    const t = xml[Math.floor(z() * xml.length)];
    const text = ER.utf8(t.data);
    const p = Math.floor(z() * text.length);
    const einsatz = ['<', '&', '"', '</w:p>', '<!DOCTYPE x [<!ENTITY e "e">]>', '\u0000', ''][Math.floor(z() * 7)];
    t.data = ER.bytes(text.slice(0, p) + einsatz + text.slice(p + Math.floor(z() * 40)));
    return G.packe(teile.map((x) => ({ name: x.name, data: x.data, store: x.name === 'mimetype' })));
  },
};

test('beschädigte Korpusdateien: nie ein roher Fehler, nie länger als 5 Sekunden', async () => {
  const z = zufall(20261230);
  for (const e of KORPUS) {
    const original = await G.erzeuge(e.desc, e.format);
    for (const [art, n] of [['abschneiden', 3], ['kippen', 4], ['groessenluege', 3], ['xmlVerderben', 3]]) {
      for (let k = 0; k < n; k++) {
        const kaputt = await ARTEN[art](original, z);
        await hoechstens(5000, `${e.id} ${art} ${k}`, async () => {
          const dok = await LESER[e.format](kaputt);
          const m = dok.typ === 'xlsx' ? ENG.xlsxModell(dok, Math.min(e.blatt ?? 0, dok.blaetter.length - 1)) : ENG.sammle(dok);
          ENG.formateErkennen(m.items.map((i) => i.text).join('\n'));
          ENG.leseTabelle(m, null);
          // members left packed meet the damage only when the package is written back
          await ENG.entpackeAlle(dok);
        });
      }
    }
  }
});
