// The seller's master data: the settings form, the effective sender record of an
// invoice and the check for missing mandatory data.
import * as ENG from '../eng/index.js';
import { glaeubigerIdOk, ibanOk } from '../core/index.js';
import { T } from '../i18n/index.js';
import { $, esc } from './basis.js';
import { load, save, lokalVerfuegbar } from './speicher.js';

/** Master-data fields with their labels and width in the settings grid. */
export const STAMM_FELDER = Object.freeze([
  ['firma', 'Firmenname (wie im Handelsregister) *', 'w2'],
  ['strasse', 'Straße und Hausnummer *', 'w2'],
  ['plz', 'PLZ *', ''],
  ['ort', 'Ort *', ''],
  ['land', 'Land (ISO-Code, z. B. DE) *', ''],
  ['kontakt', 'Ansprechpartner (für XRechnung)', ''],
  ['tel', 'Telefon (für XRechnung)', ''],
  ['email', 'E-Mail (für XRechnung)', 'w2'],
  ['stnr', 'Steuernummer', ''],
  ['ustid', 'USt-IdNr.', ''],
  ['gf', 'Geschäftsführung / Inhaber', ''],
  ['hrb', 'Handelsregister-Nr. (falls vorhanden)', ''],
  ['amtsgericht', 'Registergericht', ''],
  ['iban', 'IBAN *', 'w2'],
  ['bic', 'BIC', ''],
  ['glaeubigerId', 'Gläubiger-ID (für SEPA-Lastschrift)', ''],
].map(([feld, label, breite]) => Object.freeze({ feld, label, breite })));

const leer = (v) => v == null || String(v).trim() === '';

/** The stored master data laid over {land: "DE"}. */
export function stammLaden() {
  const s = load('stamm', {});
  return { land: 'DE', ...(s && typeof s === 'object' ? s : {}) };
}

/** Names of the missing mandatory sender data of a sender record. */
export function fehltIn(s) {
  const r = s || {};
  const f = [];
  // A letterhead with two lines that may name the firm has a message of its own.
  if (leer(r.firma) && !r.firmaUnklar) f.push('Firmenname');
  if (leer(r.strasse)) f.push('Straße');
  if (leer(r.plz)) f.push('PLZ');
  if (leer(r.ort)) f.push('Ort');
  if (leer(r.iban)) f.push('IBAN');
  if (leer(r.ustid) && leer(r.stnr)) f.push('USt-IdNr. oder Steuernummer');
  return f;
}

/** The same check on the stored master data alone, as field names. */
export function stammFehlt(s = stammLaden()) {
  const f = [];
  for (const k of ['firma', 'strasse', 'plz', 'ort', 'iban']) if (leer(s[k])) f.push(k);
  if (leer(s.ustid) && leer(s.stnr)) f.push('stnr/ustid');
  return f;
}

/**
 * Settings fill gaps; what the invoice itself shows always wins. When the letterhead holds
 * two lines that may name the firm, the settings' name decides only by matching one of
 * them; otherwise no name is taken and `firmaUnklar` names both.
 */
export function senderZusammen(stamm, ausDokument) {
  const r = { land: 'DE' };
  const { firmaKandidaten, ...dokument } = ausDokument || {};
  for (const [k, v] of Object.entries(stamm || {})) if (!leer(v)) r[k] = v;
  for (const [k, v] of Object.entries(dokument)) if (!leer(v)) r[k] = v;
  if (Array.isArray(firmaKandidaten) && leer(dokument.firma)) {
    const bestaetigt = ENG.firmaAusStamm(firmaKandidaten, r.firma);
    if (bestaetigt) r.firma = bestaetigt;
    else {
      r.firmaUnklar = firmaKandidaten;
      delete r.firma;
    }
  }
  return r;
}

/** The effective sender record for a document handle. */
export function ausRechnung(dok, profil = null) {
  let gelesen = null;
  try {
    if (typeof ENG.absender === 'function') gelesen = ENG.absender(dok, profil);
  } catch {
    gelesen = null;
  }
  return senderZusammen(stammLaden(), gelesen);
}

/** The start hint: storage warning, else the welcome note while master data are missing. */
export function startHinweis() {
  const z = $('startHinweis');
  if (!z) return;
  if (!lokalVerfuegbar()) {
    z.innerHTML = '<div class="msg warn">' + esc(T('Dieser Browser erlaubt keinen lokalen Speicher. Bitte Chrome oder Edge verwenden.')) + '</div>';
  } else if (stammFehlt().length) {
    z.innerHTML = '<div class="msg info"><b>Willkommen!</b> Einfach eine Rechnung hineinziehen. Deine Firmendaten und den '
      + 'Empfänger liest das Werkzeug direkt aus der Rechnung, einrichten musst du nichts. Nur für „Neue Rechnung“ im '
      + 'Werkzeug werden die <a href="#" data-go="einst">Einstellungen</a> gebraucht.</div>';
  } else z.innerHTML = '';
}

// Fields whose form can be checked while typing; an empty field is no mistake.
const PRUEFBAR = {
  iban: [ibanOk, 'Die IBAN ist ungültig (Prüfziffer oder Länge).'],
  glaeubigerId: [glaeubigerIdOk, 'Die Gläubiger-ID ist ungültig (Aufbau oder Prüfziffer), z. B. DE98ZZZ09999999999.'],
};

/** The hint for a master-data value as typed: a sentence, or '' when it is fine or empty. */
export function stammHinweis(feld, wert) {
  const p = PRUEFBAR[feld];
  return p && !leer(wert) && !p[0](wert) ? p[1] : '';
}

function zeigeHinweis(inp) {
  const text = stammHinweis(inp.dataset.stamm, inp.value);
  const el = $('h_' + inp.dataset.stamm);
  if (el) el.textContent = text;
  if (text) inp.setAttribute('aria-invalid', 'true');
  else inp.removeAttribute('aria-invalid');
}

/** One input per master-data field; each keystroke is stored at once. */
export function renderStamm() {
  const grid = $('stammGrid');
  if (!grid) return;
  const s = stammLaden();
  grid.innerHTML = STAMM_FELDER.map((f) => '<label' + (f.breite ? ' class="' + f.breite + '"' : '') + '>'
    + esc(f.label) + '<input type="text" id="s_' + f.feld + '" data-stamm="' + f.feld + '" value="' + esc(s[f.feld] ?? '') + '"'
    + (PRUEFBAR[f.feld] ? ' aria-describedby="h_' + f.feld + '"' : '') + '>'
    + (PRUEFBAR[f.feld] ? '<small class="feldHinweis" id="h_' + f.feld + '" aria-live="polite"></small>' : '') + '</label>').join('');
  for (const inp of grid.querySelectorAll('[data-stamm]')) {
    zeigeHinweis(inp);
    inp.addEventListener('input', () => {
      const neu = { ...load('stamm', {}), [inp.dataset.stamm]: inp.value };
      save('stamm', neu);
      zeigeHinweis(inp);
      startHinweis();
    });
  }
}
