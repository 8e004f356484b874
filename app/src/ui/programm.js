// Detection of the host and the program-mode parts of the page: end and minimise
// buttons, the page-hide beacon and the conversion tab's wording.
import { T } from '../i18n/index.js';
import { $, esc, imProgramm, seiteErsetzen } from './basis.js';
import { api } from './api.js';
import { herzschlagStarten } from './herzschlag.js';
import { frageGefahr } from './dialog.js';
import { HAKEN } from './haken.js';

const EXCEL = /\.(xlsx|xlsm|xls|ods)$/i;

/** What the host offers; `kann` says whether some installed office program can convert a file. */
export const PRG = {
  da: false, word: false, excel: false, lo: false, aoo: false,
  kann(name) {
    if (!this.da) return false;
    if (EXCEL.test(String(name || ''))) return this.excel || this.lo || this.aoo;
    return this.word || this.lo || this.aoo;
  },
};

const OPEN = /\.(odt|ods)$/i;

/**
 * The program that makes (or would make) the PDF of a job: the one the host named, else the
 * one the host will take among those installed (the suite a file was written with first).
 * Without the host the user makes the PDF in the program the file comes from.
 */
export function programmName(a) {
  if (a?.motorName) return a.motorName;
  const n = String(a?.docx?.name ?? '');
  const tabelle = EXCEL.test(n);
  const ms = tabelle ? 'Excel' : 'Word';
  if (!PRG.da) return OPEN.test(n) ? 'LibreOffice/OpenOffice' : ms;
  const reihe = OPEN.test(n) ? [['lo', 'LibreOffice'], ['aoo', 'OpenOffice'], [tabelle ? 'excel' : 'word', ms]]
    : [[tabelle ? 'excel' : 'word', ms], ['lo', 'LibreOffice'], ['aoo', 'OpenOffice']];
  const da = reihe.find(([k]) => PRG[k]);
  return da ? da[1] : 'Office';
}

// The filing workflow (INPUT list, START) registers itself here and starts with the host.
const beiHost = [];
export function beiProgramm(fn) { beiHost.push(fn); }

function umwandelnImProgramm() {
  const schritte = $('umwSchritte');
  if (schritte) {
    schritte.innerHTML = '<li>' + esc(T('Rechnung wie gewohnt schreiben und speichern.')) + '</li><li>'
      + esc(T('In den Ordner INPUT legen und START drücken – oder hier hineinziehen. Das Office-Programm macht die PDF unsichtbar.')) + '</li>';
  }
  const titel = $('dropTitel');
  if (titel) titel.textContent = 'Rechnung hierher ziehen (.docx .doc .odt .rtf .xlsx .xls .ods)';
  const tipp = $('dropHint');
  if (tipp) tipp.textContent = 'Die PDF/A entsteht automatisch. Mehrere Rechnungen gleichzeitig gehen auch. Eine selbst gespeicherte PDF/A darf weiterhin mit hinein.';
  const wahl = $('dateiWahl');
  if (wahl) wahl.accept = '.docx,.doc,.odt,.rtf,.xlsx,.xlsm,.xls,.ods,.pdf';
  const office = $('officeHinweis');
  if (office) {
    const namen = [['word', 'Word'], ['excel', 'Excel'], ['lo', 'LibreOffice'], ['aoo', 'OpenOffice']].filter(([k]) => PRG[k]).map(([, n]) => n);
    office.innerHTML = namen.length
      ? '<p class="hint">' + esc(T('Gefundene Office-Programme: {0}', '\u0000')).replace('\u0000', '<b>' + esc(namen.join(', ')) + '</b>')
        + '. ' + esc(T('Fehlt das Programm, mit dem eine Rechnung erstellt wurde, nimmt das Werkzeug ein anderes und weist auf eine Layout-Prüfung hin.')) + '</p>'
      : '<div class="msg warn">' + esc(T('Auf diesem Rechner wurde kein Office gefunden (Microsoft Office, LibreOffice oder OpenOffice). Bitte die PDF/A selbst speichern und mit gleichem Namen dazulegen.')) + '</div>';
  }
}

async function beenden(knopf) {
  const offen = HAKEN.ungespeichert();
  if (offen && !await frageGefahr(T('Noch nicht gespeicherte Rechnungen: {0}. Trotzdem beenden? Sie gehen dabei verloren.', offen), 'Beenden')) return;
  HAKEN.verlassenErlaubt = true;
  knopf.disabled = true;
  knopf.textContent = T('Wird beendet …');
  try { await api('api/ende', { method: 'POST' }); } catch { /* ending anyway */ }
  seiteErsetzen(T('Das Tarvelo wurde beendet. Dieses Fenster schließt sich gleich.'), 400);
}

/** Asks the host for its status; without an answer the page keeps its browser behaviour. */
export async function programmPruefen() {
  if (!imProgramm()) return false;
  let s;
  try {
    s = await (await api('api/status')).json();
  } catch {
    return false;
  }
  if (!s || s.app !== 'kvx') return false;
  Object.assign(PRG, { da: true, word: !!s.word, excel: !!s.excel, lo: !!s.libreoffice, aoo: !!s.openoffice });
  herzschlagStarten();
  window.addEventListener('pagehide', () => {
    try { navigator.sendBeacon('api/zu', new Blob([], { type: 'text/plain' })); } catch { /* the host notices by silence */ }
  });
  const ende = $('beenden');
  if (ende) {
    ende.hidden = false;
    ende.addEventListener('click', () => beenden(ende));
  }
  const min = $('minimieren');
  if (min && s.fenster === true) {
    min.hidden = false;
    min.addEventListener('click', () => { api('api/min', { method: 'POST' }).catch(() => {}); });
  }
  umwandelnImProgramm();
  for (const fn of beiHost) {
    try { await fn(); } catch (e) { console.error(e); }
  }
  return true;
}
