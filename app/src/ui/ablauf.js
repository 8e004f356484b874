// The conversion tab: dropped or picked files become jobs, each with its card, processed
// one after the other. Registers itself with the page's drop zone. One line tells how far
// a drop of several files is; at the end it sums up and offers to store every ready one.
import { T } from '../i18n/index.js';
import { $, esc } from './basis.js';
import { toast, frage } from './dialog.js';
import { HAKEN } from './haken.js';
import { idbGet, idbSet } from './speicher.js';
import { ordneZu } from './ablauf-paare.js';
import { verarbeite } from './ablauf-verarbeite.js';
import { KARTE_AKTION, wartetKarte, zeige } from './ablauf-karte.js';
import { KEINE_E_RECHNUNG } from './ablauf-urteil.js';
import { erzeugeE } from './ablauf-speichern.js';
import { ansagen } from './ansage.js';
import { auftraegeVorab } from './vorab.js';

/** The jobs of this page, newest first. */
export const auftraege = [];

function karteAnlegen(a) {
  if (a.el) return;
  a.el = document.createElement('div');
  a.el.className = 'card auftrag';
  a.el.id = 'auftrag-' + a.id;
  const liste = $('ergebnisse');
  if (liste) liste.prepend(a.el);
}

/** Ready to store with one click: read, checked, PDF there and nothing to confirm. */
export const bereit = (a) => !a.fertig && !!a.docx && !(a.err?.length) && !!a.pdfU8 && a.pdfOk !== 'unbekannt' && !!a.el?.querySelector('[data-erzeuge]:not([disabled])');
const abgelehnt = (a) => !a.fertig && (a.err?.length ?? 0) > 0;

/** Invoices that would be lost by leaving: read without errors (or still being read) but not stored. */
export const ungespeichert = () => auftraege.filter((a) => a.el && a.docx && !a.fertig && !abgelehnt(a)).length;

// The one drop whose progress the line shows (a later drop takes the line over).
let laufend = null;

function zeile(text, knopfText) {
  const box = $('sammel');
  const t = $('fortschritt');
  const k = $('alleSpeichern');
  if (!box || !t) return;
  box.hidden = false;
  t.textContent = text;
  if (k) {
    k.hidden = !knopfText;
    if (knopfText) k.textContent = knopfText;
  }
}

function zusammenfassen(lauf) {
  const n = lauf.jobs.length;
  const fertig = lauf.jobs.filter((a) => a.fertig).length;
  const ok = lauf.jobs.filter(bereit).length;
  const nein = lauf.jobs.filter(abgelehnt).length;
  const rest = n - fertig - ok - nein;
  const text = 'Fertig: ' + n + ' Dateien geprüft. Bereit zum Speichern: ' + ok + ', abgelehnt: ' + nein
    + ', gespeichert: ' + fertig + ', noch offen: ' + rest + '.';
  zeile(text, ok ? 'Alle speichern (' + ok + ')' : '');
}

async function alleSpeichern() {
  const lauf = laufend;
  if (!lauf) return;
  const knopf = $('alleSpeichern');
  if (knopf) knopf.disabled = true;
  const liste = lauf.jobs.filter(bereit);
  let i = 0;
  for (const a of liste) {
    zeile('Speichern: ' + (++i) + ' von ' + liste.length + ' …');
    await erzeugeE(a);
  }
  if (knopf) knopf.disabled = false;
  zusammenfassen(lauf);
  // After storing, the reader lands on the summary of what happened.
  $('fortschritt')?.focus();
}

/** Accepts dropped or picked files, pairs them and processes the touched jobs in turn. */
export async function dateienRein(dateien, { wieder = false } = {}) {
  const liste = [...(dateien ?? [])];
  const { beruehrt, ignoriert } = ordneZu(auftraege, liste);
  if (ignoriert.length) {
    toast('<div class="msg warn">' + esc(T('Ignoriert (nur .docx .doc .odt .rtf .xlsx .xls .ods und PDF): ') + ignoriert.join(', ')) + '</div>');
  }
  if (!beruehrt.length) return beruehrt;
  const lauf = { jobs: beruehrt };
  laufend = lauf;
  const N = beruehrt.length;
  // Every card shows its file and its place in the queue from the first moment.
  beruehrt.forEach((a, i) => { karteAnlegen(a); wartetKarte(a, i + 1, N); });
  if (N > 1) zeile(N + ' Dateien angenommen, die Prüfung beginnt …');
  // Several documents at once: the host may convert them together.
  await auftraegeVorab(beruehrt);
  for (const [i, a] of beruehrt.entries()) {
    if (laufend === lauf && N > 1) zeile('Datei ' + (i + 1) + ' von ' + N + ' wird geprüft: ' + (a.docx?.name ?? a.pdf?.name ?? ''));
    // A job touched again while it is still being processed runs once more afterwards, never twice at once.
    a.lauf = (a.lauf ?? Promise.resolve()).then(() => verarbeite(a)).catch((e) => { console.error(e); });
    await a.lauf;
    if (N === 1 && !wieder) ansagenEinzeln(a);
  }
  if (laufend === lauf && N > 1) {
    zusammenfassen(lauf);
    ansagen($('fortschritt')?.textContent ?? '');
  }
  return beruehrt;
}

