// The recipient's address: blocks of paragraphs before the positions table, scored
// by what an address looks like; the sender's own line above the window is left out.
import { kompakt, amRand, imFuss } from './modell.js';
import { datumAus } from './notation.js';
import { landCode } from './bauen.js';
import { belegeAus, domainOderKonto } from './absender-name.js';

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

// The master data's street as a line of its own in a block (not inside a one-line sender
// line above the address window, which holds the street too).
function istStammStrasse(text, stamm) {
  const str = eng(String(stamm?.strasse ?? '')).trim().toLowerCase();
  return str.length >= 4 && String(text ?? '').split('\n').some((z) => eng(z).trim().toLowerCase() === str);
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
    if (amRand(it)) continue;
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
// Of those, the ones a buyer's block never holds: bank, register and tax details, a tagline.
// A telephone or mail line may be the customer's contact.
const ABSENDER_STARK_RE = /(?<![\p{L}])(?:iban|bic|hrb|hra|amtsgericht|steuer-?nr|steuernummer|st\.-?nr)(?![\p{L}])|^(?:Ihr|Ihre|Wir|Your|We|Our)\s|!$/iu;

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
  const nach = items.filter((it) => it.i > tEnd && !imFuss(it) && it.text.trim() !== '');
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
  const absenderTexte = items.filter((it) => amRand(it)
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
    let stark = false;
    for (const z of adresse) {
      if (istPlzZeile(z)) { score += 4; plz = true; }
      if (MINUS_RE.test(z)) score -= 3;
      if (datumAus(z)) score -= 2;
      if (firma && kompakt(z).includes(firma)) score -= 4;
      if (ABSENDER_ZEILE_RE.test(z)) kontakt = true;
      if (ABSENDER_STARK_RE.test(z)) stark = true;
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
    return { score, plz, kopf, kontakt, stark, beleg: eigen, absender: kontakt || eigen, anderswo, adresse, adrItems, eigene, key, erstes: eigene[0]?.i ?? Infinity };
  };
  const bewertet = [];
  for (const b of bloecke(items, tStart)) {
    const eigene = b.items.filter((it) => !istAbsender(it.text, stamm));
    let wahl = bewerte(b.key, eigene);
    // A line with the master data's street marks the whole block as the sender's.
    const stammStrasse = eigene.length < b.items.length && b.items.some((it) => istStammStrasse(it.text, stamm));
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
        if (wahl.kontakt && rest.every((z) => ABSENDER_ZEILE_RE.test(z))) Object.assign(kurz, { absender: true, kontakt: true, stark: wahl.stark });
        if (kurz.score > wahl.score) wahl = kurz;
      }
    }
    if (stammStrasse) wahl.absender = true;
    wahl.alle = b.items;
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
  // Every line of an undecided block but a one-line sender line: its telephone or VAT id may
  // be the customer's as well as its name.
  const unklarVon = (b) => (b.alle ?? b.adrItems).filter((it) => !istAbsender(it.text, stamm) && !istKopfzeile(it.text));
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
        const ids = idBelege(items, bewertet, tStart, tEnd);
        const sender = senderNachBelegen(a, z, ids, bewertet);
        if (!sender) return { fehler: E_MEHRDEUTIG(a.adresse[0], z.adresse[0]), unklar: [...unklarVon(a), ...unklarVon(z)] };
        best = sender === a ? z : a;
      } else if (best.plz) {
        // A telephone or mail line alone under a later block, while the free block stands at
        // the top as a letterhead would: the two kinds of evidence contradict each other.
        const schwach = positiv.find((b) => b !== best && b.plz && b.kontakt && !b.stark && !b.beleg && !eigen(b) && b.erstes > best.erstes);
        if (schwach && senderNachBelegen(best, schwach, idBelege(items, bewertet, tStart, tEnd), bewertet) === best) {
          return { fehler: E_MEHRDEUTIG(best.adresse[0], schwach.adresse[0]), unklar: [...unklarVon(best), ...unklarVon(schwach)] };
        }
      }
    } else return { fehler: E_EIGENE(best.adresse[0]) };
  }
  if (eigen(best)) return { fehler: E_EIGENE(best.adresse[0]) };
  const name = nameDesEmpfaengers(best, bewertet);
  if (name.fehler) return name;
  const idItems = idBelege(items, bewertet, tStart, tEnd).proBlock.get(best)?.items ?? [];
  return { adresse: name.adresse, adrItems: [...name.davor, ...best.adrItems], adrKey: best.key, idItems, person: empfaengerIstPerson(best) };
}

