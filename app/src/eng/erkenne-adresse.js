// The recipient's address: blocks of paragraphs before the positions table, scored
// by what an address looks like; the sender's own line above the window is left out.
import { kompakt } from './modell.js';
import { datumAus } from './notation.js';
import { landCode } from './bauen.js';

const TRENNER = ['·', '|', '▷', '•', '●', '∙', '◦', '‧', '⋅', '■', '♦', '¦'];

function trennerZahl(text) {
  let n = 0;
  for (const ch of text) if (TRENNER.includes(ch)) n++;
  return n;
}

// "Muster GmbH · Hauptstraße 1, 10115 Berlin": one separator, then a postcode and
// place after other text on the same line. A recipient's line never looks like that.
const ABS_PLZ_RE = /^.*[·|▷•●∙◦‧⋅■♦¦,]\s*(?:D-)?\d{5}\s+\p{L}/u;
// "Muster GmbH, Hauptstraße 1, 10115 Berlin" or with " - ": name, street, postcode and
// place on one line is a sender line too, whatever separates them. Checked segment by
// segment: a single pattern over the whole line would backtrack without bound.
const ZEILEN_TRENNER = /\s*[,·|•▷●∙◦‧⋅■♦¦]\s*|\s+[-–]\s+/;
const PLZ_ORT_RE = /^(?:D-)?\d{5}\s+\p{L}[\p{L} .()/-]*$/u;
function einzeiligeAnschrift(t) {
  const teile = t.split(ZEILEN_TRENNER);
  if (teile.length < 3 || teile[0].length < 3 || !PLZ_ORT_RE.test(teile[teile.length - 1])) return false;
  return teile.slice(1, -1).some((x) => /\p{L}/u.test(x) && /\d/.test(x));
}

// Runs of white space made single blanks before the line patterns run: patterns with
// optional blanks on both sides of a separator would otherwise be tried across every
// position of a long run.
const eng = (t) => t.replace(/\s+/g, ' ');

/** The sender's own line (above the address window, in a letterhead row). */
export function istAbsender(text, stamm) {
  // parts set apart by a tab, by several blanks or by "//" are separated as by "·"
  const t = eng(String(text ?? '').replace(/[ \u00a0]{3,}|\t+|\s+\/\/\s+/g, ' · '));
  const str = String(stamm?.strasse ?? '').trim().toLowerCase();
  if (str && t.toLowerCase().includes(str)) return true;
  const firma = kompakt(String(stamm?.firma ?? '')).slice(0, 12);
  if (firma && kompakt(t).includes(firma) && (/[·|▷•,]/.test(t) || t.includes(' - '))) return true;
  const n = trennerZahl(t);
  if (n >= 2) return true;
  return (n === 1 && ABS_PLZ_RE.test(t)) || einzeiligeAnschrift(t.trim());
}

