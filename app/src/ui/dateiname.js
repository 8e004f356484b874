// File-name forms of texts, for result and backup names.

/** Keeps letters, digits, umlauts, ß, blank, "_", "." and "-"; white space runs become "_"; at most 60 characters. */
export function dateiName(text) {
  return String(text ?? '')
    .replace(/[^A-Za-z0-9ÄÖÜäöüß _.\-\s]/g, '')
    .replace(/\s+/g, '_')
    .slice(0, 60);
}

/** The first word of a customer name in file-name form, or "Kunde". */
export function kurz(name) {
  const erstes = String(name ?? '').trim().split(/[\s,]/)[0] || '';
  return dateiName(erstes) || 'Kunde';
}

const OFFICE_ENDE = /\.(docx|xlsx|xlsm|odt|ods|doc|xls|rtf)$/i;

/** The stem of the result names: the document's name without its office extension. */
export const original = (name) => String(name ?? '').replace(OFFICE_ENDE, '');
