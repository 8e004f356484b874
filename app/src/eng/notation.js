// Number and date notation of a document: decided once per recognition and then
// used by every reader of amounts, cell numbers and dates in this module.
import * as ER from '../core/index.js';

// "de": 1.234,56 · "en": 1,234.56
export let ZF = 'de';
// slash dates: "dmy" 05/12/2026 or "mdy" 12/05/2026
export let DF = 'dmy';
// whether the slash-date order was decided by the document (a date with a day above 12) or a template
export let DF_BELEGT = false;

// Templates store the decision of their sample and put it back in force when filling.
export function setzeFormate(formate) {
  if (formate && (formate.zf === 'de' || formate.zf === 'en')) ZF = formate.zf;
  if (formate && (formate.df === 'dmy' || formate.df === 'mdy')) { DF = formate.df; DF_BELEGT = true; }
  return { zf: ZF, df: DF };
}

const BELEG_DE = /(?<![\d.,])\d{1,3}(?:\.\d{3})*,\d{2}(?!\d|[.,]\d)/g;
const BELEG_EN = /(?<![\d.,])\d{1,3}(?:,\d{3})*\.\d{2}(?!\d|[.,]\d)/g;
const SCHRAEG = /(?<![\d/])(\d{1,2})\/(\d{1,2})\/(\d{4}|\d{2})(?![\d/])/g;

function zaehle(re, text) {
  re.lastIndex = 0;
  let n = 0;
  while (re.exec(text)) n++;
  return n;
}

export function formateErkennen(text) {
  const t = String(text ?? '');
  const de = zaehle(BELEG_DE, t);
  const en = zaehle(BELEG_EN, t);
  ZF = en > de ? 'en' : 'de';
  let dmy = 0, mdy = 0, m;
  SCHRAEG.lastIndex = 0;
  while ((m = SCHRAEG.exec(t))) {
    const a = +m[1], b = +m[2];
    if (a > 12 && b <= 12) dmy++;
    else if (b > 12 && a <= 12) mdy++;
  }
  DF = mdy > dmy ? 'mdy' : 'dmy';
  DF_BELEGT = mdy + dmy > 0;
  return { zf: ZF, df: DF };
}

const MONATSLISTE = [
  ['januar', 'jänner', 'january', 'jan', 'jän'],
  ['februar', 'february', 'feb', 'febr'],
  ['märz', 'maerz', 'march', 'mär', 'mrz', 'mar'],
  ['april', 'apr'],
  ['mai', 'may'],
  ['juni', 'june', 'jun'],
  ['juli', 'july', 'jul'],
  ['august', 'aug'],
  ['september', 'sep', 'sept'],
  ['oktober', 'october', 'okt', 'oct'],
  ['november', 'nov'],
  ['dezember', 'december', 'dez', 'dec'],
];
export const MONATE = Object.freeze(Object.fromEntries(
  MONATSLISTE.flatMap((keys, k) => keys.map((key) => [key, k + 1]))));
const MONAT_EN = new Set(['january', 'february', 'march', 'may', 'june', 'july', 'october', 'december', 'mar', 'oct', 'dec']);
const MONAT_DE = new Set(['januar', 'jänner', 'jän', 'februar', 'febr', 'märz', 'maerz', 'mai', 'juni', 'juli', 'oktober', 'dezember', 'mär', 'mrz', 'okt', 'dez']);

function monatSchluessel(wort) {
  return String(wort).toLowerCase().replace(/\.$/, '');
}
function monatEnglisch(wort) {
  const k = monatSchluessel(wort);
  if (MONAT_EN.has(k)) return true;
  if (MONAT_DE.has(k)) return false;
  return ZF === 'en';
}

const MW = '[A-Za-zÄÖÜäöüé]{3,9}\\.?';
const ORD = '(?:st|nd|rd|th)?';
export const DATUM_RE = new RegExp([
  '(\\d{1,2})\\.\\s?(\\d{1,2})\\.\\s?(\\d{4}|\\d{2})(?!\\d)',
  `(?<!\\d)(\\d{1,2})${ORD}\\.?[\\s-]*(${MW})[\\s,-]+(\\d{4})(?!\\d)`,
  '(\\d{4})-(\\d{2})-(\\d{2})(?!\\d)',
  `(${MW})\\s+(\\d{1,2})${ORD},?\\s+(\\d{4})(?!\\d)`,
  '(?<![\\d/])(\\d{1,2})\\/(\\d{1,2})\\/(\\d{4}|\\d{2})(?![\\d/])',
].map((a) => '(?:' + a + ')').join('|'), 'gi');

const z2 = (n) => String(n).padStart(2, '0');

