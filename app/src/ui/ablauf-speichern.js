// Storing the results: through the host into INPUT/OUTPUT, into the folder chosen in the
// browser edition (asking before a file is replaced), or as a download; then the book entry.
import { esc } from './basis.js';
import { api } from './api.js';
import { frage, toast } from './dialog.js';
import { PRG } from './programm.js';
import { ORDNER } from './ordner.js';
import { load, save } from './speicher.js';
import { HAKEN } from './haken.js';
import { bauErgebnis } from './ablauf-ergebnis.js';
import { KARTE_HAKEN } from './ablauf-karte.js';
import { pruefbericht } from './bericht.js';
import { xrNotizHtml, rechnungsberichtHtml } from './bericht-seite.js';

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
          const ja = await frage('Im Ordner „' + ordner.name + '“ gibt es „' + name + '“ schon.\n\nÜberschreiben? Eine bereits versendete Rechnung darf nicht ersetzt werden (GoBD).');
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

/** Writes the outgoing book entry of an invoice (one per number, newest first). */
export function buchEintrag(inv, c, status, xml) {
  const alt = load('buch', []);
  const liste = (Array.isArray(alt) ? alt : []).filter((e) => e && e.nr !== inv.nr);
  liste.unshift({
    nr: inv.nr,
    typ: inv.typ,
    datum: inv.datum,
    kunde: inv.kunde?.name ?? '',
    brutto: c.brutto,
    format: inv.format,
    status,
    xml: xml ?? null,
    erstellt: new Date().toISOString(),
  });
  save('buch', liste);
  for (const fn of HAKEN.daten) {
    try { fn(); } catch (e) { console.error(e); }
  }
  return liste[0];
}

const SCHLUSS = {
  zugferd: 'Diese ZUGFeRD-PDF versenden und unverändert archivieren.',
  xrechnung: 'Das XML ist die Rechnung. Reiche es über das Portal des Auftraggebers ein. Die mitgespeicherte ZUGFeRD-PDF (ebenfalls mit XML) kannst du als Lesekopie beilegen; manche Portale nehmen auch sie an.',
};

/** The card's button: build, store, record and report. */
export async function erzeugeE(a) {
  const el = a.el;
  const knopf = el?.querySelector('[data-erzeuge]');
  const erg = el?.querySelector('.erg');
  const zeigen = (html) => { if (erg) erg.innerHTML = html; };
  if (knopf?.disabled) return false;
  // Disabled at once: a double click must not store twice; the folder permission is asked within the click.
  if (knopf) knopf.disabled = true;
  if (!PRG.da) await ordnerErlaubnis();
  NOTIZEN.length = 0;
  try {
    const r = await bauErgebnis(a);
    let gespeichert = 0;
    for (const d of r.dateien) {
      if (!await speichere(d.name, d.data, d.type)) break;
      gespeichert++;
      r.bericht.dateien.push({ name: d.name, txt: d.txt });
    }
    if (gespeichert < r.dateien.length) {
      zeigen(ablageHtml() + '<div class="msg warn">' + esc(gespeichert ? 'Nicht alle Dateien wurden gespeichert.' : 'Nichts geändert.') + '</div>');
      if (knopf) knopf.disabled = false;
      return false;
    }
    buchEintrag(a.inv, r.c, r.status, r.xml);
    try { HAKEN.bericht(a.inv.nr, rechnungsberichtHtml({ a, erg: r })); } catch (e) { console.error(e); }
    a.fertig = true;
    a.ergebnis = r;
    const schluss = a.inv.format === 'xrechnung' ? '<div class="msg info">' + esc(SCHLUSS.xrechnung) + '</div>'
      : r.bericht.xrZusatz ? xrNotizHtml() : '<div class="msg info">' + esc(SCHLUSS.zugferd) + '</div>';
    zeigen(ablageHtml() + schluss + pruefbericht(a, a.inv, r.c, r.bericht));
    el?.querySelector('.aktion')?.remove();
    return true;
  } catch (e) {
    const fb = KARTE_HAKEN.fehlerbericht ? KARTE_HAKEN.fehlerbericht({ ...a, id: a.id + 'x' }, [meldung(e)], []) || '' : '';
    zeigen(ablageHtml() + '<div class="msg err">' + esc('✕ ' + meldung(e)) + '</div>' + fb);
    if (knopf) knopf.disabled = false;
    return false;
  }
}
