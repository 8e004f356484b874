// Invoice type, service period, special tax cases, the corrected invoice's reference
// and the rounding check of spreadsheet formulas.
import { alleDaten, datumAus, MONATE } from './notation.js';
import { findeFeld } from './erkenne-felder.js';
import { imFuss } from './modell.js';

// ---------------------------------------------------------------- type

const TITEL_WORT_RE = /rechnung|gutschrift|storno|korrektur|invoice|credit\s*note/i;
const KORREKTUR_RE = /korrektur|storno|gutschrift|credit\s*note|corrected\s*invoice|cancellation\s*invoice|correction\s*invoice/i;
const SCHLUSS_RE = /schluss-?\s*rechnung|end-?\s*rechnung|final\s*invoice/i;
const ABSCHLAG_RE = new RegExp('(?:abschlags?|anzahlungs|vorauszahlungs|vorschuss|teil)-?\\s*rechnung'
  + '|interim\\s*invoice|advance\\s*(?:payment\\s*)?invoice|down[\\s-]?payment\\s*invoice'
  + '|progress\\s*(?:payment\\s*)?invoice|partial\\s*invoice|prepayment\\s*invoice|deposit\\s*invoice', 'i');
const TEILSCHLUSS_RE = /teil-?\s*schluss/i;
const BAU_RE = /bauleistung|bauvorhaben|baustelle|bauabschnitt|VOB\s*\/\s*B|§\s*632a\s*BGB|§\s*16\s*VOB|construction\s*(?:work|services|project|site)/i;

export function titelText(items, tStart, nrItem) {
  const teile = [];
  if (nrItem) teile.push(nrItem.text);
  for (const it of items) {
    if (it.i >= tStart || imFuss(it)) continue;
    for (const z of it.text.split('\n')) if (z.length < 70 && TITEL_WORT_RE.test(z)) teile.push(z);
  }
  return teile.join('\n');
}

/** {typ, art, bau} from the title lines and the document's text. */
export function typAus(titel, text) {
  const typ381 = KORREKTUR_RE.test(titel);
  const art = SCHLUSS_RE.test(titel) ? 'schluss' : ABSCHLAG_RE.test(titel) ? 'abschlag' : null;
  const bau = BAU_RE.test(text);
  let typ = typ381 ? '381' : '380';
  if (!typ381) {
    if (art === 'abschlag') typ = bau ? '875' : '326';
    else if (art === 'schluss' && bau) typ = TEILSCHLUSS_RE.test(titel) ? '876' : '877';
  }
  return { typ, art, bau };
}

// ---------------------------------------------------------------- service period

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

// ---------------------------------------------------------------- tax cases

const IBAN_RE = /IBAN\s*:?\s*([A-Z]{2}\d{2}(?:\s?[A-Z0-9]{4}){2,7}(?:\s?[A-Z0-9]{1,4})?)/;
export function ibanAus(text) {
  const m = IBAN_RE.exec(text);
  return m ? m[1].replace(/\s+/g, '') : null;
}

const ENDE = '(?![\\p{L}\\p{N}])';
const RC_RE = /steuerschuldnerschaft des leistungsempfängers|reverse.?charge|§\s*13\s*b|(?:Art\.?|Article)\s*196(?!\d)/iu;
const IGL_RE = new RegExp('innergemeinschaftliche\\s*Lieferung|§\\s*4\\s*Nr\\.?\\s*1\\s*b' + ENDE
  + '|§\\s*6\\s*a\\s*UStG|intra[-\\s]?community\\s*(?:supply|supplies|delivery)|(?:Art\\.?|Article)\\s*138' + ENDE
  + '|VAT\\s*0\\s*%\\s*intra', 'iu');
// The small-business clause as people write it: "§19 UStG", "§ 19 Abs.1 UStG", "§ 19 (1) UStG",
// "§ 19 Absatz 1 Satz 1 UStG", "Paragraph 19 UStG", "UStG § 19", "§ 19 UstG", "section 19 of the
// German VAT Act", "Kleinunternehmer-Regelung", "small business scheme", "small entrepreneur".
const PARAGRAF = '(?:§§?|Paragra(?:ph|f)|Par\\.|Sec\\.?|Section)';
const ABSATZ = '(?:(?:Abs(?:atz|\\.)?|Abs)\\s*\\.?\\s*1\\s*|\\(\\s*1\\s*\\)\\s*|(?:Satz|S\\.)\\s*\\d+\\s*|,\\s*)*';
const USTG = '(?:des\\s+|d\\.\\s*|of\\s+the\\s+|of\\s+)?(?:german\\s+)?(?:U\\s*St\\s*\\.?\\s*-?\\s*G\\b\\.?|Umsatzsteuergesetz(?:es)?|VAT\\s*Act|Value\\s*Added\\s*Tax\\s*Act)';
const KU_RE = new RegExp([
  `${PARAGRAF}\\s*19\\s*${ABSATZ}${USTG}`,
  `UStG\\s*,?\\s*§\\s*19(?!\\d)`,
  'klein\\s*-?\\s*unternehmer',
  'small[\\s-]*(?:business|enterprise|entrepreneur)s?[\\s-]*(?:scheme|regulation|rules?|exemption|relief|status|provision)',
  'small\\s*entrepreneurs?',
].join('|'), 'i');
// Mis-typed forms of the word: "Kleinunternehemer", "Kleinuntenehmer", "Kleinunternemer".
const KLEIN_WORT_RE = /klein-?u[a-zäöü]{6,12}/gi;
// A mis-typed word counts only beside a word of tax ("Kleinunternemen GmbH" is a name).
const STEUER_NAH_RE = /§|ust|umsatzsteuer|mwst|mehrwertsteuer|steuer|vat|tax/i;
const ZIEL = 'kleinunternehmer';

