// The error-report panel: wherever the page shows a failed invoice it offers a button that
// opens this panel; the user decides whether the invoice file goes along, adds a note and
// gets a mail draft (Outlook or the mail program through the host; in the browser edition
// saved files and a "mailto:" address).
import { berechne, dDE } from '../core/index.js';
import { trText } from '../i18n/index.js';
import { esc, imProgramm, VER, HERSTELLER } from './basis.js';
import { apiJson } from './api.js';
import { bytesZuBase64 } from './sicherung.js';
import { dateiName } from './dateiname.js';
import { PRG } from './programm.js';
import { speichere, ablageHtml } from './ablauf-speichern.js';
import { berichtSeite } from './bericht-seite.js';
import { posTabelle, ERSTELLER } from './bericht.js';
import { KARTE_HAKEN } from './ablauf-karte.js';
import { HAKEN } from './haken.js';

/** Where reports and feedback go; the same address as the host's setting. */
export const BERICHT_AN = 'tarvelo@vandrel.de';
const MAILTO_KUERZE = 1500;

/** Report sources by key: { name, groesse?, datei: async () => bytes, err, warn, a }. */
export const FB = new Map();

// Open panels: while any is open the INPUT list does not refresh itself.
const offen = new Set();
export const fbPausiert = () => offen.size > 0;

const FORMAT_TEXT = { zugferd: 'ZUGFeRD-PDF', xrechnung: 'XRechnung' };

const jetztText = (d = new Date()) => d.toLocaleString('de-DE', { dateStyle: 'medium', timeStyle: 'medium' });

function officeText() {
  const n = [['word', 'Word'], ['excel', 'Excel'], ['lo', 'LibreOffice'], ['aoo', 'OpenOffice']].filter(([k]) => PRG[k]).map(([, t]) => t);
  return n.length ? n.join(', ') : '–';
}

/** The row with the report button and its empty panel box; registers the source. */
export function fbKnopf(key, quelle) {
  FB.set(String(key), quelle);
  const k = esc(String(key));
  return '<div class="row fbZeile"><button type="button" class="btn sec small" data-fb="' + k + '">'
    + esc('✉ Fehlerbericht an VANDREL senden') + '</button></div><div data-fbbox="' + k + '"></div>';
}

/** The panel for one report source. */
export function fbPanel(key) {
  const q = FB.get(String(key)) || { name: '' };
  const k = esc(String(key));
  return '<div class="card fbPanel" role="group" aria-label="' + esc('Fehlerbericht') + '">'
    + '<h3>' + esc('Fehlerbericht an ' + HERSTELLER + ' (' + BERICHT_AN + ')') + '</h3>'
    + '<label class="haken"><input type="checkbox" data-fbhaken="' + k + '"> <span>'
    + esc('Rechnungsdatei „' + q.name + '“ anhängen. Sie enthält Daten deines Kunden und deine Rechnungsdaten; nur anhängen, wenn du dazu berechtigt bist. Ohne Haken enthält der Bericht nur Fehlermeldungen und technische Angaben (die Meldungen können Nummern und Beträge enthalten).')
    + '</span></label>'
    + '<label>' + esc('Was ist passiert? (optional)') + '<textarea rows="2" data-fbnotiz="' + k + '"></textarea></label>'
    + '<p class="hint">' + esc('Es entsteht nur ein Entwurf in deinem eigenen Mailprogramm; gesendet wird erst, wenn du selbst auf Senden drückst. E-Mails sind meist unverschlüsselt. VANDREL nutzt den Bericht nur, um den Fehler zu untersuchen, und löscht ihn nach spätestens 90 Tagen (Nr. 6 der Nutzungsbedingungen).') + '</p>'
    + '<div class="row"><button type="button" class="btn" data-fbgo="' + k + '">' + esc('E-Mail-Entwurf erstellen') + '</button>'
    + '<button type="button" class="btn sec" data-fbweg="' + k + '">' + esc('Abbrechen') + '</button></div>'
    + '<div data-fbres="' + k + '" role="status" aria-live="polite"></div></div>';
}

const zeile = (titel, wert) => (wert === '' || wert == null ? '' : '<tr><th>' + esc(titel) + '</th><td>' + esc(wert) + '</td></tr>');

