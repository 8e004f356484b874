// The batch card in program mode: INPUT listed every 4 seconds with a pre-check per file,
// START runs every ready invoice into OUTPUT, the run summary with its report.
import { $, esc } from './basis.js';
import { api } from './api.js';
import { PRG, beiProgramm } from './programm.js';
import { ABL, listeAbgleichen } from './stapel-zustand.js';
import { ablageLaden } from './ablage.js';
import { verarbeite } from './ablauf-verarbeite.js';
import { KARTE_HAKEN } from './ablauf-karte.js';
import { basis } from './ablauf-paare.js';
import { fertigInhalt, laufInhalt } from './bericht-seite.js';
import { startKnopf, infoZeile, tabelleHtml, fortschrittHtml } from './stapel-ansicht.js';
import { auftragFuer, eingangDatei, laufDurch, vorausMelden } from './stapel-lauf.js';
import { STAPEL_HAKEN } from './stapel-haken.js';
import { fbPausiert, fbAufraeumen } from './fehlerbericht.js';
import './stapel-korrektur.js';

export { ABL };
export const LISTE_MS = 4000;
const VORAB_HOECHSTENS = 16;
const EINZELN = 'Einzeln umwandeln: Rechnung hineinziehen';

const KEIN_OFFICE = (key) => 'Kein passendes Office installiert. Bitte die PDF/A selbst speichern und als „' + key + '.pdf“ mit in INPUT legen.';
export const OFFEN = 'Die Datei ist gerade in einem Office-Programm geöffnet. Bitte dort schließen, dann wird sie verarbeitet.';
const BELEGT = (namen) => 'In OUTPUT gibt es schon: ' + namen.join(', ') + '. Es wird nichts überschrieben. Schon verarbeitet? Dann die Datei aus INPUT nehmen.';

const meldung = (e) => (e && e.message ? e.message : String(e));

/** Pre-checks one entry: read from INPUT, the workflow in preview, then the filing checks. */
export async function vorpruefen(e) {
  const err = [];
  const warn = [];
  const a = auftragFuer(e);
  try {
    a.docx = await eingangDatei(e.f.name);
    const r = await verarbeite(a, { vorschau: true, still: true });
    err.push(...r.err);
    warn.push(...r.warn);
  } catch (x) {
    err.push(meldung(x));
  }
  if (!PRG.kann(e.f.name) && !e.pdfF) err.push(KEIN_OFFICE(basis(e.f.name)));
  if (e.f.offen) err.push(OFFEN);
  if (e.f.belegt?.length) err.push(BELEGT(e.f.belegt));
  // The document's bytes are read again at START: a pre-check keeps only what its row shows
  // (and what an error report or the corrected copy needs), so a long list stays small.
  a.docx = eingangVerweis(e.f);
  if (a.r) a.r = { f: { nr: a.r.f?.nr }, rundung: a.r.rundung, err: a.r.err, warn: a.r.warn };
  // A workbook with unrounded formulas stays open for its corrected copy.
  if (!a.r?.rundung?.length) a.dok = null;
  Object.assign(e, { a, err, warn, status: err.length ? 'fehler' : 'bereit' });
  return e;
}

let ladend = null;

// The document in INPUT, read when it is needed (an error report attaching it).
const eingangVerweis = (f) => ({
  name: f.name, size: f.groesse, arrayBuffer: async () => (await eingangDatei(f.name)).arrayBuffer(),
});

// Ready documents are announced once after their pre-check: the host converts them in the
// background while the user looks at the list, and START finds their PDFs made (by the digest
// of their bytes: a file saved again is converted again).
async function vorabNachPruefung() {
  const neu = ABL.liste.filter((e) => e.status === 'bereit' && !e.vorab).slice(0, VORAB_HOECHSTENS);
  if (!neu.length) return;
  for (const e of neu) e.vorab = true;
  await vorausMelden(neu);
}

/** Lists INPUT, keeps the cache current and pre-checks new or changed files in order. */
export function eingangLaden() {
  if (!ABL.da || ABL.laeuft || ABL.laedt || ABL.pause || fbPausiert()) return ladend ?? Promise.resolve();
  ABL.laedt = true;
  ladend = (async () => {
    try {
      let antwort;
      try {
        antwort = await (await api('api/eingang')).json();
      } catch (x) {
        ABL.fehlerListe = meldung(x);
        renderStapel();
        return;
      }
      ABL.fehlerListe = '';
      const r = listeAbgleichen(ABL.cache, antwort.dateien ?? [], antwort.andere ?? []);
      Object.assign(ABL, r);
      renderStapel();
      for (const e of ABL.liste) {
        if (e.status !== 'pruefe') continue;
        await vorpruefen(e);
        renderStapel();
      }
      await vorabNachPruefung();
    } finally {
      ABL.laedt = false;
      ladend = null;
      renderStapel();
    }
  })();
  return ladend;
}

