// The page's own modal dialogs (they replace the browser's blocking alert) and the toast.
import { tr, trText } from '../i18n/index.js';
import { esc, $ } from './basis.js';

/**
 * Shows `text` with a row of buttons {label, wert, sek, esc}; resolves with the chosen value.
 * Escape chooses the button with the Escape role, or false if there is none.
 */
export function dialogFenster(text, knoepfe) {
  return new Promise((fertig) => {
    const huelle = document.createElement('div');
    huelle.className = 'kvxDialog';
    huelle.setAttribute('role', 'dialog');
    huelle.setAttribute('aria-modal', 'true');
    const box = document.createElement('div');
    box.className = 'box';
    const p = document.createElement('div');
    p.setAttribute('data-notr', '');
    p.innerHTML = String(trText(String(text ?? ''))).split('\n').map(esc).join('<br>');
    const reihe = document.createElement('div');
    reihe.className = 'row';
    box.append(p, reihe);
    huelle.appendChild(box);

    const schliessen = (wert) => {
      document.removeEventListener('keydown', taste, true);
      huelle.remove();
      fertig(wert);
    };
    const taste = (e) => {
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
    const letzter = elemente[elemente.length - 1];
    if (letzter) setTimeout(() => letzter.focus(), 30);
  });
}

export const frage = (text) => dialogFenster(text, [
  { label: 'Abbrechen', wert: false, sek: true, esc: true },
  { label: 'OK', wert: true },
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
