// The card of one invoice on the conversion tab: what was read, what was recomputed,
// what is wrong, and the one button that builds and stores the e-invoice.
import { berechne, ibanFmt } from '../core/index.js';
import { esc } from './basis.js';
import { eurUI, zahlUI, datumUI } from './ablauf-format.js';
import { posTabelle, sonderPunkte, typLabel, steuerZeile } from './bericht.js';
import { programmName as programm } from './programm.js';
import { KEINE_E_RECHNUNG, DANN_ERNEUT, naechsterSchritt } from './ablauf-urteil.js';

/**
 * What other parts of the page add to a card: `fehlerbericht` (job, errors, warnings) gives
 * the HTML of the error-report row; `korrKopie` (job, its card) makes the corrected copy of
 * a workbook and is offered as a button once it is there.
 */
export const KARTE_HAKEN = { fehlerbericht: null, korrKopie: null };

// What the card's button does; set by the workflow (kept here to avoid an import cycle).
export const KARTE_AKTION = { erzeuge: null };

const datum = (iso) => datumUI(iso);

const msgs = (art, mark, liste) => liste.map((t) => '<div class="msg ' + art + '">' + esc(mark + ' ' + t) + '</div>').join('');

function kopf(a) {
  const nr = a.inv?.nr || a.r?.f?.nr?.value || '';
  let klein = '<span data-notr>' + esc(a.docx?.name ?? a.pdf?.name ?? '') + '</span>';
  if (a.docx && a.pdf) klein += ' + <span data-notr>' + esc(a.pdf.name) + '</span>';
  else if (a.docx && a.pdfAuto) klein += esc(' + PDF aus ' + programm(a));
  if (a.vorlage) klein += esc(' · Vorlage „') + '<span data-notr>' + esc(a.vorlage.name ?? '') + '</span>' + esc('“');
  return '<h2>' + esc('Rechnung ') + '<span data-notr>' + esc(nr || '?') + '</span> <small class="hint">' + klein + '</small></h2>';
}

function karteHolen(a) {
  if (!a.el) {
    a.el = document.createElement('div');
    a.el.className = 'card auftrag';
    a.el.id = 'auftrag-' + a.id;
  }
  return a.el;
}

const dateiName = (a) => a.docx?.name ?? a.pdf?.name ?? '';

/** A short state of the card while the job waits or is worked on; the file's name from the first moment. */
export function statusKarte(a, text, nr = '') {
  const el = karteHolen(a);
  el.setAttribute('aria-busy', 'true');
  el.innerHTML = '<h2>' + (nr ? esc('Rechnung ') + '<span data-notr>' + esc(nr) + '</span> ' : '')
    + '<small class="hint" data-notr>' + esc(dateiName(a)) + '</small></h2><p class="hint">⏳ ' + esc(text) + '</p>';
}

/** The card of a job that waits for its turn: "wartet (3 von 6)". */
export const wartetKarte = (a, n, von) => statusKarte(a, 'wartet (' + n + ' von ' + von + ')');

/** The verdict of a refused card: no e-invoice, and the one step to take. */
export const urteilHtml = (err) => '<p class="urteil"><b>' + esc(KEINE_E_RECHNUNG) + '</b> <span>'
  + esc(naechsterSchritt(err) + DANN_ERNEUT) + '</span></p>';

function fakten(a, abgelehnt) {
  const inv = a.inv;
  const k = inv.kunde ?? {};
  const erg = inv.format === 'xrechnung' ? 'XRechnung-XML' : inv.format === 'pdf' ? 'nur PDF' : 'ZUGFeRD-PDF';
  const f = (label, wert) => '<div><div class="lbl">' + esc(label) + '</div><div>' + wert + '</div></div>';
  return '<div class="grid fakten">'
    + f('Empfänger', '<span data-notr>' + esc(k.name ?? '') + '</span><br><small>' + esc(typLabel(inv)) + '</small>')
    + f('Datum · fällig', esc(datum(inv.datum) + ' · ' + datum(inv.faellig)))
    + f('Leistungszeitraum', esc(datum(inv.von) + (inv.bis && inv.bis !== inv.von ? ' – ' + datum(inv.bis) : '')))
    // A refused invoice has no result: the box would promise one.
    + (abgelehnt ? '' : f('Ergebnis', esc(erg) + (k.leitwegId ? '<br><small data-notr>' + esc(k.leitwegId) + '</small>' : '')))
    + '</div>';
}

function absenderZeile(a) {
  const s = a.stamm ?? {};
  // The ids carry their names: a bare row of digits says nothing to the user.
  // Only the values stay untranslated; their names follow the interface language.
  const wert = (w) => '<span data-notr>' + esc(String(w).trim()) + '</span>';
  const mit = (name, w) => (String(w ?? '').trim() ? '<span>' + esc(name) + '</span> ' + wert(w) : '');
  const teile = [s.firma, s.strasse, [s.plz, s.ort].filter(Boolean).join(' ')]
    .filter((x) => String(x ?? '').trim()).map(wert)
    .concat([mit('USt-IdNr.', s.ustid), mit('Steuernummer', s.stnr), s.iban ? mit('IBAN', ibanFmt(s.iban)) : ''].filter(Boolean));
  return '<p class="hint absender">' + esc('Absender aus der Rechnung: ') + teile.join(', ')
    + (a.kundeNeu ? ' · ' + esc('Empfänger automatisch übernommen') : '') + '</p>';
}

