// The accessories panel of the help tab: what is shown where, and the host's answers.
import { LANG, T } from '../i18n/index.js';
import { $, esc, imProgramm } from './basis.js';
import { apiJson } from './api.js';

// The INPUT list reloads after the samples were copied; the filing workflow registers it.
let eingangNeuLaden = () => {};
export function beiBeispielen(fn) { eingangNeuLaden = fn; }

/** Elements marked data-prog show only in program mode, data-browser only stand-alone. */
export function zubehoerAnzeigen() {
  const prog = imProgramm();
  for (const el of document.querySelectorAll('[data-prog]')) el.hidden = !prog;
  for (const el of document.querySelectorAll('[data-browser]')) el.hidden = prog;
}

/** The sentence for a finished accessories request. */
export function zubehoerMeldung(was, a) {
  if (was === 'weitergeben') {
    return a.weg === 'outlook'
      ? T('✓ Der E-Mail-Entwurf mit dem Link ist in Outlook geöffnet. Empfänger eintragen und selbst senden.')
      : T('✓ Dein Mailprogramm ist mit dem Entwurf geöffnet. Empfänger eintragen und selbst senden.');
  }
  if (was === 'seite') return T('✓ Die Download-Seite ist in deinem Browser geöffnet.');
  const ziel = was === 'beispiele' ? 'INPUT' : String(a.ordner || '');
  const neu = Array.isArray(a.neu) ? a.neu : [];
  const da = Array.isArray(a.vorhanden) ? a.vorhanden : [];
  let t = neu.length
    ? T('✓ {0} Datei(en) abgelegt in {1}: {2}.', neu.length, ziel, neu.join(', '))
    : T('✓ Alles lag schon in {0}.', ziel);
  if (da.length) t += T(' Schon vorhanden und nicht überschrieben: {0}.', da.join(', '));
  t += was === 'beispiele' ? T(' Sie erscheinen gleich unter „Umwandeln“.') : T(' Der Ordner ist im Explorer geöffnet.');
  return t;
}

export async function zubehoer(was, knopf) {
  const msg = $('zubMsg');
  if (knopf) knopf.disabled = true;
  try {
    const a = await (await apiJson('api/zubehoer', { was, sprache: LANG })).json();
    if (msg) msg.innerHTML = '<div class="msg ok">' + esc(zubehoerMeldung(was, a || {})) + '</div>';
    if (was === 'beispiele') eingangNeuLaden();
  } catch (e) {
    if (msg) msg.innerHTML = '<div class="msg err">✕ ' + esc(e.message) + '</div>';
  } finally {
    if (knopf) knopf.disabled = false;
  }
}

export function zubehoerVerdrahten() {
  document.addEventListener('click', (e) => {
    const b = e.target.closest?.('[data-zub]');
    if (b) zubehoer(b.dataset.zub, b);
  });
}
