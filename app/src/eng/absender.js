// The seller's own data as printed on the invoice: letterhead, the small sender line
// above the address window and the footer. The recipient's address is located first
// and left out, so that the customer is never taken for the sender.
import { erkenne } from './erkenne.js';
import { sammle, ortVon } from './modell.js';
import { xlsxModell } from './xlsx.js';
import { RECHTSFORM_RE, nameWaehlen, istSpruch, belegeAus } from './absender-name.js';

export { firmaUnklarText, firmaAusStamm } from './absender-name.js';

const RANG_KOPF = 0, RANG_VOR = 1, RANG_FUSS = 2, RANG_NACH = 3;

const FELDER = {
  iban: /IBAN\s*:?\s*([A-Z]{2}\d{2}(?:\s?[A-Z0-9]{4}){2,7}(?:\s?[A-Z0-9]{1,4})?)/,
  bic: /(?<![\p{L}\p{N}])(?:BIC|SWIFT)(?:\s*\/\s*SWIFT)?\s*:?\s*([A-Z]{6}[A-Z0-9]{2}(?:[A-Z0-9]{3})?)(?![\p{L}\p{N}])/u,
  ustid: /(?<![\p{L}\p{N}])(?:(?:USt|Ust|UST)\.?\s*-?\s*Id(?:ent)?\.?\s*-?\s*(?:Nummer|Nr\.?)?|VAT\s*(?:ID|Reg\.\s*No\.|Reg\s*number|Registration\s*No\.|Registration\s*number|No\.|number))\s*:?\s*((?:DE|ATU|AT|[A-Z]{2}) ?[A-Z0-9]{8,12})(?![\p{L}\p{N}])/u,
  // Every state's layout: 2/3/5, 3/3/5, 3/4/4 (NRW), 4/3/5, 5/5 (BW), 2/3/4/1 (RP), blanks
  // instead of slashes, and the 13-digit federal form.
  stnr: new RegExp('(?<![\\p{L}\\p{N}])(?:Steuer\\s*-?\\s*(?:nr|nummer)|St\\.?\\s*-?\\s*Nr|Tax\\s*(?:No|number))\\.?\\s*:?\\s*('
    + '\\d{2}\\s*\\/\\s*\\d{3}\\s*\\/\\s*\\d{4}\\s*\\/\\s*\\d(?!\\d)'
    + '|\\d{2,4}\\s*\\/\\s*\\d{3,4}\\s*\\/\\s*\\d{4,5}(?!\\d)'
    + '|\\d{5}\\s*\\/\\s*\\d{5}(?!\\d)'
    + '|\\d{2,3} \\d{3,4} \\d{4,5}(?!\\d)'
    + '|\\d{10,13}(?!\\d))', 'iu'),
  tel: /(?<![\p{L}\p{N}])(?:Telephone|Telefon|Tel|Phone|Fon|Mobile|Mobil)\.?\s*:?\s*(\+?\d[\d ()/.-]{5,}\d)/iu,
  email: /(?<![A-Za-z0-9_.+-])[A-Za-z0-9_.+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}/,
  gf: /(?:Geschäftsführerin|Geschäftsführer|Geschäftsführung|Managing\s*Directors?|Managing\s*Partner|CEO|Owner|Proprietor|Inhaberin|Inhaber|(?<![\p{L}])Inh\.)\s*:?\s*([A-ZÄÖÜ][\p{L}.\- ]{2,60}?)(?=  |\t|\n|$|[,;·|•]|\s+(?:Steuer|USt|Ust|HRB|HRA|Amts|Register|VAT|Tax|Commercial|Local|District))/u,
  hrb: /(?<![\p{L}\p{N}])(HRA|HRB)\s*:?\s*(?:Nr\.?\s*)?(\d{1,6} ?[A-Z]?)(?![\p{L}\p{N}])/u,
  amtsgericht: /(?:Amtsgericht|Registergericht|Register\s+court|Registered\s+at|Local\s+Court|District\s+Court)(?:\s+of)?\s*:?\s*([A-ZÄÖÜ][\p{L}.\- ]{2,40}?)(?=  |\t|\n|$|[,;]|\s+(?:HRA|HRB))/u,
};

