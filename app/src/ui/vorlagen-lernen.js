// Learning a template from a dropped sample invoice: recognise it (with the labels and the
// column mapping the user corrected), show what was found, and store the template. A Word
// sample becomes a fillable template; other formats give recognition profiles.
import * as ER from '../core/index.js';
import * as ENG from '../eng/index.js';
import { T } from '../i18n/index.js';
import { $, esc } from './basis.js';
import { frage } from './dialog.js';
import { VORLAGEN, vorlagenSpeichern } from './speicher.js';
import { ausRechnung } from './stamm.js';
import { oeffneDatei, typAusDokument, waehleProfil } from './ablauf-verarbeite.js';
import { eurUI } from './ablauf-format.js';

const ENDUNG = /\.(docx|xlsx|xlsm|odt|ods|doc|xls|rtf)$/i;
const TIPP_RUNDEN = 'Tipp: Die Beträge werden oft ungerundet weitergerechnet, gedruckt aber gerundet. Dann passen Summe und Steuer nicht mehr exakt zusammen. Abhilfe: die Formeln runden, z. B. =RUNDEN(Menge*Preis;2) und =RUNDEN(Zwischensumme*19%;2). Das erledigt der Knopf „Korrigierte Kopie mit RUNDEN“ für dich.';
const EXCEL_INFO = 'Excel-Vorlagen dienen zum zuverlässigen Erkennen beim Umwandeln. Neue Rechnungen erstellst du weiter in Excel selbst. Das Formular „Neue Rechnung“ arbeitet mit Word-Vorlagen.';
export const FELDWAHL = [['-', '(ignorieren)'], ['pos', 'Position'], ['menge', 'Menge'], ['einheit', 'Einheit'], ['bez', 'Bezeichnung'],
  ['preis', 'Einzelpreis'], ['ust', 'USt-Satz'], ['rabatt', 'Rabatt'], ['netto', 'Gesamt/Netto']];

/** The learning state: sample, proposed name, learning profile, sender used, last result. */
export const LERN = { bytes: null, name: '', vorschlag: '', profil: {}, stamm: null, dok: null, r: null, inv: null, fehler: [] };

const artVon = (name) => (/\.docx$/i.test(name) ? 'word' : /\.(xlsx|xlsm|ods|xls)$/i.test(name) ? 'tabelle' : 'erkennung');

/** A dropped sample: learning starts with an empty profile. */
export async function lernen(datei) {
  const f = Array.isArray(datei) ? datei[0] : datei;
  if (!f) return;
  LERN.bytes = new Uint8Array(await f.arrayBuffer());
  LERN.name = f.name;
  LERN.vorschlag = f.name.replace(ENDUNG, '');
  LERN.profil = {};
  await lernAnzeigen();
}

/** Recognises the sample with the learning profile and draws the panel. */
export async function lernAnzeigen() {
  const ziel = $('vorlageMsg');
  LERN.r = LERN.inv = null;
  LERN.fehler = [];
  LERN.rundungTipp = false;
  let warn = [];
  try {
    const dok = await oeffneDatei(LERN.bytes, LERN.name);
    LERN.dok = dok;
    // a workbook of several sheets: the sheet the conversion would read
    if (dok.typ === 'xlsx' && dok.blaetter.length > 1) waehleProfil(dok, ausRechnung(dok), []);
    LERN.stamm = ausRechnung(dok);
    const r = ENG.erkenne(dok, LERN.stamm, Object.keys(LERN.profil).length ? LERN.profil : null);
    LERN.r = r;
    LERN.fehler.push(...r.err);
    warn = r.warn;
    if (!r.err.length) {
      const inv = ENG.zuRechnung(r);
      const adr = ENG.zerlegeAdresse(r.f.adresse ?? []);
      const typ = typAusDokument(r.f, adr.land) ?? 'inland';
      const rechen = ENG.nachrechnen(inv, r, typ);
      inv.kunde = { ...adr, ustid: r.f.kundeUstid ?? '', leitwegId: r.f.leitweg?.value ?? '' };
      inv.format = 'zugferd';
      LERN.inv = inv;
      LERN.fehler.push(...rechen);
      LERN.rundungTipp = dok.typ === 'xlsx' && rechen.length > 0;
    }
  } catch (e) {
    LERN.fehler.push(e && e.message ? e.message : String(e));
  }
  if (ziel) ziel.innerHTML = panel(warn);
  verdrahten(ziel);
}

