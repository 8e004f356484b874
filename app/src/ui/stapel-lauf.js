// The run over INPUT: every ready entry in listing order through the single-invoice steps
// (verarbeite, bauErgebnis, buchEintrag) without a card, its files stored in OUTPUT, its
// original moved to OUTPUT\Originale, one report per invoice and one per run.
import { api } from './api.js';
import { PRG } from './programm.js';
import { ABL } from './stapel-zustand.js';
import { verarbeite, kundeUebernehmen } from './ablauf-verarbeite.js';
import { bauErgebnis } from './ablauf-ergebnis.js';
import { buchEintrag } from './ablauf-speichern.js';
import { HAKEN } from './haken.js';
import { neueId, basis } from './ablauf-paare.js';
import { pdfVorab } from './vorab.js';
import { berichtName, laufName, rechnungsberichtHtml, laufberichtHtml } from './bericht-seite.js';

const meldung = (e) => (e && e.message ? e.message : String(e));
const TEXT = new TextEncoder();

export const KEINE_PDF = 'Es wurde keine PDF erzeugt.';
export const PDF_UNLESBAR = 'Aus der PDF ließ sich kein Text lesen, die Zuordnung zur Rechnung ist nicht prüfbar. Bitte diese Rechnung einzeln hineinziehen und bestätigen.';
export const ANGEHALTEN = 'Der Lauf wurde mit „Stopp“ angehalten, bevor diese Rechnung an der Reihe war.';

/** Reads a file from INPUT as a File the workflow can take. */
export async function eingangDatei(name) {
  const antwort = await api('api/eingang/datei?name=' + encodeURIComponent(name));
  return new File([await antwort.arrayBuffer()], name);
}

/** Stores a file through the host; target '' (OUTPUT), 'eingang', 'bericht' or 'vorlagen'. */
export async function ausgangSchreiben(name, daten, typ, ziel = '') {
  const body = typeof daten === 'string' ? TEXT.encode(daten) : daten;
  const pfad = 'api/ausgang?name=' + encodeURIComponent(name) + (ziel ? '&ziel=' + encodeURIComponent(ziel) : '');
  await api(pfad, { method: 'POST', headers: { 'Content-Type': typ || 'application/octet-stream' }, body });
}

const erledigt = (name) => api('api/erledigt?name=' + encodeURIComponent(name), { method: 'POST' });

/** A fresh job of the workflow for a listed file. */
export const auftragFuer = (e) => ({ id: neueId('s'), base: basis(e.f.name), docx: null, pdf: null, el: null, fertig: false, warteAufPdf: false });

/**
 * Announces the documents of the coming entries, so that the host converts them as a group in
 * the background while the page works on the ones before. All are read first and then handed
 * over together, so that they reach the host as one group.
 */
export async function vorausMelden(eintraege) {
  const offen = eintraege.filter((e) => PRG.kann(e.f.name) && !e.pdfF);
  const dateien = await Promise.all(offen.map((e) => eingangDatei(e.f.name).catch(() => null)));
  const da = offen.map((e, i) => [e, dateien[i]]).filter(([, d]) => d);
  for (let i = 0; i < da.length; i++) await pdfVorab(da[i][0].f.name, da[i][1], i < da.length - 1);
}