/** The report page "Fehlerbericht.html". */
export function fbHtml(q, mitDatei, notiz, jetzt = new Date()) {
  const a = q.a || {};
  const err = q.err || [];
  const warn = q.warn || [];
  let h = '<div class="card"><h2>' + esc('Fehler und Hinweise') + '</h2>';
  h += err.map((t) => '<div class="msg err">' + esc('✕ ' + t) + '</div>').join('');
  h += warn.map((t) => '<div class="msg warn">' + esc('! ' + t) + '</div>').join('');
  if (!err.length && !warn.length) h += '<p>–</p>';
  if (notiz) h += '<p>' + esc('Notiz: ' + notiz) + '</p>';
  h += '</div>';

  h += '<div class="card"><h2>' + esc('Technische Angaben') + '</h2><table>'
    + zeile('Datei', q.name)
    + zeile('Größe', q.groesse != null ? Math.round(q.groesse / 1024) + ' KB' : '')
    + zeile('Programm', 'Tarvelo ' + VER + (imProgramm() ? ' (Programm, Windows)' : ' (HTML im Browser)'))
    + zeile('Office auf dem Rechner', officeText())
    + zeile('Erstellt mit', ERSTELLER[a.ersteller] || '')
    + zeile('PDF erzeugt mit', a.motorName || '')
    + zeile('Format', a.excel ? 'Tabelle' : 'Text')
    + zeile('Zeitpunkt', jetztText(jetzt))
    + zeile('Browser', globalThis.navigator?.userAgent || '')
    + '</table></div>';

  const inv = a.inv;
  if (mitDatei && inv?.nr) {
    h += '<div class="card"><h2>' + esc('Erkannte Rechnungsdaten') + '</h2><table>'
      + zeile('Rechnung', inv.nr + ' vom ' + datum(inv.datum))
      + zeile('Empfänger', inv.kunde?.name || '')
      + zeile('Leistungszeitraum', inv.leistungVon || inv.leistungBis ? datum(inv.leistungVon) + ' – ' + datum(inv.leistungBis) : '')
      + zeile('Format', FORMAT_TEXT[inv.format] || '')
      + '</table>' + posTabelle(inv);
    try {
      const c = berechne(inv);
      h += '<p>' + esc('Netto ' + euro(c.netto) + ' · USt ' + euro(c.ust) + ' · Gesamt ' + euro(c.brutto) + ' (berechnet)') + '</p>';
    } catch { /* positions that cannot be calculated are shown without sums */ }
    h += '</div>';
  }
  h += '<div class="card"><h2>' + esc('Anhänge') + '</h2><p>' + esc('Fehlerbericht.html' + (mitDatei ? ' und die Rechnungsdatei ' + q.name : ' (ohne Rechnungsdatei)')) + '</p></div>';
  return berichtSeite('Fehlerbericht ' + q.name, h, jetzt);
}

function datum(iso) {
  try { return iso ? dDE(iso) : '–'; } catch { return String(iso); }
}
const euro = (n) => Number(n).toLocaleString('de-DE', { minimumFractionDigits: 2, maximumFractionDigits: 2 }) + ' €';

/** Subject and text of the report mail, in the interface language. */
export function fbMail(q, mitDatei, notiz, jetzt = new Date()) {
  const betreff = 'Fehlerbericht Tarvelo ' + VER + ': ' + q.name;
  const z = ['Hallo VANDREL-Team,', '', 'beim Umwandeln einer Rechnung ist ein Fehler aufgetreten.', '',
    'Datei: ' + q.name, 'Zeitpunkt: ' + jetztText(jetzt), 'Programm: Tarvelo ' + VER, '', 'Fehler:'];
  const err = q.err || [];
  const warn = q.warn || [];
  if (err.length) for (const t of err) z.push('- ' + t);
  else z.push('-');
  if (warn.length) {
    z.push('', 'Hinweise:');
    for (const t of warn) z.push('- ' + t);
  }
  if (notiz) z.push('', 'Notiz: ' + notiz);
  z.push('', 'Anhang: Fehlerbericht.html' + (mitDatei ? ' und die Rechnungsdatei' : ' (ohne Rechnungsdatei)') + '.', '',
    'Dieser Entwurf wurde vom Tarvelo erstellt. Bitte vor dem Senden prüfen.');
  return { betreff: trZeilen(betreff), text: z.map(trZeilen).join('\n') };
}

// Each line on its own, so the dictionary finds its sentences.
const trZeilen = (t) => (t ? trText(t) : t);

/** The browser edition's address: the body cut to 1,500 characters, then the request to attach. */
export const fbMailto = (betreff, text) => 'mailto:' + BERICHT_AN + '?subject=' + encodeURIComponent(betreff)
  + '&body=' + encodeURIComponent(text.slice(0, MAILTO_KUERZE) + '\n\n' + trText('Bitte die gespeicherten Dateien anhängen.'));

const msg = (art, text) => '<div class="msg ' + art + '">' + esc(text) + '</div>';

