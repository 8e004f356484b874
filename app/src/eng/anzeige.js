// How Excel shows a stored number under its format code, always in German notation.

// Sections of a format code, split at ";" outside quotes and brackets.
function abschnitte(code) {
  const aus = [];
  let cur = '', q = false, br = false;
  for (let i = 0; i < code.length; i++) {
    const ch = code[i];
    if (ch === '\\' && !q && i + 1 < code.length) { cur += ch + code[++i]; continue; }
    if (ch === '"') q = !q;
    else if (!q && ch === '[') br = true;
    else if (!q && ch === ']') br = false;
    if (ch === ';' && !q && !br) { aus.push(cur); cur = ''; continue; }
    cur += ch;
  }
  aus.push(cur);
  return aus;
}

function bereinigt(abschnitt) {
  return abschnitt.replace(/"[^"]*"?/g, '').replace(/\[[^\]]*\]?/g, '').replace(/\\./g, '').replace(/_./g, '');
}

const z2 = (n) => String(n).padStart(2, '0');

export function serienAlsDatum(wert, datum1904) {
  const ms = Math.round((wert + (datum1904 ? 1462 : 0) - 25569) * 86400000);
  const d = new Date(ms);
  if (Number.isNaN(d.getTime())) return null;
  return `${z2(d.getUTCDate())}.${z2(d.getUTCMonth() + 1)}.${d.getUTCFullYear()}`;
}

// German digits with k decimals; the value is taken at Excel's 15 significant digits first.
export function deutschZahl(betrag, k, gruppe) {
  const v = Number(Math.abs(betrag).toPrecision(15));
  return new Intl.NumberFormat('de-DE', {
    minimumFractionDigits: k, maximumFractionDigits: k, useGrouping: gruppe, roundingMode: 'halfExpand',
  }).format(v);
}

// A time or a duration ("h:mm", "[h]:mm", "hh:mm:ss"): a fraction of a day as hours and
// minutes; in brackets the hours run on past 24, as in a time sheet.
function uhrzeit(v, abschnitt) {
  const ohneText = abschnitt.replace(/"[^"]*"?/g, '').replace(/\\./g, '').replace(/_./g, '');
  if (!/^\s*(?:\[h+\]|h+):mm(?::ss)?\s*(?:\[[^\]]*\])?\s*$/i.test(ohneText.replace(/\[\$[^\]]*\]/g, ''))) return null;
  const sekunden = Math.round(Math.abs(v) * 86400);
  let h = Math.floor(sekunden / 3600);
  if (!/\[h+\]/i.test(ohneText)) h %= 24;
  const mm = z2(Math.floor((sekunden % 3600) / 60));
  const ss = /:ss/i.test(ohneText) ? ':' + z2(sekunden % 60) : '';
  const hh = /h{2}/i.test(ohneText) ? z2(h) : String(h);
  return (v < 0 ? '-' : '') + `${hh}:${mm}${ss}`;
}

const ZWOELF_STELLEN = new Intl.NumberFormat('en-US', { maximumSignificantDigits: 12, useGrouping: false, roundingMode: 'halfExpand' });

export function anzeige(wert, code, datum1904 = false) {
  const text = wert === undefined || wert === null ? '' : String(wert);
  if (text.trim() === '') return text;
  const v = Number(text);
  if (!Number.isFinite(v)) return text;
  const teile = abschnitte(code == null || code === '' ? 'General' : String(code));
  const abschnitt = v < 0 && teile.length > 1 ? teile[1] : teile[0];
  const sauber = bereinigt(abschnitt);
  const general = abschnitt.trim().toLowerCase() === 'general';
  const zeit = uhrzeit(v, abschnitt);
  if (zeit !== null) return zeit;
  if (!general && /[dmy]/i.test(sauber)) return serienAlsDatum(v, datum1904) ?? text;
  if (general || !/[0#?]/.test(sauber)) {
    // plain digits, never an exponent (1e21, 1e-7 are written out as Excel's cell shows them)
    if (Number.isInteger(v)) return BigInt(v).toString();
    return ZWOELF_STELLEN.format(v).replace('.', ',');
  }
  const pct = sauber.includes('%');
  const w = pct ? v * 100 : v;
  const punkt = sauber.indexOf('.');
  const k = punkt < 0 ? 0 : Math.min(20, (/^[0#?]*/.exec(sauber.slice(punkt + 1)) ?? [''])[0].length);
  const gruppe = /[0#?],[0#?]/.test(sauber);
  let aus = deutschZahl(w, k, gruppe);
  if (w < 0 && Math.abs(w) >= 0.5 * 10 ** -k) aus = '-' + aus;
  if (pct) aus += ' %';
  if (/€|EUR|\[\$€/.test(abschnitt)) aus += ' €';
  return aus;
}
