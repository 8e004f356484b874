// Numbers, money and dates of the invoice engine.
// Money is held in doubles but only ever formed here, on exact integers (BigInt),
// so every amount is the double nearest to a whole number of cents.

const ZEHN = [1n, 10n, 100n, 1000n, 10000n, 100000n, 1000000n];
const CENT_TEILER = 10n ** 10n; // 10^12 (two factors at 10^6) down to cents

/** Reads a number as users and office documents write it; NaN when it is none. */
export function parseDec(v) {
  if (typeof v === 'number') return v;
  let t = String(v ?? '').trim().replace(/\s+/g, '').replace('€', '');
  if (t === '') return NaN;
  if (t.includes(',')) t = t.replace(/\./g, '').replace(',', '.');
  if (!/^-?\d+(\.\d+)?$/.test(t)) return NaN;
  return Number(t);
}

function endlich(n) {
  if (typeof n !== 'number' || !Number.isFinite(n)) {
    throw new Error('Betrag ist keine endliche Zahl: ' + String(n));
  }
}

// n as an exact integer at d decimals: toFixed works on the exact value of the
// double and breaks ties towards the larger magnitude.
function skaliert(n, d) {
  endlich(n);
  if (Math.abs(n) >= 1e21) return BigInt(n) * ZEHN[d]; // toFixed would switch to exponent form
  const t = n.toFixed(d);
  const neg = t.startsWith('-');
  const z = BigInt((neg ? t.slice(1) : t).replace('.', ''));
  return neg ? -z : z;
}

function ausCent(c) {
  return Number(c) / 100;
}

/** Product of a and b rounded to cents, ties away from zero. */
export function mulRound2(a, b) {
  const p = skaliert(a, 6) * skaliert(b, 6);
  const neg = p < 0n;
  const betrag = neg ? -p : p;
  let cent = betrag / CENT_TEILER;
  if (2n * (betrag % CENT_TEILER) >= CENT_TEILER) cent += 1n;
  return ausCent(neg ? -cent : cent);
}

/** n rounded to cents (brought to 6 decimals first), ties away from zero. */
export function round2(n) {
  return mulRound2(n, 1);
}

/** Exact sum; each element is rounded to cents on its own first. */
export function sum2(liste) {
  let c = 0n;
  for (const n of liste) c += skaliert(n, 2);
  return ausCent(c);
}

const FORMATE = new Map();

/** German number text with thousands points, min..max fraction digits. */
export function fmtDE(n, min = 2, max = 2) {
  if (min > max) min = max;
  const key = min + ':' + max;
  let f = FORMATE.get(key);
  if (!f) {
    f = new Intl.NumberFormat('de-DE', { minimumFractionDigits: min, maximumFractionDigits: max });
    FORMATE.set(key, f);
  }
  return f.format(n);
}

export function fmtEUR(n) {
  return fmtDE(n) + ' €';
}

const MONATE = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August',
  'September', 'Oktober', 'November', 'Dezember'];

function dParts(iso) {
  const m = typeof iso === 'string' ? /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso) : null;
  if (!m) throw new Error('Ungültiges Datum: ' + String(iso));
  return [m[1], m[2], m[3]];
}

/** UN/CEFACT format 102: yyyymmdd. */
export function d102(iso) {
  const [j, m, t] = dParts(iso);
  return j + m + t;
}

/** 19.12.2026 */
export function dDE(iso) {
  const [j, m, t] = dParts(iso);
  return t + '.' + m + '.' + j;
}

/** 5. Dezember 2026 */
export function dLang(iso) {
  const [j, m, t] = dParts(iso);
  const name = MONATE[Number(m) - 1];
  if (!name) throw new Error('Ungültiges Datum: ' + String(iso));
  return Number(t) + '. ' + name + ' ' + j;
}

/** ISO date n days later (n may be negative); overflowing days roll over months and years. */
export function addDays(iso, n) {
  const [j, m, t] = dParts(iso);
  if (!Number.isInteger(n)) throw new Error('Ungültige Anzahl Tage: ' + String(n));
  const d = new Date(0);
  d.setUTCFullYear(Number(j), Number(m) - 1, Number(t) + n); // setUTCFullYear keeps years below 100 as written
  const jj = d.getUTCFullYear();
  if (jj < 0 || jj > 9999) throw new Error('Ungültiges Datum: ' + String(iso));
  return String(jj).padStart(4, '0') + '-' + String(d.getUTCMonth() + 1).padStart(2, '0') + '-' +
    String(d.getUTCDate()).padStart(2, '0');
}

/** ISO 7064 MOD 97-10 check of an IBAN; country lengths are not checked. */
export function ibanOk(iban) {
  const t = String(iban ?? '').replace(/\s+/g, '').toUpperCase();
  if (!/^[A-Z]{2}\d{2}[A-Z0-9]{10,30}$/.test(t)) return false;
  const r = t.slice(4) + t.slice(0, 4);
  let rest = 0;
  for (const ch of r) {
    const c = ch.charCodeAt(0);
    if (c >= 65) {
      rest = (rest * 100 + (c - 55)) % 97; // letters are two digits, A = 10
    } else {
      rest = (rest * 10 + (c - 48)) % 97;
    }
  }
  return rest === 1;
}

/** IBAN in groups of four: DE02 1203 0000 0000 2020 51 */
export function ibanFmt(iban) {
  return String(iban ?? '').replace(/\s+/g, '').toUpperCase().replace(/(.{4})/g, '$1 ').trim();
}

/** Leitweg-ID: coarse address, optional fine address, two check digits (not verified). */
export const LEITWEG_RE = /^\d{2,12}(-[0-9A-Z]{0,30})?-\d{2}$/;
