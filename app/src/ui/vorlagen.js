// The list of learnt templates: rename, default for new invoices, test document, export
// to a template file (.kvv), deletion; and the import of such files with their checks.
import * as ENG from '../eng/index.js';
import { T } from '../i18n/index.js';
import { $, esc } from './basis.js';
import { frage } from './dialog.js';
import { VORLAGEN, vorlagenSpeichern, beiVorlagen } from './speicher.js';
import { speichernMeldung, ablageHtml, NOTIZEN } from './ablauf-speichern.js';
import { api } from './api.js';
import { toast } from './dialog.js';
import { PRG } from './programm.js';
import { dateiName } from './dateiname.js';
import { bytesZuBase64, base64ZuBytes } from './sicherung.js';
import { stammLaden } from './stamm.js';
import { HAKEN } from './haken.js';
import { renderErstellen } from './formular.js';
import { lernen } from './vorlagen-lernen.js';

const DOCX_TYP = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';
const badge = (v) => (v.tpl ? 'Word' : v.profil?.excel ? 'Tabelle' : 'Erkennung');
const datum = (iso) => { const d = new Date(iso); return Number.isNaN(d.getTime()) ? '' : d.toLocaleDateString('de-DE', { day: '2-digit', month: '2-digit', year: 'numeric' }); };
const meldung = (art, text) => { const m = $('vorlagenMsg'); if (m) m.innerHTML = '<div class="msg ' + art + '">' + esc(text) + '</div>'; };

/** The export object of a template (the template file's content). */
export function exportObjekt(v) {
  return { app: 'tarvelo', typ: 'vorlage', version: 1, name: v.name, erstellt: v.erstellt, profil: v.profil, tpl: v.tpl ? bytesZuBase64(v.tpl) : null, muster: v.muster ?? null };
}

/** A template file's text → the record to add; refuses files of another kind and templates that are no Word file. */
export async function importLesen(text, jetzt = new Date()) {
  let obj;
  try { obj = JSON.parse(String(text).replace(/^\uFEFF/, '')); } catch { obj = null; }
  if (!obj || obj.app !== 'tarvelo' || obj.typ !== 'vorlage') throw new Error('Keine Vorlagen-Datei dieses Werkzeugs.');
  if (!obj.profil || typeof obj.profil !== 'object' || Array.isArray(obj.profil)) throw new Error('Die Vorlagen-Datei enthält kein Erkennungsprofil.');
  let tpl = null;
  if (obj.tpl !== null && obj.tpl !== undefined) {
    if (typeof obj.tpl !== 'string') throw new Error('Die Word-Vorlage in der Datei ist beschädigt.');
    try { tpl = base64ZuBytes(obj.tpl); } catch { throw new Error('Die Word-Vorlage in der Datei ist beschädigt.'); }
    await ENG.platzhalter(tpl); // opens as a Word file, or fails with the reader's sentence
  }
  const name = String(obj.name ?? '').trim() || 'Vorlage';
  const erstellt = typeof obj.erstellt === 'string' && !Number.isNaN(Date.parse(obj.erstellt)) ? obj.erstellt : jetzt.toISOString();
  return { id: 'v' + jetzt.getTime(), name, erstellt, profil: obj.profil, tpl, muster: obj.muster && typeof obj.muster === 'object' ? obj.muster : null };
}

// In program mode a test document goes to OUTPUT (never INPUT, where START would convert it)
// and a template file to OUTPUT\Vorlagen; the browser edition saves as usual.
async function ablegen(name, daten, typ, ziel = '') {
  if (!PRG.da) { await speichernMeldung(name, daten, typ); return; }
  try {
    await api('api/ausgang?name=' + encodeURIComponent(name) + (ziel ? '&ziel=' + ziel : ''), { method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: daten });
    NOTIZEN.push({ name, ok: true, text: ziel ? 'gespeichert in OUTPUT\\Vorlagen' : 'gespeichert in OUTPUT' });
  } catch (e) {
    NOTIZEN.push({ name, ok: false, text: e && e.message ? e.message : String(e) });
  }
  toast(ablageHtml());
}

async function aendern(fn) {
  const liste = VORLAGEN.liste.map((v) => ({ ...v }));
  fn(liste);
  await vorlagenSpeichern(liste);
}

async function testdokument(v) {
  if (!v.muster) { meldung('warn', T('Für diese Vorlage sind keine Musterdaten gespeichert.')); return; }
  try {
    const bytes = await ENG.befuelle(v.tpl, v.profil, v.muster, stammLaden());
    await ablegen('Testdokument_' + dateiName(v.name) + '.docx', bytes, DOCX_TYP);
    meldung('info', T('Öffne das Testdokument in Word und vergleiche es mit deiner Musterrechnung.'));
  } catch (e) { meldung('err', '✕ ' + e.message); }
}