const fehltHtml = () => '<span class="errT">' + esc('nicht gefunden') + '</span>';
// Values and places stand as found; "nicht gefunden" is the page's own text and is translated.
const wertZeile = (feld, wert, quelle) => '<tr><td>' + esc(feld) + '</td>' + (wert ? '<td data-notr>' + esc(wert) + '</td>' : '<td>' + fehltHtml() + '</td>')
  + '<td data-notr class="hint">' + esc(quelle ?? '') + '</td></tr>';

function fundTabelle(r) {
  const f = r.f;
  const d = (iso) => { try { return iso ? ER.dDE(iso) : ''; } catch { return ''; } };
  const zeit = f.von ? d(f.von.iso) + (f.bis && f.bis.iso !== f.von.iso ? ' – ' + d(f.bis.iso) : '') : '';
  const faellig = f.faellig ? d(f.faellig.iso) : Number.isFinite(f.faelligTage) ? T('{0} Tage', f.faelligTage) : '';
  const summen = (f.summen ?? []).map((s) => s.label + ' ' + eurUI(s.b.v)).join(' · ');
  return '<table><thead><tr><th>Feld</th><th>Wert</th><th>Fundstelle</th></tr></thead><tbody>'
    + wertZeile('Rechnungsnummer', f.nr?.value, f.nr?.it?.text)
    + wertZeile('Rechnungsdatum', f.datum?.value, f.datum?.it?.text)
    + wertZeile('Kundennummer (optional)', f.kdnr?.value, f.kdnr?.it?.text)
    + wertZeile('Leistungszeitraum', zeit, f.von?.it?.text)
    + wertZeile('Fälligkeit', faellig, f.zahltext?.text ?? f.faellig?.it?.text)
    + wertZeile('Anschrift', (f.adresse ?? []).join(' · '), '')
    + wertZeile('Positionen', (f.pos ?? []).length ? T('{0} Position(en)', f.pos.length) : '', '')
    + wertZeile('Summen', summen, '')
    + '</tbody></table>';
}

function spaltenWahl(r) {
  const tab = r.tables?.[r.tabelle?.ti];
  const kopf = tab?.rows?.[r.tabelle.kopf];
  if (!kopf) return '';
  const map = r.tabelle.map ?? {};
  const feldVon = (ci) => Object.entries(map).find(([, c]) => c === ci)?.[0] ?? '-';
  return '<h3>' + esc('Spalten der Positionstabelle') + '</h3><div class="grid">' + kopf.cells.map((c, ci) => {
    const text = c.paras.map((p) => p.text).join(' ').trim();
    if (tab.cont === 'xls' && !text) return '';
    return '<label><span data-notr>' + esc(text || T('(leer)')) + '</span><select data-spalte="' + esc(ENG.kompakt(text)) + '">'
      + FELDWAHL.map(([w, l]) => '<option value="' + w + '"' + (w === feldVon(ci) ? ' selected' : '') + '>' + esc(l) + '</option>').join('')
      + '</select></label>';
  }).join('') + '</div>';
}

function panel(warn) {
  const r = LERN.r;
  const tabelle = artVon(LERN.name) === 'tabelle' || LERN.dok?.typ === 'xlsx';
  const labels = LERN.profil.labels ?? {};
  const eingabe = (k, titel, bsp) => '<label>' + esc(titel) + '<input type="text" data-label="' + k + '" placeholder="' + esc(bsp) + '" value="' + esc(labels[k] ?? '') + '"></label>';
  let h = '<div class="card" id="lernKarte"><h2>' + esc('Erkannt in „') + '<span data-notr>' + esc(LERN.vorschlag) + '</span>' + esc('“') + '</h2>';
  if (r && r.f) h += fundTabelle(r) + spaltenWahl(r);
  h += '<h3>' + esc('Beschriftungen anpassen (nur nötig, wenn oben etwas fehlt)') + '</h3><div class="grid">'
    + eingabe('nr', 'Beschriftung Rechnungsnummer', 'z. B. Beleg-Nr.') + eingabe('datum', 'Beschriftung Datum', 'z. B. Rechnungsdatum')
    + eingabe('kdnr', 'Beschriftung Kundennummer', 'z. B. Kd.-Nr.') + '</div>'
    + '<div class="row"><button type="button" class="btn sec small" data-neu-erkennen>' + esc('Neu erkennen') + '</button></div>';
  h += LERN.fehler.map((e) => '<div class="msg err">' + esc('✕ ' + e) + '</div>').join('');
  if (LERN.rundungTipp) h += '<div class="msg info">' + esc(TIPP_RUNDEN) + '</div>';
  if (tabelle) h += '<div class="msg info">' + esc(EXCEL_INFO) + '</div>';
  h += (warn ?? []).map((w) => '<div class="msg warn">' + esc('! ' + w) + '</div>').join('');
  if (!LERN.fehler.length) {
    h += '<div class="msg ok">' + esc('✓ Alles erkannt und nachgerechnet. Die Beträge stimmen mit dem Dokument überein.') + '</div>'
      + '<div class="row"><label>' + esc('Name der Vorlage') + '<input type="text" id="vorlageName" value="' + esc(LERN.vorschlag) + '"></label>'
      + '<button type="button" class="btn" id="vorlageSpeichern">' + esc('Als Vorlage speichern') + '</button></div>';
  } else {
    h += '<div class="msg info">' + esc('Korrigiere die Zuordnung oben und klicke auf „Neu erkennen“. Wenn die Fehler bleiben, prüf die Musterrechnung: Stimmen die Beträge? Gibt es eine Positionstabelle mit Kopfzeile?') + '</div>';
  }
  return h + '<div id="lernErg" aria-live="polite"></div></div>';
}