/** Builds the draft for one report; `box` is the panel's box element. */
export async function fbSenden(key, box) {
  const q = FB.get(String(key));
  if (!q || !box) return;
  const knopf = box.querySelector('[data-fbgo]');
  const res = box.querySelector('[data-fbres]');
  const mitDatei = !!box.querySelector('[data-fbhaken]')?.checked;
  const notiz = String(box.querySelector('[data-fbnotiz]')?.value ?? '').trim();
  if (knopf) knopf.disabled = true;
  if (res) res.innerHTML = msg('info', trText('Entwurf wird erstellt …'));
  try {
    const jetzt = new Date();
    const { betreff, text } = fbMail(q, mitDatei, notiz, jetzt);
    const seite = new TextEncoder().encode(fbHtml(q, mitDatei, notiz, jetzt));
    const datei = mitDatei ? new Uint8Array(await q.datei()) : null;
    if (PRG.da) {
      const anhaenge = [{ name: 'Fehlerbericht.html', b64: bytesZuBase64(seite) }];
      if (datei) anhaenge.push({ name: q.name, b64: bytesZuBase64(datei) });
      const r = await apiJson('api/fehlerbericht', { betreff, text, anhaenge });
      const j = await r.json();
      const t = j.weg === 'outlook'
        ? '✓ Der E-Mail-Entwurf an ' + BERICHT_AN + ' ist in Outlook geöffnet' + (datei ? ', mit Rechnungsdatei' : '') + '. Bitte prüfen und dort selbst auf „Senden“ klicken.'
        : '✓ Dein Mailprogramm wurde mit einer E-Mail an ' + BERICHT_AN + ' geöffnet. Die Anhänge liegen im geöffneten Ordner (' + j.ordner + '); bitte in die E-Mail ziehen, prüfen und selbst senden.';
      if (res) res.innerHTML = msg('ok', trText(t));
      return;
    }
    await speichere('Fehlerbericht_' + dateiName(q.name) + '.html', seite, 'text/html');
    if (datei) await speichere(q.name, datei, 'application/octet-stream');
    oeffneMailto(fbMailto(betreff, text));
    if (res) res.innerHTML = ablageHtml() + msg('ok', trText('✓ Bericht gespeichert und Mailprogramm geöffnet. Bitte die Dateien anhängen, prüfen und selbst senden.'));
  } catch (e) {
    if (res) res.innerHTML = msg('err', '✕ ' + trText(e?.message || String(e)));
    if (knopf) knopf.disabled = false;
  }
}

/** Where the browser edition sends its "mailto:" addresses (replaced in tests). */
export const MAILTO = { oeffne: (adresse) => { globalThis.location.href = adresse; } };
const oeffneMailto = (adresse) => MAILTO.oeffne(adresse);

/** The page-wide clicks of the panels; `beiPause` hears when the refresh pause changes. */
export function fbVerdrahten(doc = globalThis.document) {
  doc.addEventListener('click', (e) => {
    const t = e.target;
    const auf = t.closest?.('[data-fb]');
    if (auf) {
      const key = auf.dataset.fb;
      const box = boxVon(doc, key);
      if (!box) return;
      box.innerHTML = fbPanel(key);
      offen.add(key);
      box.querySelector('[data-fbhaken]')?.focus();
      return;
    }
    const weg = t.closest?.('[data-fbweg]');
    if (weg) {
      const key = weg.dataset.fbweg;
      const box = boxVon(doc, key);
      if (box) box.innerHTML = '';
      offen.delete(key);
      doc.querySelector('[data-fb="' + cssText(key) + '"]')?.focus();
      return;
    }
    const go = t.closest?.('[data-fbgo]');
    if (go) fbSenden(go.dataset.fbgo, boxVon(doc, go.dataset.fbgo));
  });
}

const cssText = (s) => String(s).replace(/["\\]/g, '\\$&');
const boxVon = (doc, key) => doc.querySelector('[data-fbbox="' + cssText(key) + '"]');

/** A panel whose box left the page (its card was redrawn) no longer holds the pause. */
export function fbAufraeumen(doc = globalThis.document) {
  for (const key of [...offen]) if (!boxVon(doc, key)?.querySelector('.fbPanel')) offen.delete(key);
}

/** The report source of a conversion job. */
export const quelleVon = (a, err, warn) => ({
  name: a.docx?.name ?? '', groesse: a.docx?.size, datei: () => a.docx.arrayBuffer(), err, warn, a,
});

if (typeof document !== 'undefined') {
  KARTE_HAKEN.fehlerbericht = (a, err, warn) => fbKnopf(a.id, quelleVon(a, err, warn));
  HAKEN.verdrahten.push(() => fbVerdrahten());
}
