// The rules of the new-invoice form without the page: the next number, the empty form,
// where each check message belongs, and the texts the created invoice carries.
import { addDays, dDE } from '../core/index.js';

/** The newest book entry's number with its last run of digits counted up; empty without one. */
export function naechsteNr(buch) {
  const nr = String((Array.isArray(buch) ? buch[0]?.nr : '') ?? '');
  const m = /(\d+)(\D*)$/.exec(nr);
  if (!m) return '';
  const zahl = String(BigInt(m[1]) + 1n).padStart(m[1].length, '0');
  return nr.slice(0, m.index) + zahl + m[2];
}

/** Today as a local calendar date (ISO). */
export function heute(d = new Date()) {
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

export const neuePosition = () => ({ menge: '', einheit: 'Std.', bezeichnung: '', preis: '', ust: 19 });

/** The empty form: today's invoice, due in 14 days, service from the first of the month to today. */
export function leer(buch, jetzt = new Date()) {
  const t = heute(jetzt);
  return {
    typ: '380', nr: naechsteNr(buch), datum: t, faellig: addDays(t, 14), von: t.slice(0, 8) + '01', bis: t,
    kdnr: '', bestellnr: '', bezugNr: '', bezugDatum: '', hinweise: '', empfaengerTyp: 'inland', format: 'zugferd',
    vorlage: '', skonto: [], kunde: { land: 'DE' }, positionen: [neuePosition()],
  };
}

/** The due date a template with a payment term in days imposes, or null when the field stays free. */
export function zielFaellig(profil, datum) {
  const fmt = profil?.fmt ?? {};
  if (!Number.isInteger(fmt.zielTage) || fmt.zielTage < 0 || fmt.zielTage > 365 || fmt.faellig) return null;
  return { tage: fmt.zielTage, faellig: datum ? addDays(datum, fmt.zielTage) : '' };
}

// The field a check message is about: shown beside it while typing.
const ORTE = [
  [/^Rechnungsnummer fehlt|^Die Rechnungsnummer .* steht schon/, 'e_nr'],
  [/^Rechnungsdatum fehlt/, 'e_datum'],
  [/^Beginn des Leistungszeitraums/, 'e_von'],
  [/^Ende des Leistungszeitraums|^Leistungszeitraum: Beginn/, 'e_bis'],
  [/^Fälligkeitsdatum/, 'e_faellig'],
  [/^Name des Empfängers/, 'e_k_name'],
  [/^Straße des Empfängers/, 'e_k_strasse'],
  [/^PLZ des Empfängers/, 'e_k_plz'],
  [/^Ort des Empfängers/, 'e_k_ort'],
  [/^Land des Empfängers|Empfänger muss in einem anderen EU-Land|Land ist nicht DE|Land des Empfängers liegt in der EU/, 'e_k_land'],
  [/USt-IdNr\. des Empfängers/, 'e_k_ustid'],
  [/Leitweg-ID/, 'e_k_leitwegId'],
  [/E-Mail-Adresse des Empfängers/, 'e_k_email'],
  [/^Rechnungskorrektur: Nummer/, 'e_bezugNr'],
  [/^Rechnungskorrektur: Datum/, 'e_bezugDatum'],
];

/** Field id of a message ("pos:<n>" for a position), or null for a message about the whole invoice. */
export function meldungsOrt(text) {
  const t = String(text);
  const p = /^Position (\d+):/.exec(t);
  if (p) return 'pos:' + (Number(p[1]) - 1);
  for (const [re, id] of ORTE) if (re.test(t)) return id;
  return null;
}

/** The payment sentence of a created invoice. */
export const zahlText = (faellig) => (faellig ? 'Zahlbar bis ' + dDE(faellig) + ' ohne Abzug.' : '');

/** Book status of a created invoice. */
export function erstellStatus(programm, format) {
  if (programm) return 'DOCX in INPUT – START fehlt';
  if (format === 'xrechnung') return 'XRechnung erstellt';
  if (format === 'zugferd') return 'DOCX erstellt – PDF fehlt';
  return 'DOCX erstellt';
}

/**
 * Why a typed quantity or price is not taken as it stands, or null. "1.234" may be a thousand or one point
 * something, "1,234.50" is English grouping the German reading would take as 1,2345: both are asked back.
 */
export function zahlProblem(feld, text) {
  const t = String(text ?? '').trim().replace(/\s*€$/, '');
  if (t === '' || /^-?\d+(?:,\d+)?$/.test(t) || /^-?\d{1,3}(?:\.\d{3})+,\d+$/.test(t)) return null;
  if (/^-?\d+\.\d{3}$/.test(t) || /^-?\d{1,3}(?:\.\d{3}){2,}$/.test(t)) {
    return `${feld} „${t}“ ist mehrdeutig. Bitte ohne Tausenderpunkt (z. B. 1234) oder mit Komma als Dezimalzeichen (z. B. 1,234) schreiben.`;
  }
  if (/^-?\d+\.\d+$/.test(t)) return null;
  return `${feld} „${t}“ ist keine Zahl. Bitte z. B. 1234,50 schreiben.`;
}