const PLZ_ZEILE_RE = /^(?:(?:[A-Z]{1,2}-)?\d{4,5}\s+\S|[A-Z0-9]{2,4} ?[A-Z0-9]{2,4}\s+\p{L})/u;
// Foreign orders with the postcode last: "London SW1A 1AA", "San Francisco, CA 94105".
const PLZ_HINTEN_RE = /^\p{L}[\p{L} .'-]*(?:\s[A-Z]{1,2}\d[A-Z\d]? ?\d[A-Z]{2}|,?\s+[A-Z]{2} \d{5}(?:-\d{4})?)$/u;

export function istPlzZeile(zeile) {
  // A postcode line is short; anything longer is a sentence.
  if (zeile.length > 200) return false;
  const z = eng(zeile);
  return PLZ_ZEILE_RE.test(z) || PLZ_HINTEN_RE.test(z);
}

const MINUS_RE = new RegExp([
  'datum', 'nr\\.', 'nummer', 'rechnung', 'telefon', 'tel\\.', 'e-mail', 'www\\.', 'iban', 'seite',
  'sehr geehrte', 'hallo', 'kunden', '(?<![\\p{L}])date(?![\\p{L}])', 'invoice', 'phone',
  '(?<![\\p{L}])page(?![\\p{L}])', '(?<![\\p{L}])dear(?![\\p{L}])', 'customer', '(?<![\\p{L}\\p{N}])no\\.', 'reference',
].join('|'), 'iu');

// A line that only introduces the address, never part of it.
const KOPF_RE = /^(?:(?:Rechnungs|Leistungs)?empfänger(?:in)?|Rechnungsanschrift|Rechnungsadresse|Rechnung\s+an|Auftraggeber(?:in)?|Kunde|Kundin|Customer|Client|Bill(?:ed)?\s+to|Invoice\s+to|Sold\s+to|An|To|Herrn?|Frau|Firma)\s*:?$/i;
const LIEFER_RE = /^(?:Lieferanschrift|Lieferadresse|Lieferung\s+an|Leistungsort|Ship(?:ped)?\s+to|Deliver(?:y|ed)?\s+to|Delivery\s+address)\s*:?$/i;
// The customer's own VAT id line inside the block belongs to the buyer, not the address.
export const UST_ZEILE_RE = /^(?:USt[\s.-]*Id[\w.-]*|UID(?:-?Nr\.?)?|VAT(?:\s*(?:ID|No\.?|number|Reg\S*))?|Tax\s*ID|Steuer-?ID)\s*:?\s*([A-Z]{2} ?[A-Z0-9]{2,13})\s*$/i;

export function istKopfzeile(zeile) {
  return KOPF_RE.test(zeile.trim());
}

function blockSchluessel(it) {
  if (it.cont === 'xls') return 'xc' + it.ci;
  let k = it.cont + '|' + (it.box ?? '');
  if (it.ti !== undefined && it.ti !== null) k += '|t' + it.ti + 'r' + it.ri + 'c' + it.ci;
  return k;
}

/** Blocks of consecutive non-empty items with the same key, before the table. */
export function bloecke(items, tStart) {
  const offen = new Map();
  const alle = [];
  for (const it of items) {
    if (it.i >= tStart) break;
    if (it.cont === 'header' || it.cont === 'footer') continue;
    const key = blockSchluessel(it);
    if (it.text.trim() === '') { offen.delete(key); continue; }
    let b = offen.get(key);
    if (!b) { b = { key, items: [] }; offen.set(key, b); alle.push(b); }
    b.items.push(it);
  }
  return alle;
}

function zeilenVon(items) {
  return items.flatMap((it) => it.text.split('\n')).map((z) => z.trim()).filter(Boolean);
}

// Lines a recipient's block hardly ever holds but a letterhead does: contact, bank and
// register details, and a tagline ("Ihr Partner für …", "Wir bauen für Sie!").
const ABSENDER_ZEILE_RE = /(?<![\p{L}])(?:tel|telefon|fon|fax|mobil|e-mail|email|www|iban|bic|hrb|hra|amtsgericht|steuer-?nr|steuernummer|st\.-?nr)(?![\p{L}])|@|^(?:Ihr|Ihre|Wir|Your|We|Our)\s|!$/iu;

const E_NICHT_ERKANNT = 'Empfängeranschrift nicht erkannt.';
const E_MEHRDEUTIG = (a, b) => 'Empfängeranschrift nicht eindeutig: Vor der Positionstabelle stehen mehrere Anschriften („'
  + a + '“ und „' + b + '“). Bitte die eigene Anschrift in Kopf- oder Fußzeile bzw. als Absenderzeile mit „·“ schreiben '
  + 'oder über der Empfängeranschrift „Rechnungsempfänger“ angeben.';
const E_EIGENE = (a) => 'Empfängeranschrift nicht erkannt: Die Anschrift „' + a + '“ vor der Positionstabelle ist '
  + 'offenbar die eigene (der eigene Name steht auch in Kopf- oder Fußzeile bzw. in den Firmendaten, oder Telefon, '
  + 'E-Mail oder Bankverbindung stehen dabei). Bitte die Anschrift des Kunden über die Positionstabelle schreiben, am '
  + 'besten unter „Rechnungsempfänger“.';

const GRUSS_RE = /mit\s+freundlichen\s+grüßen|freundliche\s+grüße|(?:viele|beste|herzliche|liebe)\s+grüße|(?:best|kind|warm)\s+regards|yours\s+(?:sincerely|faithfully)|sincerely/i;

// The signature under the closing after the table names the sender ("Mit freundlichen
// Grüßen / Atelier Brandt"); other text after the table may name the customer as well.
function unterschrift(items, tEnd) {
  const nach = items.filter((it) => it.i > tEnd && it.cont !== 'footer' && it.text.trim() !== '');
  const teile = [];
  nach.forEach((it, k) => {
    const m = GRUSS_RE.exec(it.text);
    if (!m) return;
    teile.push(it.text.slice(m.index + m[0].length), ...nach.slice(k + 1, k + 4).map((x) => x.text));
  });
  return teile.map(kompakt).join('\n');
}

/**
 * Every block before the table with its score and what marks it: `plz` (a postcode
 * line), `kopf` (a recipient heading above it), `absender` (it shows the sender: the
 * sender's name elsewhere in the document or in the master data, or a contact line),
 * `anderswo` (its name stands in the header, the footer or a sender line).
 */
export function bewerteBloecke(items, tStart, stamm, profilKey, tEnd) {
  const firma = kompakt(String(stamm?.firma ?? '')).slice(0, 12);
  // Evidence of the sender from the document itself, for letterheads in body text.
  // The name counts where it begins a line or a part between separators ("Muster GmbH ·
  // Hauptstraße 1"); a header such as "Rechnung für Kunde AG" names the customer.
  const absenderTexte = items.filter((it) => it.cont === 'header' || it.cont === 'footer'
    || (it.i < tStart && trennerZahl(it.text) >= 2))
    .flatMap((it) => it.text.split(/[\n·|•▷,]/)).map(kompakt).filter(Boolean);
  const nachTexte = tEnd === undefined || tEnd === null ? '' : unterschrift(items, tEnd);
  const bewerte = (key, eigene) => {
    let zeilen = zeilenVon(eigene);
    let score = 0;
    let koepfe = 0;
    while (zeilen.length && istKopfzeile(zeilen[0])) { zeilen = zeilen.slice(1); koepfe++; }
    if (zeilen.length && LIEFER_RE.test(zeilen[0])) score -= 6;
    const adresse = zeilen.filter((z) => !UST_ZEILE_RE.test(z));
    let plz = false;
    let kontakt = false;
    for (const z of adresse) {
      if (istPlzZeile(z)) { score += 4; plz = true; }
      if (MINUS_RE.test(z)) score -= 3;
      if (datumAus(z)) score -= 2;
      if (firma && kompakt(z).includes(firma)) score -= 4;
      if (ABSENDER_ZEILE_RE.test(z)) kontakt = true;
    }
    if (adresse.length >= 2 && adresse.length <= 7) score += 2;
    // "Kunde" over a single line ("K-4711") heads a field of the info block, not an address.
    const kopf = koepfe > 0 && adresse.length >= 2;
    if (kopf) score += 3 * koepfe;
    const erste = kompakt(adresse[0] ?? '');
    const anderswo = erste.length >= 5 && absenderTexte.some((t) => t.startsWith(erste));
    if (!firma && anderswo) score -= 4;
    if (profilKey && key === profilKey) score += 20;
    const eigen = istEigeneFirma(adresse[0] ?? '', stamm) || anderswo || (erste.length >= 5 && nachTexte.includes(erste));
    const adrItems = eigene.filter((it) => !(it.text.trim().split('\n').every((z) => !z.trim() || istKopfzeile(z))));
    return { score, plz, kopf, kontakt, absender: kontakt || eigen, anderswo, adresse, adrItems, key, erstes: eigene[0]?.i ?? Infinity };
  };
  const bewertet = [];
  for (const b of bloecke(items, tStart)) {
    const eigene = b.items.filter((it) => !istAbsender(it.text, stamm));
    let wahl = bewerte(b.key, eigene);
    // Header fields that follow the address without an empty line between them belong
    // to another block: the address ends with its postcode line (and a country line).
    const k = eigene.findIndex((it) => it.text.split('\n').some((z) => istPlzZeile(z.trim())));
    if (k >= 0) {
      let ende = k + 1;
      if (ende < eigene.length && landCode(eigene[ende].text)) ende++;
      if (ende < eigene.length) {
        const kurz = bewerte(b.key, eigene.slice(0, ende));
        // Telephone, e-mail or bank lines right under the postcode end a letterhead.
        const rest = zeilenVon(eigene.slice(ende));
        if (wahl.kontakt && rest.every((z) => ABSENDER_ZEILE_RE.test(z))) kurz.absender = true;
        if (kurz.score > wahl.score) wahl = kurz;
      }
    }
    bewertet.push(wahl);
  }
  return bewertet;
}

// The sender's own company as the recipient: the master data's name, or a longer name
// that begins with it ("Muster Beratung GmbH, Abt. Vertrieb"); a short own name such as
// "Bau AG" is no reason to refuse "Bauagentur Müller GmbH".
function istEigeneFirma(name, stamm) {
  const eigen = kompakt(String(stamm?.firma ?? ''));
  const k = kompakt(name);
  return eigen.length >= 3 && (k === eigen || (eigen.length >= 10 && k.startsWith(eigen)));
}

/**
 * The recipient's address: {adresse, adrItems, adrKey} or {fehler}. A guess between
 * two blocks that both look like an address is never made: a recipient heading, the
 * learnt block or evidence that the other block is the sender decides, else the
 * recognition refuses and names both (`unklar` lists their items).
 */
export function adresseAus(items, tStart, stamm, profilKey, tEnd) {
  const bewertet = bewerteBloecke(items, tStart, stamm, profilKey, tEnd);
  const positiv = bewertet.filter((b) => b.score > 0);
  if (!positiv.length) return { fehler: E_NICHT_ERKANNT };
  const bester = (liste) => liste.reduce((a, b) => (!a || b.score > a.score ? b : a), null);
  const eigen = (b) => b.anderswo || istEigeneFirma(b.adresse[0] ?? '', stamm);
  let best = bester(positiv);
  if (!(profilKey && best.key === profilKey)) {
    // A block under "Rechnungsempfänger", "An", "Bill to" … is the recipient's.
    const frei = positiv.filter((b) => !b.absender);
    // A heading over a block without a postcode does not outweigh an address that has one.
    const mitKopf = bester(positiv.filter((b) => b.kopf && !eigen(b) && (b.plz || !frei.some((x) => x.plz))));
    if (mitKopf) best = mitKopf;
    else if (frei.length) {
      best = bester(frei);
      // Another address, or an address with a contact line while the free block has no
      // postcode: either might be the recipient's.
      const rivale = frei.find((b) => b !== best && b.plz)
        ?? (best.plz ? null : positiv.find((b) => b.absender && b.plz && !eigen(b)));
      if (rivale) {
        const [a, z] = best.erstes < rivale.erstes ? [best, rivale] : [rivale, best];
        return { fehler: E_MEHRDEUTIG(a.adresse[0], z.adresse[0]), unklar: [...a.adrItems, ...z.adrItems] };
      }
    } else return { fehler: E_EIGENE(best.adresse[0]) };
  }
  if (eigen(best)) return { fehler: E_EIGENE(best.adresse[0]) };
  return { adresse: best.adresse, adrItems: best.adrItems, adrKey: best.key };
}

const ANREDE_RE = /^(?:sehr geehrte|guten tag|hallo|liebe|dear|hello)/i;

export function anredeAus(items, tStart) {
  return items.find((it) => it.i < tStart && ANREDE_RE.test(it.text.trim())) ?? null;
}
