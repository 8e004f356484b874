import '../eng/umgebung.js';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { berechne } from '../../src/core/index.js';
import { sonderPunkte, pruefbericht, posTabelle, steuerZusatz, typLabel, betragsZeilen } from '../../src/ui/bericht.js';
import { berichtSeite, rechnungsberichtHtml, laufInhalt, laufberichtHtml, laufName, berichtName, fertigInhalt, dateiListe } from '../../src/ui/bericht-seite.js';
import { anzeigeFormate } from '../../src/ui/ablauf-format.js';
import { save } from '../../src/ui/speicher.js';
import { ZUST } from '../../src/ui/zustimmung.js';
import { verkaeufer, rechnung, position } from '../core/beispiele.js';

const text = (html) => html.replace(/<br>/g, '\n').replace(/<[^>]+>/g, '').replace(/&amp;/g, '&').replace(/&quot;/g, '"');

// A line allowance of 10 % on the first line and a shipping charge on the whole invoice.
function mitRabattUndZuschlag() {
  const inv = rechnung({
    positionen: [
      position({ menge: '2', preis: '950', nettoDoc: 1710, rabatt: { prozent: 10, betrag: 190, basis: 1900, txt: '10 %', passt: true } }),
      position({ menge: '1', einheit: 'Pausch.', bezeichnung: 'Reisekosten\nBahn 2. Klasse', preis: '180', nettoDoc: 180 }),
    ],
    zuab: [{ zuschlag: true, prozent: null, betrag: 12.5, grund: 'Versand', label: 'zzgl. Versand', rate: 19, basis: 1890 }],
  });
  return { inv, c: berechne(inv) };
}

const job = (inv, mehr = {}) => ({ docx: { name: 'Rechnung 7.docx' }, inv, stamm: verkaeufer(), pdfAuto: true, motorName: 'LibreOffice', ersteller: 'ms', ...mehr });

test('summary of an invoice with a line allowance and a document charge names both and shows the amounts before and after', () => {
  const { inv, c } = mitRabattUndZuschlag();
  const b = { pdfa: '3B', dateien: [{ name: 'Rechnung 7.pdf', txt: 'ZUGFeRD-PDF mit XML' }, { name: 'Rechnung 7.xml', txt: 'XRechnung, zusätzlich' }], xrZusatz: { ref: 'PO-77', art: 'Bestellnummer' } };
  const t = text(pruefbericht(job(inv), inv, c, b));
  assert.ok(t.startsWith('✓ Zusammenfassung: Die E-Rechnung passt'));
  assert.ok(t.includes('✓ Rabatte pro Position, Zuschlag nachgerechnet und als Nachlass/Zuschlag nach EN 16931 ins XML übernommen✓'), t);
  assert.match(t, /Positionen 1\.890,00 €\n\+ Versand 12,50 €\nNetto 1\.902,50 € · MwSt\. 19 % 361,48 €\nGesamt 2\.263,98 €/);
  assert.ok(pruefbericht(job(inv), inv, c, b).includes('<span class="nw">Netto 1.902,50 €</span> · <span class="nw">MwSt. 19 % 361,48 €</span>'),
    'an amount never wraps away from its label');
  const lang = betragsZeilen({ steuerfall: 'kleinunternehmer' }, { zuab: [], netto: 1684, steuer: [{ rate: 0, cat: 'E', betrag: 0 }], brutto: 1684, vorausbezahlt: 0 });
  assert.ok(lang.includes(' · MwSt. 0 % (Kleinunternehmer, § 19 UStG) 0,00 €<br>'), 'a long tax line may wrap: ' + lang);
  assert.match(t, /RE-2026-001 vom 05\.12\.2026/);
  assert.match(t, /01\.11\.2026 – 30\.11\.2026 · 19\.12\.2026/);
  assert.match(t, /✓ PDF von LibreOffice erzeugt, mit dem die Rechnung auch erstellt wurde \(Layout 1:1 wie deine Rechnung\)/);
  assert.match(t, /✓ PDF\/A-3B mit eingebettetem XML \(factur-x\.xml, Profil EN 16931\); das XML wurde aus der fertigen Datei zurückgelesen und ist identisch/);
  assert.match(t, /✓ XRechnung 3\.0 zusätzlich gespeichert, Käuferreferenz: Bestellnummer PO-77\. Nur verwenden/);
  assert.match(t, /✓ Pflichtangaben vorhanden: Rechnungsnummer, Datum, Leistungszeitraum, Anschriften, USt-IdNr\., Steuerbeträge/);
  assert.match(t, /✓ Absender aus der Rechnung: Muster & Söhne GmbH, 10115 Berlin, USt-IdNr\. DE123456789, IBAN DE02 1203 0000 0000 2020 51/);
  assert.match(t, /✓ Dateiname unverändert: Rechnung 7\.pdf \(ZUGFeRD-PDF mit XML\) und Rechnung 7\.xml \(XRechnung, zusätzlich\)/);
  assert.ok(t.trimEnd().endsWith('Diese Datei unverändert versenden und 8 Jahre archivieren (GoBD).'));
  assert.doesNotMatch(t, /Layout bitte prüfen/);

  const tab = posTabelle(inv);
  assert.match(text(tab), /nach Rabatt 10 %/);
  assert.match(tab, /Reisekosten<br>Bahn 2\. Klasse/);
  assert.match(tab, /<td class="num" data-notr>2<\/td><td data-notr>Stk\.<\/td>/, 'quantity, unit and description stay untranslated');
  assert.equal(posTabelle({ positionen: [] }), '');
});

