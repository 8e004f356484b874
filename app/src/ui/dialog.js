// The page's own modal dialogs (they replace the browser's blocking alert) and the toast.
import { tr, trText } from '../i18n/index.js';
import { esc, $ } from './basis.js';

let dialogNr = 0;

/** Keeps Tab and Shift+Tab inside `huelle`: from the last control to the first and back. */
export function fokusFalle(huelle, e) {
  if (e.key !== 'Tab') return;
  const ziele = [...huelle.querySelectorAll('button, [href], input, select, textarea, [tabindex]:not([tabindex="-1"])')]
    .filter((x) => !x.disabled && !x.hidden && x.offsetParent !== null);
  if (!ziele.length) { e.preventDefault(); return; }
  const erstes = ziele[0];
  const letztes = ziele[ziele.length - 1];
  const drin = huelle.contains(document.activeElement);
  if (e.shiftKey && (document.activeElement === erstes || !drin)) { e.preventDefault(); letztes.focus(); } else if (!e.shiftKey && (document.activeElement === letztes || !drin)) { e.preventDefault(); erstes.focus(); }
}

/**
 * Shows `text` with a row of buttons {label, wert, sek, esc, fokus}; resolves with the chosen
 * value. Escape chooses the button with the Escape role, or false if there is none. The
 * button marked `fokus` (else the last) gets the focus; the text names the dialog, and the
 * focus stays inside until it closes and then returns where it was.
 */
export function dialogFenster(text, knoepfe) {
  return new Promise((fertig) => {
    const vorher = document.activeElement;
    const huelle = document.createElement('div');
    huelle.className = 'kvxDialog';
    huelle.setAttribute('role', knoepfe.length > 1 ? 'alertdialog' : 'dialog');
    huelle.setAttribute('aria-modal', 'true');
    const box = document.createElement('div');
    box.className = 'box';
    const p = document.createElement('div');
    p.id = 'kvxDialogText' + (++dialogNr);
    huelle.setAttribute('aria-labelledby', p.id);
    p.setAttribute('data-notr', '');
    p.innerHTML = String(trText(String(text ?? ''))).split('\n').map(esc).join('<br>');
    const reihe = document.createElement('div');
    reihe.className = 'row';
    box.append(p, reihe);
    huelle.appendChild(box);

    const schliessen = (wert) => {
      document.removeEventListener('keydown', taste, true);
      huelle.remove();
      if (vorher && vorher.isConnected && typeof vorher.focus === 'function') vorher.focus();
      fertig(wert);
    };
    const taste = (e) => {
      if (e.key === 'Tab') { fokusFalle(huelle, e); return; }
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      const k = knoepfe.find((b) => b.esc);
      schliessen(k ? k.wert : false);
    };
    const elemente = knoepfe.map((b) => {
      const k = document.createElement('button');
      k.type = 'button';
      k.className = 'btn' + (b.sek ? ' sec' : '');
      k.textContent = tr(b.label);
      k.addEventListener('click', () => schliessen(b.wert));
      reihe.appendChild(k);
      return k;
    });
    document.addEventListener('keydown', taste, true);
    document.body.appendChild(huelle);
    const ziel = elemente[knoepfe.findIndex((b) => b.fokus)] ?? elemente[elemente.length - 1];
    if (ziel) setTimeout(() => ziel.focus(), 30);
  });
}

export const frage = (text) => dialogFenster(text, [
  { label: 'Abbrechen', wert: false, sek: true, esc: true },
  { label: 'OK', wert: true },
]);

/** A question whose yes destroys something: the focus rests on the safe "Abbrechen". */
export const frageGefahr = (text, ja = 'OK') => dialogFenster(text, [
  { label: 'Abbrechen', wert: false, sek: true, esc: true, fokus: true },
  { label: ja, wert: true },
]);

export const hinweis = (text) => dialogFenster(text, [{ label: 'OK', wert: true, esc: true }]);

let toastUhr = null;
/** Shows an HTML snippet at the bottom right for 6 seconds; a new toast restarts the timer. */
export function toast(html) {
  const t = $('toast');
  if (!t) return;
  t.innerHTML = html;
  t.classList.add('an');
  clearTimeout(toastUhr);
  toastUhr = setTimeout(() => t.classList.remove('an'), 6000);
}