const TRENN_RE = /\s*[·|•●▷,–]\s*|\t+|\s{3,}/;
const PLZ_SEG_RE = /^(?:D-)?(\d{5})\s+(\p{L}[\p{L}.\- ()/]{1,40})$/u;
// A letter and, somewhere after it, a digit (tested without backtracking over long text).
const STRASSE_RE = { test: (t) => { const i = t.search(/\p{L}/u); return i >= 0 && /\d/.test(t.slice(i)); } };
// Words that make a line something other than a name; whole words, so that
// "Hotel am See" or "Datenwerk GmbH" stay names.
const KEIN_NAME_RE = /@|www\.|https?:|(?<![\p{L}])(?:IBAN|BIC|Tel(?:efon|efax)?|Fax|Datum|Date|Phone)(?![\p{L}])|Rechnung|Invoice/iu;
// Lines above the street that belong to the company but do not name it.
const NEBENZEILE_RE = /^(?:Inh(?:\.|aber(?:in)?)|Geschäftsführ|Owner|Proprietor)/iu;

const istName = (z) => z.length <= 80 && !KEIN_NAME_RE.test(z);
const segmente = (z) => z.split(TRENN_RE).map((s) => s.trim()).filter(Boolean);
const eng = (s) => s.replace(/\s+/g, ' ').trim();

// Where the text is printed: a text box in the page's header or footer, or a sheet's print
// header and footer, ranks like the header and footer themselves. In a sheet the cells beside
// the recipient's rows stand before it, whatever the reading order.
function rangVon(it, adrPos, adrZeile, anfang) {
  const rolle = ortVon(it);
  if (rolle === 'header') return RANG_KOPF;
  if (rolle === 'footer') return RANG_FUSS;
  if (it.cont === 'xls' && adrZeile !== null) return anfang(it) <= adrZeile ? RANG_VOR : RANG_NACH;
  return it.i < adrPos ? RANG_VOR : RANG_NACH;
}

// The block a line belongs to: a sheet column, a table row (a name cell beside the address
// cell belongs to it), or the paragraphs of one container.
function blockVon(it) {
  if (it.cont === 'xls') return 'x' + it.ci;
  if (it.ti !== undefined && it.ti !== null) return 't' + it.ti + 'r' + it.ri;
  return it.cont + '|' + (it.box ?? '');
}

// The lines above a postcode line in its own block (a letterhead runs down a column beside
// other cells), nearest first; `fern` marks those beyond a gap (an empty row or paragraph).
function davor(zeilen, k, n) {
  const z = zeilen[k];
  const aus = [];
  let vorige = z;
  let fern = false;
  for (let j = k - 1; j >= 0 && aus.length < n; j--) {
    const x = zeilen[j];
    if (x.rang !== z.rang) break;
    if (x.block !== z.block) continue;
    if (!(x.spalte !== null ? x.ri >= vorige.ri - 1 : x.i >= vorige.i - 1)) fern = true;
    aus.push({ ...x, fern });
    vorige = x;
  }
  return aus;
}