test('summary variants: tax number only, layout hint, dropped PDF, missing data for the additional XRechnung, authority', () => {
  const { inv, c } = mitRabattUndZuschlag();
  const hinweis = 'Die Rechnung wurde mit Microsoft Office erstellt, die PDF hat aber LibreOffice erzeugt, weil Microsoft Office auf diesem Rechner nicht installiert ist. Layout bitte prüfen (Schriften, Zeilenumbrüche, Seitenumbruch).';
  const t = text(pruefbericht(job(inv, { stamm: verkaeufer({ ustid: '' }), layoutHinweis: hinweis }), inv, c, { xrFehlt: ['Käuferreferenz (Bestellnummer oder Kundennummer in der Rechnung)', 'E-Mail-Adresse des Empfängers (unter „Kunden“ eintragen)'] }));
  assert.match(t, /Die E-Rechnung passt \(Layout bitte prüfen\)/);
  assert.ok(t.includes('! ' + hinweis));
  assert.doesNotMatch(t, /Layout 1:1/);
  assert.match(t, /Anschriften, Steuernummer, Steuerbeträge/);
  assert.match(t, /– Keine zusätzliche XRechnung, es fehlt: Käuferreferenz \(Bestellnummer oder Kundennummer in der Rechnung\); E-Mail-Adresse des Empfängers \(unter „Kunden“ eintragen\)\. Die ZUGFeRD-PDF ist davon nicht betroffen\./);
  assert.doesNotMatch(t, /PDF\/A-/, 'no PDF/A facts, no PDF/A line');

  const behoerde = { ...inv, format: 'xrechnung', empfaengerTyp: 'behoerde', kunde: { ...inv.kunde, leitwegId: '04011000-1234512345-06' } };
  const t2 = text(pruefbericht({ docx: { name: 'x.docx' }, pdf: { name: 'x.pdf' }, stamm: verkaeufer() }, behoerde, c, {}));
  assert.match(t2, /✓ Beigelegte PDF gehört zur Rechnung \(Rechnungsnummer und Betrag gefunden\)/);
  assert.match(t2, /✓ XRechnung 3\.0 mit Leitweg-ID 04011000-1234512345-06/);
  assert.match(t2, /Behörde \/ öffentlicher Auftraggeber/);
});

test('special points in their order, amounts in display form; tax notes and recipient labels', () => {
  const inv = rechnung({
    typ: '326', steuerfall: 'kleinunternehmer', skonto: [{ tage: 10, prozent: 2 }, { tage: 20, prozent: 1.5 }], vorausbezahlt: 500, vorausText: 'Abschlag 500,00 EUR.',
  });
  const c = berechne(inv);
  assert.deepEqual(sonderPunkte(inv, c), [
    'Kleinunternehmer (§ 19 UStG): ohne Umsatzsteuer, im XML als steuerbefreit (Kategorie E) mit Hinweis',
    'Skonto maschinenlesbar im XML: 2 % Skonto bei Zahlung innerhalb von 10 Tagen',
    'Skonto maschinenlesbar im XML: 1,5 % Skonto bei Zahlung innerhalb von 20 Tagen',
    'Rechnungsart: Abschlags-/Teilrechnung (Code 326)',
    'Bereits gezahlte Abschläge/Anzahlungen 500,00 € abgezogen, Zahlbetrag 2.360,00 € (im XML als BT-113/BT-115, Einzelheiten als Hinweis)',
  ]);
  assert.deepEqual(sonderPunkte(rechnung({ steuerfall: 'steuerfrei', befreiungsgrund: 'Steuerfrei nach § 4 Nr. 14 UStG' }), berechne(rechnung())),
    ['Steuerfreier Umsatz: Befreiungsgrund „Steuerfrei nach § 4 Nr. 14 UStG“ ins XML übernommen (Kategorie E)']);
  assert.deepEqual(sonderPunkte(rechnung({ typ: '380' }), berechne(rechnung())), []);
  const faelle = [['AE', null, ' (Reverse-Charge)'], ['O', null, ' (nicht steuerbar)'], ['K', null, ' (innergemeinschaftliche Lieferung)'],
    ['E', 'kleinunternehmer', ' (Kleinunternehmer, § 19 UStG)'], ['E', 'steuerfrei', ' (steuerfrei)'], ['S', null, '']];
  for (const [cat, fall, erwartet] of faelle) assert.equal(steuerZusatz(cat, { steuerfall: fall }), erwartet, cat);
  assert.equal(typLabel({ empfaengerTyp: 'eu', steuerfall: 'igl' }), 'Unternehmen in der EU (innergemeinschaftliche Lieferung)');
  assert.equal(typLabel({ empfaengerTyp: 'eu' }), 'Unternehmen in der EU (Reverse-Charge)');
});

