// The page frame: tabs, data-go links, drop zones and the language switch.
import { LANG, wahl, auto, setzen, T } from '../i18n/index.js';
import { $ } from './basis.js';
import { HAKEN } from './haken.js';

/** Shows the section "t-" + key and marks its tab button. */
export function tab(key) {
  for (const s of document.querySelectorAll('section.tab')) s.classList.toggle('on', s.id === 't-' + key);
  for (const b of document.querySelectorAll('#nav [data-t]')) {
    b.classList.toggle('on', b.dataset.t === key);
    b.setAttribute('aria-selected', String(b.dataset.t === key));
  }
}

/** The tab bar as a tab list for screen readers: each button names and controls its section. */
export function tabsAuszeichnen() {
  const nav = $('nav');
  if (!nav) return;
  nav.setAttribute('role', 'tablist');
  for (const b of nav.querySelectorAll('[data-t]')) {
    const teil = $('t-' + b.dataset.t);
    b.id = b.id || 'tab-' + b.dataset.t;
    b.setAttribute('role', 'tab');
    b.setAttribute('aria-selected', String(b.classList.contains('on')));
    if (teil) {
      b.setAttribute('aria-controls', teil.id);
      teil.setAttribute('role', 'tabpanel');
      teil.setAttribute('aria-labelledby', b.id);
    }
  }
}

export function tabsVerdrahten() {
  tabsAuszeichnen();
  for (const b of document.querySelectorAll('#nav [data-t]')) b.addEventListener('click', () => tab(b.dataset.t));
  document.addEventListener('click', (e) => {
    const ziel = e.target.closest?.('[data-go]');
    if (!ziel) return;
    e.preventDefault();
    tab(ziel.dataset.go);
  });
  document.addEventListener('click', (e) => {
    const ziel = e.target.closest?.('[data-xr-einst]');
    if (!ziel) return;
    e.preventDefault();
    zurXrEinstellung();
  });
}

/** Jumps to the "XRechnung zusätzlich" setting and draws the eye to it. */
export function zurXrEinstellung() {
  tab('einst');
  const karte = $('xrKarte');
  if (!karte) return;
  karte.scrollIntoView({ behavior: 'smooth', block: 'center' });
  karte.classList.add('blink');
  setTimeout(() => karte.classList.remove('blink'), 2600);
  $('o_xrZusatz')?.focus({ preventScroll: true });
}

/** A click opens the file input; a choice or a drop hands the files to `rein`. */
export function dropZone(zone, eingabe, rein) {
  if (!zone || !eingabe) return;
  // The zone is the button of the hidden file input: reachable by Tab, opened by Enter or Space.
  zone.setAttribute('role', 'button');
  zone.tabIndex = 0;
  zone.addEventListener('click', (e) => {
    if (e.target === eingabe) return;
    eingabe.click();
  });
  zone.addEventListener('keydown', (e) => {
    if (e.target !== zone || (e.key !== 'Enter' && e.key !== ' ')) return;
    e.preventDefault();
    eingabe.click();
  });
  eingabe.addEventListener('change', () => {
    const dateien = [...(eingabe.files || [])];
    eingabe.value = '';
    if (dateien.length) rein(dateien);
  });
  let tiefe = 0;
  zone.addEventListener('dragenter', (e) => { e.preventDefault(); tiefe++; zone.classList.add('over'); });
  zone.addEventListener('dragover', (e) => { e.preventDefault(); e.stopPropagation(); });
  zone.addEventListener('dragleave', () => { if (--tiefe <= 0) { tiefe = 0; zone.classList.remove('over'); } });
  zone.addEventListener('drop', (e) => {
    e.preventDefault();
    e.stopPropagation();
    tiefe = 0;
    zone.classList.remove('over');
    const dateien = [...(e.dataTransfer?.files || [])];
    if (dateien.length) rein(dateien);
  });
}

/**
 * Keeps the scroll padding at the height of the sticky header, so that whatever gets the
 * focus is scrolled clear of it (the header wraps on narrow windows and is static when low).
 */
export function kopfAbstand() {
  const kopf = $('kopf');
  if (!kopf || typeof ResizeObserver === 'undefined') return;
  const setzen = () => {
    const klebt = getComputedStyle(kopf).position === 'sticky';
    document.documentElement.style.scrollPaddingTop = (klebt ? kopf.offsetHeight + 8 : 8) + 'px';
  };
  new ResizeObserver(setzen).observe(kopf);
  window.addEventListener('resize', setzen);
  setzen();
}

/** A drop beside the zones would make the browser navigate to the file: swallow it. */
export function fensterDropSperre() {
  window.addEventListener('dragover', (e) => e.preventDefault());
  window.addEventListener('drop', (e) => e.preventDefault());
}

/** The DE|EN switch, the settings choice and the help links of the language in force. */
export function spracheEinrichten() {
  for (const b of document.querySelectorAll('#sprachSw [data-sprache]')) {
    b.classList.toggle('on', b.dataset.sprache === LANG);
    b.setAttribute('aria-pressed', String(b.dataset.sprache === LANG));
    b.setAttribute('lang', b.dataset.sprache);
    b.title = b.dataset.sprache === 'de' ? 'Deutsch' : 'English';
    b.addEventListener('click', async () => {
      if (b.dataset.sprache === LANG && wahl !== 'auto') return;
      if (await HAKEN.vorSprachwechsel()) setzen(b.dataset.sprache);
    });
  }
  const wahlFeld = $('d_sprache');
  if (wahlFeld) {
    wahlFeld.value = wahl;
    wahlFeld.addEventListener('change', async () => {
      if (await HAKEN.vorSprachwechsel()) setzen(wahlFeld.value);
      else wahlFeld.value = wahl;
    });
  }
  const info = $('d_spracheInfo');
  if (info) {
    const quelle = imFenster() ? T('Automatisch folgt der Anzeigesprache von Windows.') : T('Automatisch folgt der Sprache des Browsers.');
    info.textContent = quelle + ' ' + T('Erkannt: {0}.', auto === 'en' ? 'English' : 'Deutsch');
  }
  if (LANG === 'en') {
    const tausch = { 'Anleitung.html': 'Anleitung-en.html', 'LIZENZ.txt': 'LIZENZ-EN.txt', 'LIESMICH.txt': 'README.txt' };
    for (const a of document.querySelectorAll('a[href]')) {
      const h = a.getAttribute('href');
      if (tausch[h]) a.setAttribute('href', tausch[h]);
    }
  }
}

// Served by the host the page follows the Windows language; from disk the browser's.
const imFenster = () => typeof location !== 'undefined' && location.protocol === 'http:';