// The buttons inside freshly drawn HTML (each element is wired once, when it is drawn).
function knoepfeVerdrahten(box) {
  box.querySelector('[data-stopp]')?.addEventListener('click', (ev) => {
    ABL.stopp = true;
    if (ABL.fortschritt) ABL.fortschritt.stopp = true;
    ev.currentTarget.disabled = true;
    renderStapel();
  });
  for (const k of box.querySelectorAll('[data-korr]')) {
    k.addEventListener('click', () => {
      const e = ABL.liste[Number(k.dataset.korr)];
      if (e && STAPEL_HAKEN.korrKopie) STAPEL_HAKEN.korrKopie(e, renderStapel);
    });
  }
}

/** Draws the table, the START button, the information line and the progress. */
export function renderStapel() {
  const tab = $('stapelTabelle');
  if (!tab) return;
  // An open error-report panel in the table is not drawn away under the user's hands.
  if (ABL.laeuft || !fbPausiert()) {
    tab.innerHTML = tabelleHtml(ABL, { fehlerbericht: KARTE_HAKEN.fehlerbericht });
    knoepfeVerdrahten(tab);
  }
  fbAufraeumen();
  const knopf = $('stapelStart');
  const s = startKnopf(ABL);
  knopf.textContent = s.text;
  knopf.disabled = s.aus;
  $('stapelAktualisieren').disabled = ABL.laeuft;
  $('stapelInfo').textContent = infoZeile(ABL);
  $('stapelFortschritt').innerHTML = ABL.laeuft ? fortschrittHtml(ABL.fortschritt) : '';
  knoepfeVerdrahten($('stapelFortschritt'));
}

function laufGezeigt(lauf) {
  const ort = $('stapelBericht');
  if (!ort) return;
  const zeile = lauf.datei
    ? '<div class="msg ok">' + esc('✓ Prüfbericht dieses Laufs gespeichert: OUTPUT\\Prüfberichte\\') + '<span data-notr>' + esc(lauf.datei)
      + '</span> <button type="button" class="btn sec small" data-berichte>öffnen</button></div>'
    : '<div class="msg err">' + esc('✕ Prüfbericht des Laufs konnte nicht gespeichert werden: ' + lauf.dateiFehler) + '</div>';
  ort.innerHTML = zeile + laufInhalt(lauf);
  ort.querySelector('[data-berichte]')?.addEventListener('click', () => { api('api/oeffnen?ordner=berichte', { method: 'POST' }).catch(() => {}); });
}

function fertigKarte(r) {
  const liste = $('ergebnisse');
  if (!liste) return;
  const el = document.createElement('div');
  el.className = 'card auftrag stapelFertig';
  el.innerHTML = fertigInhalt(r);
  liste.prepend(el);
}

let uhr = null;
let startend = null;

/** Runs all ready entries; a second call during a run (or while it begins) starts nothing. */
export function stapelStart() {
  if (!ABL.da || ABL.laeuft || startend) return Promise.resolve(null);
  startend = laufen().finally(() => { startend = null; });
  return startend;
}

async function laufen() {
  // A listing in progress finishes first, so the run sees every pre-check's result.
  while (ladend) await ladend;
  ABL.laeuft = true;
  ABL.stopp = false;
  try {
    ABL.fortschritt = { n: 0, gesamt: 0, datei: '', start: Date.now(), stopp: false };
    renderStapel();
    uhr = setInterval(() => {
      const ort = $('stapelFortschritt');
      if (!ABL.laeuft || !ort) return;
      ort.innerHTML = fortschrittHtml(ABL.fortschritt);
      knoepfeVerdrahten(ort);
    }, 1000);
    const lauf = await laufDurch(ABL.liste, {
      melde: (art, x) => {
        if (art === 'beginn') Object.assign(ABL.fortschritt, { n: x.n, gesamt: x.gesamt, datei: x.e.f.name });
        if (art === 'eintrag' && x.ok) fertigKarte(x);
        for (const fn of STAPEL_HAKEN.melde) fn(art, x);
        if (art !== 'ende') renderStapel();
      },
    });
    ABL.lauf = lauf;
    laufGezeigt(lauf);
    return lauf;
  } finally {
    clearInterval(uhr);
    ABL.laeuft = false;
    ABL.stopp = false;
    ABL.fortschritt = null;
    renderStapel();
    eingangLaden();
  }
}

