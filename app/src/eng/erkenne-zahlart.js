// The way of payment an invoice states: a SEPA direct debit from the buyer's account
// (with its mandate reference, the seller's creditor id and the account debited), or
// an invoice paid already (cash, card, an online payment service). Anything else is a
// credit transfer to the seller's account.
import * as ER from '../core/index.js';
import { alleDaten, letzterBetrag } from './notation.js';
import { findeFeld } from './erkenne-felder.js';
import { lastschriftSatz } from './erkenne-zahlung.js';
import { imFuss } from './modell.js';

const { glaeubigerIdOk, kontoForm, ibanOk, mandatOk } = ER;

const kurz = (s) => (s.length > 120 ? s.slice(0, 119).trimEnd() + '…' : s);

export const E_LS_MANDAT = (satz) => 'Die Rechnung kündigt einen Lastschrifteinzug an („' + kurz(satz) + '“), nennt aber keine '
  + 'Mandatsreferenz. Bitte die Mandatsreferenz des Kunden auf die Rechnung schreiben (z. B. „Mandatsreferenz: M-2026-001“).';
export const E_BEZAHLT_OFFEN = (bezahlt, offen) => 'Die Rechnung nennt den Betrag als bezahlt („' + kurz(bezahlt)
  + '“) und bittet zugleich um Zahlung („' + kurz(offen) + '“). Bitte eines von beiden aus der Rechnung streichen.';

const WA = '(?<![\\p{L}\\p{N}])';
const WZ = '(?![\\p{L}\\p{N}])';
const rx = (s, fl = 'iu') => new RegExp(s, fl);

// ---------------------------------------------------------------- direct debit

const MANDAT_LABEL_RE = rx(`${WA}(?:SEPA[\\s-]*)?(?:Mandats?[\\s-]*(?:referenz(?:nummer)?|ref\\.?|nummer|nr\\.?|kennung|id)|Mandate[\\s-]*(?:reference|ref\\.?|id|no\\.?|number))${WZ}\\.?`);
const MANDAT_IM_TEXT_RE = new RegExp(MANDAT_LABEL_RE.source + '([^\\n]{1,60})', 'giu');

