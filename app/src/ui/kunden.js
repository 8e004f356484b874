// The customer list: one entry per name (compared in a loose form), sorted the German way.
import { EMPF, LAENDER, LEITWEG_RE } from '../core/index.js';
import { T } from '../i18n/index.js';
import { $, esc } from './basis.js';
import { frageGefahr } from './dialog.js';
import { load, save } from './speicher.js';

/** Comparison form of a customer name: lower case, only a–z, 0–9, ä, ö, ü, ß kept. */
export const kundenSchluessel = (name) => String(name ?? '').toLowerCase().replace(/[^a-z0-9äöüß]/g, '');

const KOLLATION = new Intl.Collator('de-DE');
export const sortiereKunden = (liste) => [...liste].sort((a, b) => KOLLATION.compare(a.name || '', b.name || ''));

/** Older lists may hold the format "pdf": every invoice now gets its XML. */
export function kundenNormalisieren(liste) {
  if (!Array.isArray(liste)) return [];
  return sortiereKunden(liste.filter((k) => k && typeof k === 'object')
    .map((k) => (k.format === 'pdf' ? { ...k, format: 'zugferd' } : { ...k })));
}

/** The customers in use, loaded at start and replaced by a restored backup. */
export const KUNDEN = { liste: kundenNormalisieren(load('kunden', [])) };

export function kundenSetzen(liste) {
  KUNDEN.liste = kundenNormalisieren(liste);
}

export function findeKunde(name) {
  const s = kundenSchluessel(name);
  if (!s) return null;
  return KUNDEN.liste.find((k) => kundenSchluessel(k.name) === s) || null;
}

/** Adds or updates a customer (found under its old name when renamed); fields not given keep their values. */
export function kundeSpeichern(kunde, alterName) {
  const s = kundenSchluessel(alterName ?? kunde.name);
  const i = KUNDEN.liste.findIndex((k) => kundenSchluessel(k.name) === s);
  const gegeben = Object.fromEntries(Object.entries(kunde).filter(([, v]) => v !== undefined));
  const liste = [...KUNDEN.liste];
  if (i >= 0) liste[i] = { ...liste[i], ...gegeben };
  else liste.push(gegeben);
  KUNDEN.liste = sortiereKunden(liste);
  save('kunden', KUNDEN.liste);
  renderKunden();
  return findeKunde(kunde.name);
}

export function kundeLoeschen(name) {
  const s = kundenSchluessel(name);
  KUNDEN.liste = KUNDEN.liste.filter((k) => kundenSchluessel(k.name) !== s);
  save('kunden', KUNDEN.liste);
  renderKunden();
}

const UST_RE = /^[A-Z]{2}[0-9A-Z+*.]{2,13}$/;

/** Trims and normalises the form values and checks them: {kunde} or {fehler}. */
export function pruefeKunde(werte) {
  const t = (v) => String(v ?? '').trim();
  const k = {
    name: t(werte.name),
    zusatz: t(werte.zusatz),
    strasse: t(werte.strasse),
    plz: t(werte.plz),
    ort: t(werte.ort),
    land: t(werte.land).toUpperCase() || 'DE',
    empfaengerTyp: EMPF[t(werte.empfaengerTyp)] ? t(werte.empfaengerTyp) : 'inland',
    format: t(werte.format) || 'zugferd',
    leitwegId: t(werte.leitwegId).toUpperCase(),
    ustid: t(werte.ustid).replace(/\s+/g, '').toUpperCase(),
    email: t(werte.email),
  };
  if (!k.name) return { fehler: 'Name fehlt.' };
  if (k.empfaengerTyp === 'behoerde' && k.format !== 'pdf' && !LEITWEG_RE.test(k.leitwegId)) {
    return { fehler: 'Bitte eine gültige Leitweg-ID eintragen (vom Auftraggeber).' };
  }
  if (k.empfaengerTyp === 'eu' && !UST_RE.test(k.ustid)) return { fehler: 'Bei Reverse-Charge ist die USt-IdNr. des Kunden Pflicht.' };
  return { kunde: k };
}

/** Countries for the choice: Germany first, then by German name. */
export function laenderListe() {
  const rest = Object.entries(LAENDER).filter(([c]) => c !== 'DE').sort((a, b) => KOLLATION.compare(a[1], b[1]));
  return [['DE', LAENDER.DE], ...rest];
}

const FORMAT_NAME = { zugferd: 'ZUGFeRD', xrechnung: 'XRechnung', pdf: 'nur PDF' };

/**
 * The customer form in `ziel`. With a title the button reads "Kunde speichern und weiter";
 * after a valid save `weiter` runs with the saved customer.
 */
