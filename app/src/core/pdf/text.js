// Text strings of PDF values: the bytes of literal and hexadecimal strings, and their text.

const ESCAPE = { n: 10, r: 13, t: 9, b: 8, f: 12 };

/** The bytes of a string value (raw text with its delimiters); other values give no bytes. */
export function strBytes(v) {
  const aus = [];
  if (v?.t === 'hex') {
    const ziffern = v.v.slice(1, -1).replace(/[^0-9A-Fa-f]/g, '');
    for (let i = 0; i < ziffern.length; i += 2) aus.push(parseInt(ziffern.slice(i, i + 2).padEnd(2, '0'), 16));
  } else if (v?.t === 'str') {
    const s = v.v.slice(1, -1);
    for (let i = 0; i < s.length; i++) {
      const c = s[i];
      if (c !== '\\') { aus.push(s.charCodeAt(i) & 255); continue; }
      const d = s[++i];
      if (d === undefined) break;
      if (d in ESCAPE) aus.push(ESCAPE[d]);
      else if (d >= '0' && d <= '7') {
        let o = d;
        while (o.length < 3 && s[i + 1] >= '0' && s[i + 1] <= '7') o += s[++i];
        aus.push(parseInt(o, 8) & 255);
      } else if (d === '\r') { if (s[i + 1] === '\n') i++; }
      else if (d !== '\n') aus.push(s.charCodeAt(i) & 255);
    }
  }
  return Uint8Array.from(aus);
}

export function decodeTextString(v) {
  if (v?.t !== 'str' && v?.t !== 'hex') return '';
  const b = strBytes(v);
  if (b[0] === 0xfe && b[1] === 0xff) {
    let s = '';
    for (let i = 2; i + 1 < b.length; i += 2) s += String.fromCharCode((b[i] << 8) | b[i + 1]);
    return s;
  }
  if (b[0] === 0xef && b[1] === 0xbb && b[2] === 0xbf) return new TextDecoder('utf-8').decode(b.subarray(3));
  let s = '';
  for (let i = 0; i < b.length; i++) s += String.fromCharCode(b[i]);
  return s;
}
