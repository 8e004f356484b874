// Every call to the host goes through `api`: relative paths resolve below the token base.
import { T } from '../i18n/index.js';

export const VERBINDUNG_WEG = 'Das Programm antwortet nicht: Die Verbindung zu Tarvelo ist unterbrochen. Bitte prüfen, ob Tarvelo noch läuft, und es sonst neu starten.';
export const ABGELEHNT = 'Das Programm hat die Anfrage abgelehnt (Fehler {0}). Bitte es noch einmal versuchen; hilft das nicht, Tarvelo neu starten.';

export async function api(pfad, opt = {}) {
  let antwort;
  try {
    antwort = await fetch(pfad, { cache: 'no-store', ...opt });
  } catch {
    // The browser's own text ("Failed to fetch") says nothing to the user: ours says what to do.
    throw new Error(T(VERBINDUNG_WEG));
  }
  if (!antwort.ok) {
    let text = '';
    try {
      const j = await antwort.json();
      if (j && typeof j.fehler === 'string') text = j.fehler;
    } catch { /* not JSON: the status number speaks */ }
    const f = new Error(text || T(ABGELEHNT, antwort.status));
    f.status = antwort.status;
    throw f;
  }
  return antwort;
}

/** POST of a JSON body through `api`. */
export const apiJson = (pfad, wert) => api(pfad, {
  method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(wert),
});

/** SHA-256 of the text's UTF-8 bytes as lower-case hex, or '' without the digest function. */
export async function sha256Hex(text) {
  const subtle = globalThis.crypto?.subtle;
  if (!subtle) return '';
  try {
    const h = await subtle.digest('SHA-256', new TextEncoder().encode(text));
    return [...new Uint8Array(h)].map((b) => b.toString(16).padStart(2, '0')).join('');
  } catch {
    return '';
  }
}