/** The listing in progress (with its pre-checks), or a settled promise. */
export const eingangFertig = () => ladend ?? Promise.resolve();

/** Holds the listing while a panel (the error report) is open, and resumes it. */
export function stapelPause(an) {
  ABL.pause = !!an;
  if (!an) eingangLaden();
}
STAPEL_HAKEN.pause = stapelPause;

function karteBauen() {
  const box = $('ablage');
  const tab = $('t-umwandeln');
  if (!box || !tab) return;
  tab.prepend(box);
  box.hidden = false;
  box.className = 'card';
  box.id = 'ablage';
  const titel = tab.querySelector('.card:not(#ablage) h2');
  if (titel) titel.textContent = EINZELN;
  box.innerHTML = '<div id="stapel"><h2>INPUT → START → OUTPUT</h2>'
    + '<p>Rechnungen (.docx .doc .odt .rtf .xlsx .xls .ods) in den Ordner <b>INPUT</b> legen. Sie erscheinen hier automatisch mit Vorprüfung. '
    + '<b>START</b> verarbeitet alle bereiten Rechnungen: E-Rechnung, Original und Prüfbericht landen geprüft in <b>OUTPUT</b>. '
    + 'Rechnungen mit Fehlern bleiben in INPUT. Es wird nie etwas überschrieben oder gelöscht.<br>'
    + '<span>INPUT: </span><span data-notr>' + esc(ABL.input) + '</span><span> · OUTPUT: </span><span data-notr>' + esc(ABL.output) + '</span>'
    + (ABL.umgeleitet ? '<br><b>Hinweis:</b> Neben dem Programm darf nicht geschrieben werden, deshalb liegen die Ordner unter Dokumente.' : '')
    + '</p><div class="row"><button type="button" class="btn sec small" data-oeffnen="input">INPUT öffnen</button>'
    + '<button type="button" class="btn sec small" data-oeffnen="output">OUTPUT öffnen</button>'
    + '<button type="button" class="btn sec small" data-oeffnen="berichte">Prüfberichte öffnen</button>'
    + '<button type="button" class="btn sec small" id="stapelAktualisieren">Liste aktualisieren</button></div>'
    + '<div id="stapelTabelle"></div>'
    + '<div class="row"><button type="button" class="btn" id="stapelStart" data-start disabled>▶ START (0 Rechnungen)</button></div>'
    + '<p class="hint" id="stapelInfo" aria-live="polite"></p><div id="stapelFortschritt"></div><div id="stapelBericht"></div></div>';
  for (const k of box.querySelectorAll('[data-oeffnen]')) {
    k.addEventListener('click', () => { api('api/oeffnen?ordner=' + k.dataset.oeffnen, { method: 'POST' }).catch(() => {}); });
  }
  $('stapelStart').addEventListener('click', () => { stapelStart(); });
  $('stapelAktualisieren').addEventListener('click', () => {
    if (ABL.laeuft) return;
    ABL.cache.clear();
    eingangLaden();
  });
}

const STIL = '.stapelTab td{vertical-align:top}.stapelTab tr.stapelMeld td{border-top:0;padding-top:0}'
  + '.stapelLauf{display:flex;flex-wrap:wrap;align-items:center;gap:8px;margin:8px 0}.stapelLauf progress{width:220px;height:12px}';

/** Detects the filing folders, builds the batch card and starts the listing. */
export async function ablageStart() {
  try {
    if (!ABL.geladen) await ablageLaden();
  } catch {
    return false;
  }
  if (!ABL.geladen) return false;
  ABL.da = true;
  if (!document.getElementById('stapelStil')) {
    const s = document.createElement('style');
    s.id = 'stapelStil';
    s.textContent = STIL;
    document.head.appendChild(s);
  }
  karteBauen();
  renderStapel();
  eingangLaden();
  setInterval(() => {
    const sichtbar = document.visibilityState !== 'hidden' && $('t-umwandeln')?.classList.contains('on');
    if (sichtbar) eingangLaden();
  }, LISTE_MS);
  for (const fn of STAPEL_HAKEN.bereit) Promise.resolve().then(fn).catch((e) => console.error(e));
  return true;
}

if (typeof document !== 'undefined') beiProgramm(ablageStart);
