// The service period: a range of dates, a shortened range ("01.–30.11.2026"), one date under
// a service-date label, a month or a range of months or calendar weeks under such a label, or
// the clause that the invoice date is the service date.
import { alleDaten, datumAus, MONATE } from './notation.js';
import { findeFeld } from './erkenne-felder.js';
import { imFuss } from './modell.js';

const BIS_RE = /^\s*(?:bis\s*zum|bis|–|—|-|to|until|till|through|thru)\s*$/i;

function zeitraumBereich(items) {
  for (const it of items) {
    if (imFuss(it)) continue;
    const d = alleDaten(it.text);
    for (let k = 0; k + 1 < d.length; k++) {
      const a = d[k], b = d[k + 1];
      const zw = it.text.slice(a.idx + a.len, b.idx);
      if (BIS_RE.test(zw) && a.iso <= b.iso) {
        return {
          von: { iso: a.iso, it, s: a.idx, e: a.idx + a.len, stil: a.stil },
          bis: { iso: b.iso, it, s: b.idx, e: b.idx + b.len, stil: b.stil },
        };
      }
    }
  }
  return null;
}

// "01.–30.11.2026" and "01.11.–15.12.2026": the first date without its year (or month).
const KURZ_BEREICH_RE = /(?<![\d.])(\d{1,2})\.(?:(\d{1,2})\.)?\s*(?:–|—|-|bis)\s*((\d{1,2})\.\s?(\d{1,2})\.\s?(\d{4}|\d{2}))(?!\d)/g;

function zeitraumKurz(items) {
  for (const it of items) {
    if (imFuss(it)) continue;
    KURZ_BEREICH_RE.lastIndex = 0;
    let m;
    while ((m = KURZ_BEREICH_RE.exec(it.text))) {
      const bis = datumAus(m[3]);
      if (!bis || bis.idx !== 0) continue;
      const [jahr, monatBis] = bis.iso.split('-');
      const monat = m[2] !== undefined ? Number(m[2]) : Number(monatBis);
      const tag = Number(m[1]);
      const von = `${jahr}-${z2(monat)}-${z2(tag)}`;
      const gueltig = monat >= 1 && monat <= 12 && tag >= 1 && tag <= new Date(Date.UTC(Number(jahr), monat, 0)).getUTCDate();
      if (!gueltig || von > bis.iso) continue;
      const s = m.index, e2 = m.index + m[0].length;
      return {
        von: { iso: von, it, s, e: s + m[1].length + 1 + (m[2] !== undefined ? m[2].length + 1 : 0), stil: 'kurz' },
        bis: { iso: bis.iso, it, s: e2 - m[3].length, e: e2, stil: 'kurz' },
      };
    }
  }
  return null;
}

// Between the parts of a label: blanks, dots and hyphens in any mix ("Leistungs-Datum").
const T = '[\\s.\\-]*';
const LEISTUNG_LABEL_RE = new RegExp([
  `Leistungs${T}datum`, `Leistungs${T}zeitraum`, `Leistungs${T}zeit`, `Liefer${T}datum`, `Liefer${T}zeitraum`, 'Lieferung am', 'Leistung am',
  `Liefer${T}tag`, `Leistungs${T}tag`, 'Tag der (?:Lieferung|Leistung)', 'Datum der (?:Lieferung|Leistung)',
  // the day the goods left: dispatch and shipping dates are the delivery date
  `Versand${T}datum`, `Versand${T}tag`, 'Versand am', 'versandt am', 'versendet am', `Auslieferungs${T}datum`, 'Auslieferung am',
  `Dispatch${T}date`, 'Date of dispatch', 'Dispatched on', 'Shipped on', `Ship${T}date`, `Shipment${T}date`, 'Date shipped', 'Delivered on',
  'Service\\s*date', 'Service\\s*period', 'Period\\s*of\\s*service', 'Period\\s*of\\s*performance', 'Period\\s*of\\s*supply',
  'Performance\\s*date', 'Performance\\s*period', 'Delivery\\s*date', 'Date\\s*of\\s*supply', 'Date\\s*of\\s*delivery',
  'Date\\s*of\\s*service', 'Date\\s*of\\s*performance', 'Supply\\s*date', 'Shipping\\s*date',
  // Craftsmen and translators write the date of the work in these words.
  'Ausführungsdatum', 'Ausführungszeitraum', 'Ausführung am', 'ausgeführt am', 'geliefert am', 'erbracht am',
].join('|'), 'i');

