// Program mode: the INPUT and OUTPUT folders as the host reports them, and their settings.
import { T } from '../i18n/index.js';
import { $, esc } from './basis.js';
import { api, apiJson } from './api.js';
import { frage } from './dialog.js';

/** The folder info record of the host; `geladen` once it was read. */
export const ABL = {
  geladen: false, basis: '', input: '', output: '', umgeleitet: false, ausZip: false,
  eigenInput: false, eigenOutput: false, fehler: '', stdInput: '', stdOutput: '',
};

const LABEL = { input: 'INPUT', output: 'OUTPUT' };
const NEU_LADEN_MS = 700;

/** Reads "api/ordner" and redraws the folder settings. */
export async function ablageLaden() {
  const a = await (await api('api/ordner')).json();
  Object.assign(ABL, a || {}, { geladen: true });
  ordnerProgramm();
  return ABL;
}

function meldung(text) {
  const m = $('opMeld');
  if (m) m.textContent = text;
}

const aktuell = (art) => (art === 'input' ? ABL.input : ABL.output);

function feldZurueck(art) {
  const f = $('op_' + art);
  if (f) f.value = aktuell(art);
}

/** Checks a typed or chosen path, asks, and sets it; the page reloads with the new folders. */
export async function pfadUebernehmen(art, eingabe) {
  const pfad = String(eingabe ?? '').trim();
  if (!pfad) {
    meldung(T('✕ Bitte einen Ordner angeben.'));
    return;
  }
  try {
    meldung(T('⏳ Ordner wird geprüft …'));
    const p = await (await apiJson('api/ordner/setzen', { art, pfad, pruefen: true })).json();
    const fehlt = p.fehlt === true;
    const neu = p.pfad || pfad;
    if (fehlt && !await frage(T('Den Ordner gibt es noch nicht:\n{0}\n\nSoll er angelegt werden?', neu))) {
      feldZurueck(art);
      meldung('');
      return;
    }
    const text = T('{0}-Ordner ändern?\n\nNeu: {1}\nBisher: {2}\n\nDateien im bisherigen Ordner bleiben dort, es wird nichts verschoben.',
      LABEL[art], neu, aktuell(art));
    if (!await frage(text)) {
      feldZurueck(art);
      meldung('');
      return;
    }
    await apiJson('api/ordner/setzen', fehlt ? { art, pfad: neu, anlegen: true } : { art, pfad: neu });
    meldung(T('✓ Gespeichert. Die Liste wird neu geladen …'));
    setTimeout(() => location.reload(), NEU_LADEN_MS);
  } catch (e) {
    meldung('✕ ' + e.message);
  }
}

async function waehlen(art) {
  meldung(T('⏳ Der Windows-Ordnerdialog ist geöffnet (eventuell hinter diesem Fenster). Dort kannst du auch einen neuen Ordner anlegen.'));
  try {
    const a = await (await apiJson('api/ordner/waehlen', { art })).json();
    if (a.abgebrochen === true) {
      meldung('');
      return;
    }
    const f = $('op_' + art);
    if (f) f.value = a.gewaehlt || '';
    await pfadUebernehmen(art, a.gewaehlt);
  } catch (e) {
    meldung('✕ ' + e.message);
  }
}

async function standard(art) {
  const text = T('{0}-Ordner auf den Standard zurücksetzen (neben dem Programm)?\n\nDateien im bisherigen Ordner bleiben dort, es wird nichts verschoben.', LABEL[art]);
  if (!await frage(text)) return;
  try {
    await apiJson('api/ordner/zuruecksetzen', { art });
    meldung(T('✓ Zurückgesetzt. Die Liste wird neu geladen …'));
    setTimeout(() => location.reload(), NEU_LADEN_MS);
  } catch (e) {
    meldung('✕ ' + e.message);
  }
}

function zeile(art) {
  const eigen = art === 'input' ? ABL.eigenInput : ABL.eigenOutput;
  const art2 = eigen ? 'selbst gewählt' : ABL.umgeleitet ? 'Standard (Dokumente)' : 'Standard (neben dem Programm)';
  return '<div class="opZeile" data-op="' + art + '"><label>' + esc(LABEL[art] + '-Ordner') + ' <span class="badge' + (eigen ? ' ok' : '') + '">' + esc(art2) + '</span>'
    + '<input type="text" id="op_' + art + '" spellcheck="false" data-notr value="' + esc(aktuell(art)) + '"></label>'
    + '<div class="row"><button type="button" class="btn sec small" data-opwahl>Ordner wählen …</button>'
    + '<button type="button" class="btn sec small" data-opuebernehmen>Pfad übernehmen</button>'
    + (eigen ? '<button type="button" class="btn sec small" data-opstandard>Standard</button>' : '')
    + '<button type="button" class="btn sec small" data-opoeffnen>Öffnen</button></div></div>';
}

/** The folder box in place of the browser edition's folder choice, and the hint of the conversion tab. */
export function ordnerProgramm() {
  const knopf = $('ordnerWahl');
  const karte = knopf ? knopf.closest('.card') : null;
  if (!karte || !ABL.geladen) return;
  karte.hidden = false;
  for (const el of karte.querySelectorAll(':scope > p, :scope > .row')) el.hidden = true;
  let box = $('ordnerProg');
  if (!box) {
    box = document.createElement('div');
    box.id = 'ordnerProg';
    karte.appendChild(box);
  }
  box.innerHTML = (ABL.fehler ? '<div class="msg err">' + esc('✕ ' + ABL.fehler) + '</div>' : '')
    + zeile('input') + zeile('output')
    + '<p class="hint">Auch Netzlaufwerke gehen: mit Laufwerksbuchstabe (z. B. N:\\Rechnungen\\INPUT) oder als Netzwerkpfad '
    + '(\\\\server\\freigabe\\INPUT). Ist ein gewählter Ordner nicht erreichbar, verarbeitet das Werkzeug nichts, bis er wieder da ist; '
    + 'es weicht nie auf einen anderen Ordner aus. In OUTPUT legt es die Unterordner Originale, Prüfberichte und Vorlagen an. '
    + 'Es wird nie etwas überschrieben.</p><div id="opMeld"></div>';
  for (const z of box.querySelectorAll('[data-op]')) {
    const art = z.dataset.op;
    z.querySelector('[data-opwahl]').addEventListener('click', () => waehlen(art));
    z.querySelector('[data-opuebernehmen]').addEventListener('click', () => pfadUebernehmen(art, $('op_' + art).value));
    z.querySelector('[data-opstandard]')?.addEventListener('click', () => standard(art));
    z.querySelector('[data-opoeffnen]').addEventListener('click', () => {
      api('api/oeffnen?ordner=' + art, { method: 'POST' }).catch(() => {});
    });
  }
  const hinweis = $('ordnerHinweis');
  if (hinweis) {
    hinweis.innerHTML = esc(T('Auch einzeln hineingezogene Rechnungen landen in')) + ' <b>OUTPUT</b> (<span data-notr>'
      + esc(ABL.output) + '</span>). ' + esc(T('Es wird nie etwas überschrieben.'));
  }
}
