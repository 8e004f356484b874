// Numbers, amounts, prices, quantities and units as the interface shows them: German
// notation, or English when the interface speaks English. Documents keep their own.
import { LANG } from '../i18n/index.js';
import { fmtDE, fmtEUR, dDE } from '../core/index.js';

/** English names of the unit names the recognition gives. */
export const EINHEIT_EN = Object.freeze({
  'Std.': 'h', PT: 'person-day', Tag: 'day', Monat: 'month', 'Stk.': 'pc.', 'Pausch.': 'lump sum', Einheit: 'unit',
});

const EN_FORMATE = new Map();
function enFormat(min, max) {
  if (min > max) min = max;
  const k = min + ':' + max;
  let f = EN_FORMATE.get(k);
  if (!f) EN_FORMATE.set(k, (f = new Intl.NumberFormat('en-US', { minimumFractionDigits: min, maximumFractionDigits: max })));
  return f;
}

const zahlWert = (n) => (typeof n === 'number' ? n : Number(n));

/** The display formats for one language ("de" or "en"). */
export function anzeigeFormate(sprache) {
  const en = sprache === 'en';
  const zahlUI = (n, min = 2, max = 2) => {
    const v = zahlWert(n);
    if (!Number.isFinite(v)) return '';
    return en ? enFormat(min, max).format(v) : fmtDE(v, min, max);
  };
  const eurUI = (n) => {
    const v = zahlWert(n);
    if (!Number.isFinite(v)) return '';
    if (!en) return fmtEUR(v);
    // The sign goes before the currency sign: -€12.50
    return (v < 0 ? '-' : '') + '€' + enFormat(2, 2).format(Math.abs(v));
  };
  const preisUI = (n) => {
    const v = zahlWert(n);
    if (!Number.isFinite(v)) return '';
    if (!en) return fmtDE(v, 2, 4) + ' €';
    return (v < 0 ? '-' : '') + '€' + enFormat(2, 4).format(Math.abs(v));
  };
  // Quantities are shown as written; English only turns a decimal comma into a point.
  const mengeUI = (t) => {
    const s = String(t ?? '');
    return en && /^-?\d+,\d+$/.test(s.trim()) ? s.replace(',', '.') : s;
  };
  const einheitUI = (t) => {
    const s = String(t ?? '');
    return en && Object.hasOwn(EINHEIT_EN, s) ? EINHEIT_EN[s] : s;
  };
  // Dates of the record (ISO) as the interface writes them: 05.12.2026, or Dec 5, 2026.
  const MONATE = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
  const datumUI = (iso) => {
    if (!iso) return '–';
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(iso));
    if (!m) return String(iso);
    return en ? MONATE[Number(m[2]) - 1] + ' ' + Number(m[3]) + ', ' + m[1] : dDE(iso);
  };
  return { zahlUI, eurUI, preisUI, mengeUI, einheitUI, datumUI };
}

export const { zahlUI, eurUI, preisUI, mengeUI, einheitUI, datumUI } = anzeigeFormate(LANG);