const MONAT_LABEL = [`Leistungs${T}monat`, `Leistungs${T}zeitraum`, `Abrechnungs${T}monat`, `Abrechnungs${T}zeitraum`, 'Service\\s*period',
  'Service\\s*month', 'Billing\\s*period', 'Billing\\s*month', 'Period\\s*of\\s*service', 'Period\\s*of\\s*performance',
  'Performance\\s*period'].join('|');
const z2 = (n) => String(n).padStart(2, '0');
const letzterTag = (jahr, monat) => new Date(Date.UTC(jahr, monat, 0)).getUTCDate();

// Months and calendar weeks as the value of a service-date label, alone or as a range:
// "November 2026", "Nov. 2026", "11/2026", "11.2026", "November – Dezember 2026",
// "Nov.–Dez. 2026", "Dez. 2026 – Jan. 2027", "11–12/2026", "11/2026 – 01/2027", "KW 45/2026",
// "KW 45–48/2026", "KW 52/2026 – KW 2/2027". A range runs from the first day of its first
// month (the Monday of its first week) to the last day of its last month (Sunday of its last week).
const BIS = '\\s*(?:–|—|-|bis(?:\\s*(?:zum|einschl\\.?|einschließlich))?|to|until|through|thru)\\s*';
const JAHR = '(\\d{4})';
const NAME = '([A-Za-zÄÖÜäöüé]{3,9})\\.?';
const NUM = '(\\d{1,2})';
// German calendar weeks are ISO weeks; an English "week 45" may count from Sunday: not read.
const KW = '(?:KW|Kalenderwoche|Kal\\.?\\s*-?\\s*Wo(?:che)?\\.?|Woche)\\s*';
const VOR_JAHR = '\\s*[\\s,/.-]\\s*';
// what may not follow a value: more figures, or a range whose end was not read
const ENDE = '(?![\\d./]|\\s*(?:[-–—]|bis\\b|to\\b|until\\b|through\\b|thru\\b))';
const FORMEN = [
  ['name', new RegExp(`^[\\s:]*${NAME}(?:${VOR_JAHR}${JAHR})?(?:${BIS}${NAME})?${VOR_JAHR}${JAHR}${ENDE}`, 'i')],
  ['zahl', new RegExp(`^[\\s:]*${NUM}(?:\\s*[/.]\\s*${JAHR})?(?:${BIS}${NUM})?\\s*[/.]\\s*${JAHR}${ENDE}`, 'i')],
  ['woche', new RegExp(`^[\\s:]*${KW}${NUM}(?:\\s*[/.,]?\\s*${JAHR})?(?:${BIS}(?:${KW})?${NUM})?\\s*[/.,]?\\s*${JAHR}${ENDE}`, 'i')],
];

// The Monday of an ISO calendar week (week 1 holds 4 January).
function montag(jahr, woche) {
  const j4 = new Date(Date.UTC(jahr, 0, 4));
  return new Date(Date.UTC(jahr, 0, 4 - ((j4.getUTCDay() + 6) % 7) + 7 * (woche - 1)));
}
const wochenIm = (jahr) => Math.round((Date.UTC(jahr, 11, 28) - montag(jahr, 1).getTime()) / 604800000) + 1;
const isoTag = (d) => d.toISOString().slice(0, 10);

