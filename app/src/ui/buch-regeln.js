// The outgoing book without the page: filters, totals of the shown rows and the CSV that
// German Excel opens as columns (semicolon, UTF-8 with byte-order mark, decimal comma).
import { fmtDE, dDE, sum2 } from '../core/index.js';

/** Shown as success: the e-invoice exists. */
export const istFertig = (status) => /fertig|XRechnung/.test(String(status ?? ''));

const kleine = (t) => String(t ?? '').toLowerCase();

/** The entries a filter {von, bis, kunde, status} lets through, in book order. */
export function filtere(buch, f = {}) {
  return (Array.isArray(buch) ? buch : []).filter((e) => {
    if (!e || typeof e !== 'object') return false;
    const d = String(e.datum ?? '');
    if (f.von && (!d || d < f.von)) return false;
    if (f.bis && (!d || d > f.bis)) return false;
    if (f.kunde && !kleine(e.kunde).includes(kleine(f.kunde).trim())) return false;
    if (f.status === 'fertig' && !istFertig(e.status)) return false;
    if (f.status === 'offen' && istFertig(e.status)) return false;
    return true;
  });
}

/** Count and gross sum of the entries. */
export function summe(eintraege) {
  const betraege = eintraege.map((e) => Number(e.brutto)).filter(Number.isFinite);
  return { anzahl: eintraege.length, brutto: sum2(betraege) };
}

const feld = (v) => '"' + String(v ?? '').replace(/"/g, '""') + '"';
// A text cell beginning like a formula (a customer name read from a document may) would be
// run by the spreadsheet program; an apostrophe in front keeps it text.
const text = (v) => { const t = String(v ?? ''); return /^[=+\-@\t\r]/.test(t) ? "'" + t : t; };

/** The CSV text of the entries: BOM, CRLF lines, every field quoted; never translated. */
export function buchCsv(eintraege) {
  const zeilen = [['Nr', 'Art', 'Datum', 'Empfänger', 'Brutto', 'Format', 'Status', 'Erstellt']];
  for (const e of eintraege) {
    let datum = '';
    try { datum = e.datum ? dDE(e.datum) : ''; } catch { datum = ''; }
    const brutto = Number(e.brutto);
    zeilen.push([text(e.nr), e.typ === '381' ? 'Korrektur' : 'Rechnung', datum, text(e.kunde),
      Number.isFinite(brutto) ? fmtDE(brutto) : '', text(e.format), text(e.status), text(e.erstellt)]);
  }
  return '\uFEFF' + zeilen.map((z) => z.map(feld).join(';')).join('\r\n') + '\r\n';
}

const zwei = (n) => String(n).padStart(2, '0');
export const csvName = (d = new Date()) => 'Ausgangsbuch_' + d.getFullYear() + '-' + zwei(d.getMonth() + 1) + '-' + zwei(d.getDate()) + '.csv';