// The first word of a value, without the words and marks that lead up to it ("-Nr.:",
// "lautet") and the punctuation that ends a sentence or a list item.
const VORLAUF = /^(?:[\s:#.–-]+|(?:lautet|lautend|ist|is|Nr|No|Nummer|number)(?![\p{L}\p{N}])\.?)+/iu;
function ersterWert(v) {
  const w = String(v ?? '').replace(VORLAUF, '').split(/\s+/)[0] ?? '';
  return w.replace(/^[:#]+/, '').replace(/[.,;:)]+$/, (x) => (w.includes('(') && x.startsWith(')') ? ')' : ''));
}
// A mandate reference holds a digit: "Mandatsreferenz folgt" or "siehe Vertrag" name none.
const mandatGut = (w) => mandatOk(w) && /\d/.test(w);

function mandatAus(items, tables, text, tStart, tEnd) {
  const aussen = (x) => x.it.i < tStart || x.it.i > tEnd;
  const v = findeFeld(items, tables, 'sonst', MANDAT_LABEL_RE, null, (x) => aussen(x) && mandatGut(ersterWert(x.value)));
  if (v) return ersterWert(v.value);
  MANDAT_IM_TEXT_RE.lastIndex = 0;
  let m;
  while ((m = MANDAT_IM_TEXT_RE.exec(text))) if (mandatGut(ersterWert(m[1]))) return ersterWert(m[1]);
  return '';
}

// Creditor ids by their form: country, check digits, business code, national id of
// eleven digits (DE, AT and most others), found with or without the blanks people put
// in; a label allows other lengths. The check digits decide, so an IBAN is never one.
const GID_FORM = /(?<![\p{L}\p{N}])([A-Z]{2}\d{2}[ \u00a0]?[A-Z0-9]{3}[ \u00a0]?(?:\d[ \u00a0]?){10}\d)(?![\p{L}\p{N}])/gu;
const GID_LABEL = /(?:Gläubiger|Glaeubiger)[\s-]*(?:Identifikations|Ident)?[\s-]*(?:nummer|ID|Nr\.?|Kennung)(?:[\s-]*Nr\.?)?|Creditor\s*(?:ID|Identifier|Identification(?:\s*number)?)|(?<![\p{L}])CI(?:D)?(?![\p{L}])/giu;

function glaeubigerAus(text) {
  GID_FORM.lastIndex = 0;
  let m;
  while ((m = GID_FORM.exec(text))) {
    const id = m[1].replace(/\s+/g, '');
    if (glaeubigerIdOk(id)) return id;
  }
  GID_LABEL.lastIndex = 0;
  while ((m = GID_LABEL.exec(text))) {
    const nach = text.slice(m.index + m[0].length, m.index + m[0].length + 60);
    const w = /^\s*[:.]?\s*([A-Z]{2}\d{2}[A-Z0-9 ]{4,36})/.exec(nach);
    if (!w) continue;
    // the longest run without its last words that still has the creditor-id form
    const teile = w[1].trim().split(/\s+/);
    for (let n = teile.length; n > 0; n--) {
      const id = teile.slice(0, n).join('');
      if (glaeubigerIdOk(id)) return id;
    }
  }
  return '';
}

// Accounts as printed, whole or masked: "DE89 3704 0044 0532 0130 00", "DE12 **** 3456".
const KONTO_RE = /(?<![\p{L}\p{N}])([A-Z]{2}\d{2}(?:[ \u00a0]?[0-9A-Z*•xX.…]{1,4}){2,8})(?![\p{L}\p{N}*])/gu;
// The buyer's account is named as such, or stands in the debit sentence.
const KUNDE_KONTO_RE = /(?<![\p{L}])(?:ihr(?:e[mnrs]?)?|your|kunden?|customer(?:'s)?|zahlungspflichtige\p{L}*|debtor|payer|belastete\p{L}*|debited)\s*-?\s*(?:(?:konto|account|bankverbindung|IBAN)\s*)?[:(]?\s*(?:IBAN\s*:?\s*)?$/iu;
const LS_ZEILE_RE = /lastschrift|mandat|direct\s*debit|einzieh|eingezogen|abbuch|abgebucht|debited|belastet/i;

/** The debited account: {konto, roh} of the buyer's account as printed, or null. */
export function kontoAus(text, satz, eigeneIban) {
  const eigen = String(eigeneIban ?? '').replace(/\s+/g, '').toUpperCase();
  KONTO_RE.lastIndex = 0;
  let m;
  while ((m = KONTO_RE.exec(text))) {
    const roh = m[1].replace(/[ \u00a0.]+$/, '');
    const konto = kontoForm(roh);
    if (!konto || konto === eigen) continue;
    const zeileVor = text.slice(text.lastIndexOf('\n', m.index) + 1, m.index);
    const maskiert = !ibanOk(konto);
    const imSatz = satz && satz.replace(/\s+/g, '').includes(roh.replace(/\s+/g, ''));
    if (maskiert || imSatz || KUNDE_KONTO_RE.test(zeileVor.slice(-60)) || LS_ZEILE_RE.test(zeileVor)) return { konto, roh };
  }
  return null;
}

// The full sentence of the debit, for the payment terms (the refusal cuts it).
function ganzerSatz(text, kurzSatz) {
  const anfang = kurzSatz.replace(/…$/, '');
  for (const roh of String(text).split(/\n|(?<=[.!?])\s+(?=\p{Lu})/u)) {
    const satz = roh.replace(/\s+/g, ' ').trim();
    if (satz.startsWith(anfang)) return satz;
  }
  return kurzSatz;
}

// ---------------------------------------------------------------- paid already

const NEIN = `${WA}(?:kein|keine|nicht|noch\\s+offen|not|unpaid|outstanding|yet|to\\s+be|will|must|shall|should)${WZ}`;
// "Bei Zahlung bis zum Monatsende erhalten Sie 2 % Skonto" is a condition, not a receipt.
const BEDINGUNG = `${WA}(?:wenn|falls|sofern|sollten|sollte|bei\\s+(?:Zahlung|Überweisung|Begleichung)|if|unless|once|upon|when|nach\\s+Eingang|after)${WZ}`;
// Prepayments and partial payments are deducted in the totals, not a paid invoice.
const TEIL = `${WA}(?:\\p{L}*abschl[aä]g\\p{L}*|\\p{L}*anzahlung\\p{L}*|teil\\p{L}*|vorauszahlung\\p{L}*|raten?\\p{L}*|deposit|instal?lment\\p{L}*|partial\\p{L}*|advance)${WZ}`;
// "erhalten" says paid only of money: "Die Ware haben Sie bereits erhalten" is a delivery.
const GELD = `${WA}(?:\\p{L}*betrag\\p{L}*|zahlung\\p{L}*|\\p{L}*summe|geld|bar|amount|payment|sum)${WZ}`;
const ERHALTEN = '(?:erhalten|vereinnahmt)(?!\\s+Sie)';
const BEZAHLT_RE = [
  `${WA}bereits\\s+(?:\\p{L}+\\s+){0,4}?(?:bezahlt|beglichen|gezahlt|ausgeglichen|überwiesen|abgebucht|eingezogen)${WZ}`,
  `${WA}(?:bereits|dankend)\\s+(?:\\p{L}+\\s+){0,4}?${ERHALTEN}${WZ}`,
  `${WA}(?:betrag|rechnungsbetrag|gesamtbetrag|zahlung|summe|barzahlung)\\s+(?:\\p{L}+\\s+){0,4}?${ERHALTEN}${WZ}`,
  `${WA}(?:ist|wurde|wurden|sind)\\s+(?:\\p{L}+\\s+){0,4}?(?:bezahlt|beglichen)${WZ}`,
  `${WA}(?:bar|in\\s+bar)\\s+(?:bezahlt|erhalten|kassiert)${WZ}`,
  `${WA}bezahlt\\s+(?:per|mit|via|durch|am|in)${WZ}`,
  `${WA}(?:zahlungs)?status\\s*:?\\s*(?:bezahlt|paid)${WZ}`,
  `${WA}(?:paid\\s+in\\s+full|fully\\s+paid|already\\s+(?:been\\s+)?paid|payment\\s+(?:has\\s+been\\s+)?received|received\\s+with\\s+thanks)${WZ}`,
  `${WA}(?:has\\s+been|have\\s+been|was|were|is)\\s+(?:\\p{L}+\\s+){0,3}?(?:paid|settled)${WZ}`,
  `${WA}paid\\s+(?:by|with|via|using|on)${WZ}`,
].map((s) => rx(s));
const ERHALTEN_RE = rx(`${WA}${ERHALTEN}${WZ}`);
// A clause says "paid" when a pattern holds, no word denies, defers or limits it to a
// part, and a receipt ("erhalten") is one of money.
function sagtBezahlt(t) {
  if (!BEZAHLT_RE.some((r) => r.test(t)) || rx(NEIN).test(t) || rx(TEIL).test(t)) return false;
  const ohne = t.replace(ERHALTEN_RE, ' ');
  return BEZAHLT_RE.some((r) => r.test(ohne)) || rx(GELD).test(t);
}
// An explicit request to pay contradicts "paid"; "sofort zahlbar" on a shop receipt does not.
const ZAHLUNG_OFFEN_RE = rx(`${WA}(?:überweisen\\s+Sie|bitte\\s+(?:\\p{L}+\\s+){0,6}?(?:überweisen|zahlen|bezahlen|begleichen)|bitten\\s+(?:\\p{L}+\\s+){0,4}?(?:Zahlung|Überweisung|Begleichung|Ausgleich)|zahlbar\\s+(?:bis|innerhalb|binnen)|payable\\s+(?:by|within|until)|(?:please|kindly)\\s+(?:\\p{L}+\\s+){0,3}?(?:pay|remit|transfer))${WZ}`);

const MITTEL = [
  ['online', /(?<![\p{L}])(PayPal|Klarna|Sofortüberweisung|Sofort|Giropay|Apple\s*Pay|Google\s*Pay|Amazon\s*Pay|Stripe|Shopify\s*Payments|online)(?![\p{L}])/iu],
  ['kreditkarte', /(?<![\p{L}])(Kreditkarte|credit\s*card|Visa|Master[Cc]ard|American\s*Express|Amex|Diners(?:\s*Club)?)(?![\p{L}])/iu],
  ['bankkarte', /(?<![\p{L}])(EC[\s-]*Karte|girocard|Debitkarte|Bankkarte|Maestro|V\s*Pay|debit\s*card|Karte|Kartenzahlung|card)(?![\p{L}])/iu],
  ['ueberweisung', /(?<![\p{L}])(Überweisung|überwiesen|bank\s*transfer|wire\s*transfer)(?![\p{L}])/iu],
  ['bar', /(?<![\p{L}])(bar|in\s+bar|Barzahlung|Barverkauf|cash)(?![\p{L}])/iu],
];
const NAMEN = {
  paypal: 'PayPal', klarna: 'Klarna', sofortüberweisung: 'Sofortüberweisung', sofort: 'Sofort', giropay: 'Giropay', applepay: 'Apple Pay',
  googlepay: 'Google Pay', amazonpay: 'Amazon Pay', stripe: 'Stripe', shopifypayments: 'Shopify Payments', visa: 'Visa',
  mastercard: 'Mastercard', americanexpress: 'American Express', amex: 'American Express', diners: 'Diners Club', dinersclub: 'Diners Club',
};
const KARTE_NR_RE = /(?:[*xX•]{2,}[\s-]*|endend\s+auf\s+|endet\s+auf\s+|ending\s+(?:in|with)\s+|Endziffern\s*:?\s*|letzte\p{L}*\s+(?:vier\s+)?Ziffern\s*:?\s*)(\d{4})(?!\d)/iu;
const ZAHLART_ZEILE_RE = /(?<![\p{L}])(?:Zahlungsart|Zahlart|Zahlweise|Zahlungsweise|Zahlungsmittel|bezahlt\s+mit|Payment\s*(?:method|type)|Paid\s+(?:by|with))\s*:?\s*([^\n]{1,60})/iu;

const MARKE_RE = /(?<![\p{L}])(Visa|Master[Cc]ard|American\s*Express|Amex|Diners(?:\s*Club)?)(?![\p{L}])/iu;

function mittelAus(text) {
  for (const [mittel, re] of MITTEL) {
    const m = re.exec(text);
    if (!m) continue;
    const name = mittel === 'kreditkarte' ? (MARKE_RE.exec(text)?.[1] ?? '') : m[1];
    const anbieter = NAMEN[name.toLowerCase().replace(/\s+/g, '')] ?? '';
    const karte = mittel === 'kreditkarte' || mittel === 'bankkarte' ? (KARTE_NR_RE.exec(text)?.[1] ?? '') : '';
    return { mittel, anbieter, karte };
  }
  return null;
}

function saetze(text) {
  return String(text ?? '').split(/\n|(?<=[.!?])\s+(?=\p{Lu})/u).map((s) => s.replace(/\s+/g, ' ').trim()).filter(Boolean);
}

/**
 * "Paid already": {satz, mittel, anbieter, karte} of the first sentence that says the
 * amount was paid, with the means named in it or on a payment-method line; or null.
 * `offen` is the first sentence asking for payment when there is one.
 */
export function bezahltAus(text) {
  const treffer = [];
  let offen = null;
  for (const satz of saetze(text)) {
    if (rx(BEDINGUNG).test(satz)) continue;
    if (!offen && ZAHLUNG_OFFEN_RE.test(satz)) offen = satz;
    const teile = satz.split(/[,;]\s+|\s+[–—-]\s+/);
    if (teile.some(sagtBezahlt)) treffer.push(satz);
  }
  if (!treffer.length) return null;
  // The means: named where the payment is said ("Bezahlt per PayPal"), else on a line
  // such as "Zahlungsart: Kreditkarte".
  const zeile = ZAHLART_ZEILE_RE.exec(text)?.[1] ?? '';
  const mittel = treffer.map(mittelAus).find(Boolean) ?? mittelAus(zeile) ?? { mittel: '', anbieter: '', karte: '' };
  if (!mittel.karte && (mittel.mittel === 'kreditkarte' || mittel.mittel === 'bankkarte')) mittel.karte = KARTE_NR_RE.exec(text)?.[1] ?? '';
  return { satz: treffer[0], ...mittel, offen };
}

// The totals show the gross as paid: every "paid" line together equals the printed gross
// to the cent, none is a part payment, and what remains (when printed) is 0.
function ganzBezahlt({ vor, brutto, rest }) {
  if (!vor?.length || !brutto?.b || vor.some((v) => rx(TEIL).test(String(v.label ?? '')))) return false;
  if (rest?.b && Math.abs(rest.b.v) >= 0.005) return false;
  return Math.abs(ER.sum2([...vor.map((v) => Math.abs(v.b.v)), -brutto.b.v])) < 0.005;
}

// Lines beside the totals that the sum reader leaves alone: "Amount paid: €119.00",
// "Bezahlt (PayPal): 119,00 €" with the whole gross, or "Balance due: €0.00",
// "Offener Betrag: 0,00 €" on an invoice with a gross above 0. A table row counts as one
// line, so a label cell and its amount cell are read together.
const BEZAHLT_LABEL_RE = rx(`^(?:bereits\\s+)?(?:bezahlt|gezahlt|erhalten|vereinnahmt|amount\\s+paid|paid|payment\\s+received|received)(?:\\s*\\([^)]{0,40}\\))?$`);
const OFFEN_LABEL_RE = rx(`^(?:offener\\s+betrag|offen|noch\\s+zu\\s+zahlen|zu\\s+zahlen|zahlbetrag|restbetrag|balance(?:\\s+due)?|amount\\s+due|outstanding)$`);

function zeilenVon(items) {
  const aus = [];
  const reihen = new Map();
  for (const it of items) {
    if (it.ti === undefined || it.ti === null) { aus.push(...it.text.split('\n')); continue; }
    const key = it.ti + ':' + it.ri;
    if (!reihen.has(key)) { reihen.set(key, []); aus.push(reihen.get(key)); }
    reihen.get(key).push(it.text.replace(/\n/g, ' '));
  }
  return aus.map((z) => (Array.isArray(z) ? z.join(' ') : z));
}

function zeilenBezahlt(items, brutto) {
  if (!(brutto?.b?.v > 0)) return false;
  for (const zeile of zeilenVon(items)) {
    const b = letzterBetrag(zeile);
    if (!b || zeile.slice(b.idx + b.len).trim() !== '') continue;
    const label = zeile.slice(0, b.idx).replace(/[\s:=–−-]+$/u, '').trim();
    if (rx(TEIL).test(label)) continue;
    if (BEZAHLT_LABEL_RE.test(label) && Math.abs(ER.sum2([Math.abs(b.v), -brutto.b.v])) < 0.005) return true;
    if (OFFEN_LABEL_RE.test(label) && Math.abs(b.v) < 0.005) return true;
  }
  return false;
}

// ---------------------------------------------------------------- both

/**
 * The way of payment of a recognised invoice: {f, err} with `f.lastschrift` or
 * `f.bezahlt` when the invoice states one, and `f.faelligLs` (the debit date) when the
 * debit names its day. `eigeneIban` is the seller's, never the account debited.
 */
export function zahlartErkennen(items, tables, tStart, tEnd, datumIso, eigeneIban, summen = {}) {
  const err = [];
  const f = {};
  // The positions table and the sum lines after it ("Bereits bezahlt −100,00 €" is a
  // prepayment line of the totals, read there) are no payment text.
  const summenItems = new Set((summen.alle ?? []).flatMap((x) => [x.lp?.i, x.vp?.i]).filter((i) => i !== undefined));
  const aussen = items.filter((it) => (it.i < tStart || it.i > tEnd) && !summenItems.has(it.i));
  const text = aussen.map((it) => it.text).join('\n');
  const ohneFuss = aussen.filter((it) => !imFuss(it)).map((it) => it.text).join('\n');
  let bezahlt = bezahltAus(ohneFuss);
  const kurzSatz = lastschriftSatz(text);
  // "Bereits bezahlt −119,00 € / Offen 0,00 €" in the totals: the whole gross paid at issue,
  // no prepayment of a final invoice (those are named Abschlag, Anzahlung, …).
  // In a sheet the rows below the totals may lie inside the table's range: every row that
  // is neither the header, a position nor a sum line counts.
  const tab = summen.tabelle;
  const posReihen = new Set((summen.pos ?? []).map((p) => p.ri));
  const inPositionen = (it) => tab && it.ti === tab.ti && (posReihen.has(it.ri) || it.ri === tab.kopf);
  const rand = items.filter((it) => it.i >= tStart && !imFuss(it) && !inPositionen(it) && !summenItems.has(it.i));
  const ganz = ganzBezahlt(summen) || zeilenBezahlt(rand, summen.brutto);
  if (ganz && !bezahlt) bezahlt = { satz: '', mittel: '', anbieter: '', karte: '', offen: null };
  if (bezahlt && ganz) bezahlt.ausSummen = true;
  // "Der Betrag wurde bereits abgebucht": collected already, so paid; nothing is announced.
  if (bezahlt && (!kurzSatz || bezahlt.satz.startsWith(kurzSatz.replace(/…$/, '')))) {
    if (bezahlt.offen) err.push(E_BEZAHLT_OFFEN(bezahlt.satz, bezahlt.offen));
    f.bezahlt = { satz: bezahlt.satz, mittel: bezahlt.mittel, anbieter: bezahlt.anbieter, karte: bezahlt.karte, ausSummen: !!bezahlt.ausSummen };
    return { f, err };
  }
  if (!kurzSatz) return { f, err };
  const satz = ganzerSatz(text, kurzSatz);
  const mandat = mandatAus(items, tables, text, tStart, tEnd);
  const konto = kontoAus(text, satz, eigeneIban);
  f.lastschrift = { satz, mandat, glaeubigerId: glaeubigerAus(text), konto: konto?.konto ?? '', kontoRoh: konto?.roh ?? '' };
  if (!mandat) err.push(E_LS_MANDAT(satz));
  // "wird am 15.12.2026 eingezogen": the day of the debit is the due date.
  const tag = alleDaten(satz).find((d) => !datumIso || d.iso >= datumIso);
  if (tag) {
    const it = aussen.find((x) => x.text.includes(tag.raw) && x.text.replace(/\s+/g, ' ').includes(satz.slice(0, 40)));
    if (it) {
      const s = it.text.indexOf(tag.raw);
      f.faelligLs = { iso: tag.iso, it, s, e: s + tag.raw.length, lang: tag.lang, stil: tag.stil };
    }
  }
  return { f, err };
}

/** The record's way of payment from the recognition's fields (zuRechnung). */
export function zahlartSetzen(inv, f) {
  if (f.bezahlt) {
    inv.zahlart = 'bezahlt';
    inv.bezahlt = { mittel: f.bezahlt.mittel, anbieter: f.bezahlt.anbieter, karte: f.bezahlt.karte };
    // A "payable by" made up from the due date would ask for the money a second time.
    if ((!f.zahltext || !inv.zahltextPlain) && f.bezahlt.satz) inv.zahltextPlain = f.bezahlt.satz;
    if (!f.zahltext && !f.bezahlt.satz) inv.zahltextPlain = '';
    // Paid at issue, not a final invoice's prepayments: no note on partial payments.
    if (f.bezahlt.ausSummen) { inv.vorausbezahlt = 0; inv.vorausText = ''; }
  } else if (f.lastschrift) {
    const l = f.lastschrift;
    inv.zahlart = 'lastschrift';
    inv.lastschrift = { mandat: l.mandat, glaeubigerId: l.glaeubigerId, konto: l.konto };
    // The payment terms say that the amount is collected, never "payable by".
    if (!lastschriftSatz(inv.zahltextPlain)) inv.zahltextPlain = l.satz;
  }
  return inv;
}