function umbenennen(zeile, v) {
  const zelle = zeile.querySelector('[data-name]');
  zelle.innerHTML = '<input type="text" aria-label="' + esc(T('Neuer Name')) + '" value="' + esc(v.name) + '"> <button type="button" class="btn small">' + esc(T('Übernehmen')) + '</button>';
  const eingabe = zelle.querySelector('input');
  const fertig = async () => {
    const name = eingabe.value.trim();
    if (!name || name === v.name) { renderVorlagen(); return; }
    if (VORLAGEN.liste.some((x) => x.id !== v.id && x.name === name)) { meldung('err', T('Eine Vorlage „{0}“ gibt es schon.', name)); return; }
    await aendern((l) => { l.find((x) => x.id === v.id).name = name; });
  };
  zelle.querySelector('button').addEventListener('click', fertig);
  eingabe.addEventListener('keydown', (e) => { if (e.key === 'Enter') fertig(); if (e.key === 'Escape') renderVorlagen(); });
  eingabe.focus();
}

/** Draws the template list. */
export function renderVorlagen() {
  const ziel = $('vorlagenListe');
  if (!ziel) return;
  const liste = VORLAGEN.liste.filter((v) => v && typeof v === 'object');
  if (!liste.length) { ziel.innerHTML = '<p class="hint">' + esc('Noch keine Vorlagen. Lerne oben eine Musterrechnung ein.') + '</p>'; return; }
  ziel.innerHTML = '<table><tbody>' + liste.map((v) => '<tr data-id="' + esc(v.id) + '"><td><span data-name><b data-notr>' + esc(v.name) + '</b></span> '
    + '<span class="badge">' + esc(badge(v)) + '</span>' + (v.standard ? ' <span class="badge ok">' + esc('Standard') + '</span>' : '')
    + '<div class="hint">' + esc(datum(v.erstellt)) + ' · <span data-notr>' + esc((v.profil?.spaltenKopf ?? []).filter(Boolean).join(' | ')) + '</span></div></td>'
    + '<td class="nw" style="text-align:right">'
    + (v.tpl ? '<button type="button" class="btn sec small" data-test>' + esc('Testdokument') + '</button> ' : '')
    + (v.tpl && !v.standard ? '<button type="button" class="btn sec small" data-standard>' + esc('Als Standard') + '</button> ' : '')
    + '<button type="button" class="btn sec small" data-umbenennen>' + esc('Umbenennen') + '</button> '
    + '<button type="button" class="btn sec small" data-export>' + esc('Exportieren') + '</button> '
    + '<button type="button" class="btn sec small" data-weg title="' + esc('Vorlage löschen') + '">✕</button></td></tr>').join('') + '</tbody></table>';
  for (const tr of ziel.querySelectorAll('tr[data-id]')) {
    const v = liste.find((x) => x.id === tr.dataset.id);
    tr.querySelector('[data-test]')?.addEventListener('click', () => testdokument(v));
    tr.querySelector('[data-standard]')?.addEventListener('click', () => aendern((l) => { for (const x of l) x.standard = x.id === v.id; }));
    tr.querySelector('[data-umbenennen]').addEventListener('click', () => umbenennen(tr, v));
    tr.querySelector('[data-export]').addEventListener('click', () => ablegen('Vorlage_' + dateiName(v.name) + '.kvv',
      new TextEncoder().encode(JSON.stringify(exportObjekt(v))), 'application/json', 'vorlagen'));
    tr.querySelector('[data-weg]').addEventListener('click', async () => {
      if (!await frage(T('Vorlage löschen? Bereits erzeugte Rechnungen bleiben unberührt.'))) return;
      await aendern((l) => { l.splice(l.findIndex((x) => x.id === v.id), 1); });
    });
  }
}

async function importieren(datei) {
  try {
    const satz = await importLesen(await datei.text());
    await aendern((l) => { l.push(satz); });
    meldung('ok', T('✓ Vorlage importiert.'));
  } catch (e) {
    meldung('err', T('Import fehlgeschlagen: {0}', e && e.message ? e.message : String(e)));
  }
}

function verdrahten() {
  const knopf = $('vorlageImport');
  const wahl = $('vorlageImportDatei');
  knopf?.addEventListener('click', () => wahl?.click());
  wahl?.addEventListener('change', () => {
    const d = wahl.files?.[0];
    wahl.value = '';
    if (d) importieren(d);
  });
}

if (typeof document !== 'undefined') {
  beiVorlagen(() => { renderVorlagen(); renderErstellen(); });
  HAKEN.muster = (d) => { lernen(d); };
  HAKEN.verdrahten.push(verdrahten);
}