function adresseSuchen(zeilen, belege) {
  const unter = (x) => {
    const y = zeilen[x.k + 1];
    return y && y.block === x.block && y.rang === x.rang ? y : null;
  };
  for (let k = 0; k < zeilen.length; k++) {
    const z = zeilen[k];
    const seg = segmente(z.text);
    const pi = seg.findIndex((s) => PLZ_SEG_RE.test(s));
    if (pi < 0) continue;
    const pm = PLZ_SEG_RE.exec(seg[pi]);
    const vor = davor(zeilen, k, 2);
    let strasse = null, strasseZeile = null, bisFirma;
    if (pi > 0 && STRASSE_RE.test(seg[pi - 1])) {
      strasse = seg[pi - 1]; bisFirma = pi - 1;
    } else {
      const s = vor.find((x) => STRASSE_RE.test(x.text) && x.text.length < 60);
      if (!s) continue;
      strasse = s.text; strasseZeile = s; bisFirma = pi;
    }
    let firma = seg.slice(0, bisFirma).find((s) => RECHTSFORM_RE.test(s)) ?? null;
    let kandidaten = null;
    if (!firma) {
      // Up to three lines above: a line with a legal form wins; a tagline or an "Inh. …"
      // line never names the firm; two lines that both read as a name need evidence.
      const oben = davor(zeilen, k, 3).filter((x) => x.k !== strasseZeile?.k && istName(x.text) && !/\d{5}/.test(x.text)
        && (RECHTSFORM_RE.test(x.text) || (!/\d/.test(x.text) && !NEBENZEILE_RE.test(x.text.trim()))));
      // A line beyond a gap names the firm only when none next to the street can.
      const nah = oben.filter((x) => !x.fern);
      const wahl = nameWaehlen(nah.some((x) => !istSpruch(x.text)) ? nah : oben, belege, { unter });
      if (wahl.name) firma = segmente(wahl.name.text)[0] ?? null;
      else if (wahl.kandidaten) kandidaten = wahl.kandidaten.map(eng);
    }
    if (!firma && !kandidaten && bisFirma > 0 && istName(seg[0]) && !/\d/.test(seg[0]) && !istSpruch(seg[0])) firma = seg[0];
    if (!firma && !kandidaten) continue;
    if (z.rang === RANG_NACH && !(firma && RECHTSFORM_RE.test(firma))) continue;
    const adr = { strasse: eng(strasse), plz: pm[1], ort: eng(pm[2]), land: 'DE' };
    return firma ? { firma: eng(firma), ...adr } : { firmaKandidaten: kandidaten, ...adr };
  }
  return null;
}

