// Payment terms after the positions table: cash discounts, the due date, a term in
// days or "immediately". Discounts are read first and blanked, so that their
// "within 10 days" is never taken as the payment term.
import { datumAus } from './notation.js';
import { imFuss } from './modell.js';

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

const ZAHLWORT_RE = /zahl|überweis|fällig|begleich|erstatt|gutschreib|pay|paid|due|netto|ohne\s*abzug|skonto|konto|remit|transfer|terms|discount|(?<![\p{L}\p{N}])net\s*\d{1,3}(?!\d|[.,]\d)/iu;

// The sentences that speak of payment, each with its place in the paragraph.
function zahlSaetzeMitStelle(text) {
  const t = String(text ?? '');
  const aus = [];
  const TRENN = /(?<=[.!?])\s+|\n/g;
  let ab = 0;
  const nimm = (bis) => {
    const roh = t.slice(ab, bis);
    const satz = roh.trim();
    if (satz && ZAHLWORT_RE.test(roh)) aus.push({ s: ab + roh.indexOf(satz), text: satz });
  };
  let m;
  while ((m = TRENN.exec(t))) {
    nimm(m.index);
    ab = m.index + m[0].length;
    if (m[0].length === 0) TRENN.lastIndex++;
  }
  nimm(t.length);
  return aus;
}

/** The sentences of a paragraph that speak of payment, joined with blanks ("" when none). */
export function zahlSaetze(text) {
  return zahlSaetzeMitStelle(text).map((x) => x.text).join(' ');
}