function summen(inv) {
  let c;
  try { c = berechne(inv); } catch { return ''; }
  const z = (l, w, fett) => '<tr' + (fett ? ' class="fett"' : '') + '><td>' + esc(l) + '</td><td class="num">' + esc(eurUI(w)) + '</td></tr>';
  let h = '';
  if (c.zuab.length) {
    h += z('Summe Positionen', c.summePos);
    for (const e of c.zuab) h += z((e.zuschlag ? '+ ' : '− ') + e.grund + (e.prozent != null ? ' ' + zahlUI(e.prozent, 0, 2) + ' %' : ''), e.betrag);
  }
  h += z('Nettobetrag', c.netto);
  for (const g of c.steuer) h += z(steuerZeile(g, inv), g.betrag);
  h += z('Gesamtbetrag', c.brutto, true);
  if (c.vorausbezahlt > 0) h += z('abzgl. bereits gezahlt', c.vorausbezahlt);
  if (c.bezahlt > 0) h += z('bereits bezahlt', c.bezahlt);
  if (c.gezahlt > 0) h += z('Zahlbetrag', c.zahlbetrag, true);
  // The special points; the check summary repeats them once the invoice is stored, so they go then.
  const punkte = sonderPunkte(inv, c).map((p) => '<div class="msg info sonder">' + esc(p) + '</div>').join('');
  return '<table class="summen">' + h + '</table>' + punkte;
}

/** Draws the job's card from its state, its errors and its warnings. */
export function zeige(a, err = [], warn = []) {
  const el = karteHolen(a);
  el.removeAttribute('aria-busy');
  if (!a.docx) {
    el.innerHTML = '<h2 data-notr>' + esc(a.pdf?.name ?? '') + '</h2><div class="msg info">'
      + 'Die PDF ist da. Jetzt noch die passende <b>DOCX bzw. XLSX</b> dazuziehen. Aus ihr liest das Werkzeug die Rechnungsdaten.</div>';
    return;
  }
  const abgelehnt = err.length > 0;
  let h = kopf(a);
  if (abgelehnt) h += urteilHtml(err);
  if (a.inv?.nr) h += fakten(a, abgelehnt);
  if (a.stamm) h += absenderZeile(a);
  if (a.inv) h += posTabelle(a.inv);
  if (a.inv && !err.length) h += summen(a.inv);
  h += msgs('err', '✕', err) + msgs('warn', '!', warn);
  if (err.length && KARTE_HAKEN.fehlerbericht) h += KARTE_HAKEN.fehlerbericht(a, err, warn) || '';
  if (a.r?.rundung?.length && KARTE_HAKEN.korrKopie) {
    h += '<div class="row"><button type="button" class="btn sec small" data-korr>' + esc('Korrigierte Kopie mit RUNDEN erzeugen') + '</button></div>';
  }
  if (!err.length && a.inv) {
    let ok = '✓ Rechnung gelesen und nachgerechnet: Positionen, Summen und Steuer stimmen mit dem Dokument überein.';
    if (a.pdfOk === true) ok += a.pdfAuto ? ' Die PDF hat ' + programm(a) + ' erzeugt, Rechnungsnummer, Datum und Betrag stimmen überein.' : ' Die PDF gehört zur Rechnungsdatei.';
    h += '<div class="msg ok">' + esc(ok) + '</div>';
    if (!a.pdfU8) {
      h += '<div class="msg info">Für ZUGFeRD fehlt noch die <b>PDF</b> aus ' + esc(programm(a)) + ' (als PDF/A gespeichert). Einfach oben dazuziehen.</div>';
    } else {
      const text = a.inv.format === 'xrechnung' ? 'XRechnung und ZUGFeRD-PDF erzeugen und speichern' : 'ZUGFeRD-PDF erzeugen und speichern';
      const bestaetigen = a.pdfOk === 'unbekannt';
      h += '<div class="aktion">'
        + (bestaetigen ? '<label class="haken"><input type="checkbox" data-bestaetigt> <span>' + esc('Ich bestätige, dass die PDF genau zu dieser Rechnungsdatei gehört.') + '</span></label>' : '')
        + '<div class="row"><button type="button" class="btn" data-erzeuge' + (bestaetigen ? ' disabled' : '') + '>' + esc(text) + '</button></div></div>';
    }
  }
  h += '<div class="erg" tabindex="-1"></div>';
  // Kept in German: the card can be drawn again after the page reloads in another language.
  a.karteHtml = h;
  el.innerHTML = h;
  const knopf = el.querySelector('[data-erzeuge]');
  const haken = el.querySelector('[data-bestaetigt]');
  if (haken && knopf) haken.addEventListener('change', () => { knopf.disabled = !haken.checked; });
  if (knopf) knopf.addEventListener('click', () => { if (!knopf.disabled) KARTE_AKTION.erzeuge?.(a); });
  el.querySelector('[data-korr]')?.addEventListener('click', () => KARTE_HAKEN.korrKopie?.(a, el));
}