// The customer's VAT id is printed on reverse-charge and EU invoices ("Ihre USt-IdNr.",
// "Customer VAT ID"); taken for the seller's it would silently go into the e-invoice.
const KUNDE_VOR_RE = /(?:kunde|kunden|kundin|ihre|ihr|leistungsempfänger\S*|empfänger\S*|customer|client|buyer|recipient|your)(?:'s)?\s*[:.-]?\s*$/iu;
const USTID_ALLE = new RegExp(FELDER.ustid.source, 'gu');
function eigeneUstid(text, kunde) {
  USTID_ALLE.lastIndex = 0;
  let m;
  while ((m = USTID_ALLE.exec(text))) {
    const zeileVor = text.slice(text.lastIndexOf('\n', m.index) + 1, m.index);
    if (KUNDE_VOR_RE.test(zeileVor.slice(-40))) continue;
    if (kunde && m[1].replace(/\s+/g, '').toUpperCase() === kunde) continue;
    return m;
  }
  return null;
}

// The customer's account on a direct-debit invoice ("per SEPA-Lastschrift von Ihrem Konto
// IBAN …"): taken for the seller's, the e-invoice would ask the buyer to pay himself.
const LASTSCHRIFT_RE = /lastschrift|mandat|direct\s*debit|einzieh|eingezogen|abbuch|abgebucht/i;
// "Ihre IBAN", "von Ihrem Konto (IBAN …": the customer's word right before the IBAN.
const KUNDE_KONTO_RE = /(?<![\p{L}])(?:ihr(?:e[mnrs]?)?|your|kunden?|customer(?:'s)?)\s*-?\s*(?:(?:konto|account|bankverbindung)\s*)?[:(]?\s*$/iu;
const IBAN_ALLE = new RegExp(FELDER.iban.source, 'g');
function eigeneIban(text) {
  IBAN_ALLE.lastIndex = 0;
  let m;
  while ((m = IBAN_ALLE.exec(text))) {
    const zeileVor = text.slice(text.lastIndexOf('\n', m.index) + 1, m.index);
    if (!LASTSCHRIFT_RE.test(zeileVor) && !KUNDE_KONTO_RE.test(zeileVor)) return m;
  }
  return null;
}

/** The sender's data found in the document; only fields with a value are present. */
export function absender(dok, profil) {
  let erk = null;
  try { erk = erkenne(dok, {}, profil ?? null); } catch { erk = null; }
  let items = erk?.items;
  if (!items) {
    try { items = (dok.typ === 'xlsx' ? xlsxModell(dok) : sammle(dok)).items; } catch { return {}; }
  }
  const kundeIds = erk?.f?.adrIdItems ?? [];
  return absenderAus(items, [...(erk?.f?.adrItems ?? []), ...kundeIds], erk?.f?.adrUnklar ?? [], erk?.f?.kundeUstid ?? null);
}

/**
 * The sender's data from the model's items, the recipient's items left out. `unklar`
 * are the blocks the recognition could not tell apart from the recipient's: no name or
 * address is taken from them, since either might be the customer's.
 */
export function absenderAus(items, adrItems, unklar = [], kundeUstid = null) {
  const ausgeschlossen = new Set(adrItems.map((it) => it.i));
  const offen = new Set(unklar.map((it) => it.i));
  const adrPos = ausgeschlossen.size ? Math.min(...ausgeschlossen) : Infinity;
  const adrZeilen = adrItems.filter((it) => it.cont === 'xls' && Number.isInteger(it.ri)).map((it) => it.ri);
  const adrZeile = adrZeilen.length ? Math.max(...adrZeilen) : null;
  // A sheet's column run (a letterhead beside the address that goes on below it) keeps the
  // rank of its first row.
  const anfaenge = new Map();
  const zellen = items.filter((it) => it.cont === 'xls' && it.text.trim()).sort((a, b) => a.ci - b.ci || a.ri - b.ri);
  for (const it of zellen) anfaenge.set(it.ci + ':' + it.ri, anfaenge.get(it.ci + ':' + (it.ri - 1)) ?? it.ri);
  const laufAnfang = (it) => anfaenge.get(it.ci + ':' + it.ri) ?? it.ri;
  const zeilen = [];
  for (const it of items) {
    if (ausgeschlossen.has(it.i)) continue;
    const rang = rangVon(it, adrPos, adrZeile, laufAnfang);
    it.text.replace(/\u00a0/g, ' ').split('\n').forEach((roh, n) => {
      const text = roh.trim();
      if (text) zeilen.push({ text, rang, i: it.i, n, spalte: it.cont === 'xls' ? it.ci : null, ri: it.ri, block: blockVon(it) });
    });
  }
  zeilen.sort((a, b) => a.rang - b.rang || a.i - b.i || a.n - b.n);
  // Lines of the blocks that could not be told apart give no field either: a telephone
  // or a VAT id there may be the customer's.
  const sicher = offen.size ? zeilen.filter((z) => !offen.has(z.i)) : zeilen;
  const quellen = [
    sicher.filter((z) => z.rang <= RANG_FUSS).map((z) => z.text).join('\n'),
    sicher.map((z) => z.text).join('\n'),
  ];
  const aus = {};
  const kunde = String(kundeUstid ?? '').replace(/\s+/g, '').toUpperCase();
  for (const [feld, re] of Object.entries(FELDER)) {
    for (const q of quellen) {
      const m = feld === 'ustid' ? eigeneUstid(q, kunde) : feld === 'iban' ? eigeneIban(q) : re.exec(q);
      if (!m) continue;
      if (feld === 'hrb') aus.hrb = m[1] + ' ' + m[2].trim();
      else if (feld === 'email') aus.email = m[0];
      else if (feld === 'iban' || feld === 'ustid' || feld === 'stnr') aus[feld] = m[1].replace(/\s+/g, '');
      else aus[feld] = m[1].trim();
      break;
    }
  }
  sicher.forEach((z, k) => { z.k = k; });
  const adr = adresseSuchen(sicher, belegeAus(zeilen));
  if (adr) Object.assign(aus, adr);
  if (aus.gf || aus.firma) aus.kontakt = aus.gf || aus.firma;
  for (const k of Object.keys(aus)) if (aus[k] === undefined || aus[k] === null || aus[k] === '') delete aus[k];
  return aus;
}