export function kundeForm(ziel, kunde = {}, titel = '', weiter = null) {
  if (!ziel) return;
  const k = { empfaengerTyp: 'inland', land: 'DE', ...kunde };
  if (!k.format || k.format === 'pdf') k.format = k.format === 'pdf' ? 'zugferd' : EMPF[k.empfaengerTyp]?.format || 'zugferd';
  const alterName = kunde.name;
  const opt = (wert, text, an) => '<option value="' + esc(wert) + '"' + (an ? ' selected' : '') + '>' + esc(text) + '</option>';
  ziel.innerHTML = '<div class="card kundeForm">'
    + '<h2>' + esc(titel || 'Kunde bearbeiten') + '</h2><div class="grid">'
    + '<label class="w2">Name / Firma<input type="text" data-k="name" value="' + esc(k.name ?? '') + '"></label>'
    + '<label class="w2">Zusatz<input type="text" data-k="zusatz" value="' + esc(k.zusatz ?? '') + '"></label>'
    + '<label class="w2">Straße<input type="text" data-k="strasse" value="' + esc(k.strasse ?? '') + '"></label>'
    + '<label>PLZ<input type="text" data-k="plz" value="' + esc(k.plz ?? '') + '"></label>'
    + '<label>Ort<input type="text" data-k="ort" value="' + esc(k.ort ?? '') + '"></label>'
    + '<label class="w2">Empfängertyp<select data-k="empfaengerTyp">'
    + Object.entries(EMPF).map(([key, e]) => opt(key, e.label, key === k.empfaengerTyp)).join('') + '</select></label>'
    + '<label class="w2">Land<select data-k="land">'
    + laenderListe().map(([c, n]) => opt(c, n + ' (' + c + ')', c === k.land)).join('') + '</select></label>'
    + '<label class="w2">Ergebnis-Format<select data-k="format">'
    + opt('zugferd', 'ZUGFeRD-PDF', k.format === 'zugferd') + opt('xrechnung', 'XRechnung-XML + ZUGFeRD-PDF', k.format === 'xrechnung')
    + '</select></label>'
    + '<label class="w2" data-nur="leitweg">Leitweg-ID (Pflicht bei Behörden)<input type="text" data-k="leitwegId" value="' + esc(k.leitwegId ?? '') + '"></label>'
    + '<label class="w2" data-nur="ustid">USt-IdNr. des Kunden (Pflicht bei Reverse-Charge)<input type="text" data-k="ustid" value="' + esc(k.ustid ?? '') + '"></label>'
    + '<label class="w2">E-Mail für Rechnungen (optional)<input type="email" data-k="email" value="' + esc(k.email ?? '') + '"></label>'
    + '</div><div class="row"><button type="button" class="btn" data-kspeichern>' + esc(titel ? 'Kunde speichern und weiter' : 'Kunde speichern') + '</button>'
    + '<span class="hint">Wird nur lokal gespeichert.</span></div><div data-kfehler></div></div>';
  const feld = (n) => ziel.querySelector('[data-k="' + n + '"]');
  const sichtbar = () => {
    const typ = feld('empfaengerTyp').value;
    ziel.querySelector('[data-nur="leitweg"]').hidden = typ !== 'behoerde';
    ziel.querySelector('[data-nur="ustid"]').hidden = typ === 'privat' || typ === 'behoerde';
  };
  feld('empfaengerTyp').addEventListener('change', () => {
    feld('format').value = EMPF[feld('empfaengerTyp').value]?.format || 'zugferd';
    sichtbar();
  });
  sichtbar();
  ziel.querySelector('[data-kspeichern]').addEventListener('click', () => {
    const werte = {};
    for (const el of ziel.querySelectorAll('[data-k]')) werte[el.dataset.k] = el.value;
    const { kunde: neu, fehler } = pruefeKunde(werte);
    const fz = ziel.querySelector('[data-kfehler]');
    if (fehler) {
      fz.innerHTML = '<div class="msg err">' + esc(fehler) + '</div>';
      return;
    }
    fz.innerHTML = '';
    const gespeichert = kundeSpeichern(neu, alterName);
    if (weiter) weiter(gespeichert);
    else ziel.innerHTML = '';
  });
}

/** Draws the customer list and refills the customer choice of the new-invoice form. */
export function renderKunden() {
  const ziel = $('kundenListe');
  if (ziel) {
    if (!KUNDEN.liste.length) ziel.innerHTML = '<p class="hint">Noch keine Kunden.</p>';
    else {
      ziel.innerHTML = '<table><tbody>' + KUNDEN.liste.map((k, i) => {
        const ort = [k.plz, k.ort, k.land].filter(Boolean).join(' ');
        const kennung = k.empfaengerTyp === 'behoerde' ? k.leitwegId : k.ustid;
        return '<tr class="kundenZeile"><td data-notr><b>' + esc(k.name) + '</b>' + (ort ? ' (' + esc(ort) + ')' : '') + '</td>'
          + '<td>' + esc(EMPF[k.empfaengerTyp]?.label || '') + '</td>'
          + '<td>' + esc(FORMAT_NAME[k.format] || FORMAT_NAME.zugferd) + '</td>'
          + '<td data-notr>' + esc(kennung || '') + '</td>'
          + '<td><button type="button" class="btn sec small" data-kbearb="' + i + '">Bearbeiten</button> '
          + '<button type="button" class="btn sec small" data-kweg="' + i + '" title="Kunden löschen?">✕</button></td></tr>';
      }).join('') + '</tbody></table>';
      for (const b of ziel.querySelectorAll('[data-kbearb]')) {
        b.addEventListener('click', () => kundeForm($('kundeFormBox'), KUNDEN.liste[Number(b.dataset.kbearb)]));
      }
      for (const b of ziel.querySelectorAll('[data-kweg]')) {
        b.addEventListener('click', async () => {
          const k = KUNDEN.liste[Number(b.dataset.kweg)];
          if (k && await frageGefahr(T('Kunden löschen?'))) kundeLoeschen(k.name);
        });
      }
    }
  }
  const wahl = $('f_kunde');
  if (wahl) {
    const alt = wahl.value;
    wahl.innerHTML = '<option value="">– neu / manuell –</option>' + KUNDEN.liste.map((k) => '<option value="'
      + esc(k.name) + '">' + esc(k.name) + ' · ' + esc(k.ort || '') + '</option>').join('');
    wahl.value = alt;
    if (wahl.value !== alt) wahl.value = '';
  }
}
