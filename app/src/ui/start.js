// The page's start: language and appearance, consent, data, host detection, wiring.
import { $, esc, imProgramm } from './basis.js';
import { hinweis, toast } from './dialog.js';
import { tabsVerdrahten, fensterDropSperre, dropZone, spracheEinrichten, kopfAbstand } from './schale.js';
import { setzeSpeicherMeldung, vorlagenLaden } from './speicher.js';
import { designAnwenden, designVerdrahten } from './design.js';
import { zustimmungEinholen, zustimmungZuruecknehmen, bedingungenSetzen } from './zustimmung.js';
import { renderStamm, startHinweis } from './stamm.js';
import { renderKunden, kundeForm } from './kunden.js';
import { ordnerLaden, ordnerVerdrahten } from './ordner.js';
import { sicherungVerdrahten } from './sicherung.js';
import { programmPruefen, beiProgramm } from './programm.js';
import { ablageLaden } from './ablage.js';
import { zubehoerAnzeigen, zubehoerVerdrahten } from './zubehoer.js';
import { HAKEN } from './haken.js';

// In program mode the folder settings come from the host's folder record.
beiProgramm(() => ablageLaden().catch((e) => toast('<div class="msg err">✕ ' + esc(e.message) + '</div>')));

async function init() {
  spracheEinrichten();
  designAnwenden();
  await zustimmungEinholen();
  renderStamm();
  renderKunden();
  for (const fn of HAKEN.daten) fn();
  startHinweis();
  await ordnerLaden();
  await vorlagenLaden();
  for (const fn of HAKEN.formular) fn();
  await programmPruefen();
  tabsVerdrahten();
  kopfAbstand();
  fensterDropSperre();
  dropZone($('drop'), $('dateiWahl'), (d) => HAKEN.rechnungen(d));
  dropZone($('vorlageDrop'), $('vorlageWahl'), (d) => HAKEN.muster(d));
  designVerdrahten();
  sicherungVerdrahten();
  ordnerVerdrahten();
  $('kundeNeu')?.addEventListener('click', () => kundeForm($('kundeFormBox'), {}, 'Kunde anlegen', () => { $('kundeFormBox').innerHTML = ''; }));
  $('zustWeg')?.addEventListener('click', zustimmungZuruecknehmen);
  $('fbGo')?.addEventListener('click', () => HAKEN.feedback());
  for (const fn of HAKEN.verdrahten) fn();
  // Leaving with invoices not yet stored asks first (the browser shows its own question).
  window.addEventListener('beforeunload', (e) => {
    if (HAKEN.verlassenErlaubt || !HAKEN.ungespeichert()) return;
    e.preventDefault();
    e.returnValue = '';
  });
  // Marks the end of the start sequence (browser tests wait for it).
  document.documentElement.dataset.bereit = '1';
}

/**
 * The browser edition opened from disk has no manual beside it: the link opens the copy the
 * page carries, as a page of its own. Served by the host, the link asks the host as before.
 */
export function anleitungEinrichten(anleitungen) {
  if (imProgramm()) return;
  document.addEventListener('click', (e) => {
    const link = e.target.closest?.('a[data-hilfelink]');
    const text = link && anleitungen[link.getAttribute('href')];
    if (!text) return;
    e.preventDefault();
    // An empty window of the page's own origin takes the text; a blob address of a page from disk may not open.
    const w = window.open('', '_blank');
    if (!w) return;
    w.document.open();
    w.document.write(text);
    w.document.close();
  });
}

/** Starts the page; `bedingungen` are the page's own copies of the terms of use, `anleitungen` the manuals by link. */
export function start(bedingungen, anleitungen = {}) {
  anleitungEinrichten(anleitungen);
  bedingungenSetzen(bedingungen.de, bedingungen.en);
  window.alert = (text) => { hinweis(String(text ?? '')); };
  setzeSpeicherMeldung((text) => toast('<div class="msg err">' + esc(text) + '</div>'));
  init().catch((e) => { console.error(e); toast('<div class="msg err">✕ ' + esc(e.message) + '</div>'); });
  zubehoerAnzeigen();
  zubehoerVerdrahten();
}
