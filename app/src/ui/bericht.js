// What the check of one invoice found, as the summary card, the special points and the
// positions table; shared by the invoice card, the batch and the report pages.
import { EMPF, ibanFmt, parseDec } from '../core/index.js';
import { tr } from '../i18n/index.js';
import { esc } from './basis.js';
import { zahlUI, eurUI, preisUI, mengeUI, einheitUI, datumUI } from './ablauf-format.js';
import { zahlartPunkt } from './zahlart-text.js';

/** Invoice kinds by type code. */
export const RART = Object.freeze({
  326: 'Abschlags-/Teilrechnung',
  875: 'Abschlagsrechnung (Bauleistung)',
  876: 'Teilschlussrechnung (Bauleistung)',
  877: 'Schlussrechnung (Bauleistung)',
  381: 'Gutschrift/Korrektur',
  380: 'Rechnung',
});

/** The note appended to a tax line for its category. */
export function steuerZusatz(cat, inv) {
  if (cat === 'AE') return ' (Reverse-Charge)';
  if (cat === 'O') return ' (nicht steuerbar)';
  if (cat === 'K') return ' (innergemeinschaftliche Lieferung)';
  if (cat === 'E') return inv?.steuerfall === 'kleinunternehmer' ? ' (Kleinunternehmer, § 19 UStG)' : ' (steuerfrei)';
  return '';
}

/** The label of the recipient type; an intra-community supply is named as such. */
export function typLabel(inv) {
  if (inv?.steuerfall === 'igl') return 'Unternehmen in der EU (innergemeinschaftliche Lieferung)';
  return EMPF[inv?.empfaengerTyp]?.label ?? '';
}

export const skontoText = (s) => zahlUI(Number(s.prozent), 0, 2) + ' % Skonto bei Zahlung innerhalb von ' + s.tage + ' Tagen';

const datum = (iso) => datumUI(iso);

/** The tax line "MwSt. 19 %" with its category note. */
export const steuerZeile = (g, inv) => 'MwSt. ' + zahlUI(g.rate, 0, 2) + ' %' + steuerZusatz(g.cat, inv);

/** Texts of what is special about the invoice, in a fixed order. */
export function sonderPunkte(inv, c) {
  const p = [];
  if (inv.steuerfall === 'kleinunternehmer') p.push('Kleinunternehmer (§ 19 UStG): ohne Umsatzsteuer, im XML als steuerbefreit (Kategorie E) mit Hinweis');
  if (inv.steuerfall === 'steuerfrei') p.push('Steuerfreier Umsatz: Befreiungsgrund „' + (inv.befreiungsgrund ?? '') + '“ ins XML übernommen (Kategorie E)');
  if (inv.steuerfall === 'igl') p.push('Innergemeinschaftliche Lieferung: steuerfrei (Kategorie K), USt-IdNr. beider Seiten und Lieferland im XML');
  for (const s of inv.skonto ?? []) p.push('Skonto maschinenlesbar im XML: ' + skontoText(s));
  const typ = String(inv.typ ?? '');
  if (['326', '875', '876', '877'].includes(typ)) p.push('Rechnungsart: ' + RART[typ] + ' (Code ' + typ + ')');
  const zahlart = zahlartPunkt(inv, c);
  if (zahlart) p.push(zahlart);
  if (c.vorausbezahlt > 0) {
    p.push('Bereits gezahlte Abschläge/Anzahlungen ' + eurUI(c.vorausbezahlt) + ' abgezogen, Zahlbetrag ' + eurUI(c.zahlbetrag)
      + ' (im XML als BT-113/BT-115, Einzelheiten als Hinweis)');
  }
  return p;
}

/** Net amount of a line as the document printed it, with the allowance below it. */
export function nettoZelle(p) {
  let h = esc(eurUI(p.nettoDoc));
  if (p.rabatt) {
    const r = p.rabatt.prozent != null ? zahlUI(p.rabatt.prozent, 0, 2) + ' %' : eurUI(p.rabatt.betrag);
    h += '<br><small>' + esc(tr('nach Rabatt')) + ' ' + esc(r) + '</small>';
  }
  return h;
}

