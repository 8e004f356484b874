// Writes small PDFs for tests: objects given as text, with a correct classic table or a
// cross-reference stream (optionally with PNG predictor and object streams), or as an update.
import { deflateSync } from 'node:zlib';

const enc = (s) => Buffer.from(s, 'latin1');

/**
 * objekte: [{ n, body, stream?, gen? }]  body is the object's value as PDF text; `stream` (string or
 * bytes) is written raw after it, `Length` must then be in the body (or use laenge: true).
 * opt: { kopf, trailer, art: 'table' | 'stream', objStm: [numbers], praediktor, basis, indexFalsch,
 *        eintraege: { n: { typ, offset, gen } | { typ: 2, stm, idx } } overriding the true ones }
 */
export function baue(objekte, opt = {}) {
  const teile = [];
  let laenge = 0;
  const schreibe = (b) => { const x = typeof b === 'string' ? enc(b) : Buffer.from(b); teile.push(x); laenge += x.length; };
  let prev = null;
  if (opt.basis) {
    schreibe(opt.basis);
    const t = Buffer.from(opt.basis).toString('latin1');
    prev = +t.slice(t.lastIndexOf('startxref') + 9).trim().split(/\s/)[0];
    schreibe('\n');
  } else {
    schreibe(opt.kopf ?? '%PDF-1.7\n%\xe2\xe3\xcf\xd3\n');
  }
  const eintraege = new Map();
  const imStm = new Set(opt.objStm || []);
  for (const o of objekte) {
    if (imStm.has(o.n)) continue;
    eintraege.set(o.n, { typ: 1, offset: laenge, gen: o.gen ?? 0 });
    let body = o.body;
    if (o.stream !== undefined && opt.laenge !== false && !/\/Length\b/.test(body)) {
      body = body.replace(/>>\s*$/, '/Length ' + Buffer.from(o.stream).length + '>>');
    }
    schreibe(o.n + ' ' + (o.gen ?? 0) + ' obj\n' + body);
    if (o.stream !== undefined) { schreibe('\nstream\n'); schreibe(typeof o.stream === 'string' ? enc(o.stream) : o.stream); schreibe('\nendstream'); }
    schreibe('\nendobj\n');
  }
  let hoechste = Math.max(0, ...objekte.map((o) => o.n));
  if (imStm.size > 0) {
    const stmNr = ++hoechste;
    const drin = objekte.filter((o) => imStm.has(o.n));
    let kopf = '';
    let rumpf = '';
    drin.forEach((o, i) => {
      kopf += o.n + ' ' + rumpf.length + ' ';
      rumpf += o.body + '\n';
      eintraege.set(o.n, { typ: 2, stm: stmNr, idx: opt.indexFalsch ? 99 - i : i });
    });
    const daten = deflateSync(enc(kopf + rumpf));
    eintraege.set(stmNr, { typ: 1, offset: laenge, gen: 0 });
    schreibe(stmNr + ' 0 obj\n<</Type/ObjStm/N ' + drin.length + '/First ' + kopf.length + '/Filter/FlateDecode/Length ' + daten.length + '>>\nstream\n');
    schreibe(daten);
    schreibe('\nendstream\nendobj\n');
  }
  // Deliberately wrong or extra entries for damaged files.
  for (const [n, e] of Object.entries(opt.eintraege || {})) { eintraege.set(+n, e); hoechste = Math.max(hoechste, +n); }
  const zusatz = (opt.trailer ?? '') + (prev !== null ? '/Prev ' + prev : '');
  if ((opt.art ?? 'table') === 'table') {
    const start = laenge;
    const nummern = [...eintraege.keys()].sort((a, b) => a - b);
    let x = 'xref\n';
    if (!opt.basis) x += '0 1\n0000000000 65535 f\r\n';
    for (const n of nummern) {
      const e = eintraege.get(n);
      x += n + ' 1\n' + (e.typ === 1 ? String(e.offset).padStart(10, '0') + ' ' + String(e.gen).padStart(5, '0') + ' n' : '0000000000 00001 f') + '\r\n';
    }
    schreibe(x + 'trailer\n<</Size ' + (hoechste + 1) + zusatz + '>>\nstartxref\n' + start + '\n%%EOF\n');
  } else {
    const xrefNr = ++hoechste;
    const start = laenge;
    eintraege.set(xrefNr, { typ: 1, offset: start, gen: 0 });
    const breiten = opt.praediktor ? [1, 2, 2] : [1, 4, 2];
    const zeilen = [];
    for (let n = 0; n <= xrefNr; n++) {
      const e = eintraege.get(n) || { typ: 0 };
      const felder = e.typ === 1 ? [1, e.offset, e.gen] : e.typ === 2 ? [2, e.stm, e.idx] : [0, 0, n === 0 ? 65535 : 0];
      const z = [];
      felder.forEach((f, i) => { for (let b = breiten[i] - 1; b >= 0; b--) z.push(Math.floor(f / 256 ** b) % 256); });
      zeilen.push(z);
    }
    let roh;
    let parms = '';
    if (opt.praediktor) {
      // PNG "Up" on every row, as Word and Acrobat write it.
      const sp = 5;
      roh = [];
      zeilen.forEach((z, r) => { roh.push(2); z.forEach((b, i) => roh.push((b - (r > 0 ? zeilen[r - 1][i] : 0) + 256) & 255)); });
      parms = '/DecodeParms<</Predictor 12/Columns ' + sp + '>>';
    } else {
      roh = zeilen.flat();
    }
    const daten = deflateSync(Buffer.from(roh));
    schreibe(xrefNr + ' 0 obj\n<</Type/XRef/Size ' + (xrefNr + 1) + '/W[' + breiten.join(' ') + ']/Filter/FlateDecode' + parms + zusatz + '/Length ' + daten.length + '>>\nstream\n');
    schreibe(daten);
    schreibe('\nendstream\nendobj\nstartxref\n' + start + '\n%%EOF\n');
  }
  return new Uint8Array(Buffer.concat(teile));
}

/** A minimal one-page document: catalog 1, pages 2, page 3, content 4 (+ extra objects). */
export function seite(inhalt, { resources = '<<>>', extra = [], opt = {}, trailer = '' } = {}) {
  return baue([
    { n: 1, body: '<</Type/Catalog/Pages 2 0 R>>' },
    { n: 2, body: '<</Type/Pages/Kids[3 0 R]/Count 1>>' },
    { n: 3, body: '<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Resources ' + resources + '/Contents 4 0 R>>' },
    { n: 4, body: '<<>>', stream: inhalt },
    ...extra,
  ], { ...opt, trailer: '/Root 1 0 R' + trailer });
}

export const zlib = (s) => new Uint8Array(deflateSync(typeof s === 'string' ? enc(s) : s));
