// How the card and the reports name the way of payment of an invoice: a direct debit
// with its mandate and accounts, or an invoice paid already with its means.
import { eurUI } from './ablauf-format.js';
import { ibanFmt } from '../core/index.js';

const text = (v) => String(v ?? '').trim();

// Masked accounts keep their stars; a full IBAN is shown in groups of four.
const konto = (k) => (text(k).includes('*') ? text(k) : ibanFmt(k));

const MITTEL = {
  bar: 'bar', bankkarte: 'mit Karte', kreditkarte: 'mit Kreditkarte', online: 'online', ueberweisung: 'per Überweisung',
};

/** The line on the way of payment for the card and the report, or null for a transfer. */
export function zahlartPunkt(inv, c) {
  if (inv?.zahlart === 'lastschrift') {
    const l = inv.lastschrift ?? {};
    return text(l.konto)
      ? `SEPA-Lastschrift (Zahlungsart 59): Mandatsreferenz ${text(l.mandat)}, Gläubiger-ID ${text(l.glaeubigerId)}, belastetes Konto ${konto(l.konto)}`
      : `SEPA-Lastschrift (Zahlungsart 59): Mandatsreferenz ${text(l.mandat)}, Gläubiger-ID ${text(l.glaeubigerId)}, ohne belastetes Konto (steht nicht auf der Rechnung)`;
  }
  if (inv?.zahlart === 'bezahlt') {
    const b = inv.bezahlt ?? {};
    const wie = [MITTEL[b.mittel], text(b.anbieter)].filter(Boolean).join(', ');
    const karte = b.karte ? `, Karte endet auf ${b.karte}` : '';
    return wie
      ? `Bereits bezahlt (${wie}${karte}): ${eurUI(c.bezahlt)} als gezahlt im XML, Zahlbetrag ${eurUI(c.zahlbetrag)}`
      : `Bereits bezahlt: ${eurUI(c.bezahlt)} als gezahlt im XML, Zahlbetrag ${eurUI(c.zahlbetrag)}`;
  }
  return null;
}