/** {von, bis, len} of the period at the start of `text` (ISO dates), or null. */
export function zeitWert(text) {
  for (const [art, re] of FORMEN) {
    const m = re.exec(text);
    if (!m) continue;
    const teil = (x) => (art === 'name' ? MONATE[x.toLowerCase()] : Number(x));
    const a = teil(m[1]);
    const b = m[3] !== undefined ? teil(m[3]) : a;
    const jahrBis = Number(m[4]);
    // "Dezember – Januar 2027" runs backwards within one year: refused below, not guessed
    const jahrVon = m[2] !== undefined ? Number(m[2]) : jahrBis;
    if (!Number.isInteger(a) || !Number.isInteger(b)) continue;
    if (!(jahrVon >= 1990 && jahrBis <= 2100)) return null;
    let von, bis;
    if (art === 'woche') {
      if (a < 1 || b < 1 || a > wochenIm(jahrVon) || b > wochenIm(jahrBis)) return null;
      von = isoTag(montag(jahrVon, a));
      bis = isoTag(new Date(montag(jahrBis, b).getTime() + 6 * 86400000));
    } else {
      if (a < 1 || a > 12 || b < 1 || b > 12) return null;
      von = `${jahrVon}-${z2(a)}-01`;
      bis = `${jahrBis}-${z2(b)}-${z2(letzterTag(jahrBis, b))}`;
    }
    return von <= bis ? { von, bis, len: m[0].length } : null;
  }
  return null;
}

const MONAT_IM_LABEL_RE = new RegExp(`${LEISTUNG_LABEL_RE.source}|${MONAT_LABEL}`, 'i');

// The places a label's value may stand: after it, in the cells to its right (joined), in the
// cell below, in the next paragraph of the same place.
function wertOrte(it, m, items, tables) {
  const orte = [{ it, s: m.index + m[0].length, text: it.text.slice(m.index + m[0].length) }];
  const tab = it.ti !== undefined && it.ti !== null ? tables[it.ti] : null;
  if (tab) {
    const rechts = tab.rows[it.ri].cells.slice(it.ci + 1).flatMap((c) => c.paras).filter((p) => p.text.trim());
    if (rechts.length) orte.push({ it: rechts[0], s: 0, text: rechts.map((p) => p.text.trim()).join(' ') });
    for (let r = it.ri + 1; r <= it.ri + 2 && r < tab.rows.length; r++) {
      const ps = tab.rows[r].cells[it.ci]?.paras.filter((p) => p.text.trim()) ?? [];
      if (ps.length) { orte.push({ it: ps[0], s: 0, text: ps.map((p) => p.text.trim()).join(' ') }); break; }
    }
  }
  for (let k = it.i + 1; k <= it.i + 2 && k < items.length; k++) {
    const n = items[k];
    if (!n.text.trim()) continue;
    if (n.cont === it.cont && (n.box ?? null) === (it.box ?? null) && (!tab || (n.ti === it.ti && n.ri === it.ri && n.ci === it.ci))) {
      orte.push({ it: n, s: 0, text: n.text });
    }
    break;
  }
  return orte;
}

const bereich = (w, it, s, e) => ({ von: { iso: w.von, it, s, e, monat: true }, bis: { iso: w.bis, it, s, e, monat: true } });

// The value in a place of its own (cells to the right, the cell below, the next paragraph,
// or the rest of the label's line): the period and nothing else.
function monatUnterLabel(items, tables) {
  for (const it of items) {
    if (imFuss(it)) continue;
    const m = MONAT_IM_LABEL_RE.exec(it.text);
    if (!m) continue;
    for (const o of wertOrte(it, m, items, tables)) {
      const w = zeitWert(o.text);
      if (w && !o.text.slice(w.len).trim()) return bereich(w, o.it, o.s, o.s + o.text.trimEnd().length);
    }
  }
  return null;
}

// A period label with the month (or months, or weeks) right after it, text may follow.
const MONAT_RE = new RegExp(`(?:${MONAT_LABEL})\\s*:?\\s*`, 'gi');
function zeitraumMonat(items) {
  for (const it of items) {
    if (imFuss(it)) continue;
    MONAT_RE.lastIndex = 0;
    let m;
    while ((m = MONAT_RE.exec(it.text))) {
      const s = m.index + m[0].length;
      const w = zeitWert(it.text.slice(s));
      if (w) return bereich(w, it, m.index, s + w.len);
    }
  }
  return null;
}

