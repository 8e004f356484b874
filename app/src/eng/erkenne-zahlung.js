// Payment terms after the positions table: cash discounts, the due date, a term in
// days or "immediately". Discounts are read first and blanked, so that their
// "within 10 days" is never taken as the payment term.
import { datumAus } from './notation.js';

const P = '(\\d{1,2}(?:[.,]\\d{1,2})?)\\s*%';
const D = '(\\d{1,3})\\s*(?:Kalender|calendar\\s*)?(?:Tagen|Tage|Tg\\.?|days)';
const W = '(?:innerhalb|binnen|bis\\s*zu|within)\\s*(?:von\\s*)?';
const K = '(?:Skonto|(?:(?:cash|early[\\s-]?payment|prompt[\\s-]?payment)\\s*)?discount)';
const WS = '(?<![\\p{L}\\p{N}])';
const WE = '(?![\\p{L}\\p{N}])';

const MUSTER = [
  { re: new RegExp(`${P}\\s*${K}[^.\\n]{0,40}?${W}${D}`, 'giu'), p: 1, t: 2 },
  { re: new RegExp(`${K}\\s*:?\\s*${P}[\\s\\S]{0,30}?${W}${D}`, 'giu'), p: 1, t: 2 },
  { re: new RegExp(`${W}${D}[^.\\n%]{0,40}?${P}\\s*${K}`, 'giu'), p: 2, t: 1 },
  // "Zahlungsziel: 10 Tage, 2 % Skonto, 30 Tage netto": the days right before the discount.
  { re: new RegExp(`(?<![\\p{L}\\p{N}])${D}\\s*[,:–-]?\\s*${P}\\s*${K}`, 'giu'), p: 2, t: 1 },
  { re: new RegExp(`${WS}(\\d{1,2}(?:\\.\\d{1,2})?)\\s*\\/\\s*(\\d{1,3})\\s*,?\\s*(?:n|net)\\.?\\s*(\\d{1,3})${WE}`, 'giu'), p: 1, t: 2, n: 3 },
];
const BIS_RE = new RegExp(`${P}\\s*${K}`, 'giu');
const BIS_ZIEL = /(?:bis|until|by|before)\s*(?:(?:zum|spätestens)\s*)?/giu;

const TAG_MS = 86400000;
function tageZwischen(von, bis) {
  return Math.round((Date.parse(bis + 'T00:00:00Z') - Date.parse(von + 'T00:00:00Z')) / TAG_MS);
}

function leeren(text, idx, len) {
  return text.slice(0, idx) + ' '.repeat(len) + text.slice(idx + len);
}

const prozentAus = (s) => Number(String(s).replace(',', '.'));

// Matches of "2 % Skonto bis 20.12.2026": the percentage and the end of the match
// including the date that follows one of the target words directly.
function bisTreffer(text) {
  const aus = [];
  BIS_RE.lastIndex = 0;
  let m;
  while ((m = BIS_RE.exec(text))) {
    const start = m.index + m[0].length;
    const fenster = text.slice(start, start + 40);
    const stop = fenster.search(/[.\n]/);
    const bereich = stop >= 0 ? fenster.slice(0, stop) : fenster;
    BIS_ZIEL.lastIndex = 0;
    let z;
    while ((z = BIS_ZIEL.exec(bereich))) {
      const nach = start + z.index + z[0].length;
      const d = datumAus(text.slice(nach, nach + 40));
      if (d && d.idx === 0) {
        aus.push({ idx: m.index, len: nach + d.len - m.index, p: m[1], datum: d.iso });
        break;
      }
      if (z[0].length === 0) BIS_ZIEL.lastIndex++;
    }
  }
  return aus;
}

/** Cash discounts of a text: {liste, ohne} with the matched phrases blanked in `ohne`. */
export function skontoAus(text, datumIso) {
  let t = String(text ?? '');
  const liste = [];
  const nehmen = (treffer) => {
    for (let k = treffer.length - 1; k >= 0; k--) {
      const x = treffer[k];
      if (!(x.prozent > 0 && x.prozent < 100 && x.tage > 0 && x.tage < 366)) continue;
      if (!liste.some((e) => e.prozent === x.prozent && e.tage === x.tage)) {
        liste.push({ prozent: x.prozent, tage: x.tage, netto: x.netto ?? null });
      }
      t = leeren(t, x.idx, x.len);
    }
  };
  for (const mu of MUSTER) {
    const treffer = [];
    mu.re.lastIndex = 0;
    let m;
    while ((m = mu.re.exec(t))) {
      treffer.push({
        idx: m.index, len: m[0].length, prozent: prozentAus(m[mu.p]), tage: Number(m[mu.t]),
        netto: mu.n ? Number(m[mu.n]) : null,
      });
    }
    nehmen(treffer);
  }
  if (datumIso) {
    nehmen(bisTreffer(t).map((x) => ({
      idx: x.idx, len: x.len, prozent: prozentAus(x.p), tage: tageZwischen(datumIso, x.datum), netto: null,
    })));
  }
  liste.sort((a, b) => a.tage - b.tage);
  return { liste, ohne: t };
}