// ---------------------------------------------------------------- ids, order and names of the blocks

// The seller's ids as they are labelled; a customer's word before the label makes it the
// customer's ("Ihre USt-IdNr.", "Customer VAT ID"). VAT ids stand under either block, a
// tax number, an IBAN or a BIC only under the seller's.
const ID_RE = /(?<![\p{L}])(?:(USt[\s.-]*Id[\w.-]*|UStId\S*|UID(?:-?Nr\.?)?|VAT\s*(?:ID|Reg\S*|No\.?|number))|(Steuer\s*-?\s*(?:nr|nummer)\.?|St\.?\s*-?\s*Nr\.?|Tax\s*(?:No\.?|number)|IBAN|BIC))\s*:?\s*[A-Z0-9]{2}/giu;
const ID_KUNDE_RE = /(?:kunde|kunden|kundin|ihre|ihr|leistungsempfänger\S*|empfänger\S*|customer|client|buyer|recipient|your|lastschrift|konto)(?:'s)?\s*[:.-]?\s*$/iu;

function idArten(text) {
  const arten = new Set();
  ID_RE.lastIndex = 0;
  let m;
  while ((m = ID_RE.exec(text))) {
    const vor = text.slice(Math.max(0, m.index - 40), m.index).split('\n').pop();
    if (ID_KUNDE_RE.test(vor)) continue;
    arten.add(m[1] ? 'ust' : 'eigen');
  }
  return arten;
}

const istXls = (it) => it.cont === 'xls';
const istZelle = (it) => !istXls(it) && it.ti !== undefined && it.ti !== null;

/**
 * Where the document prints ids: `rahmen` for the header, the footer and the text after
 * the table; `proBlock` for the block that holds the id line or stands right above it in
 * the same column (each id belongs to its own block, whatever the label says).
 */
function idBelege(items, bewertet, tStart, tEnd) {
  const vonItem = new Map();
  for (const b of bewertet) for (const it of b.alle ?? []) vonItem.set(it.i, b);
  const ueber = (it) => bewertet.find((b) => (b.alle ?? []).some((x) => (istXls(it)
    ? istXls(x) && x.ci === it.ci && x.ri < it.ri && x.ri >= it.ri - 2 && !(b.alle.some((y) => y.ri >= it.ri))
    : istZelle(it) && istZelle(x) && x.ti === it.ti && x.ci === it.ci && x.ri === it.ri - 1)));
  const rahmen = new Set();
  const proBlock = new Map();
  for (const it of items) {
    const arten = idArten(it.text);
    if (!arten.size) continue;
    if (amRand(it) || (tEnd !== undefined && tEnd !== null && it.i > tEnd)) {
      for (const a of arten) rahmen.add(a);
      continue;
    }
    if (it.i >= tStart) continue;
    // An id cell of its own belongs to the address right above it in the same column.
    const eigen = vonItem.get(it.i);
    const b = eigen?.plz ? eigen : ueber(it) ?? eigen;
    if (!b) continue;
    const e = proBlock.get(b) ?? { arten: new Set(), items: [] };
    for (const a of arten) e.arten.add(a);
    e.items.push(it);
    proBlock.set(b, e);
  }
  return { rahmen, proBlock, namen: belegeAus(items) };
}

function lage(b) {
  const alle = b.alle ?? [];
  const erst = alle[0];
  return {
    von: Math.min(...alle.map((it) => it.i)), bis: Math.max(...alle.map((it) => it.i)),
    xls: !!erst && istXls(erst), zelle: !!erst && istZelle(erst), box: !!erst && (erst.box !== undefined && erst.box !== null),
    ti: erst?.ti, ri: erst?.ri, rMin: Math.min(...alle.map((it) => it.ri ?? Infinity)), rMax: Math.max(...alle.map((it) => it.ri ?? -Infinity)),
  };
}

// z stands below a, not beside it: a later row of the sheet or the table, or a later paragraph.
function darunter(a, z) {
  const la = lage(a), lz = lage(z);
  if (la.box || lz.box) return false;
  if (la.xls && lz.xls) return lz.rMin > la.rMax;
  if (la.zelle && lz.zelle && la.ti === lz.ti) return lz.ri > la.ri;
  return lz.von > la.bis;
}

/**
 * Of two plain address blocks (a before z), the sender's by the document's own evidence,
 * or null when it is even: the block that holds a tax number, an IBAN or a BIC is the
 * sender's; otherwise, with the seller's ids printed in the header, the footer, after the
 * table or in the first block, the block at the very top is the letterhead and the one
 * below it the recipient. Blocks side by side or in text boxes are never told by order.
 */
function senderNachBelegen(a, z, ids, bewertet) {
  const arten = (b) => ids.proBlock.get(b)?.arten ?? new Set();
  const eigenA = arten(a).has('eigen'), eigenZ = arten(z).has('eigen');
  if (eigenA !== eigenZ) return eigenA ? a : z;
  if (eigenA) return null;
  // Only short lines without an address (a title, a logo's text) may stand above the letterhead.
  const oben = bewertet.every((b) => b === a || lage(b).von > lage(a).von || (!b.plz && (b.alle ?? []).length <= 1));
  const belegt = ids.rahmen.size > 0 || arten(a).size > 0;
  // The mail or web domain or the account holder naming the lower block speaks against the order.
  const widerspruch = domainOderKonto(z.adresse[0] ?? '', ids.namen) && !domainOderKonto(a.adresse[0] ?? '', ids.namen);
  return oben && belegt && !widerspruch && darunter(a, z) ? a : null;
}

// The buyer's name is never its street: when the block begins with the street, the name
// stands in the line just above it (a paragraph or cell of its own) or the block is refused.
const STRASSE_ZEILE_RE = /^(?:\p{L}[\p{L}.' -]*\s\d{1,4}\s?[a-z]?(?:\s?[-/]\s?\d{1,4}\s?[a-z]?)?|\d{1,5}[a-z]?\s+\p{L}[\p{L}.' -]+)$/u;
function nameDesEmpfaengers(b, bewertet) {
  const erste = b.adresse[0] ?? '';
  if (!(STRASSE_ZEILE_RE.test(erste) && b.adresse.length >= 2 && istPlzZeile(b.adresse[1]))) return { adresse: b.adresse, davor: [] };
  const k = bewertet.indexOf(b);
  const vor = bewertet[k - 1];
  const l = lage(b);
  const passt = vor && vor.key === b.key && vor.adresse.length === 1 && !vor.plz && vor.score >= 0
    && !/\d/.test(vor.adresse[0]) && !istKopfzeile(vor.adresse[0])
    && (l.xls ? lage(vor).rMax >= l.rMin - 2 : lage(vor).bis >= l.von - 2);
  if (passt) return { adresse: [...vor.adresse, ...b.adresse], davor: vor.adrItems };
  return { fehler: E_OHNE_NAME(erste) };
}

const E_OHNE_NAME = (s) => 'Empfängeranschrift unvollständig: Über „' + s + '“ steht kein Name des Empfängers. Bitte den Namen '
  + 'des Kunden direkt über die Straße schreiben.';

// "Herrn", "Frau", "Mr" before the name: the buyer is a person, unless a line of the block
// carries a legal form (the firm with a contact person).
const ANREDE_NAME_RE = /^(?:An\s+)?(?:Herrn?|Frau|Familie|Mrs?\.?|Ms\.?|Miss|Mx\.?)(?:\s|$)/;
const FIRMA_RE = /(?<![\p{L}\p{N}])(?:GmbH|AG|UG|KG|OHG|GbR|e\. ?K\.|e\. ?V\.|SE|mbH|Ltd\.?|Inc\.?|LLC|PartG\S*|B\.V\.|S\.A\.?|SARL|S\.?r\.?l\.?|Firma)(?![\p{L}])/u;
function empfaengerIstPerson(b) {
  const zeilen = zeilenVon(b.eigene ?? []);
  const k = zeilen.findIndex((z) => !istKopfzeile(z) || ANREDE_NAME_RE.test(z));
  if (k < 0 || !ANREDE_NAME_RE.test(zeilen[k])) return false;
  return !zeilen.some((z) => FIRMA_RE.test(z));
}

const ANREDE_RE = /^(?:sehr geehrte|guten tag|hallo|liebe|dear|hello)/i;

export function anredeAus(items, tStart) {
  return items.find((it) => it.i < tStart && ANREDE_RE.test(it.text.trim())) ?? null;
}
