// The folder the browser edition saves results into (a directory handle kept in the database).
import { T } from '../i18n/index.js';
import { $, esc } from './basis.js';
import { idbGet, idbSet } from './speicher.js';

export const ORDNER = { handle: null };

export const kannOrdner = () => typeof globalThis.showDirectoryPicker === 'function';

export async function ordnerLaden() {
  try {
    const h = await idbGet('ordner');
    ORDNER.handle = h && typeof h === 'object' && h.kind === 'directory' ? h : null;
  } catch {
    ORDNER.handle = null;
  }
  ordnerZeigen();
  return ORDNER.handle;
}

export function ordnerZeigen() {
  const zeile = $('ordnerZeile');
  const wahl = $('ordnerWahl');
  if (!zeile) return;
  if (!kannOrdner()) {
    zeile.textContent = T('Dieser Browser kann keinen Ordner direkt beschreiben. Dateien gehen in den Download-Ordner. Bitte Chrome oder Edge verwenden.');
    if (wahl) wahl.disabled = true;
    return;
  }
  if (wahl) wahl.disabled = false;
  zeile.innerHTML = ORDNER.handle
    ? esc(T('Aktiv:')) + ' <b data-notr>' + esc(ORDNER.handle.name) + '</b>'
    : esc(T('Kein Ordner gewählt – normaler Download-Ordner.'));
}

/** Opens the directory picker and keeps the folder once read and write access is granted. */
export async function ordnerWaehlen() {
  if (!kannOrdner()) return;
  let h;
  try {
    h = await globalThis.showDirectoryPicker({ id: 'karvo', mode: 'readwrite', startIn: 'documents' });
  } catch (e) {
    if (e && e.name === 'AbortError') return;
    alert(T('Ordner konnte nicht gewählt werden: {0}', e && e.message ? e.message : String(e)));
    return;
  }
  try {
    const recht = await h.requestPermission({ mode: 'readwrite' });
    if (recht !== 'granted') {
      alert(T('Ohne Schreiberlaubnis kann das Werkzeug dort nicht speichern.'));
      return;
    }
    ORDNER.handle = h;
    await idbSet('ordner', h);
  } catch (e) {
    alert(T('Ordner konnte nicht gewählt werden: {0}', e && e.message ? e.message : String(e)));
  }
  ordnerZeigen();
}

export async function ordnerEntfernen() {
  ORDNER.handle = null;
  try { await idbSet('ordner', undefined); } catch { /* nothing stored */ }
  ordnerZeigen();
}

export function ordnerVerdrahten() {
  $('ordnerWahl')?.addEventListener('click', ordnerWaehlen);
  $('ordnerWeg')?.addEventListener('click', ordnerEntfernen);
}
