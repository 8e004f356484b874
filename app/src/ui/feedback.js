// The feedback tab: ideas, praise and questions become a mail draft to the maker, through
// the host (Outlook or the mail program) or, in the browser edition, a "mailto:" address.
import { LANG, tr, trText } from '../i18n/index.js';
import { $, esc, imProgramm, VER } from './basis.js';
import { apiJson } from './api.js';
import { PRG } from './programm.js';
import { HAKEN } from './haken.js';
import { BERICHT_AN, MAILTO } from './fehlerbericht.js';

const ARTEN = { Idee: 'Idee oder Wunsch', Verbesserung: 'Verbesserung', Lob: 'Lob', Frage: 'Frage oder Problem' };

function officeText() {
  const n = [['word', 'Word'], ['excel', 'Excel'], ['lo', 'LibreOffice'], ['aoo', 'OpenOffice']].filter(([k]) => PRG[k]).map(([, t]) => t);
  return n.length ? n.join(', ') : '–';
}

/** Subject and body of a feedback mail from the form's values. */
export function feedbackMail({ art, kurz, text, technik }) {
  const wert = Object.hasOwn(ARTEN, art) ? art : 'Idee';
  const zeile = String(kurz ?? '').trim().replace(/\r?\n|\r/g, ' ');
  const betreff = 'Feedback Tarvelo ' + VER + ': ' + tr(ARTEN[wert]) + (zeile ? ' – ' + zeile : '');
  let koerper = trText('Hallo VANDREL-Team,') + '\n\n' + String(text ?? '').trim() + '\n';
  if (technik) {
    koerper += '\n-- ' + tr('Technische Angaben') + ' --\n'
      + tr('Programm') + ': Tarvelo ' + VER + ' (' + tr(imProgramm() ? 'Programm, Windows' : 'HTML im Browser') + ')\n'
      + tr('Sprache') + ': ' + (LANG === 'en' ? 'English' : 'Deutsch') + '\n'
      + tr('Office auf dem Rechner') + ': ' + officeText() + '\n';
  }
  return { betreff, text: koerper };
}

const msg = (art, text) => '<div class="msg ' + art + '">' + esc(trText(text)) + '</div>';

/** The form's button: checks the message, builds the draft and reports how it went. */
export async function feedbackSenden() {
  const res = $('fbRes');
  const feld = $('fbText');
  const knopf = $('fbGo');
  const text = String(feld?.value ?? '').trim();
  if (!text) {
    if (res) res.innerHTML = msg('warn', '! Bitte zuerst eine Nachricht schreiben.');
    feld?.focus();
    return;
  }
  const art = document.querySelector('input[name="fbArt"]:checked')?.value ?? 'Idee';
  const { betreff, text: koerper } = feedbackMail({ art, kurz: $('fbBetreff')?.value, text, technik: !!$('fbTechnik')?.checked });
  if (knopf) knopf.disabled = true;
  if (res) res.innerHTML = msg('info', 'Entwurf wird erstellt …');
  const imMailprogramm = '✓ Dein Mailprogramm ist mit dem Entwurf an ' + BERICHT_AN + ' geöffnet. Bitte prüfen und dort selbst auf „Senden“ klicken.';
  try {
    if (PRG.da) {
      const r = await apiJson('api/feedback', { betreff, text: koerper });
      const j = await r.json();
      if (res) res.innerHTML = msg('ok', j.weg === 'outlook'
        ? '✓ Der E-Mail-Entwurf an ' + BERICHT_AN + ' ist in Outlook geöffnet. Bitte prüfen und dort selbst auf „Senden“ klicken.'
        : imMailprogramm);
    } else {
      MAILTO.oeffne('mailto:' + BERICHT_AN + '?subject=' + encodeURIComponent(betreff) + '&body=' + encodeURIComponent(koerper));
      if (res) res.innerHTML = msg('ok', imMailprogramm);
    }
  } catch (e) {
    if (res) res.innerHTML = '<div class="msg err">' + esc('✕ ' + trText(e?.message || String(e))) + '</div>';
  } finally {
    if (knopf) knopf.disabled = false;
  }
}

if (typeof document !== 'undefined') HAKEN.feedback = feedbackSenden;
