// The conversion tab: dropped or picked files become jobs, each with its card, processed
// one after the other. Registers itself with the page's drop zone.
import { T } from '../i18n/index.js';
import { $, esc } from './basis.js';
import { toast } from './dialog.js';
import { HAKEN } from './haken.js';
import { ordneZu } from './ablauf-paare.js';
import { verarbeite } from './ablauf-verarbeite.js';
import { KARTE_AKTION } from './ablauf-karte.js';
import { erzeugeE } from './ablauf-speichern.js';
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

/** Accepts dropped or picked files, pairs them and processes the touched jobs in turn. */
export async function dateienRein(dateien) {
  const liste = [...(dateien ?? [])];
  const { beruehrt, ignoriert } = ordneZu(auftraege, liste);
  if (ignoriert.length) {
    toast('<div class="msg warn">' + esc(T('Ignoriert (nur .docx .doc .odt .rtf .xlsx .xls .ods und PDF): ') + ignoriert.join(', ')) + '</div>');
  }
  for (const a of beruehrt) karteAnlegen(a);
  // Several documents at once: the host may convert them together.
  await auftraegeVorab(beruehrt);
  for (const a of beruehrt) {
    // A job touched again while it is still being processed runs once more afterwards, never twice at once.
    a.lauf = (a.lauf ?? Promise.resolve()).then(() => verarbeite(a)).catch((e) => { console.error(e); });
    await a.lauf;
  }
  return beruehrt;
}

const STIL = '.auftrag .fakten{margin:10px 0}.auftrag .lbl,.bericht .lbl{font-size:11px;text-transform:uppercase;letter-spacing:.04em;color:var(--mut)}'
  + '.auftrag .absender{margin:6px 0}.auftrag table.posTab,.bericht table.posTab{margin:8px 0}'
  + '.auftrag table.summen{width:auto;min-width:320px;margin:8px 0 8px auto}.auftrag table.summen tr.fett td{font-weight:700}'
  + '.card.bericht{border:2px solid var(--ok)}.okT{color:var(--ok)}.nw{white-space:nowrap}.warnT{color:var(--warn)}.errT{color:var(--err)}.mut{color:var(--mut)}'
  + 'ul.punkte{list-style:none;padding-left:0;margin:8px 0}ul.punkte li{margin:3px 0}.auftrag .aktion{margin-top:8px}';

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
  KARTE_AKTION.erzeuge = erzeugeE;
}
