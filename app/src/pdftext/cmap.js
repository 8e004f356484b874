// ToUnicode CMaps: character code to text, and the code width in bytes.

// A two-byte code space has 65536 codes; far more mappings than that are an attack, not a font.
export const MAX_CMAP_CODES = 1 << 20;
const MAX_RANGE = 65536;

function hexZiffern(s) {
  return s.replace(/[^0-9A-Fa-f]/g, '');
}

/** UTF-16BE code units of four hex digits each; incomplete groups are ignored. */
function utf16(hex) {
  const z = hexZiffern(hex);
  let s = '';
  for (let i = 0; i + 4 <= z.length; i += 4) s += String.fromCharCode(parseInt(z.slice(i, i + 4), 16));
  return s;
}

// The destination of a range with one target: the target's character, advanced by the
// distance from the range's low code. A target of one character (a surrogate pair included)
// is advanced as a code point; a target of several characters (a ligature) by its last one.
function rangeZiel(ziel, abstand) {
  const punkte = Array.from(ziel);
  if (punkte.length === 0) return undefined;
  const letzter = punkte[punkte.length - 1].codePointAt(0) + abstand;
  if (letzter > 0x10ffff || (letzter >= 0xd800 && letzter <= 0xdfff)) return undefined;
  return punkte.slice(0, -1).join('') + String.fromCodePoint(letzter);
}

// The text between the first "begin" + art from `ab` and the next "end" + art; null when none.
function abschnitt(text, art, ab) {
  const a = text.indexOf('begin' + art, ab);
  if (a < 0) return null;
  const e = text.indexOf('end' + art, a + 5 + art.length);
  return e < 0 ? null : { inhalt: text.slice(a + 5 + art.length, e) };
}

// The bfchar and bfrange blocks in file order, as [_, kind, content]. Searched with indexOf and
// not with a lazy pattern, so that a block left open costs one pass over the text, not one per
// "begin" word after it.
function* bloecke(text) {
  const offen = { bfchar: true, bfrange: true };
  let p = 0;
  for (;;) {
    const c = offen.bfchar ? text.indexOf('beginbfchar', p) : -1;
    const r = offen.bfrange ? text.indexOf('beginbfrange', p) : -1;
    if (c < 0 && r < 0) return;
    const art = r < 0 || (c >= 0 && c < r) ? 'bfchar' : 'bfrange';
    const a = art === 'bfchar' ? c : r;
    const e = text.indexOf('end' + art, a + 5 + art.length);
    if (e < 0) {
      // No block of this kind can close any more; the other kind may still.
      offen[art] = false;
      p = a + 1;
      continue;
    }
    yield [null, art, text.slice(a + 5 + art.length, e)];
    p = e + 3 + art.length;
  }
}

export function parseCMap(text) {
  const map = new Map();
  let breite = 1;
  const raum = abschnitt(text, 'codespacerange', 0);
  if (raum) {
    const erste = /<([^>]*)>/.exec(raum.inhalt);
    if (erste) breite = Math.min(4, Math.max(1, Math.ceil(hexZiffern(erste[1]).length / 2)));
  }
  let budget = MAX_CMAP_CODES;
  // Blocks in the order they stand, so that later entries overwrite earlier ones.
  for (const block of bloecke(text)) {
    if (budget <= 0) break;
    if (block[1] === 'bfchar') {
      const hex = [...block[2].matchAll(/<([^>]*)>/g)].map((m) => m[1]);
      for (let i = 0; i + 1 < hex.length && budget > 0; i += 2, budget--) {
        const code = parseInt(hexZiffern(hex[i]) || 'x', 16);
        if (Number.isFinite(code)) map.set(code, utf16(hex[i + 1]));
      }
      continue;
    }
    const teile = [...block[2].matchAll(/<([^>]*)>|\[([^\]]*)\]/g)];
    for (let i = 0; i + 2 < teile.length && budget > 0; i += 3) {
      const lo = parseInt(hexZiffern(teile[i][1] ?? '') || 'x', 16);
      const hi = parseInt(hexZiffern(teile[i + 1][1] ?? '') || 'x', 16);
      if (!Number.isFinite(lo) || !Number.isFinite(hi) || hi < lo) continue;
      const anzahl = Math.min(hi - lo + 1, MAX_RANGE, budget);
      budget -= anzahl;
      const ziel = teile[i + 2];
      if (ziel[2] !== undefined) {
        const liste = [...ziel[2].matchAll(/<([^>]*)>/g)].map((m) => utf16(m[1]));
        for (let k = 0; k < anzahl; k++) map.set(lo + k, k < liste.length ? liste[k] : '');
      } else {
        const basis = utf16(ziel[1]);
        for (let k = 0; k < anzahl; k++) map.set(lo + k, rangeZiel(basis, k) ?? '');
      }
    }
  }
  return { map, breite };
}
