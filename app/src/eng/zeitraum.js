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
const MONAT_RE = new RegExp(`(?:${MONAT_LABEL})\\s*:?\\s*(?:(\\d{1,2})\\s*\\/\\s*(\\d{4})|([A-Za-zÄÖÜäöüé]{3,9})\\.?\\s+(\\d{4}))(?!\\d)`, 'gi');

const z2 = (n) => String(n).padStart(2, '0');

// A month written as the value of a service-date label: "November 2026", "Nov. 2026",
// "11/2026", "11.2026", also split over cells ("November" | "2026").
const MONAT_WERT_RE = /^[\s:]*(?:(\d{1,2})\s*[/.]\s*(\d{4})|([A-Za-zÄÖÜäöüé]{3,9})\.?\s*[\s,/-]\s*(\d{4}))(?![\d.\/]|\s*[-–]\s*\d)\s*$/;

function monatWert(text) {
  const m = MONAT_WERT_RE.exec(text);
  if (!m) return null;
  const monat = m[1] !== undefined ? Number(m[1]) : MONATE[m[3].toLowerCase()];
  const jahr = Number(m[2] ?? m[4]);
  return monat >= 1 && monat <= 12 && jahr >= 1990 && jahr <= 2100 ? { monat, jahr } : null;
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

function monatUnterLabel(items, tables) {
  for (const it of items) {
    if (imFuss(it)) continue;
    const m = MONAT_IM_LABEL_RE.exec(it.text);
    if (!m) continue;
    for (const o of wertOrte(it, m, items, tables)) {
      const w = monatWert(o.text);
      if (!w) continue;
      const letzter = new Date(Date.UTC(w.jahr, w.monat, 0)).getUTCDate();
      const e = o.s + o.text.trimEnd().length;
      return {
        von: { iso: `${w.jahr}-${z2(w.monat)}-01`, it: o.it, s: o.s, e, monat: true },
        bis: { iso: `${w.jahr}-${z2(w.monat)}-${z2(letzter)}`, it: o.it, s: o.s, e, monat: true },
      };
    }
  }
  return null;
}

function zeitraumMonat(items) {
  for (const it of items) {
    MONAT_RE.lastIndex = 0;
    let m;
    while ((m = MONAT_RE.exec(it.text))) {
      const monat = m[1] !== undefined ? Number(m[1]) : MONATE[m[3].toLowerCase()];
      const jahr = Number(m[2] ?? m[4]);
      // A month number outside 1 to 12 is no month; the search goes on.
      if (!(monat >= 1 && monat <= 12)) continue;
      const letzter = new Date(Date.UTC(jahr, monat, 0)).getUTCDate();
      const s = m.index, e = m.index + m[0].length;
      return {
        von: { iso: `${jahr}-${z2(monat)}-01`, it, s, e, monat: true },
        bis: { iso: `${jahr}-${z2(monat)}-${z2(letzter)}`, it, s, e, monat: true },
      };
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

/** {von, bis, warn?, err?} for the service period. */
export function zeitraumAus(items, tables, datumIso, art) {
  const b = zeitraumBereich(items) ?? zeitraumKurz(items);
  if (b) return b;
  const v = findeFeld(items, tables, 'datum', LEISTUNG_LABEL_RE);
  if (v) {
    const d = datumAus(v.value);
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
