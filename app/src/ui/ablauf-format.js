// Numbers, amounts, prices, quantities and units as the interface shows them: German
// notation, or English when the interface speaks English. Documents keep their own.
import { LANG } from '../i18n/index.js';
import { fmtDE, fmtEUR } from '../core/index.js';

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
  return { zahlUI, eurUI, preisUI, mengeUI, einheitUI };
}

export const { zahlUI, eurUI, preisUI, mengeUI, einheitUI } = anzeigeFormate(LANG);