const KLAUSEL_RE = [
  /(?:liefer|leistungs)(?:datum|zeitpunkt)[^.]{0,80}?(?:entspricht|gleich|identisch|=)[^.]{0,20}?rechnungsdatum/i,
  /rechnungsdatum[^.]{0,30}?(?:entspricht|gleich|gilt als)[^.]{0,20}?(?:liefer|leistungs)(?:datum|zeitpunkt)/i,
  /(?:delivery|service|supply|performance)\s*date[^.]{0,80}?(?:corresponds|equals|is the same as|same as|=)[^.]{0,30}?invoice\s*date/i,
  /invoice\s*date[^.]{0,40}?(?:corresponds to|equals|is also|also serves as|is)[^.]{0,20}?(?:the\s+)?(?:date of delivery|date of supply|date of service|delivery date|service date|supply date)/i,
];

export const W_KLAUSEL = 'Kein eigenes Leistungsdatum angegeben. Laut Rechnungstext gilt das Rechnungsdatum als Leistungsdatum, so wird es auch ins XML übernommen.';
export const W_ABSCHLAG_OHNE = 'Abschlags- bzw. Anzahlungsrechnung ohne Leistungszeitraum: Das ist zulässig, solange die Leistung noch nicht erbracht ist. Ist der Zeitpunkt der Zahlung schon bekannt, gehört er auf die Rechnung (§ 14 Abs. 4 Nr. 6 UStG).';
export const E_ZEITRAUM = 'Leistungszeitraum bzw. Leistungsdatum nicht gefunden (Pflichtangabe nach § 14 Abs. 4 Nr. 6 UStG), z. B. „Leistungszeitraum 01.11.2026 – 30.11.2026“ oder „Leistungsdatum: 28.11.2026“.';

const ENDE_EINES_BEREICHS = /(?:–|—|-|\bbis(?:\s*zum)?|\bto|\buntil|\btill|\bthrough|\bthru)\s*$/i;

// "15.11.2026 – Dezember 2026": the start of a range whose end is no date.
function bereichFolgt(rest) {
  const m = /^\s*(?:–|—|-|bis(?:\s*zum)?|to|until|till|through|thru)\s*(?:(\d{1,2}\s*[./]\s*\d)|([A-Za-zÄÖÜäöüé]{3,9})\.?\s*\d{4})/i.exec(rest);
  return Boolean(m && (m[1] || MONATE[m[2].toLowerCase()]));
}

/** {von, bis, warn?, err?} for the service period. */
export function zeitraumAus(items, tables, datumIso, art) {
  const b = zeitraumBereich(items) ?? zeitraumKurz(items);
  if (b) return b;
  const v = findeFeld(items, tables, 'datum', LEISTUNG_LABEL_RE);
  // the end of a range whose start is no date ("November 2026 – 15.01.2027") is not the service date
  const d = v && datumAus(v.value);
  if (d && !ENDE_EINES_BEREICHS.test(v.value.slice(0, d.idx)) && !bereichFolgt(v.it.text.slice(v.e))) {
    const e = { iso: d.iso, it: v.it, s: v.s, e: v.e, stil: d.stil, einzeln: true };
    return { von: e, bis: { ...e } };
  }
  const m = zeitraumMonat(items) ?? monatUnterLabel(items, tables);
  if (m) return m;
  if (datumIso) {
    const it = items.find((x) => KLAUSEL_RE.some((re) => re.test(x.text)));
    if (it) {
      const e = { iso: datumIso, it, einzeln: true, ausKlausel: true };
      return { von: e, bis: { ...e }, warn: W_KLAUSEL };
    }
  }
  if (art === 'abschlag') return { warn: W_ABSCHLAG_OHNE };
  return { err: E_ZEITRAUM };
}
