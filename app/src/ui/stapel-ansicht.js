// The batch table, its START button, the information line and the progress of a run, as
// HTML built from the batch state; the wiring of the controls lives in stapel.js.
import { berechne, dDE } from '../core/index.js';
import { T } from '../i18n/index.js';
import { esc } from './basis.js';
import { eurUI } from './ablauf-format.js';

export const BADGE = {
  pruefe: 'wird geprüft …',
  bereit: '✓ bereit',
  fehler: '✕ bleibt in INPUT',
  laeuft: '⏳ läuft …',
  fertig: '✓ in OUTPUT',
};
const BADGE_ART = { bereit: ' ok', fehler: ' err', fertig: ' ok', laeuft: '', pruefe: '' };

export const ERGEBNIS_ART = { zugferd: 'ZUGFeRD-PDF', xrechnung: 'XRechnung + ZUGFeRD-PDF', pdf: 'PDF' };

export const LEER = 'INPUT ist leer. Rechnungen in den Ordner INPUT legen, sie erscheinen hier automatisch.';
export const KORR_KNOPF = 'Korrigierte Kopie mit RUNDEN erzeugen';

const datum = (iso) => {
  try { return iso ? dDE(iso) : ''; } catch { return String(iso); }
};

function gesamt(e) {
  const inv = e.a?.inv;
  if (!inv || e.status === 'fehler') return '';
  try { return eurUI(berechne(inv).brutto); } catch { return ''; }
}

/** The label of the START button and whether it may be pressed. */
export function startKnopf(abl) {
  if (abl.laeuft) return { text: '⏳ Verarbeitung läuft …', aus: true };
  if (abl.liste.some((e) => e.status === 'pruefe')) return { text: '⏳ Vorprüfung läuft …', aus: true };
  const n = abl.liste.filter((e) => e.status === 'bereit').length;
  return { text: '▶ START (' + n + (n === 1 ? ' Rechnung' : ' Rechnungen') + ')', aus: n === 0 };
}

/** The information line below the table. */
export function infoZeile(abl) {
  if (abl.laeuft) return 'Bitte warten, Office arbeitet im Hintergrund.';
  if (abl.fehlerListe) return abl.fehlerListe;
  const teile = [];
  const fehler = abl.liste.filter((e) => e.status === 'fehler').length;
  if (fehler) teile.push(fehler + ' mit Fehler, ' + (fehler === 1 ? 'bleibt' : 'bleiben') + ' in INPUT (nach dem Korrigieren automatisch neu geprüft)');
  if (abl.pdfAllein.length) teile.push('PDF ohne Rechnungsdatei: ' + abl.pdfAllein.join(', '));
  if (abl.andere.length) teile.push('Nicht unterstützt: ' + abl.andere.join(', '));
  return teile.join(' · ');
}

/** One table row, and a second one with the messages of an entry that is not done. */
export function zeileHtml(e, i, { fehlerbericht } = {}) {
  const inv = e.a?.inv;
  const nr = inv?.nr || e.a?.r?.f?.nr?.value || '';
  const rechnung = nr ? '<span data-notr>' + esc(nr) + '</span>' + (inv?.datum ? '<br><small>' + esc(datum(inv.datum)) + '</small>' : '') : '';
  const art = inv && e.status !== 'fehler' ? esc(ERGEBNIS_ART[inv.format] ?? '') : '';
  let h = '<tr data-stapel="' + i + '"><td><span data-notr>' + esc(e.f.name) + '</span>'
    + (e.pdfF ? '<br><small>+ <span data-notr>' + esc(e.pdfF.name) + '</span></small>' : '') + '</td>'
    + '<td>' + rechnung + '</td><td data-notr>' + esc(inv?.kunde?.name ?? '') + '</td>'
    + '<td class="num">' + esc(gesamt(e)) + '</td><td>' + art + '</td>'
    + '<td><span class="badge' + BADGE_ART[e.status] + '">' + esc(BADGE[e.status]) + '</span></td></tr>';
  const err = e.err ?? [];
  const warn = e.warn ?? [];
  if (e.status !== 'fertig' && (err.length || warn.length || e.korrHtml)) {
    let m = err.map((t) => '<div class="msg err">' + esc('✕ ' + t) + '</div>').join('')
      + warn.map((t) => '<div class="msg warn">' + esc('! ' + t) + '</div>').join('');
    if (e.status === 'fehler' && fehlerbericht && e.a) m += fehlerbericht(e.a, err, warn) || '';
    if (e.a?.r?.rundung?.length) {
      m += '<div class="row"><button type="button" class="btn sec small" data-korr="' + i + '">' + esc(KORR_KNOPF) + '</button></div>';
    }
    m += e.korrHtml || '';
    h += '<tr class="stapelMeld"><td colspan="6">' + m + '</td></tr>';
  }
  return h;
}

/** The table of all entries, or the empty-INPUT text. */
export function tabelleHtml(abl, opt) {
  if (!abl.liste.length) return '<p class="hint">' + esc(LEER) + '</p>';
  return '<table class="stapelTab"><thead><tr><th>Datei</th><th>Rechnung</th><th>Empfänger</th><th class="num">Gesamt</th>'
    + '<th>Ergebnis</th><th>Status</th></tr></thead><tbody>' + abl.liste.map((e, i) => zeileHtml(e, i, opt)).join('') + '</tbody></table>';
}

const dauer = (ms) => {
  const s = Math.max(0, Math.round(ms / 1000));
  return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
};

/**
 * The progress of a run: n of N, the current file, the time so far and an estimate of the
 * rest from the invoices done so far. `p` = {n, gesamt, datei, start, stopp}.
 */
export function fortschrittHtml(p, jetzt = Date.now()) {
  if (!p) return '';
  const bisher = jetzt - p.start;
  const fertig = Math.max(0, p.n - 1);
  let rest = '';
  if (fertig > 0) rest = ' · ' + T('noch etwa {0}', dauer((bisher / fertig) * (p.gesamt - fertig)));
  return '<div class="stapelLauf" role="status"><progress max="' + p.gesamt + '" value="' + fertig + '"></progress> '
    + '<span>' + esc(T('Rechnung {0} von {1}', p.n, p.gesamt)) + ': <b data-notr>' + esc(p.datei) + '</b></span> '
    + '<small class="hint">' + esc(T('bisher {0}', dauer(bisher)) + rest) + '</small> '
    + '<button type="button" class="btn sec small" data-stopp' + (p.stopp ? ' disabled' : '') + '>'
    + esc(p.stopp ? 'Hält nach dieser Rechnung an …' : 'Stopp') + '</button></div>';
}
