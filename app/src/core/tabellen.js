// Fixed tables of German invoicing and the small rules built on them:
// tax category of a line, exemption reasons, payment terms for the XML.
import { parseDec, round2 } from './zahlen.js';
import { fmtXml } from './xmlzahl.js';

const einfrieren = (o) => Object.freeze(o);

/** EU member states (ISO 3166), Germany included, Greece as GR. */
export const EU = einfrieren(['AT', 'BE', 'BG', 'CY', 'CZ', 'DE', 'DK', 'EE', 'ES', 'FI', 'FR', 'GR',
  'HR', 'HU', 'IE', 'IT', 'LT', 'LU', 'LV', 'MT', 'NL', 'PL', 'PT', 'RO', 'SE', 'SI', 'SK']);

/** Unit labels with their UN/ECE Recommendation 20 codes; the first match wins. */
export const UNITS = einfrieren([
  ['Std.', 'HUR'], ['PT', 'DAY'], ['Tag', 'DAY'], ['Monat', 'MON'],
  ['Stk.', 'H87'], ['Pausch.', 'LS'], ['km', 'KMT'], ['Einheit', 'C62'],
].map(([label, code]) => einfrieren({ label, code })));

/** Recipient types: base tax category and default result format. */
export const EMPF = einfrieren({
  inland: einfrieren({ label: 'Unternehmen in Deutschland', cat: 'S', format: 'zugferd' }),
  behoerde: einfrieren({ label: 'Behörde / öffentlicher Auftraggeber', cat: 'S', format: 'xrechnung' }),
  eu: einfrieren({ label: 'Unternehmen in der EU (Reverse-Charge)', cat: 'AE', format: 'zugferd' }),
  drittland: einfrieren({ label: 'Unternehmen außerhalb der EU', cat: 'O', format: 'zugferd' }),
  privat: einfrieren({ label: 'Privatperson', cat: 'S', format: 'zugferd' }),
});

export const TEXT_AE = 'Steuerschuldnerschaft des Leistungsempfängers (Reverse-Charge, § 13b UStG / Art. 196 MwStSystRL).';
export const TEXT_O = 'Nicht im Inland steuerbare Leistung (Leistungsort beim Leistungsempfänger, § 3a Abs. 2 UStG).';
export const TEXT_E19 = 'Gemäß § 19 UStG wird keine Umsatzsteuer berechnet (Kleinunternehmer).';
export const TEXT_K = 'Steuerfreie innergemeinschaftliche Lieferung (§ 4 Nr. 1b i. V. m. § 6a UStG, Art. 138 MwStSystRL).';

/** Partial invoices: the service period may be left out. */
export const ABSCHLAG_TYPEN = einfrieren(['326', '875']);

/** Country code to German name, in the order the recognition and the form rely on. */
export const LAENDER = einfrieren({
  DE: 'Deutschland', AT: 'Österreich', CH: 'Schweiz', FR: 'Frankreich', NL: 'Niederlande',
  BE: 'Belgien', LU: 'Luxemburg', IT: 'Italien', ES: 'Spanien', PL: 'Polen', CZ: 'Tschechien',
  DK: 'Dänemark', SE: 'Schweden', FI: 'Finnland', IE: 'Irland', PT: 'Portugal', GR: 'Griechenland',
  HR: 'Kroatien', SI: 'Slowenien', SK: 'Slowakei', HU: 'Ungarn', RO: 'Rumänien', BG: 'Bulgarien',
  EE: 'Estland', LV: 'Lettland', LT: 'Litauen', MT: 'Malta', CY: 'Zypern',
  GB: 'Vereinigtes Königreich', US: 'USA', NO: 'Norwegen', GH: 'Ghana',
  BA: 'Bosnien und Herzegowina', RS: 'Serbien', TR: 'Türkei', AE: 'Vereinigte Arabische Emirate',
});

// Country codes are ISO 3166 capitals: "de" means DE, and a German country name of the
// table ("Österreich") means its code. Validation and the writer judge the same code.
const NAME_ZU_LAND = new Map(Object.entries(LAENDER).map(([code, name]) => [name.toLowerCase(), code]));
export function landCode(v) {
  const t = String(v ?? '').trim();
  if (/^[A-Za-z]{2}$/.test(t)) return t.toUpperCase();
  return NAME_ZU_LAND.get(t.toLowerCase()) ?? t;
}

/** Tax category of a line from the invoice's tax case, the recipient's base category and the rate. */
export function catVon(inv, base, rate) {
  const fall = inv?.steuerfall;
  if (fall === 'igl' && (base === 'AE' || base === 'S')) return 'K';
  if (base !== 'S') return base;
  if (fall === 'kleinunternehmer') return 'E';
  if (fall === 'steuerfrei' && !(parseDec(rate ?? '') > 0)) return 'E';
  return 'S';
}

const GRUENDE = {
  AE: { txt: 'Reverse charge', code: 'VATEX-EU-AE' },
  O: { txt: 'Not subject to VAT', code: 'VATEX-EU-O' },
  K: { txt: 'Intra-community supply (steuerfreie innergemeinschaftliche Lieferung)', code: 'VATEX-EU-IC' },
};

/** Exemption reason { txt, code } of a category, or null for S. */
export function befreiung(inv, cat) {
  if (GRUENDE[cat]) return { ...GRUENDE[cat] };
  if (cat !== 'E') return null;
  let txt = String(inv?.befreiungsgrund ?? '').trim();
  if (!txt) txt = inv?.steuerfall === 'kleinunternehmer' ? 'Kleinunternehmer gemäß § 19 UStG' : 'Steuerfreier Umsatz';
  return { txt: txt.slice(0, 300), code: null };
}

/** The payment sentence as printed on the invoice. */
export function zahlungstext(inv) {
  return { plain: String(inv?.zahltextPlain ?? '').trim() };
}

/**
 * Payment-terms description for the XML: up to three cash-discount lines in the
 * XRechnung syntax first, then the free text. "#" would start a false discount
 * line, so it never passes from the free text.
 */
export function zahlBedingung(inv, text) {
  const frei = String(text ?? '').replace(/#/g, ' ').replace(/[ \t]+/g, ' ').trim();
  const liste = Array.isArray(inv?.skonto) ? inv.skonto : [];
  const zeilen = [];
  for (const e of liste) {
    if (zeilen.length === 3) break;
    if (!e) continue;
    const tage = parseDec(e.tage ?? '');
    const prozent = parseDec(e.prozent ?? '');
    if (!(tage > 0) || !(prozent > 0) || !Number.isFinite(tage) || !Number.isFinite(prozent)) continue;
    let z = '#SKONTO#TAGE=' + Math.round(tage) + '#PROZENT=' + fmtXml(round2(prozent)) + '#';
    const basis = parseDec(e.basis ?? '');
    if (Number.isFinite(basis) && basis > 0) z += 'BASISBETRAG=' + fmtXml(round2(basis)) + '#';
    zeilen.push(z);
  }
  if (zeilen.length === 0) return frei;
  return zeilen.join('\n') + '\n' + (frei || 'Skonto siehe oben.');
}