/** The positions as a table, or '' without positions. */
export function posTabelle(inv) {
  const pos = inv?.positionen ?? [];
  if (!pos.length) return '';
  const zeilen = pos.map((p) => {
    const rate = p.ust === null || p.ust === undefined || p.ust === '' ? '–' : zahlUI(Number(p.ust), 0, 2) + ' %';
    const wert = parseDec(p.preis);
    const preis = Number.isFinite(wert) ? preisUI(wert) : String(p.preis ?? '');
    return '<tr><td class="num" data-notr>' + esc(mengeUI(p.menge)) + '</td><td data-notr>' + esc(einheitUI(p.einheit))
      + '</td><td data-notr>' + String(p.bezeichnung ?? '').split('\n').map(esc).join('<br>') + '</td><td class="num">' + esc(preis)
      + '</td><td class="num">' + esc(rate) + '</td><td class="num">' + nettoZelle(p) + '</td></tr>';
  }).join('');
  return '<table class="posTab"><thead><tr><th class="num">Menge</th><th>Einheit</th><th>Bezeichnung</th><th class="num">Preis</th>'
    + '<th class="num">USt</th><th class="num">Netto</th></tr></thead><tbody>' + zeilen + '</tbody></table>';
}

/** Allowances, charges, net, tax, total and prepayments as lines of a fact. */
export function betragsZeilen(inv, c) {
  const z = [];
  if (c.zuab?.length) {
    z.push(esc('Positionen ' + eurUI(c.summePos)));
    for (const e of c.zuab) {
      const pz = e.prozent != null ? ' ' + zahlUI(e.prozent, 0, 2) + ' %' : '';
      z.push(esc((e.zuschlag ? '+ ' : '− ') + e.grund + pz + ' ' + eurUI(e.betrag)));
    }
  }
  // A short amount stays on one line with its label, the line breaks between them; a long
  // one (a tax line with its category note) may wrap, or it would widen its column.
  const nw = (t) => (t.length <= 32 ? '<span class="nw">' + esc(t) + '</span>' : esc(t));
  z.push([nw('Netto ' + eurUI(c.netto)), ...c.steuer.map((g) => nw(steuerZeile(g, inv) + ' ' + eurUI(g.betrag)))].join(esc(' · ')));
  z.push('<b>' + esc('Gesamt ' + eurUI(c.brutto)) + '</b>');
  if (c.vorausbezahlt > 0) z.push(esc('abzgl. bereits gezahlt ' + eurUI(c.vorausbezahlt)));
  if (c.bezahlt > 0) z.push(esc('bereits bezahlt ' + eurUI(c.bezahlt)));
  if (c.gezahlt > 0) z.push('<b>' + esc('Zahlbetrag ' + eurUI(c.zahlbetrag)) + '</b>');
  return z.join('<br>');
}

const fakt = (label, wert) => '<div><div class="lbl">' + esc(label) + '</div><div>' + wert + '</div></div>';
const punkt = (text) => '<li>' + esc('✓ ' + text) + '</li>';