// A place in the joined payment sentences as a place in the paragraph.
function stelleImText(saetze, idx) {
  let ab = 0;
  for (const x of saetze) {
    if (idx < ab + x.text.length) return x.s + Math.max(0, idx - ab);
    ab += x.text.length + 1;
  }
  return -1;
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

/**
 * The first target word directly followed by a date: {datum, idx} with idx into text.
 * A date before the invoice date is no due date ("Leistung vom 01.11. bis 30.11.2026,
 * zahlbar innerhalb von 14 Tagen"): the search goes on after it.
 */
export function zielDatum(text, datumIso = null) {
  ZIEL_RE.lastIndex = 0;
  let m;
  while ((m = ZIEL_RE.exec(text))) {
    const nach = m.index + m[0].length;
    const d = datumAus(text.slice(nach, nach + 40));
    if (d && d.idx === 0 && !(datumIso && d.iso < datumIso)) return { ...d, idx: nach };
    if (m[0].length === 0) ZIEL_RE.lastIndex++;
  }
  return null;
}

const TAGE_RE = new RegExp([
  '(?:innerhalb(?:\\s*von)?|binnen|within)\\s*(\\d{1,3})\\s*(?:Tagen|Tage|days)',
  '(\\d{1,3})\\s*Tage\\s*netto',
  'Zahlungsziel\\s*:?\\s*(\\d{1,3})\\s*Tage',
  // "net 30", but not the amount of "Total net 2.992,00 €"
  '(?<![\\p{L}\\p{N}])net\\s*(\\d{1,3})(?!\\d|[.,]\\d)(?:\\s*days)?',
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
    if (it.i <= tEnd || imFuss(it)) continue;
    const saetze = zahlSaetzeMitStelle(it.text);
    const satz = saetze.map((x) => x.text).join(' ');
    if (!satz) continue;
    const suche = mitSkonto ? skontoAus(satz, datumIso).ohne : satz;
    const d = zielDatum(suche, datumIso);
    if (d) {
      // The offsets point at the date itself, not at an earlier one with the same text.
      let s = stelleImText(saetze, d.idx);
      if (s < 0 || it.text.slice(s, s + d.raw.length) !== d.raw) s = Math.max(0, it.text.indexOf(d.raw));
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

// ---------------------------------------------------------------- direct debit

// An invoice announcing that the amount is collected from the buyer's account is a
// direct debit, not a transfer: the e-invoice must not tell the buyer to transfer money
// that is debited anyway (erkenne-zahlart.js reads the mandate and the accounts).

const WA = '(?<![\\p{L}\\p{N}])';
const WZ = '(?![\\p{L}])';
// "Lastschrift" at a word start ("Rücklastschrift" is a fee, not a way of payment),
// also as SEPA-, Basis- or Firmenlastschrift.
const LS = `${WA}(?:SEPA[\\s-]*)?(?:(?:Basis|Firmen|Kern)-?)?lastschrift`;
const rx = (s) => new RegExp(s, 'iu');
// The way of payment named outright.
const ART_RE = [
  rx(`${LS}(?:einzug|einzugsverfahren|verfahren)`),
  rx(`${WA}(?:Bankeinzug|Abbuchungsverfahren|Einzugsverfahren)`),
  rx(`${WA}Einzug\\s+(?:des|der|vom|von)\\s+(?:\\p{L}+\\s+){0,2}?\\p{L}*(?:betrag|betrags|beitrag|beitrags|summe|konto|kontos)${WZ}`),
  rx(`${WA}(?:per|mittels|durch|via|über|im\\s+Wege\\s+der|mit\\s+(?:der|einer))\\s+${LS}`),
  rx(`${WA}(?:Zahlungsart|Zahlart|Zahlweise|Zahlungsweise|Zahlungsmittel|Zahlung)\\s*:?\\s*${LS}`),
  rx(`${LS}\\p{L}*\\s+(?:\\p{L}+\\s+){0,6}?(?:erfolgt|erfolgen|ausgeführt|eingereicht)${WZ}`),
  rx(`${WA}direct[\\s-]*debit`),
  rx(`${WA}(?:be|been|is|are)\\s+debited${WZ}`),
];
// Collecting verbs. "abbuchen" says nothing else: it counts when the sentence speaks of
// an amount, an account or a debit. "einziehen" is also what a builder does with a wall
// ("Für das Einziehen der Trennwand berechnen wir den Betrag …"): it counts beside an
// account, a debit or a mandate, or after the amount it collects ("Der Betrag wird …
// eingezogen"), and in the separable form only when its clause names what is collected.
const ABBUCHEN_RE = rx(`${WA}(?:abgebucht|abbuchen|abzubuchen|Abbuchung)${WZ}`);
const EINZIEHEN_RE = rx(`${WA}(?:eingezogen|einziehen|einzuziehen)${WZ}`);
const ZIEHEN_EIN_RE = rx(`${WA}(?:ziehen|zieht)${WZ}.*${WA}ein\\s*[.!]?\\s*$`);
const BUCHEN_AB_RE = rx(`${WA}(?:buchen|bucht)${WZ}.*${WA}ab\\s*[.!]?\\s*$`);
const BETRAG = '\\p{L}*betrag|\\p{L}*beitrag|\\p{L}*summe|\\p{L}*rechnung|forderung';
const KONTO = `\\p{L}*konto|kontos|${LS.slice(WA.length)}\\p{L}*|\\p{L}*mandat\\p{L}*`;
const WORUM_RE = rx(`${WA}(?:${BETRAG}|${KONTO})${WZ}`);
const KONTO_LS_RE = rx(`${WA}(?:${KONTO})${WZ}`);
// Before "eingezogen" only the amount itself: "Rechnung für das Einziehen der Decke" and
// "die Forderung bei der Gegenseite eingezogen" (a collection agency's work) are no debit.
const BETRAG_VOR_RE = rx(`${WA}(?:\\p{L}*betrag|\\p{L}*beitrag|\\p{L}*summe)${WZ}`);
const BELASTET_RE = rx(`${WA}belast(?:et|en|ung)${WZ}`);
const KONTO_RE = rx('konto|kontos');
const DEIN_KONTO_RE = rx(`${WA}your\\s+(?:bank\\s+)?account${WZ}`);
const EN_VERB_RE = rx(`${WA}(?:debit|debits|debited|debiting|collect|collects|collected|collecting)${WZ}`);
// "keine Lastschrift", "nicht per Lastschrift", "will not be debited": said in the same clause.
// "Invoice no. 4711" is no denial.
const NEIN_RE = rx(`${WA}(?:kein|keine|keinen|keinem|keiner|nicht|statt|anstatt|anstelle|not|instead|never|cannot)${WZ}|${WA}no(?![\\p{L}.#:]|\\s*\\d)|n[’']t${WZ}`);
// A denial of the transfer is none of the debit: "Statt einer Überweisung ziehen wir den
// Betrag ein", "… abgebucht und muss nicht überwiesen werden", "do not transfer".
const NEIN_UEBERWEISUNG_RE = new RegExp(`(?:${NEIN_RE.source})(?:\\s+\\S+){0,3}?\\s+(?:überweis|überwies|transfer|bezahl|remit|wire)\\p{L}*`, 'giu');
// An offer announces nothing ("Auf Wunsch ziehen wir den Betrag ein", "Direct debit is
// possible"), within its clause: "…, bei Fragen können Sie gerne anrufen" does not take
// back a debit. A condition holds for its whole sentence ("Falls Sie am Lastschrift-
// verfahren teilnehmen, wird der Betrag abgebucht"). "Auf Ihren Wunsch" is what the buyer
// asked for, and stays an announcement.
const ANGEBOT_RE = rx(`${WA}(?:möglich|auf\\s+Wunsch|können|könnten|kann|könnte|gern|gerne|bieten|bietet|angeboten|wünschen|wünscht|optional|alternativ|can|could|possible|request|offer|offers|prefer|option|accept|accepted)${WZ}`);
const BEDINGUNG_RE = rx(`${WA}(?:wenn|falls|sofern|sollten|sollte|if|unless)${WZ}`);

function kuendigtAn(teil, satz) {
  if (ART_RE.some((r) => r.test(teil))) return true;
  if (ABBUCHEN_RE.test(teil) && WORUM_RE.test(satz)) return true;
  const ein = EINZIEHEN_RE.exec(teil);
  if (ein && (KONTO_LS_RE.test(satz) || BETRAG_VOR_RE.test(teil.slice(0, ein.index)))) return true;
  if (ZIEHEN_EIN_RE.test(teil) && WORUM_RE.test(teil)) return true;
  if (BUCHEN_AB_RE.test(teil) && WORUM_RE.test(satz)) return true;
  if (BELASTET_RE.test(teil) && KONTO_RE.test(teil)) return true;
  return EN_VERB_RE.test(teil) && DEIN_KONTO_RE.test(teil);
}

/**
 * The first sentence of a text that announces a direct debit of the buyer's account,
 * white space collapsed and cut to 120 characters, or null.
 */
export function lastschriftSatz(text) {
  const t = String(text ?? '');
  // Sentences end at a line break or at ".", "!" or "?" before a capital; "Nr. 4711" and
  // "am 15.12. ab" stay in their sentence.
  for (const roh of t.split(/\n|(?<=[.!?])\s+(?=\p{Lu})/u)) {
    const satz = roh.replace(/\s+/g, ' ').trim();
    if (!satz || BEDINGUNG_RE.test(satz)) continue;
    // A clause longer than any sentence of a letter is no sentence; the patterns that
    // look for the end of a clause stay linear that way.
    const teile = satz.split(/[,;]\s+|\s+[–—-]\s+/).filter((teil) => teil.length <= 1000);
    const gilt = (teil) => !ANGEBOT_RE.test(teil) && !NEIN_RE.test(teil.replace(NEIN_UEBERWEISUNG_RE, ' '));
    if (teile.some((teil) => gilt(teil) && kuendigtAn(teil, satz))) {
      return satz.length > 120 ? satz.slice(0, 119).trimEnd() + '…' : satz;
    }
  }
  return null;
}
