// Backup file of the page's data and its restore; delete-all.
import { T } from '../i18n/index.js';
import { $, esc } from './basis.js';
import { frageGefahr } from './dialog.js';
import { load, save, idbGet, vorlagenSpeichern, allesEntfernen, dbLoeschen, xrZusatzAn } from './speicher.js';
import { kundenNormalisieren, kundenSetzen, renderKunden } from './kunden.js';
import { designAnwenden, designFelder } from './design.js';
import { renderStamm, startHinweis } from './stamm.js';
import { speichernMeldung } from './ablegen.js';

export function bytesZuBase64(b) {
  const u = b instanceof Uint8Array ? b : new Uint8Array(b);
  let s = '';
  for (let i = 0; i < u.length; i += 0x8000) s += String.fromCharCode.apply(null, u.subarray(i, i + 0x8000));
  return btoa(s);
}

export function base64ZuBytes(t) {
  const s = atob(String(t));
  const u = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) u[i] = s.charCodeAt(i);
  return u;
}

const alsObjekt = (v) => (v && typeof v === 'object' && !Array.isArray(v) ? v : {});
const alsListe = (v) => (Array.isArray(v) ? v : []);

/** The backup object from the page's records; template bytes become Base64 text. */
export function sicherungBauen({ stamm, design, kunden, buch, optionen, vorlagen }) {
  return {
    app: 'tarvelo',
    typ: 'sicherung',
    version: 1,
    stamm: alsObjekt(stamm),
    design: alsObjekt(design),
    kunden: alsListe(kunden),
    buch: alsListe(buch),
    optionen: alsObjekt(optionen),
    vorlagen: alsListe(vorlagen).map((v) => ({ ...v, tpl: v.tpl ? bytesZuBase64(v.tpl) : null })),
  };
}

/** Checks and unpacks a backup object; missing parts become empty. Throws for another kind of file. */
export function sicherungLesen(obj) {
  if (!obj || typeof obj !== 'object' || obj.app !== 'tarvelo' || obj.typ !== 'sicherung') {
    throw new Error('Keine Sicherung dieses Werkzeugs.');
  }
  return {
    stamm: alsObjekt(obj.stamm),
    design: alsObjekt(obj.design),
    kunden: kundenNormalisieren(alsListe(obj.kunden)),
    buch: alsListe(obj.buch),
    optionen: alsObjekt(obj.optionen),
    vorlagen: alsListe(obj.vorlagen).filter((v) => v && typeof v === 'object')
      .map((v) => ({ ...v, tpl: v.tpl ? base64ZuBytes(v.tpl) : null })),
  };
}

/** A chosen file's text as a backup; a file that is no JSON at all is of another kind too. */
export function sicherungAusText(text) {
  let obj;
  try {
    obj = JSON.parse(String(text).replace(/^\uFEFF/, ''));
  } catch {
    throw new Error('Keine Sicherung dieses Werkzeugs.');
  }
  return sicherungLesen(obj);
}

const zwei = (n) => String(n).padStart(2, '0');
export const sicherungsName = (d = new Date()) =>
  'Tarvelo_Sicherung_' + d.getFullYear() + '-' + zwei(d.getMonth() + 1) + '-' + zwei(d.getDate()) + '.json';

// Parts of the page that redraw after a restore register here (book, new-invoice form).
const nachEinspielen = [];
export function beiEinspielen(fn) { nachEinspielen.push(fn); }

async function sichern() {
  let vorlagen = [];
  try { vorlagen = alsListe(await idbGet('vorlagen')); } catch { /* no database: no templates */ }
  const obj = sicherungBauen({
    stamm: load('stamm', {}), design: load('design', {}), kunden: load('kunden', []),
    buch: load('buch', []), optionen: load('optionen', {}), vorlagen,
  });
  // Saved like a result: into OUTPUT in program mode, else the chosen folder or a download.
  await speichernMeldung(sicherungsName(), new TextEncoder().encode(JSON.stringify(obj, null, 1)), 'application/json');
}

/** Reads a chosen backup file and, after the question, replaces the page's data with it. */
export async function einspielen(datei) {
  const msg = $('sicherungMsg');
  try {
    const teile = sicherungAusText(await datei.text());
    if (!await frageGefahr(T('Sicherung einspielen? Aktuelle Daten werden ersetzt.'))) return;
    save('stamm', teile.stamm);
    save('design', teile.design);
    save('kunden', teile.kunden);
    save('buch', teile.buch);
    save('optionen', teile.optionen);
    kundenSetzen(teile.kunden);
    await vorlagenSpeichern(teile.vorlagen);
    designAnwenden();
    designFelder();
    renderStamm();
    renderKunden();
    optionenAnzeigen();
    for (const fn of nachEinspielen) fn();
    startHinweis();
    if (msg) msg.innerHTML = '<div class="msg ok">' + esc(T('✓ Sicherung eingespielt.')) + '</div>';
  } catch (e) {
    if (msg) msg.innerHTML = '<div class="msg err">' + esc(T('Einspielen fehlgeschlagen: {0}', e.message)) + '</div>';
  }
}

async function allesLoeschen() {
  const ok = await frageGefahr(T('Wirklich ALLE lokalen Daten löschen (Firmendaten, Vorlagen, Kunden, Ausgangsbuch, Ordnerwahl)?\nVorher eine Sicherung speichern!'));
  if (!ok) return;
  allesEntfernen();
  await dbLoeschen();
  setTimeout(() => location.reload(), 300);
}

export { xrZusatzAn };

export function optionenAnzeigen() {
  const box = $('o_xrZusatz');
  if (box) box.checked = xrZusatzAn();
}

export function sicherungVerdrahten() {
  optionenAnzeigen();
  $('o_xrZusatz')?.addEventListener('change', (e) => save('optionen', { ...alsObjekt(load('optionen', {})), xrZusatz: e.target.checked }));
  $('sichern')?.addEventListener('click', () => sichern().catch((e) => {
    const msg = $('sicherungMsg');
    if (msg) msg.innerHTML = '<div class="msg err">✕ ' + esc(e.message) + '</div>';
  }));
  const datei = $('einspielenDatei');
  $('einspielen')?.addEventListener('click', () => datei?.click());
  datei?.addEventListener('change', () => {
    const f = datei.files?.[0];
    datei.value = '';
    if (f) einspielen(f);
  });
  $('allesLoeschen')?.addEventListener('click', allesLoeschen);
}