/** Converts one ready entry and files everything; gives the run entry. */
export async function stapelEine(e) {
  const a = auftragFuer(e);
  const eintrag = { ok: false, e, a, grund: [], warn: [] };
  let gespeichert = [];
  try {
    a.docx = await eingangDatei(e.f.name);
    // A PDF/A the user laid beside the document is used, as when both are dropped together,
    // and moves to the originals with it; the host makes the PDF only when there is none.
    const pdfAusEingang = !!e.pdfF;
    if (pdfAusEingang) a.pdf = await eingangDatei(e.pdfF.name);
    const { err, warn } = await verarbeite(a, { still: true });
    eintrag.warn = warn;
    if (err.length) return { ...eintrag, grund: err };
    if (!a.pdfU8) return { ...eintrag, grund: [KEINE_PDF] };
    if (a.pdfOk === 'unbekannt') return { ...eintrag, grund: [PDF_UNLESBAR] };

    const erg = await bauErgebnis(a);
    for (const d of erg.dateien) {
      await ausgangSchreiben(d.name, d.data, d.type);
      gespeichert.push(d.name);
      erg.bericht.dateien.push({ name: d.name, txt: d.txt });
    }
    buchEintrag(a.inv, erg.c, erg.status, erg.xml);
    // The buyer enters the customers only now that the invoice became an e-invoice.
    kundeUebernehmen(a);
    a.fertig = true;
    const fertig = { ...eintrag, ok: true, erg, verschoben: [], probleme: [], berichtDatei: '' };
    for (const n of [e.f.name, ...(pdfAusEingang ? [e.pdfF.name] : [])]) {
      try {
        await erledigt(n);
        fertig.verschoben.push(n);
      } catch (x) {
        fertig.probleme.push(meldung(x));
      }
    }
    const bericht = berichtName(e.f.name);
    fertig.berichtDatei = bericht;
    try {
      const html = rechnungsberichtHtml(fertig);
      await ausgangSchreiben(bericht, html, 'text/html', 'bericht');
      // the outgoing book keeps it too, to open it from the invoice's row
      HAKEN.bericht(a.inv.nr, html);
    } catch (x) {
      fertig.berichtDatei = '';
      fertig.probleme.push('Prüfbericht: ' + meldung(x));
    }
    leichter(fertig);
    return fertig;
  } catch (x) {
    const m = meldung(x) + (gespeichert.length ? ' Bereits in OUTPUT geschrieben: ' + gespeichert.join(', ') + '.' : '');
    return { ...eintrag, grund: [m] };
  } finally {
    gespeichert = null;
  }
}

// A long run keeps only what its reports and cards need: the file bytes are gone once stored.
function leichter(eintrag) {
  const a = eintrag.a;
  if (eintrag.erg) eintrag.erg.dateien = eintrag.erg.dateien.map((d) => ({ name: d.name, txt: d.txt, type: d.type }));
  a.pdfU8 = a.pdfU8auto = null;
  a.dok = null;
  a.r = null;
  a.docx = { name: a.docx?.name ?? '' };
  if (a.pdf) a.pdf = { name: a.pdf.name };
  if (eintrag.erg) eintrag.erg.xml = null;
}

/**
 * Runs every ready entry of the list, in order; `melde` hears about each step:
 * melde('beginn', {n, gesamt, e}), melde('eintrag', run entry), melde('ende', run record).
 * Gives the run record, or null when a run is already in progress.
 */
export async function laufDurch(liste, { melde = () => {}, vorab = 8 } = {}) {
  const lauf = { start: new Date(), ende: null, eintraege: [], datei: '', dateiFehler: '' };
  const bereit = liste.filter((e) => e.status === 'bereit');
  let n = 0;
  try {
    for (const e of liste) {
      if (e.status !== 'bereit') {
        lauf.eintraege.push({ ok: false, uebersprungen: true, e, a: e.a, grund: [...(e.err ?? [])], warn: e.warn ?? [] });
        continue;
      }
      if (ABL.stopp) {
        lauf.eintraege.push({ ok: false, uebersprungen: true, e, a: e.a, grund: [ANGEHALTEN], warn: [] });
        continue;
      }
      e.status = 'laeuft';
      melde('beginn', { n: n + 1, gesamt: bereit.length, e });
      // The first documents before the first conversion, then always one group ahead.
      if (n === 0) await vorausMelden(bereit.slice(0, 2 * vorab));
      else if (n % vorab === 0) vorausMelden(bereit.slice(n + vorab, n + 2 * vorab)).catch(() => {});
      n++;
      const r = await stapelEine(e);
      lauf.eintraege.push(r);
      if (r.ok) {
        e.status = 'fertig';
        e.err = [];
        e.warn = r.warn;
        e.a = r.a;
      } else {
        e.status = 'fehler';
        e.err = r.grund;
        e.warn = r.warn;
        if (r.a?.inv || r.a?.r) e.a = r.a;
      }
      melde('eintrag', r);
    }
  } finally {
    lauf.ende = new Date();
    const name = laufName(lauf.start);
    try {
      await ausgangSchreiben(name, laufberichtHtml(lauf), 'text/html', 'bericht');
      lauf.datei = name;
    } catch (x) {
      lauf.dateiFehler = meldung(x);
    }
    melde('ende', lauf);
  }
  return lauf;
}
