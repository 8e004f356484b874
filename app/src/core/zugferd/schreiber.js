// Writes a complete PDF file with one classic cross-reference table.
// Text parts are gathered in a string (one character per byte) and turned into bytes in
// large pieces; stream data are copied as they are, so the output is sized and copied once.

import { fromLatin1, concat } from '../bytes.js';
import { ser } from '../pdf/objekte.js';

const KOPF = '%PDF-1.7\n%\u00e2\u00e3\u00cf\u00d3\n';

class Ausgabe {
  constructor() {
    this.teile = [];
    this.text = '';
    this.laenge = 0;
  }
  schreibe(s) { this.text += s; this.laenge += s.length; }
  daten(b) {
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
 */
export function schreibePdf(objekte, size, trailer) {
  const aus = new Ausgabe();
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