test('display formats in German and English', () => {
  const de = anzeigeFormate('de');
  const en = anzeigeFormate('en');
  const faelle = [
    ['zahlUI', [1234.5], '1.234,50', '1,234.50'],
    ['zahlUI', [19, 0, 2], '19', '19'],
    ['zahlUI', [7.25, 0, 1], '7,3', '7.3'],
    ['eurUI', [1234.56], '1.234,56 €', '€1,234.56'],
    ['eurUI', [-12.5], '-12,50 €', '-€12.50'],
    ['preisUI', [0.125], '0,125 €', '€0.125'],
    ['preisUI', [12], '12,00 €', '€12.00'],
    ['preisUI', [1.23456], '1,2346 €', '€1.2346'],
    ['mengeUI', ['12,5'], '12,5', '12.5'],
    ['mengeUI', ['1.000'], '1.000', '1.000'],
    ['einheitUI', ['Std.'], 'Std.', 'h'],
    ['einheitUI', ['PT'], 'PT', 'person-day'],
    ['einheitUI', ['Pausch.'], 'Pausch.', 'lump sum'],
    ['einheitUI', ['m²'], 'm²', 'm²'],
  ];
  for (const [f, args, d, e] of faelle) {
    assert.equal(de[f](...args), d, f + ' de ' + args);
    assert.equal(en[f](...args), e, f + ' en ' + args);
  }
});