function abstand(a, b) {
  const d = Array.from({ length: b.length + 1 }, (_, j) => j);
  for (let i = 1; i <= a.length; i++) {
    let vorher = d[0];
    d[0] = i;
    for (let j = 1; j <= b.length; j++) {
      const t = d[j];
      d[j] = Math.min(d[j] + 1, d[j - 1] + 1, vorher + (a[i - 1] === b[j - 1] ? 0 : 1));
      vorher = t;
    }
  }
  return d[b.length];
}

function kleinunternehmerText(text) {
  if (KU_RE.test(text)) return true;
  KLEIN_WORT_RE.lastIndex = 0;
  let m;
  while ((m = KLEIN_WORT_RE.exec(text))) {
    const w = m[0].toLowerCase().replace(/-/g, '');
    if (w.startsWith('kleinunternehmen') || !STEUER_NAH_RE.test(text.slice(Math.max(0, m.index - 80), m.index + m[0].length + 80))) continue;
    // the word or its inflections ("Kleinunternehmerin", "Kleinunternehmers"), two letters off at most
    if (abstand(w.slice(0, ZIEL.length + 1), ZIEL) <= 2 || abstand(w.slice(0, ZIEL.length), ZIEL) <= 2) return true;
  }
  return false;
}
const NR_NICHT_1B = '(?!1\\s*b(?![a-z]))\\d+';
// "§ 4 Nr. 14", "§4 Nr 14", "§ 4 Ziff. 14", "§ 4 Nummer 14", "§ 4 No. 14", "section 4 no. 14", "§ 4 (14)"
const P4 = `(?:§|Sec\\.?|Section|Paragra(?:ph|f))\\s*4\\s*(?:(?:Nr|No|Ziff|Ziffer|Nummer|number)\\s*\\.?\\s*|\\(\\s*(?=\\d+\\s*\\)))${NR_NICHT_1B}`;
const BEFREIT_RE = new RegExp([
  `(?:umsatz|ust\\.?\\s*-?\\s*|mwst\\.?\\s*-?\\s*)?steuer(?:frei|befreit|befreiung)[^.\\n]{0,60}?${P4}`,
  `(?:ust|mwst)\\s*\\.?\\s*-?\\s*(?:frei|befreit)[^.\\n]{0,60}?${P4}`,
  `${P4}\\s*\\)?\\s*[a-z]?\\s*(?:Buchst\\.?\\s*[a-z]\\s*)?(?:des\\s+|of\\s+the\\s+)?(?:german\\s+)?(?:UStG|Ust\\s*G|Umsatzsteuergesetz|VAT\\s*Act)`,
  '(?:VAT|tax)[-\\s]exempt', 'exempt\\s*from\\s*(?:german\\s*)?(?:VAT|value\\s*added\\s*tax)', '(?:Art\\.?|Article)\\s*13[2-5](?!\\d)',
  'steuerfreie?\\s*(?:Leistung|Umsatz|Umsätze|Heilbehandlung|Vermietung|Unterrichtsleistung)', 'umsatzsteuerfrei', 'umsatzsteuerbefreit',
  '(?:ust|mwst)\\s*\\.?\\s*-\\s*(?:frei|befreit)(?![a-zäöü])',
].join('|'), 'i');
const BEFREIT_NICHT_RE = /innergemeinschaftlich|intra-community/i;
const NICHT_STEUERBAR_RE = /nicht\s*(?:im\s*inland\s*)?steuerbar|not\s*subject\s*to|outside\s*the\s*scope\s*of\s*(?:german\s*)?vat|not\s*taxable\s*in\s*germany|§\s*3\s*a/i;

// Sentence ends, but not after the abbreviations that the exemption sentences
// themselves contain ("§ 4 Nr. 14", "Abs. 1", "i. V. m.").
const SATZ_ENDE = /(?<=[.!?])(?<!(?<![\p{L}])(?:Nr|Abs|Art|S|Buchst|lit|vgl|bzw|ggf|B|m|No|no|gem|Ziff|lt|Sec|sec|Par|i|v|d|u)\.)\s+|\n/u;

function befreiungsgrund(items) {
  for (const it of items) {
    if (imFuss(it)) continue;
    if (!BEFREIT_RE.test(it.text) || BEFREIT_NICHT_RE.test(it.text) || kleinunternehmerText(it.text)) continue;
    const saetze = it.text.split(SATZ_ENDE);
    const satz = saetze.find((s) => BEFREIT_RE.test(s)) ?? it.text;
    return satz.replace(/\s+/g, ' ').trim().slice(0, 200);
  }
  return '';
}

