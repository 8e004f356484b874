// Writes a complete PDF file with one classic cross-reference table.
// Text parts are gathered in a string (one character per byte) and turned into bytes in
// large pieces; stream data are copied as they are, so the output is sized and copied once.

import { fromLatin1, concat } from '../bytes.js';
import { ser } from '../pdf/objekte.js';

const KOPF = '%PDF-1.7\n%\u00e2\u00e3\u00cf\u00d3\n';

export const ZU_GROSS = 'PDF: Die Datei ist beschädigt – neu geschrieben würde sie ein Vielfaches größer.';

class Ausgabe {
  constructor(max) {
    this.teile = [];
    this.text = '';
    this.laenge = 0;
    this.max = max;
  }
  platz(n) { if (this.laenge + n > this.max) throw new Error(ZU_GROSS); }
  schreibe(s) {
    this.platz(s.length);
    this.text += s;
    this.laenge += s.length;
    // Pieces of a few megabytes: one string of the whole file could exceed what the engine holds.
    if (this.text.length > 1 << 22) this.fluss();
  }
  daten(b) {
    this.platz(b.length);
    this.fluss();
    this.teile.push(b);
    this.laenge += b.length;
  }
  fluss() {
    if (this.text) { this.teile.push(fromLatin1(this.text)); this.text = ''; }
  }
  bytes() { this.fluss(); return concat(this.teile); }
}

const zehn = (n) => String(n).padStart(10, '0');
const fuenf = (n) => String(n).padStart(5, '0');

/**
 * Writes `objekte` (ascending by number: { n, gen, val, daten }) as a new file.
 * `daten` is the stream data or null; a stream's `Length` must already be right.
 * `max` bounds the output in bytes: values of a damaged file can overlap, so that copying
 * each of them would multiply the file.
 */
export function schreibePdf(objekte, size, trailer, max = Infinity) {
  const aus = new Ausgabe(max);
  aus.schreibe(KOPF);
  const lage = new Map();
  for (const o of objekte) {
    lage.set(o.n, [aus.laenge, o.gen]);
    aus.schreibe(o.n + ' ' + o.gen + ' obj\n' + ser(o.val) + '\n');
    if (o.daten) {
      aus.schreibe('stream\n');
      aus.daten(o.daten);
      aus.schreibe('\nendstream\n');
    }
    aus.schreibe('endobj\n');
  }
  const xref = aus.laenge;
  let tab = 'xref\n0 ' + size + '\n0000000000 65535 f\r\n';
  for (let n = 1; n < size; n++) {
    const l = lage.get(n);
    tab += l ? zehn(l[0]) + ' ' + fuenf(l[1]) + ' n\r\n' : '0000000000 00001 f\r\n';
  }
  aus.schreibe(tab);
  aus.schreibe('trailer\n' + ser(trailer) + '\nstartxref\n' + xref + '\n%%EOF\n');
  return aus.bytes();
}