/** The summary card of a converted invoice (job, invoice, calculation, report facts). */
export function pruefbericht(a, inv, c, b = {}, { ohneArchiv = false } = {}) {
  const k = inv.kunde ?? {};
  const s = a.stamm ?? {};
  const titel = '<h2 class="okT">' + esc('✓ Zusammenfassung: Die E-Rechnung passt')
    + (a.layoutHinweis ? ' <span class="warnT">(' + esc('Layout bitte prüfen') + ')</span>' : '') + '</h2>';
  const zeitraum = datum(inv.von) + (inv.bis && inv.bis !== inv.von ? ' – ' + datum(inv.bis) : '') + ' · ' + datum(inv.faellig);
  const fakten = '<div class="grid fakten">'
    + fakt('Rechnung', '<span data-notr>' + esc(inv.nr) + '</span>' + esc(' vom ' + datum(inv.datum)))
    + fakt('Empfänger', '<span data-notr>' + esc(k.name ?? '') + '</span><br><small>' + esc(typLabel(inv)) + '</small>')
    + fakt('Leistungszeitraum · fällig', esc(zeitraum))
    + fakt('Beträge', betragsZeilen(inv, c))
    + '</div>';
  const liste = [];
  liste.push(punkt('Positionen, Summen und Steuer nachgerechnet: stimmen mit der Rechnung (' + (a.docx?.name ?? '') + ') überein'));
  if (a.pdfAuto) {
    if (a.layoutHinweis) liste.push('<li class="warnT">' + esc('! ' + a.layoutHinweis) + '</li>');
    else {
      liste.push(punkt('PDF von ' + (a.motorName || '') + ' erzeugt' + (ERSTELLER[a.ersteller] ? ', mit dem die Rechnung auch erstellt wurde' : '')
        + ' (Layout 1:1 wie deine Rechnung); Rechnungsnummer, Datum und Betrag stehen in der PDF'));
    }
  } else if (a.pdf) liste.push(punkt('Beigelegte PDF gehört zur Rechnung (Rechnungsnummer und Betrag gefunden)'));
  const teile = [];
  if ((inv.positionen ?? []).some((p) => p.rabatt)) teile.push('Rabatte pro Position');
  if (c.zuab?.some((e) => !e.zuschlag)) teile.push('Rabatt auf die Rechnung');
  if (c.zuab?.some((e) => e.zuschlag)) teile.push('Zuschlag');
  if (teile.length) liste.push(punkt(teile.join(', ') + ' nachgerechnet und als Nachlass/Zuschlag nach EN 16931 ins XML übernommen'));
  if (b.pdfa) liste.push(punkt('PDF/A-' + b.pdfa + ' mit eingebettetem XML (factur-x.xml, Profil EN 16931); das XML wurde aus der fertigen Datei zurückgelesen und ist identisch'));
  if (inv.format === 'xrechnung') liste.push(punkt('XRechnung 3.0 mit Leitweg-ID ' + (k.leitwegId ?? '')));
  if (b.xrZusatz) {
    liste.push(punkt('XRechnung 3.0 zusätzlich gespeichert, Käuferreferenz: ' + b.xrZusatz.art + ' ' + b.xrZusatz.ref
      + '. Nur verwenden, wenn der Empfänger eine XRechnung verlangt; nie beide Dateien schicken'));
  }
  if (b.xrFehlt?.length) {
    liste.push('<li class="mut">' + esc('– Keine zusätzliche XRechnung, es fehlt: ' + b.xrFehlt.map((x) => tr(x)).join('; ')
      + '. Die ZUGFeRD-PDF ist davon nicht betroffen.') + '</li>');
  }
  liste.push(punkt('Pflichtangaben vorhanden: Rechnungsnummer, Datum, Leistungszeitraum, Anschriften, '
    + (String(s.ustid ?? '').trim() ? 'USt-IdNr.' : 'Steuernummer') + ', Steuerbeträge'));
  liste.push(punkt('Absender aus der Rechnung: ' + (s.firma ?? '') + ', ' + (s.plz ?? '') + ' ' + (s.ort ?? '')
    + (s.ustid ? ', USt-IdNr. ' + s.ustid : '') + (s.iban ? ', IBAN ' + ibanFmt(s.iban) : '')));
  for (const x of sonderPunkte(inv, c)) liste.push(punkt(x));
  if (b.dateien?.length) {
    // A result renamed beside a dropped file of the same name is not "unchanged".
    const stamm = String(a.docx?.name ?? '').replace(/\.[^.]+$/, '');
    const gleich = b.dateien.every((d) => String(d.name).replace(/\.[^.]+$/, '') === stamm);
    liste.push('<li>' + esc(gleich ? '✓ Dateiname unverändert: ' : '✓ Dateinamen: ') + b.dateien.map((d) => '<span data-notr>' + esc(d.name) + '</span> (' + esc(d.txt) + ')')
      .join(esc(' und ')) + '</li>');
  }
  // On the card the closing note beside the summary already says how to send and keep the file.
  return '<div class="card bericht">' + titel + fakten + '<ul class="punkte">' + liste.join('') + '</ul>'
    + (ohneArchiv ? '' : '<p class="hint">' + esc('Diese Datei unverändert versenden und 8 Jahre archivieren (GoBD).') + '</p>') + '</div>';
}

/** Office suites by creator class, as the page names them. */
export const ERSTELLER = Object.freeze({ ms: 'Microsoft Office', lo: 'LibreOffice', aoo: 'OpenOffice' });