/** The special tax cases of the non-footer text. */
export function steuerAus(items, text) {
  const reverseCharge = RC_RE.test(text);
  const igl = IGL_RE.test(text);
  const kleinunternehmer = kleinunternehmerText(text);
  const nichtSteuerbar = NICHT_STEUERBAR_RE.test(text);
  const grund = befreiungsgrund(items);
  const steuerfall = igl ? 'igl' : kleinunternehmer ? 'kleinunternehmer' : grund ? 'steuerfrei' : null;
  return { reverseCharge, igl, kleinunternehmer, nichtSteuerbar, befreiungsgrund: grund, steuerfall };
}

const KUNDE_UST_LABEL = new RegExp([
  '(?:USt-Id\\.-Nr|USt-Id-Nr|USt-IdNr|USt-Id|UStId)\\.?\\s*des\\s+(?:Leistungsempfängers|Kunden|Empfängers)',
  "(?:Customer|Client|Buyer|Recipient)(?:'s)?\\s*VAT\\s*(?:ID|No\\.?|number|Reg\\.?\\s*No\\.?|Registration\\s*No\\.?)",
  'VAT\\s*(?:ID|No\\.?|number)\\s*(?:of\\s*the\\s*)?(?:customer|recipient|buyer)',
].join('|'), 'gi');
const UST_ID_RE = /^\s*:?\s*([A-Z]{2}[A-Z0-9]{2,13})(?![A-Za-z0-9])/i;
const UST_KD_RE = /USt-Id\S*\s*(?:KD|Kunde|Kd\.?)/i;

/** The customer's VAT id as printed, or null. */
export function kundeUstidAus(text, items, tables, tStart) {
  KUNDE_UST_LABEL.lastIndex = 0;
  let m;
  while ((m = KUNDE_UST_LABEL.exec(text))) {
    const id = UST_ID_RE.exec(text.slice(m.index + m[0].length));
    if (id) return id[1];
  }
  const v = findeFeld(items, tables, 'sonst', UST_KD_RE, tStart, (x) => /^[A-Z]{2} ?[A-Z0-9]{2,13}$/.test(x.value));
  return v ? v.value.replace(/\s+/g, '') : null;
}

const BEZUG_RE = /(?:Rechnung(?:\s*Nr\.?)?|Invoice(?:\s*(?:No\.?|number|#))?)\s*:?\s*([A-Za-z0-9][A-Za-z0-9_\-/]+)\s+(?:vom|of|dated|from)\s+/gi;

/** Number and ISO date of the invoice a correction refers to (not the own number). */
export function bezugAus(text, eigeneNr) {
  BEZUG_RE.lastIndex = 0;
  let m;
  while ((m = BEZUG_RE.exec(text))) {
    if (eigeneNr && m[1] === eigeneNr) continue;
    // The date text as written after "vom": 05.12.2026, 5. Dezember 2026, December 5, 2026.
    const ab = m.index + m[0].length;
    const d = datumAus(text.slice(ab, ab + 30));
    if (!d || d.idx !== 0) continue;
    return { bezugNr: m[1], bezugDatum: d.iso };
  }
  return null;
}

// ---------------------------------------------------------------- rounding check

const RUND_RE = /(?<![\p{L}\p{N}_.])(?:ROUND|RUNDEN|MROUND|ROUNDUP|ROUNDDOWN|AUFRUNDEN|ABRUNDEN|FLOOR|CEILING|TRUNC|KÜRZEN)\s*\(/iu;

function spalteName(c) {
  let s = '';
  for (let n = c + 1; n > 0; n = Math.floor((n - 1) / 26)) s = String.fromCharCode(65 + ((n - 1) % 26)) + s;
  return s;
}

/** Amount cells whose formulas multiply or divide without rounding: {rundung, warn} or null. */
export function rundungAus(blatt, zellen) {
  if (!blatt || !blatt.formeln) return null;
  const gesehen = new Set();
  const rundung = [];
  for (const { r, c } of zellen) {
    const key = r + ':' + c;
    if (gesehen.has(key)) continue;
    gesehen.add(key);
    const f = blatt.formeln[key];
    if (!f || !/[*/]/.test(f) || RUND_RE.test(f)) continue;
    const text = f.replace(/^of:=/, '').replace(/\[\.([A-Z]+\d+)\]/g, '$1');
    rundung.push({ ref: spalteName(c) + (r + 1), f: text, r, c });
  }
  if (!rundung.length) return null;
  const eins = rundung.length === 1;
  const warn = 'Rundung: ' + (eins ? 'Die Formel in' : 'Die Formeln in') + ' ' + rundung.map((x) => x.ref).join(', ')
    + ' ' + (eins ? 'rundet' : 'runden') + ' nicht (z. B. =' + rundung[0].f
    + '). Bei krummen Beträgen weicht die gedruckte Rechnung dann um einen Cent ab. Abhilfe: „Korrigierte Kopie mit RUNDEN“ erzeugen und künftig diese Vorlage verwenden.';
  return { rundung, warn };
}