const ZAHLWORT_RE = /zahl|überweis|fällig|begleich|erstatt|gutschreib|pay|paid|due|netto|ohne\s*abzug|skonto|konto|remit|transfer|terms|discount|(?<![\p{L}\p{N}])net\s*\d/iu;

/** The sentences of a paragraph that speak of payment, joined with blanks ("" when none). */
export function zahlSaetze(text) {
  const saetze = String(text ?? '').split(/(?<=[.!?])\s+|\n/);
  return saetze.filter((s) => ZAHLWORT_RE.test(s)).map((s) => s.trim()).filter(Boolean).join(' ');
}

const ZIEL_RE = new RegExp([
  // A colon after the German target words is common ("Fällig am: …") and harmless.
  'zahlbar\\s*(?:bis|am)(?:\\s*zum)?\\s*:?',
  'bis(?:\\s*(?:zum|spätestens))?\\s*:?',
  'spätestens(?:\\s*(?:am|zum|bis))?\\s*:?',
  'fällig(?:\\s*(?:am|bis|zum))?\\s*:?',
  'Zahlungsziel\\s*:?',
  'payment\\s*(?:due|deadline)(?:\\s*(?:date|by|on))?\\s*:?',
  'due(?:\\s*(?:date|by|on))?\\s*:?',
  'payable(?:\\s*(?:by|until|on|before|no\\s+later\\s+than))?\\s*:?',
  'no\\s+later\\s+than',
  '(?<![\\p{L}\\p{N}])by',
].map((a) => '(?:' + a + ')\\s*').join('|'), 'giu');

/** The first target word directly followed by a date: {datum, idx} with idx into text. */
export function zielDatum(text) {
  ZIEL_RE.lastIndex = 0;
  let m;
  while ((m = ZIEL_RE.exec(text))) {
    const nach = m.index + m[0].length;
    const d = datumAus(text.slice(nach, nach + 40));
    if (d && d.idx === 0) return { ...d, idx: nach };
    if (m[0].length === 0) ZIEL_RE.lastIndex++;
  }
  return null;
}

const TAGE_RE = new RegExp([
  '(?:innerhalb(?:\\s*von)?|binnen|within)\\s*(\\d{1,3})\\s*(?:Tagen|Tage|days)',
  '(\\d{1,3})\\s*Tage\\s*netto',
  'Zahlungsziel\\s*:?\\s*(\\d{1,3})\\s*Tage',
  '(?<![\\p{L}\\p{N}])net\\s*(\\d{1,3})(?!\\d)(?:\\s*days)?',
  '(\\d{1,3})\\s*days\\s*net',
  'payment\\s*terms?\\s*:?\\s*(\\d{1,3})\\s*days',
  '(\\d{1,3})\\s*days\\s*(?:from|after|of)\\s*(?:the\\s*)?(?:invoice|receipt)',
].join('|'), 'iu');

/** A payment term in days, or null. */
export function zahlTage(text) {
  const m = TAGE_RE.exec(text);
  if (!m) return null;
  const n = m.slice(1).find((g) => g !== undefined);
  return Number(n);
}

const SOFORT_RE = /sofort|ohne\s*abzug\s*zahlbar|umgehend/i;
// "Der Betrag ist sofort fällig." says the same as "sofort zahlbar".
const SOFORT_MIT_RE = /zahl|überweis|fällig/i;
const SOFORT_EN_RE = /(?:due|payable)\s*:?\s*(?:immediately|upon\s+receipt|on\s+receipt)|immediately\s*(?:due|payable)/i;

export function sofort(text) {
  return (SOFORT_RE.test(text) && SOFORT_MIT_RE.test(text)) || SOFORT_EN_RE.test(text);
}

/**
 * Due date and payment terms from the items after the table. Gives
 * {faellig, faelligTage, zahltext, zahlsatz}, each only when found.
 */
export function zahlungAus(items, tEnd, datumIso, mitSkonto) {
  for (const it of items) {
    if (it.i <= tEnd || it.cont === 'footer') continue;
    const satz = zahlSaetze(it.text);
    if (!satz) continue;
    const suche = mitSkonto ? skontoAus(satz, datumIso).ohne : satz;
    const d = zielDatum(suche);
    if (d) {
      let s = it.text.indexOf(d.raw);
      if (s < 0) s = 0;
      return {
        faellig: { iso: d.iso, it, s, e: s + d.raw.length, lang: d.lang, stil: d.stil },
        zahltext: it, zahlsatz: satz,
      };
    }
    const tage = zahlTage(suche);
    if (tage !== null) return { faelligTage: tage, zahltext: it, zahlsatz: satz };
    if (sofort(suche)) return { faelligTage: 0, zahltext: it, zahlsatz: satz };
  }
  return {};
}
