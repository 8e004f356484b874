// Byte and text helpers shared by the ZIP and PDF code.

const ENC = new TextEncoder();
const DEC = new TextDecoder('utf-8');

/** Accepts Uint8Array, ArrayBuffer, typed views and plain arrays; gives a Uint8Array. */
export function alsBytes(b) {
  if (b instanceof Uint8Array) return b;
  if (b instanceof ArrayBuffer) return new Uint8Array(b);
  if (ArrayBuffer.isView(b)) return new Uint8Array(b.buffer, b.byteOffset, b.byteLength);
  if (Array.isArray(b)) return Uint8Array.from(b);
  return null;
}

export function utf8(b) {
  return DEC.decode(alsBytes(b) || new Uint8Array(0));
}

export function bytes(text) {
  return ENC.encode(String(text));
}

// Each byte widened to one UTF-16 unit and decoded in chunks: several times faster than
// String.fromCharCode on megabyte PDFs. (The "latin1" label of TextDecoder is windows-1252
// and would change the bytes 0x80-0x9F, so it cannot serve.)
const UTF16 = new TextDecoder('utf-16le');
export function latin1(b) {
  const u = alsBytes(b) || new Uint8Array(0);
  const teile = [];
  const puffer = new Uint16Array(Math.min(32768, u.length));
  for (let i = 0; i < u.length; i += 32768) {
    const stueck = u.subarray(i, i + 32768);
    const w = stueck.length === puffer.length ? puffer : new Uint16Array(stueck.length);
    w.set(stueck);
    teile.push(UTF16.decode(w));
  }
  return teile.join('');
}

export function fromLatin1(text) {
  const s = String(text);
  const u = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) u[i] = s.charCodeAt(i) & 255;
  return u;
}

export function concat(teile) {
  let n = 0;
  for (const t of teile) n += t.length;
  const u = new Uint8Array(n);
  let p = 0;
  for (const t of teile) { u.set(t, p); p += t.length; }
  return u;
}
