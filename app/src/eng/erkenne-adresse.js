// The recipient's address: blocks of paragraphs before the positions table, scored
// by what an address looks like; the sender's own line above the window is left out.
import { kompakt } from './modell.js';
import { datumAus } from './notation.js';
import { landCode } from './bauen.js';

const TRENNER = ['·', '|', '▷', '•'];

function trennerZahl(text) {
  let n = 0;
  for (const ch of text) if (TRENNER.includes(ch)) n++;
  return n;
}

// "Muster GmbH · Hauptstraße 1, 10115 Berlin": one separator, then a postcode and
// place after other text on the same line. A recipient's line never looks like that.
const ABS_PLZ_RE = /^.*[·|▷•,]\s*(?:D-)?\d{5}\s+\p{L}/u;
// "Muster GmbH, Hauptstraße 1, 10115 Berlin" or with " - ": name, street, postcode and
// place on one line is a sender line too, whatever separates them. Checked segment by
// segment: a single pattern over the whole line would backtrack without bound.
const ZEILEN_TRENNER = /\s*[,·|•▷]\s*|\s+[-–]\s+/;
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
  const t = eng(String(text ?? ''));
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
const KOPF_RE = /^(?:(?:Rechnungs)?empfänger(?:in)?|Rechnungsanschrift|Rechnungsadresse|Bill(?:ed)?\s+to|Invoice\s+to|Sold\s+to|An|To|Herrn?|Frau|Firma)\s*:?$/i;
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

/**
 * The recipient's address: {adresse, adrItems, adrKey} or {fehler}. The sender's own
 * name (from the sender line, the header or the footer) marks a letterhead block.
 */
export function adresseAus(items, tStart, stamm, profilKey) {
  const firma = kompakt(String(stamm?.firma ?? '')).slice(0, 12);
  // Evidence of the sender from the document itself, for letterheads in body text.
  const absenderTexte = items.filter((it) => it.cont === 'header' || it.cont === 'footer'
    || (it.i < tStart && trennerZahl(it.text) >= 2)).map((it) => kompakt(it.text)).join('\n');
  const bewerte = (key, eigene) => {
    let zeilen = zeilenVon(eigene);
    let score = 0;
    while (zeilen.length && istKopfzeile(zeilen[0])) { zeilen = zeilen.slice(1); score += 3; }
    if (zeilen.length && LIEFER_RE.test(zeilen[0])) score -= 6;
    const adresse = zeilen.filter((z) => !UST_ZEILE_RE.test(z));
    let plz = false;
    for (const z of adresse) {
      if (istPlzZeile(z)) { score += 4; plz = true; }
      if (MINUS_RE.test(z)) score -= 3;
      if (datumAus(z)) score -= 2;
      if (firma && kompakt(z).includes(firma)) score -= 4;
    }
    if (adresse.length >= 2 && adresse.length <= 7) score += 2;
    const erste = kompakt(adresse[0] ?? '');
    if (!firma && erste.length >= 5 && absenderTexte.includes(erste)) score -= 4;
    if (profilKey && key === profilKey) score += 20;
    const adrItems = eigene.filter((it) => !(it.text.trim().split('\n').every((z) => !z.trim() || istKopfzeile(z))));
    return { score, plz, adresse, adrItems, key };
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
        if (kurz.score > wahl.score) wahl = kurz;
      }
    }
    bewertet.push(wahl);
  }
  let best = null;
  for (const b of bewertet) if (!best || b.score > best.score) best = b;
  if (!best || best.score <= 0) return { fehler: 'Empfängeranschrift nicht erkannt.' };
  const gleich = bewertet.filter((b) => b !== best && b.score === best.score && b.plz);
  if (best.plz && gleich.length && !(profilKey && best.key === profilKey)) {
    return {
      fehler: 'Empfängeranschrift nicht eindeutig: Vor der Positionstabelle stehen mehrere Anschriften („'
        + best.adresse[0] + '“ und „' + gleich[0].adresse[0] + '“). Bitte die eigene Anschrift in Kopf- oder '
        + 'Fußzeile bzw. als Absenderzeile mit „·“ schreiben oder über der Empfängeranschrift „Rechnungsempfänger“ angeben.',
    };
  }
  return { adresse: best.adresse, adrItems: best.adrItems, adrKey: best.key };
}

const ANREDE_RE = /^(?:sehr geehrte|guten tag|hallo|liebe|dear|hello)/i;

export function anredeAus(items, tStart) {
  return items.find((it) => it.i < tStart && ANREDE_RE.test(it.text.trim())) ?? null;
}
