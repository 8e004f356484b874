// PDF values as small tagged records, and their serialisation.
//   { t: 'dict', v: [[key, value], ...] }   keys without the slash, order and duplicates kept
//   { t: 'arr', v: [...] }   { t: 'name', v }   { t: 'str', v: '(raw)' }   { t: 'hex', v: '<raw>' }
//   { t: 'num', v: number, raw }   { t: 'ref', n, g }   { t: 'bool', v }   { t: 'null' }   { t: 'kw', v }
// Strings and names stay raw, so a copied object is written back byte for byte.

export const NULL = Object.freeze({ t: 'null' });

export function dget(d, key) {
  if (!d || d.t !== 'dict') return undefined;
  for (const [k, v] of d.v) if (k === key) return v;
  return undefined;
}

export function dset(d, key, wert) {
  for (const e of d.v) if (e[0] === key) { e[1] = wert; return d; }
  d.v.push([key, wert]);
  return d;
}

export function ddel(d, key) {
  d.v = d.v.filter((e) => e[0] !== key);
  return d;
}

export const N = (name) => ({ t: 'name', v: name });
export const R = (n, g = 0) => ({ t: 'ref', n, g });
export const D = (paare = []) => ({ t: 'dict', v: paare.map(([k, v]) => [k, v]) });
export const A = (werte = []) => ({ t: 'arr', v: werte });

export function NUM(x) {
  let raw;
  if (Number.isInteger(x)) raw = String(x);
  else raw = x.toFixed(6).replace(/0+$/, '').replace(/\.$/, '');
  return { t: 'num', v: x, raw };
}

// Texts beyond Latin-1 are written as UTF-16BE with a byte-order mark, the only way a
// literal string can carry them; Latin-1 texts stay readable as they are.
export function STR(text) {
  let s = String(text);
  if (/[^\u0000-\u00ff]/.test(s)) {
    let u = '\u00fe\u00ff';
    for (let i = 0; i < s.length; i++) { const c = s.charCodeAt(i); u += String.fromCharCode(c >> 8, c & 255); }
    s = u;
  }
  return { t: 'str', v: '(' + s.replace(/[\\()]/g, (c) => '\\' + c).replace(/\r/g, '\\r') + ')' };
}

export function ser(v) {
  switch (v?.t) {
    case 'dict': return '<<' + v.v.map(([k, w]) => '/' + k + ' ' + ser(w)).join(' ') + '>>';
    case 'arr': return '[' + v.v.map(ser).join(' ') + ']';
    case 'name': return '/' + v.v;
    case 'str': case 'hex': case 'kw': return v.v;
    case 'num': return v.raw ?? NUM(v.v).raw;
    case 'ref': return v.n + ' ' + v.g + ' R';
    case 'bool': return v.v ? 'true' : 'false';
    default: return 'null';
  }
}

export function istName(v, name) {
  return v?.t === 'name' && (name === undefined || v.v === name);
}

export function zahlWert(v) {
  return v?.t === 'num' ? v.v : undefined;
}
