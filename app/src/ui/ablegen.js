// Storing one result file: through the host into INPUT/OUTPUT, into the folder chosen in
// the browser edition (asking before a file is replaced), or as a download. Each call
// leaves a note that the caller shows.
import { esc } from './basis.js';
import { api } from './api.js';
import { frageGefahr, toast } from './dialog.js';
import { PRG } from './programm.js';
import { ORDNER } from './ordner.js';

/** Notes of the files stored since they were last shown: {name, ok, text}. */
export const NOTIZEN = [];

const notiz = (name, ok, text) => { NOTIZEN.push({ name, ok, text }); return ok; };
const meldung = (e) => (e && e.message ? e.message : String(e));

function download(name, daten, typ) {
  const url = URL.createObjectURL(new Blob([daten], { type: typ }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  a.style.display = 'none';
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 4000);
}

async function gibtEs(ordner, name) {
  try {
    await ordner.getFileHandle(name);
    return true;
  } catch (e) {
    if (e && e.name === 'NotFoundError') return false;
    throw e;
  }
}

/** Stores one file; records a note and tells whether the file was stored. */
export async function speichere(name, daten, typ) {
  if (PRG.da) {
    const eingang = /\.docx$/i.test(name);
    const pfad = 'api/ausgang?name=' + encodeURIComponent(name) + (eingang ? '&ziel=eingang' : '');
    try {
      await api(pfad, { method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: daten });
      return notiz(name, true, eingang ? 'gespeichert in INPUT' : 'gespeichert in OUTPUT');
    } catch (e) {
      return notiz(name, false, meldung(e));
    }
  }
  const ordner = ORDNER.handle;
  if (ordner) {
    let recht = 'denied';
    try { recht = await ordner.queryPermission({ mode: 'readwrite' }); } catch { recht = 'denied'; }
    if (recht === 'granted') {
      try {
        if (await gibtEs(ordner, name)) {
          const ja = await frageGefahr('Im Ordner „' + ordner.name + '“ gibt es „' + name + '“ schon.\n\nÜberschreiben? Eine bereits versendete Rechnung darf nicht ersetzt werden (GoBD).');
          if (!ja) return notiz(name, false, 'nicht gespeichert (Datei existiert bereits)');
        }
        const h = await ordner.getFileHandle(name, { create: true });
        const w = await h.createWritable();
        await w.write(new Blob([daten], { type: typ }));
        await w.close();
        return notiz(name, true, 'gespeichert in „' + ordner.name + '“');
      } catch (e) {
        notiz(name, false, 'Speichern im Ordner fehlgeschlagen (' + meldung(e) + '). Die Datei wurde stattdessen heruntergeladen.');
      }
    } else {
      notiz(name, false, 'keine Erlaubnis für den Ordner. Die Datei wurde stattdessen heruntergeladen.');
    }
    download(name, daten, typ);
    return true;
  }
  download(name, daten, typ);
  return notiz(name, true, 'in den Download-Ordner geladen');
}

/** Program mode: a check report into OUTPUT\\Prüfberichte; the note says where it went or why not. */
export async function speichereBericht(name, html) {
  try {
    await api('api/ausgang?name=' + encodeURIComponent(name) + '&ziel=bericht', {
      method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: new TextEncoder().encode(html),
    });
    return notiz(name, true, 'gespeichert in OUTPUT\\Prüfberichte');
  } catch (e) {
    return notiz(name, false, 'Prüfbericht nicht gespeichert: ' + meldung(e) + ' Die E-Rechnung ist davon nicht betroffen.');
  }
}

/** The pending notes as message boxes; the list is cleared. */
export function ablageHtml() {
  const h = NOTIZEN.map((n) => '<div class="msg ' + (n.ok ? 'ok' : 'warn') + '">' + (n.ok ? '✓' : '!') + ' <b data-notr>'
    + esc(n.name) + '</b> – ' + esc(n.text) + '</div>').join('');
  NOTIZEN.length = 0;
  return h;
}

/** Asks once for write access to the chosen folder (browser edition); true when granted or not needed. */
export async function ordnerErlaubnis() {
  if (PRG.da || !ORDNER.handle) return true;
  try {
    return (await ORDNER.handle.requestPermission({ mode: 'readwrite' })) === 'granted';
  } catch {
    return false;
  }
}

/** Stores one file outside the workflow and shows the notes as a toast. */
export async function speichernMeldung(name, daten, typ) {
  await ordnerErlaubnis();
  await speichere(name, daten, typ);
  toast(ablageHtml());
}
