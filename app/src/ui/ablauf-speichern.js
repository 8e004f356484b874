// The card's button: build the results, store them, write the book entry and show the
// check summary. Storing a single file lives in ablegen.js.
import { esc } from './basis.js';
import { PRG } from './programm.js';
import { speichere, speichereBericht, ablageHtml, ordnerErlaubnis, NOTIZEN } from './ablegen.js';
import { load, save } from './speicher.js';
import { HAKEN } from './haken.js';
import { bauErgebnis } from './ablauf-ergebnis.js';
import { KARTE_HAKEN } from './ablauf-karte.js';
import { pruefbericht } from './bericht.js';
import { xrNotizHtml, rechnungsberichtHtml, berichtName } from './bericht-seite.js';
import { kundeUebernehmen } from './ablauf-verarbeite.js';
import { ansagen } from './ansage.js';

export { speichere, ablageHtml, ordnerErlaubnis, speichernMeldung, NOTIZEN } from './ablegen.js';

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

const meldung = (e) => (e && e.message ? e.message : String(e));

const WEITER_NICHTS = 'Bitte den genannten Grund beheben (eine gleichnamige Datei in OUTPUT zum Beispiel umbenennen oder verschieben) und dann erneut speichern.';
const WEITER_TEIL = 'Bitte den genannten Grund beheben und dann erneut speichern; schon gespeicherte Dateien werden dabei nicht überschrieben.';

const SCHLUSS = {
  zugferd: 'Diese ZUGFeRD-PDF versenden und unverändert archivieren.',
  xrechnung: 'Das XML ist die Rechnung. Reiche es über das Portal des Auftraggebers ein. Die mitgespeicherte ZUGFeRD-PDF (ebenfalls mit XML) kannst du als Lesekopie beilegen; manche Portale nehmen auch sie an.',
};

/** Program mode: the check report of a single conversion goes to OUTPUT\\Prüfberichte, as the batch's do. */
async function berichtAblegen(a, r) {
  if (!PRG.da) return;
  const name = berichtName(a.docx?.name ?? a.inv?.nr ?? 'Rechnung');
  const html = rechnungsberichtHtml({ a, erg: r, ok: true, warn: a.warn ?? [], probleme: [], berichtDatei: name });
  await speichereBericht(name, html);
}

/** The card's button: build, store, record and report. */
export async function erzeugeE(a) {
  const el = a.el;
  const knopf = el?.querySelector('[data-erzeuge]');
  const erg = el?.querySelector('.erg');
  const zeigen = (html) => {
    if (!erg) return;
    erg.innerHTML = html;
    a.ergHtml = html;
    // The result is where the reader goes next: the focus follows it.
    erg.focus?.({ preventScroll: false });
  };
  if (knopf?.disabled) return false;
  // Disabled at once: a double click must not store twice; the folder permission is asked within the click.
  if (knopf) knopf.disabled = true;
  if (!PRG.da) await ordnerErlaubnis();
  NOTIZEN.length = 0;
  const nr = a.inv?.nr ?? '';
  try {
    const r = await bauErgebnis(a);
    let gespeichert = 0;
    for (const d of r.dateien) {
      if (!await speichere(d.name, d.data, d.type)) break;
      gespeichert++;
      r.bericht.dateien.push({ name: d.name, txt: d.txt });
    }
    if (gespeichert < r.dateien.length) {
      const text = gespeichert ? 'Nicht alle Dateien wurden gespeichert.' : 'Nichts geändert.';
      // What to do next: the reason stands in the note above; the button stays for a new try.
      const weiter = gespeichert ? WEITER_TEIL : WEITER_NICHTS;
      zeigen(ablageHtml() + '<div class="msg warn">' + esc(text) + ' <span>' + esc(weiter) + '</span></div>');
      ansagen('Rechnung ' + nr + ': ' + text);
      if (knopf) knopf.disabled = false;
      return false;
    }
    buchEintrag(a.inv, r.c, r.status, r.xml);
    try { HAKEN.bericht(a.inv.nr, rechnungsberichtHtml({ a, erg: r })); } catch (e) { console.error(e); }
    a.fertig = true;
    a.ergebnis = r;
    await berichtAblegen(a, r);
    if (kundeUebernehmen(a)) {
      const k = el?.querySelector('.absender');
      if (k && a.kundeNeu) k.insertAdjacentHTML('beforeend', ' · ' + esc('Empfänger automatisch übernommen'));
    }
    // The check summary names the totals, the special points and the archiving rule; the card keeps them once.
    el?.querySelectorAll?.('.sonder, table.summen').forEach((x) => x.remove());
    const schluss = a.inv.format === 'xrechnung' ? '<div class="msg info">' + esc(SCHLUSS.xrechnung) + '</div>'
      : r.bericht.xrZusatz ? xrNotizHtml() : '<div class="msg info">' + esc(SCHLUSS.zugferd) + '</div>';
    zeigen(ablageHtml() + schluss + pruefbericht(a, a.inv, r.c, r.bericht, { ohneArchiv: true }));
    el?.querySelector('.aktion')?.remove();
    ansagen('✓ Rechnung ' + nr + ' gespeichert.');
    return true;
  } catch (e) {
    const fb = KARTE_HAKEN.fehlerbericht ? KARTE_HAKEN.fehlerbericht({ ...a, id: a.id + 'x' }, [meldung(e)], []) || '' : '';
    zeigen(ablageHtml() + '<div class="msg err">' + esc('✕ ' + meldung(e)) + '</div>' + fb);
    ansagen('✕ Rechnung ' + nr + ': ' + meldung(e));
    if (knopf) knopf.disabled = false;
    return false;
  }
}
