// The tab "Ausgangsbuch": every created or converted invoice, filtered by period, customer
// and status, with the totals of the shown rows, the stored XML and check report, and the
// CSV export.
import { T } from '../i18n/index.js';
import { dDE } from '../core/index.js';
import { $, esc } from './basis.js';
import { frage } from './dialog.js';
import { load, save, idbGet, idbSet } from './speicher.js';
import { speichernMeldung } from './ablauf-speichern.js';
import { eurUI } from './ablauf-format.js';
import { dateiName } from './dateiname.js';
import { HAKEN } from './haken.js';
import { beiEinspielen } from './sicherung.js';
import { filtere, summe, buchCsv, csvName, istFertig } from './buch-regeln.js';

const FORMAT = { zugferd: 'ZUGFeRD', xrechnung: 'XRechnung' };
const datum = (iso) => { try { return iso ? dDE(iso) : ''; } catch { return String(iso ?? ''); } };
const filter = () => ({ von: $('b_von')?.value, bis: $('b_bis')?.value, kunde: $('b_kunde')?.value, status: $('b_status')?.value });
export const berichtSchluessel = (nr) => 'bericht-' + nr;

/** Draws the book with the current filter. */
export function renderBuch() {
  const ziel = $('buchListe');
  if (!ziel) return;
  const buch = load('buch', []);
  const zeilen = filtere(buch, filter());
  if (!Array.isArray(buch) || !buch.length) { ziel.innerHTML = '<p class="hint">' + esc('Noch keine Rechnungen.') + '</p>'; return; }
  const s = summe(zeilen);
  ziel.innerHTML = '<table id="buchTabelle"><thead><tr><th>Nr.</th><th>Datum</th><th>Empfänger</th><th class="num">Brutto</th><th>Format</th><th data-notr>Status</th><th></th></tr></thead><tbody>'
    + zeilen.map((e) => '<tr data-nr="' + esc(e.nr) + '"><td data-notr><b>' + esc(e.nr) + '</b>'
      + (e.typ === '381' ? ' <span class="badge">' + esc(T('Korrektur')) + '</span>' : '') + '</td>'
      + '<td>' + esc(datum(e.datum)) + '</td><td data-notr>' + esc(e.kunde ?? '') + '</td>'
      + '<td class="num nw">' + esc(eurUI(Number(e.brutto))) + '</td><td>' + esc(FORMAT[e.format] ?? 'PDF') + '</td>'
      + '<td><span class="badge' + (istFertig(e.status) ? ' ok' : '') + '">' + esc(e.status ?? '') + '</span></td>'
      + '<td class="nw">' + (e.bericht ? '<button type="button" class="btn sec small" data-bericht>' + esc('Prüfbericht') + '</button> ' : '')
      + (e.xml ? '<button type="button" class="btn sec small" data-xml>' + esc('XML speichern') + '</button> ' : '')
      + '<button type="button" class="btn sec small" data-weg title="' + esc('Eintrag löschen') + '">✕</button></td></tr>').join('')
    + '</tbody><tfoot><tr><td colspan="3"><b>' + esc(T('Summe der angezeigten Rechnungen ({0})', s.anzahl)) + '</b></td>'
    + '<td class="num nw" id="buchSumme"><b>' + esc(eurUI(s.brutto)) + '</b></td><td colspan="3"></td></tr></tfoot></table>';
  for (const tr of ziel.querySelectorAll('tr[data-nr]')) {
    const e = zeilen.find((x) => x.nr === tr.dataset.nr);
    tr.querySelector('[data-xml]')?.addEventListener('click', () => speichernMeldung(
      dateiName(e.nr) + (e.format === 'xrechnung' ? '_XRechnung.xml' : '_factur-x.xml'), new TextEncoder().encode(e.xml), 'application/xml'));
    tr.querySelector('[data-bericht]')?.addEventListener('click', () => berichtZeigen(e.nr));
    tr.querySelector('[data-weg]')?.addEventListener('click', async () => {
      if (!await frage(T('Eintrag {0} aus dem lokalen Ausgangsbuch löschen?', e.nr))) return;
      save('buch', load('buch', []).filter((x) => x && x.nr !== e.nr));
      idbSet(berichtSchluessel(e.nr), undefined).catch(() => {});
      renderBuch();
    });
  }
}

/** Keeps the check report of a booked invoice; the entry says that it has one. */
export async function berichtAblegen(nr, html) {
  try {
    await idbSet(berichtSchluessel(nr), html);
    const buch = load('buch', []);
    const e = Array.isArray(buch) ? buch.find((x) => x && x.nr === nr) : null;
    if (e) { e.bericht = true; save('buch', buch); renderBuch(); }
  } catch (f) { console.error(f); }
}

/** Shows the stored report over the page, its styles kept apart in a shadow root. */
async function berichtZeigen(nr) {
  const msg = $('buchMsg');
  let html = null;
  try { html = await idbGet(berichtSchluessel(nr)); } catch { html = null; }
  if (!html) { if (msg) msg.innerHTML = '<div class="msg warn">' + esc(T('Für die Rechnung {0} ist kein Prüfbericht gespeichert.', nr)) + '</div>'; return; }
  const doc = new DOMParser().parseFromString(html, 'text/html');
  const huelle = document.createElement('div');
  huelle.className = 'overlay';
  huelle.id = 'berichtAnsicht';
  huelle.setAttribute('role', 'dialog');
  huelle.setAttribute('aria-modal', 'true');
  const box = document.createElement('div');
  box.className = 'box';
  const reihe = document.createElement('div');
  reihe.className = 'row';
  const zu = document.createElement('button');
  zu.type = 'button'; zu.className = 'btn small'; zu.textContent = T('Schließen');
  const ablegen = document.createElement('button');
  ablegen.type = 'button'; ablegen.className = 'btn sec small'; ablegen.textContent = T('Als Datei speichern');
  reihe.append(zu, ablegen);
  const inhalt = document.createElement('div');
  const schatten = inhalt.attachShadow({ mode: 'open' });
  schatten.innerHTML = [...doc.querySelectorAll('style')].map((s) => s.outerHTML).join('') + doc.body.innerHTML;
  box.append(reihe, inhalt);
  huelle.appendChild(box);
  document.body.appendChild(huelle);
  const weg = () => { huelle.remove(); document.removeEventListener('keydown', taste, true); };
  const taste = (e) => { if (e.key === 'Escape') { e.preventDefault(); weg(); } };
  document.addEventListener('keydown', taste, true);
  zu.addEventListener('click', weg);
  ablegen.addEventListener('click', () => speichernMeldung(dateiName(nr) + ' - Prüfbericht.html', new TextEncoder().encode(html), 'text/html'));
  zu.focus();
}

async function csvSpeichern() {
  const zeilen = filtere(load('buch', []), filter());
  await speichernMeldung(csvName(), new TextEncoder().encode(buchCsv(zeilen)), 'text/csv');
}

function verdrahten() {
  for (const id of ['b_von', 'b_bis', 'b_kunde', 'b_status']) $(id)?.addEventListener(id === 'b_status' ? 'change' : 'input', renderBuch);
  $('buchCsv')?.addEventListener('click', () => { csvSpeichern(); });
}

if (typeof document !== 'undefined') {
  HAKEN.daten.push(renderBuch);
  HAKEN.bericht = (nr, html) => { berichtAblegen(nr, html); };
  HAKEN.verdrahten.push(verdrahten);
  beiEinspielen(renderBuch);
}
