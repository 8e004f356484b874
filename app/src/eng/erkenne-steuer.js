// Invoice type, special tax cases, the corrected invoice's reference and the rounding check
// of spreadsheet formulas. The service period is read in zeitraum.js.
import { datumAus } from './notation.js';
import { findeFeld } from './erkenne-felder.js';
import { imFuss } from './modell.js';

export { zeitraumAus, E_ZEITRAUM, W_KLAUSEL, W_ABSCHLAG_OHNE } from './zeitraum.js';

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
