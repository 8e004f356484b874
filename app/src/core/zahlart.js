// How an invoice is paid: a credit transfer to the seller (the default), a SEPA direct
// debit from the buyer's account, or nothing left to pay because the buyer paid already
// (cash, card, an online payment service). Gives the payment means code and the data
// each one carries in the XML.
import { ibanOk } from './zahlen.js';

const text = (v) => String(v ?? '').trim();
const ohneLeer = (v) => String(v ?? '').replace(/\s+/g, '');

/** Payment kinds of the record's `zahlart`; empty means a credit transfer. */
export const ZAHLARTEN = Object.freeze(['ueberweisung', 'lastschrift', 'bezahlt']);

/** Means of an invoice paid already (`bezahlt.mittel`), with their names for messages. */
export const BEZAHLT_MIT = Object.freeze({
  bar: 'bar',
  bankkarte: 'mit Karte',
  kreditkarte: 'mit Kreditkarte',
  online: 'online',
  ueberweisung: 'per Überweisung',
  '': '',
});

// MOD 97-10 over digits and letters (A = 10), as IBANs and creditor ids use it.
function rest97(s) {
  let rest = 0;
  for (const ch of s) {
    const c = ch.charCodeAt(0);
    rest = c >= 65 ? (rest * 100 + (c - 55)) % 97 : (rest * 10 + (c - 48)) % 97;
  }
  return rest;
}

/**
 * SEPA creditor identifier: country, two check digits, a three-character business code
 * that the check leaves out, and the national id (in Germany eleven digits).
 */
export function glaeubigerIdOk(v) {
  const t = ohneLeer(v).toUpperCase();
  if (!/^[A-Z]{2}\d{2}[A-Z0-9]{3}[A-Z0-9]{1,28}$/.test(t)) return false;
  if (t.startsWith('DE') && t.length !== 18) return false;
  return rest97(t.slice(7) + t.slice(0, 4)) === 1;
}

/** Mandate reference: 1 to 35 characters of the SEPA character set, no blanks. */
export function mandatOk(v) {
  return /^[A-Za-z0-9+?/\-:().,']{1,35}$/.test(text(v));
}

/**
 * The debited account as the invoice prints it: a full IBAN, or an IBAN with digits
 * masked (DE12 **** **** **** **34 56). Blanks removed, capitals; '' when it is neither.
 */
export function kontoForm(v) {
  const roh = ohneLeer(v).toUpperCase();
  if (ibanOk(roh)) return roh;
  const t = roh.slice(0, 2) + roh.slice(2).replace(/[X•·…]/g, '*');
  return /^[A-Z]{2}\d{2}[A-Z0-9*]{6,30}$/.test(t) && t.includes('*') && /\d{2,}$/.test(t) ? t : '';
}

/** The creditor id in force: the invoice's own, else the one in the settings. */
export function glaeubigerVon(inv, s) {
  return ohneLeer(inv?.lastschrift?.glaeubigerId || s?.glaeubigerId).toUpperCase();
}

/** Whether the invoice needs the seller's IBAN: a transfer is asked for. */
export function brauchtIban(inv) {
  return inv?.zahlart !== 'lastschrift' && inv?.zahlart !== 'bezahlt';
}

/**
 * Payment means of an invoice: { code, info, konto (debited account), karte (last
 * digits), ueberweisung (seller's account goes in) }. Codes from UNTDID 4461: 58 SEPA
 * credit transfer, 59 SEPA direct debit, 10 cash, 48 bank card, 54 credit card, 68
 * online payment service, ZZZ agreed between the parties. A card without its digits on
 * the invoice is ZZZ: a card code needs the card's number in the XML.
 */
export function zahlungsmittel(inv, s) {
  const art = inv?.zahlart;
  if (art === 'lastschrift') {
    return { code: '59', info: 'SEPA-Lastschrift', konto: kontoForm(inv.lastschrift?.konto), ueberweisung: false };
  }
  if (art === 'bezahlt') {
    const b = inv.bezahlt ?? {};
    const karte = /^\d{4}$/.test(text(b.karte)) ? text(b.karte) : '';
    const anbieter = text(b.anbieter);
    switch (b.mittel) {
      case 'bar': return { code: '10', info: 'Barzahlung', ueberweisung: false };
      case 'bankkarte': return karte ? { code: '48', info: 'Kartenzahlung', karte, ueberweisung: false }
        : { code: 'ZZZ', info: 'Kartenzahlung', ueberweisung: false };
      case 'kreditkarte': return karte ? { code: '54', info: anbieter || 'Kreditkarte', karte, ueberweisung: false }
        : { code: 'ZZZ', info: 'Kreditkartenzahlung' + (anbieter ? ' (' + anbieter + ')' : ''), ueberweisung: false };
      case 'online': return { code: '68', info: anbieter || 'Online-Zahlung', ueberweisung: false };
      case 'ueberweisung': return ibanOk(s?.iban) ? { code: '58', info: 'Überweisung', ueberweisung: true }
        : { code: 'ZZZ', info: 'Überweisung', ueberweisung: false };
      default: return { code: 'ZZZ', info: 'Bereits bezahlt', ueberweisung: false };
    }
  }
  return { code: '58', info: '', ueberweisung: true };
}