function ansagenEinzeln(a) {
  const wer = a.inv?.nr ? 'Rechnung ' + a.inv.nr : (a.docx?.name ?? a.pdf?.name ?? '');
  if (abgelehnt(a)) ansagen(wer + ': ' + KEINE_E_RECHNUNG + ' ' + (a.el?.querySelector('.urteil span')?.textContent ?? ''));
  else if (bereit(a)) ansagen(wer + ': geprüft, bereit zum Speichern.');
  else if (a.warteAufPdf) ansagen(wer + ': geprüft, es fehlt noch die PDF.');
}

// Before the page reloads in another language the cards are kept in the page's database
// (the files themselves; a stored card as its German text) and drawn again after the start.
const KARTEN = 'karten';

async function kartenMerken() {
  const liste = [...auftraege].reverse().filter((a) => a.el).map((a) => ({
    docx: a.docx ?? null, pdf: a.pdf ?? null, fertig: !!a.fertig, karte: a.fertig ? a.karteHtml ?? '' : '', erg: a.fertig ? a.ergHtml ?? '' : '',
  }));
  await idbSet(KARTEN, liste.length ? liste : undefined);
}

async function kartenZurueck() {
  let liste;
  try { liste = await idbGet(KARTEN); } catch { return; }
  if (!Array.isArray(liste) || !liste.length) return;
  await idbSet(KARTEN, undefined);
  const offen = [];
  for (const k of liste) {
    if (k.fertig && k.karte) {
      const a = { id: 'w' + auftraege.length + Date.now().toString(36), base: '', docx: k.docx, pdf: k.pdf, el: null, fertig: true };
      auftraege.unshift(a);
      karteAnlegen(a);
      a.el.innerHTML = k.karte;
      a.el.querySelectorAll('.sonder, table.summen, .aktion').forEach((x) => x.remove());
      const erg = a.el.querySelector('.erg');
      if (erg) erg.innerHTML = k.erg;
    } else offen.push(...[k.docx, k.pdf].filter(Boolean));
  }
  if (offen.length) await dateienRein(offen, { wieder: true });
}

async function sprachwechsel() {
  const n = ungespeichert();
  if (n) {
    const ja = await frage(T('Die Sprache wechseln? Die Seite lädt dazu neu. Noch nicht gespeicherte Rechnungen: {0}. Sie bleiben erhalten und werden neu geprüft.', n));
    if (!ja) return false;
  }
  try { await kartenMerken(); } catch (e) { console.error(e); }
  HAKEN.verlassenErlaubt = true;
  return true;
}

const STIL = '.auftrag .fakten{margin:10px 0}.auftrag .lbl,.bericht .lbl{font-size:11px;text-transform:uppercase;letter-spacing:.04em;color:var(--mut)}'
  + '.auftrag .absender{margin:6px 0}.auftrag table.posTab,.bericht table.posTab{margin:8px 0}'
  + '.auftrag table.summen{width:auto;min-width:320px;margin:8px 0 8px auto}.auftrag table.summen tr.fett td{font-weight:700}'
  + '.card.bericht{border:2px solid var(--ok)}.okT{color:var(--ok)}.nw{white-space:nowrap}.warnT{color:var(--warn)}.errT{color:var(--err)}.mut{color:var(--mut)}'
  + 'ul.punkte{list-style:none;padding-left:0;margin:8px 0}ul.punkte li{margin:3px 0}.auftrag .aktion{margin-top:8px}'
  + '.auftrag .urteil{margin:6px 0 10px;padding:8px 12px;border-left:4px solid var(--err);background:#fdecea;color:#7d1b15}';

function stilEinsetzen() {
  if (typeof document === 'undefined' || document.getElementById('ablaufStil')) return;
  const s = document.createElement('style');
  s.id = 'ablaufStil';
  s.textContent = STIL;
  document.head.appendChild(s);
}

if (typeof document !== 'undefined') {
  stilEinsetzen();
  HAKEN.rechnungen = (d) => { dateienRein(d); };
  HAKEN.ungespeichert = ungespeichert;
  HAKEN.vorSprachwechsel = sprachwechsel;
  HAKEN.verdrahten.push(() => {
    $('alleSpeichern')?.addEventListener('click', () => { alleSpeichern(); });
    kartenZurueck().catch((e) => console.error(e));
  });
  KARTE_AKTION.erzeuge = erzeugeE;
}

export { zeige };