test('report pages: self-contained, header name, consent note, file names of reports and runs', () => {
  save('design', {});
  const leer = berichtSeite('Prüfbericht X', '<p>Inhalt</p>', new Date(2026, 11, 12, 10, 58, 30));
  assert.match(leer, /^<!DOCTYPE html>\n<html lang="de"><head><meta charset="utf-8"><meta name="viewport"/);
  assert.match(leer, /<title>Prüfbericht X<\/title>/);
  assert.match(text(leer), /Tarvelo · erstellt am 12\.12\.2026, 10:58:30 · Version 2\.0\.3/);
  assert.doesNotMatch(leer, /<link|<script|src="http|url\(http/, 'no outside resources');
  assert.match(leer, /--acc:#876943;--acc-d:#654f32;--acc-l:#f1ede8/);
  assert.match(leer, /@media print\{[^}]*background:#fff/);
  assert.match(text(leer), /VANDREL GmbH · kostenlos nutzbar, Nutzung auf eigene Gefahr · www\.vandrel\.de/);
  assert.match(text(leer), /Erstellt mit dem Tarvelo, vollständig auf diesem Rechner \(ohne Internet\)\./);
  assert.doesNotMatch(leer, /Nutzungsbedingungen Fassung/);

  save('design', { name: 'Weber IT', farbe: '#336699' });
  Object.assign(ZUST, { ok: true, zeit: '12.12.2026, 09:00:00', fassung: '2.0.1', benutzer: 'jana', rechner: 'PC1' });
  try {
    const mit = berichtSeite('T', '');
    assert.match(mit, /<span data-notr>Weber IT<\/span>/);
    assert.match(mit, /--acc:#336699/);
    assert.match(text(mit), /Nutzungsbedingungen Fassung 2\.0\.1 per Haken akzeptiert am 12\.12\.2026, 09:00:00 von jana auf PC1\./);
  } finally {
    ZUST.ok = false;
    save('design', {});
  }
  assert.equal(laufName(new Date(2026, 11, 2, 9, 5, 7)), 'Prüflauf 2026-12-02 09-05-07.html');
  assert.equal(berichtName('Rechnung 7.xlsx'), 'Rechnung 7 - Prüfbericht.html');
});

function laufEintraege() {
  const { inv, c } = mitRabattUndZuschlag();
  const layout = 'Layout bitte prüfen (Schriften).';
  const fertig = {
    ok: true,
    e: { f: { name: 'Rechnung 7.docx' } },
    a: job(inv, { layoutHinweis: layout }),
    erg: { c, bericht: { pdfa: '3B', dateien: [{ name: 'Rechnung 7.pdf', txt: 'ZUGFeRD-PDF mit XML' }], xrFehlt: [] } },
    warn: [layout, 'Keine IBAN in der Rechnung gefunden. Ins XML kommt die IBAN aus deinen Firmendaten.'],
    verschoben: ['Rechnung 7.docx'],
    probleme: ['Prüfbericht: Schreiben nicht möglich'],
    berichtDatei: 'Rechnung 7 - Prüfbericht.html',
  };
  const uebersprungen = { ok: false, uebersprungen: true, e: { f: { name: 'Kaputt.docx' } }, a: {}, grund: ['Rechnungsnummer nicht gefunden.'] };
  return { fertig, uebersprungen };
}

test('invoice report and batch card: filed files, source line, messages without the layout hint', () => {
  const { fertig } = laufEintraege();
  assert.deepEqual(text(dateiListe(fertig)).split(/(?<=bericht|verschoben|XML)(?=OUTPUT)/), [
    'OUTPUT\\Rechnung 7.pdf – ZUGFeRD-PDF mit XML',
    'OUTPUT\\Originale\\Rechnung 7.docx – Original, aus INPUT verschoben',
    'OUTPUT\\Prüfberichte\\Rechnung 7 - Prüfbericht.html – dieser Prüfbericht',
  ]);
  const html = rechnungsberichtHtml(fertig);
  const t = text(html);
  assert.match(html, /<title>Prüfbericht RE-2026-001<\/title>/);
  assert.match(t, /Quelle: Rechnung 7\.docx · erstellt mit Microsoft Office · PDF erzeugt mit LibreOffice/);
  // A PDF that lay beside the document is named, not credited to an office program.
  const beigelegt = { ...fertig, a: job(fertig.a.inv, { pdfAuto: false, motorName: '', ersteller: '', pdf: { name: 'Rechnung 7 (1).pdf' } }) };
  assert.match(text(rechnungsberichtHtml(beigelegt)), /Quelle: Rechnung 7\.docx · PDF beigelegt: Rechnung 7 \(1\)\.pdfHinweise/);
  assert.match(t, /Hinweise! Keine IBAN in der Rechnung gefunden\. Ins XML kommt die IBAN aus deinen Firmendaten\.✕ Prüfbericht: Schreiben nicht möglich/);
  assert.equal(t.split('! Layout bitte prüfen (Schriften).').length, 2, 'the summary shows the layout hint, the messages do not repeat it');
  assert.match(t, /Positionen.*Menge/s);
  const karte = text(fertigInhalt(fertig));
  assert.match(karte, /^Rechnung 7\.docx · aus INPUT verarbeitet/);
  assert.match(karte, /Abgelegt:/);
});

test('run summary: counts, colours, sums; an empty run is a warning with 0,00 €', () => {
  const { fertig, uebersprungen } = laufEintraege();
  const start = new Date(2026, 11, 12, 10, 58, 30);
  const ende = new Date(2026, 11, 12, 10, 59, 1);
  const leer = laufInhalt({ start, ende, eintraege: [uebersprungen] });
  assert.match(leer, /class="card warnRand"/);
  assert.match(text(leer), /! Lauf: 0 von 1 Rechnung verarbeitet, 1 bleibt in INPUT/);
  assert.match(text(leer), /Summe verarbeitet0,00 €/);
  assert.match(text(leer), /✕ nicht verarbeitet, bleibt in INPUT\nRechnungsnummer nicht gefunden\./);

  const zwei = laufInhalt({ start, ende, eintraege: [fertig, uebersprungen] });
  assert.match(text(zwei), /! Lauf: 1 von 2 Rechnungen verarbeitet, 1 bleibt in INPUT/);
  assert.match(text(zwei), /Summe verarbeitet2\.263,98 €/);
  assert.match(text(zwei), /✓ in OUTPUT\n! Layout bitte prüfen\nPrüfbericht: Schreiben nicht möglich/);
  const gut = laufInhalt({ start, ende, eintraege: [fertig] });
  assert.match(gut, /class="card bericht"><h2 class="okT">✓ Lauf: 1 von 1 Rechnung verarbeitet</);

  const seite = laufberichtHtml({ start, ende, eintraege: [fertig, uebersprungen] });
  assert.match(seite, /<title>Prüflauf vom 12\.12\.2026, 10:58:30<\/title>/);
  assert.equal((seite.match(/Zusammenfassung: Die E-Rechnung passt/g) || []).length, 1, 'one card per done entry');
});