function verdrahten(ziel) {
  if (!ziel) return;
  ziel.querySelector('[data-neu-erkennen]')?.addEventListener('click', () => {
    const labels = {};
    for (const el of ziel.querySelectorAll('[data-label]')) if (el.value.trim()) labels[el.dataset.label] = el.value.trim();
    const spalten = {};
    for (const el of ziel.querySelectorAll('[data-spalte]')) spalten[el.dataset.spalte] = el.value;
    LERN.profil = { ...(Object.keys(labels).length ? { labels } : {}), ...(Object.keys(spalten).length ? { spalten } : {}) };
    lernAnzeigen();
  });
  $('vorlageSpeichern')?.addEventListener('click', () => { vorlageSichern(); });
}

/** The template record of the current sample (profile, Word template or none). */
export async function vorlageBauen() {
  const art = artVon(LERN.name);
  const r = LERN.r;
  const kopf = r.tables[r.tabelle.ti].rows[r.tabelle.kopf];
  const spaltenKopf = kopf.cells.map((c) => c.paras.map((p) => p.text).join(' ').trim());
  if (art === 'tabelle') {
    return { art, tpl: null, profil: { ...LERN.profil, fingerprint: '', excel: true, map: { ...r.tabelle.map }, spaltenKopf } };
  }
  if (art === 'erkennung') {
    return { art, tpl: null, profil: { ...LERN.profil, fingerprint: ENG.kompakt(r.f.footerText ?? '').slice(0, 300), map: { ...r.tabelle.map }, spaltenKopf, adresse: { key: r.f.adrKey } } };
  }
  const v = await ENG.vorlageErzeugen(LERN.bytes, LERN.stamm, LERN.profil);
  return { art, tpl: v.tpl, profil: v.profil };
}

/** "Als Vorlage speichern": a new record, or after the question the one of the same name replaced. */
export async function vorlageSichern() {
  const erg = $('lernErg');
  const zeigen = (html) => { if (erg) erg.innerHTML = html; };
  try {
    const name = String($('vorlageName')?.value ?? '').trim() || 'Vorlage';
    const v = await vorlageBauen();
    const liste = [...VORLAGEN.liste];
    const alt = liste.findIndex((x) => x && x.name === name);
    const satz = { id: 'v' + Date.now(), name, erstellt: new Date().toISOString(), profil: v.profil, tpl: v.tpl, muster: structuredClone(LERN.inv) };
    if (alt >= 0) {
      if (!await frage(T('Vorlage „{0}“ ersetzen?', name))) return false;
      liste[alt] = { ...satz, standard: liste[alt].standard };
    } else liste.push(satz);
    await vorlagenSpeichern(liste);
    if (v.art === 'tabelle') {
      zeigen('<div class="msg ok">' + esc(T('✓ Excel-Vorlage „{0}“ gespeichert. Beim Umwandeln erkennt das Werkzeug Rechnungen aus dieser Vorlage jetzt zuverlässig.', name)) + '</div>');
    } else {
      const namen = v.tpl ? await ENG.platzhalter(v.tpl) : [];
      zeigen('<div class="msg ok">' + esc(T('✓ Vorlage „{0}“ gespeichert. Prüf sie mit „Testdokument“ in der Liste unten: Das Werkzeug füllt sie mit den Daten der Musterrechnung. Danach kannst du unter „Neue Rechnung“ Rechnungen in diesem Design erstellen.', name)) + '</div>'
        + (namen.length ? '<p class="hint">' + esc('Gesetzte Platzhalter: ') + '<span data-notr id="gesetztePlatzhalter">' + esc(namen.join(', ')) + '</span></p>' : ''));
    }
    return true;
  } catch (e) {
    zeigen('<div class="msg err">' + esc('✕ ' + (e && e.message ? e.message : String(e))) + '</div>');
    return false;
  }
}