// One match of DATUM_RE as a date record, or null when it is no valid date.
export function datumBau(m) {
  let tag, monat, jahr, stil, lang = false, zweideutig = false;
  if (m[1] !== undefined) {
    tag = +m[1]; monat = +m[2]; jahr = +m[3]; stil = 'kurz';
  } else if (m[4] !== undefined) {
    tag = +m[4]; monat = MONATE[monatSchluessel(m[5])]; jahr = +m[6]; lang = true;
    stil = monatEnglisch(m[5]) ? 'en-lang' : 'lang';
  } else if (m[7] !== undefined) {
    jahr = +m[7]; monat = +m[8]; tag = +m[9]; stil = 'iso';
  } else if (m[10] !== undefined) {
    monat = MONATE[monatSchluessel(m[10])]; tag = +m[11]; jahr = +m[12]; lang = true; stil = 'en-us';
  } else {
    const a = +m[13], b = +m[14];
    jahr = +m[15];
    if (a <= 12 && (b > 12 || DF === 'mdy')) { monat = a; tag = b; stil = 'mdy'; } else { tag = a; monat = b; stil = 'dmy'; }
    // 12/05/2026 in a document that nowhere shows its order: 12 May or 5 December
    if (a <= 12 && b <= 12 && a !== b && !DF_BELEGT) zweideutig = true;
  }
  const jahrText = m[3] ?? m[15];
  if (jahrText !== undefined && jahrText.length === 2) jahr += 2000;
  if (!(monat >= 1 && monat <= 12) || !(tag >= 1 && tag <= 31) || !(jahr >= 1990 && jahr <= 2100)) return null;
  return { iso: `${jahr}-${z2(monat)}-${z2(tag)}`, idx: m.index, len: m[0].length, lang, stil, raw: m[0], ...(zweideutig ? { zweideutig } : {}) };
}

/** Does the calendar have this day? "2026-02-31" is written like a date but is none. */
export function gibtEs(iso) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(iso ?? ''));
  if (!m) return false;
  const tage = new Date(Date.UTC(Number(m[1]), Number(m[2]), 0)).getUTCDate();
  return Number(m[3]) >= 1 && Number(m[3]) <= tage;
}

export const E_DATUM_UNMOEGLICH = (raw, iso) => {
  const [j, mo] = iso.split('-').map(Number);
  const tage = new Date(Date.UTC(j, mo, 0)).getUTCDate();
  return `Das Datum „${raw}“ gibt es nicht: Der Monat ${String(mo).padStart(2, '0')}/${j} hat nur ${tage} Tage. Bitte das Datum in der Rechnung korrigieren.`;
};

export const E_DATUM_ZWEIDEUTIG = (raw) => {
  const [a, b, j] = raw.split('/').map(Number);
  const jahr = j < 100 ? 2000 + j : j;
  return `Das Datum „${raw}“ ist nicht eindeutig: ${a}.${b}.${jahr} oder ${b}.${a}.${jahr}. Bitte Datumsangaben mit Punkten (TT.MM.JJJJ) oder mit dem Monatsnamen schreiben.`;
};

export function alleDaten(text) {
  const t = String(text ?? '');
  const re = new RegExp(DATUM_RE.source, 'gi');
  const aus = [];
  let m;
  while ((m = re.exec(t))) {
    const d = datumBau(m);
    if (d) aus.push(d);
  }
  return aus;
}

export function datumAus(text) {
  return alleDaten(text)[0] ?? null;
}

// An amount begins where a run of digits begins: a match that starts inside a run
// would only cut a wrong amount out of it, and trying every position of a long
// run is quadratic.
const ZAHL_DE = '-?(?<!\\d)(?:\\d{1,3}(?:[. \\u202F]\\d{3})*|\\d+),\\d{2}';
const ZAHL_EN = '-?(?<!\\d)(?:\\d{1,3}(?:[, \\u202F]\\d{3})*|\\d+)\\.\\d{2}';
const betragRe = (zahl) => `(?:(EUR|€)\\s?)?(${zahl})(?!\\d|[.,]\\d)(?:\\s?(€|EUR))?`;
export const BETRAG_DE = new RegExp(betragRe(ZAHL_DE), 'g');
export const BETRAG_EN = new RegExp(betragRe(ZAHL_EN), 'g');

// Number text as written → text parseDec reads: grouping gone, decimal point.
export function zahlNorm(num, zf = ZF) {
  const t = String(num).replace(/[ \u202F]/g, '');
  return zf === 'en' ? t.replace(/,/g, '') : t.replace(/\./g, '').replace(',', '.');
}

export function betraege(text) {
  const t = String(text ?? '');
  const re = new RegExp((ZF === 'en' ? BETRAG_EN : BETRAG_DE).source, 'g');
  const aus = [];
  let m;
  while ((m = re.exec(t))) {
    const v = ER.parseDec(zahlNorm(m[2]));
    if (!Number.isFinite(v)) continue;
    aus.push({ v, idx: m.index, len: m[0].length, num: m[2], pre: m[1] ?? '', suf: m[3] ?? '' });
  }
  return aus;
}

export function letzterBetrag(text) {
  const b = betraege(text);
  return b.length ? b[b.length - 1] : null;
}

export function maxBetrag(text) {
  let best = null;
  for (const b of betraege(text)) if (!best || Math.abs(b.v) > Math.abs(best.v)) best = b;
  return best;
}

const EN_ZAHL = /^-?(?:\d{1,3}(?:,\d{3})+(?:\.\d+)?|\d+(?:\.\d+)?)$/;
const DE_ZAHL = /^-?(?:\d{1,3}(?:\.\d{3})+(?:,\d+)?|\d+(?:,\d+)?|\d+(?:\.\d+)?)$/;

// A cell's text as a plain number (currency allowed, no unit text), else NaN.
export function zahl(text) {
  const t = String(text ?? '').trim()
    .replace(/\s?(?:€|eur)$/i, '')
    .replace(/^(?:€|eur)\s?/i, '');
  if (ZF === 'en') return EN_ZAHL.test(t) ? Number(t.replace(/,/g, '')) : NaN;
  return DE_ZAHL.test(t) ? ER.parseDec(t) : NaN;
}
