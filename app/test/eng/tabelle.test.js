import { test } from 'node:test';
import assert from 'node:assert/strict';
import './umgebung.js';
import * as G from '../fixtures/generator.js';
import * as ENG from '../../src/eng/index.js';

async function lies(inhalt, profil = null, format = 'docx') {
  const dok = format === 'docx' ? await ENG.oeffne(await G.erzeuge({ inhalt }, 'docx')) : await ENG.oeffneXlsx(await G.erzeuge(inhalt, 'xlsx'));
  const m = dok.typ === 'xlsx' ? ENG.xlsxModell(dok) : ENG.sammle(dok);
  ENG.formateErkennen(m.items.map((i) => i.text).join('\n'));
  return { m, r: ENG.leseTabelle(m, profil) };
}
const linien = (r) => r.f.summen.map((s) => [s.art, s.b.v, ...(s.art === 'ust' ? [s.rate] : [])]);
const kopfTab = (kopf, ...zeilen) => ({ tabelle: [kopf, ...zeilen] });

test('Kopfzeile: Zuordnung der Spalten nach Reihenfolge der Muster', async () => {
  const faelle = [
    [['Pos.', 'Bezeichnung', 'Menge', 'Einheit', 'Einzelpreis', 'Gesamt'], { pos: 0, bez: 1, menge: 2, einheit: 3, preis: 4, netto: 5 }],
    [['Menge', 'Bezeichnung', 'Preis', 'Betrag'], { menge: 0, bez: 1, preis: 2, netto: 3 }],
    [['Item', 'Description', 'Qty', 'Unit Price', 'Amount'], { pos: 0, bez: 1, menge: 2, preis: 3, netto: 4 }],
    [['Item', 'Qty', 'Price', 'Amount'], { bez: 0, menge: 1, preis: 2, netto: 3 }],
    [['lfd. Nr.', 'Tätigkeit', 'Std.', 'Satz', 'MwSt-Satz', 'Gesamtpreis'], { pos: 0, bez: 1, menge: 2, preis: 3, ust: 4, netto: 5 }],
    [['Leistung', 'MwSt-Satz', 'Preis', 'Betrag'], { bez: 0, preis: 1, netto: 3 }],
    [['Art.-Nr.', 'Bezeichnung', 'Menge', 'Einzelpreis', 'Preis'], { bez: 1, menge: 2, preis: 3, netto: 4 }],
    [['Beschreibung', 'Rabatt %', 'Anzahl', 'EP', 'GP'], { bez: 0, rabatt: 1, menge: 2, preis: 3, netto: 4 }],
  ];
  for (const [kopf, map] of faelle) {
    const { r } = await lies([kopfTab(kopf, kopf.map((_, i) => (i === Object.values(map).at(-1) ? '10,00' : 'x')))]);
    assert.deepEqual(r?.tabelle.map, map, kopf.join(' | '));
  }
  for (const kopf of [['Bezeichnung', 'Betrag'], ['Menge', 'Preis', 'Betrag'], ['Pos', 'Bezeichnung', 'Menge']]) {
    assert.equal((await lies([kopfTab(kopf, ['a', '1,00', '1,00'])])).r, null, kopf.join(' | '));
  }
});

test('Kopfzeile: jede Zeile jeder Tabelle ohne Zahlen, die beste gewinnt, das Profil entscheidet vor den Regeln', async () => {
  const { r } = await lies([
    kopfTab(['Rechnung', 'Datum'], ['Bezeichnung', 'Betrag']),
    'Text',
    kopfTab(['Titel'], ['Untertitel'], ['Leistung', 'Menge', 'Betrag'], ['Beratung', '1', '5,00'], ['Summe', '', '5,00']),
    kopfTab(['Nr', 'Leistung', 'Menge', 'Preis', 'Betrag'], ['1', 'später', '1', '2,00', '2,00']),
  ]);
  assert.deepEqual([r.tabelle.ti, r.tabelle.kopf], [2, 0]);
  // the header may stand deep inside a table (one table holding the whole page) ...
  const spaet = await lies([kopfTab(['a'], ['b'], ['c'], ['Leistung', 'Menge', 'Betrag'], ['x', '1', '1,00'])]);
  assert.deepEqual([spaet.r.tabelle.kopf, spaet.r.f.pos.length], [3, 1]);
  // ... but a row that holds figures is never the header
  const zahlen = await lies([kopfTab(['Leistung 2026', 'Menge 3', 'Betrag 1,00'], ['x', '1', '1,00'])]);
  assert.equal(zahlen.r, null);
  const profil = { spalten: { 'leistungsbeschreibung(kurz)': 'bez', lfd: '-', summe: 'netto', stk: 'menge' } };
  const p = await lies([kopfTab(['lfd', 'Leistungsbeschreibung (kurz)', 'Stk', 'Summe'], ['1', 'Wartung', '2', '80,00'])], profil);
  assert.deepEqual(p.r.tabelle.map, { bez: 1, menge: 2, netto: 3 });
  assert.equal(p.r.f.pos[0].menge, 2);
});

test('Positionen: Menge mit Einheit, Einheit aus der Kopfzeile, fehlender Preis oder fehlende Menge', async () => {
  const { r } = await lies([
    kopfTab(['Menge', 'Bezeichnung', 'Preis', 'Betrag'],
      ['2,5 Std.', 'Beratung', '100,00', '250,00'],
      ['3 Stk', 'Kabel', '', '12,30'],
      ['', 'Pauschale', '40,00', '80,00'],
      ['0', 'Kulanz', '', '7,00']),
    'Gesamtbetrag 349,30 €',
  ]);
  assert.deepEqual(r.f.pos.map((p) => [p.menge, p.einheit, p.preis, p.netto, p.mengeTxt]),
    [[2.5, 'Std.', 100, 250, '2,5 Std.'], [3, 'Stk', 4.1, 12.3, '3 Stk'], [2, '', 40, 80, ''], [0, '', 7, 7, '0']]);
  const stunden = await lies([kopfTab(['Tätigkeit', 'Stunden', 'Stundensatz', 'Betrag'], ['Planung', '1,5', '80,00', '120,00']), 'Summe 120,00']);
  assert.deepEqual([stunden.r.f.pos[0].menge, stunden.r.f.pos[0].einheit], [1.5, 'Std.']);
  const tage = await lies([kopfTab(['Leistung', 'Anzahl Tage', 'Tagessatz', 'Betrag'], ['Workshop', '2', '900,00', '1.800,00']), 'Total 1.800,00']);
  assert.deepEqual([tage.r.f.pos[0].menge, tage.r.f.pos[0].einheit, tage.r.f.pos[0].preis], [2, 'Tag', 900]);
  const ohneMenge = await lies([kopfTab(['Pos', 'Leistung', 'Preis', 'Betrag'], ['1', 'Logo', '', '450,00']), 'Gesamt 450,00']);
  assert.deepEqual([ohneMenge.r.f.pos[0].menge, ohneMenge.r.f.pos[0].preis, ohneMenge.r.f.pos[0].zelle], [1, 450, null]);
});

test('Positionen: Tausenderpunkt in Menge oder Preis nur, wenn der Betrag ihn bestätigt; Satz- und Betragsspalte der Steuer', async () => {
  const { r } = await lies([
    kopfTab(['Bezeichnung', 'Menge', 'Einzelpreis', 'MwSt', 'Betrag'],
      ['Flyer', '2.500', '0,12', '19 %', '300,00'],
      ['Folie', '1.5', '10,00', '7', '15,00'],
      ['Maschine', '1', '1.200', '19%', '1.200,00']),
    kopfTab(['Text'], ['x']),
    'Gesamtbetrag 1.515,00 €',
  ]);
  assert.deepEqual(r.f.pos.map((p) => [p.menge, p.preis, p.rate]), [[2500, 0.12, 19], [1.5, 10, 7], [1, 1200, 19]]);
  const betrag = await lies([kopfTab(['Bezeichnung', 'Menge', 'Preis', 'MwSt.', 'Netto'], ['Beratung', '2', '125,00', '47,50', '250,00']), 'Gesamt 297,50']);
  assert.equal(betrag.r.f.pos[0].rate, null);
});

test('Summenzeilen in der Tabelle: Paarung von Bezeichnungen und Beträgen', async () => {
  const { r } = await lies([kopfTab(['Pos.', 'Bezeichnung', 'Menge', 'Preis', 'Gesamt'],
    ['1', 'Beratung', '10', '100,00', '1.000,00'],
    ['', 'zweite Beschreibungszeile ohne Betrag', '', '', ''],
    ['', 'Zwischensumme', '', '', '1.000,00 €'],
    ['', 'USt 19 % auf 1.000,00 €', '', '', '190,00 €'],
    ['', { bl: ['Netto 1.000,00', 'MwSt. 7 % 70,00'] }, '', '', ''],
    ['', 'Gesamtbetrag', '', '', '1.190,00 €'],
    ['', 'Hinweis: Bitte pünktlich zahlen 5,00', '', '', ''],
    ['', 'abzgl. Abschlag 1 (netto 5.000,00 €, brutto 5.950,00 €)', '', '', ''],
    ['', 'Restbetrag', '', '', '-4.760,00 €'])]);
  assert.equal(r.f.pos.length, 1);
  assert.equal(r.f.pos[0].bez, 'Beratung');
  assert.deepEqual(linien(r), [['netto', 1000], ['ust', 190, 19], ['netto', 1000], ['ust', 70, 7], ['brutto', 1190], ['vor', 5950], ['rest', -4760]]);
  assert.equal(r.f.summen[1].label, 'USt 19 % auf 1.000,00 €');
  assert.equal(r.f.summen[5].art0, 'vor');
  assert.deepEqual([r.f.netto.b.v, r.f.brutto.b.v, r.f.vor.length, r.f.rest.b.v], [1000, 1190, 1, -4760]);
  assert.equal(r.f.summen[0].ri, 3);
  assert.equal(r.tStart, 0);
});

test('Summen nach der Tabelle: Zuschlag, Skonto, Steuer, Ende nach dem Gesamtbetrag', async () => {
  const { m, r } = await lies([
    kopfTab(['Bezeichnung', 'Menge', 'Preis', 'Betrag'], ['Ware', '1', '1.000,00', '1.000,00']),
    'Kopfzeile ist kein Teil',
    'Nettobetrag 1.000,00 €',
    'Rabatt 10 % -100,00 €',
    'Nettobetrag nach Rabatt 900,00 €',
    'Versandkosten 4,90 €',
    '2 % Skonto 20,00 €',
    'zzgl. 19 % MwSt. 171,93 €',
    'Gesamtbetrag 1.076,83 €',
    'abzgl. bereits gezahlt 500,00 €',
    'Zahlbar sofort.',
    'Restbetrag 576,83 €',
  ]);
  assert.deepEqual(linien(r), [['netto', 1000], ['abschlag', -100], ['netto', 900], ['zuschlag', 4.9], ['ust', 171.93, 19], ['brutto', 1076.83], ['vor', 500]]);
  assert.deepEqual(r.f.zuab.map((z) => [z.art, z.pct]), [['abschlag', 10], ['zuschlag', NaN]]);
  assert.deepEqual([r.f.netto.b.v, r.f.nettoNach.b.v, r.f.rest], [1000, 900, null]);
  assert.equal(r.tEnd, m.items.find((i) => i.text === '1.000,00' && i.ci === 3).i);
  assert.deepEqual(r.err, []);
});

test('Summen nach der Tabelle: Bezeichnung in einer Zelle nimmt den Betrag rechts daneben; Steuer ohne Satz', async () => {
  const { r } = await lies([
    kopfTab(['Bezeichnung', 'Menge', 'Preis', 'USt', 'Betrag'], ['Ware', '2', '50,00', '7 %', '100,00']),
    kopfTab(['Summe netto', '', '100,00 €'], ['Mehrwertsteuer', 'Hinweis', '7,00 €'], ['Gesamtbetrag inkl. MwSt.', '107,00 €']),
  ]);
  assert.deepEqual(linien(r), [['netto', 100], ['ust', 7, 7], ['brutto', 107]]);
  assert.equal(r.f.summen[1].vp.text, '7,00 €');
});

test('„Gesamtbetrag inkl. MwSt.“ ist der Gesamtbetrag, danach endet die Suche', async () => {
  const { r } = await lies([
    kopfTab(['Bezeichnung', 'Menge', 'Preis', 'Betrag'], ['Ware', '1', '100,00', '100,00']),
    'Nettobetrag 100,00 €', '19 % MwSt. 19,00 €', 'Gesamtbetrag inkl. 19 % MwSt. 119,00 €',
    'Bitte überweisen Sie den Gesamtbetrag abzüglich 2 % Skonto, also 116,62 €.',
  ]);
  assert.deepEqual(linien(r), [['netto', 100], ['ust', 19, 19], ['brutto', 119]]);
});

test('ein bloßes „Summe“ vor Steuer und Gesamtbetrag ist die Nettosumme; allein bleibt es der Gesamtbetrag', async () => {
  const mit = await lies([kopfTab(['Bezeichnung', 'Menge', 'Preis', 'Gesamt'], ['A', '1', '10,00', '10,00'], ['Summe', '', '', '10,00'], ['MwSt. 19 %', '', '', '1,90'], ['Gesamtbetrag', '', '', '11,90'])]);
  assert.deepEqual(linien(mit.r), [['netto', 10], ['ust', 1.9, 19], ['brutto', 11.9]]);
  const allein = await lies([kopfTab(['Bezeichnung', 'Menge', 'Preis', 'Gesamt'], ['A', '1', '10,00', '10,00'], ['Summe', '', '', '10,00']), 'Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.']);
  assert.deepEqual(linien(allein.r), [['brutto', 10]]);
});

test('Fehler: keine Positionen, kein Gesamtbetrag; höchstens 16 Summenzeilen', async () => {
  const leer = await lies([kopfTab(['Bezeichnung', 'Menge', 'Betrag'], ['nur Text', '', '']), 'Gesamtbetrag 0,00 €']);
  assert.deepEqual(leer.r.err, ['In der Positionstabelle wurden keine Positionen erkannt.']);
  const ohne = await lies([kopfTab(['Bezeichnung', 'Menge', 'Betrag'], ['A', '1', '5,00']), 'Netto 5,00 €']);
  assert.deepEqual(ohne.r.err, ['Gesamtbetrag (z. B. „Gesamtbetrag“, „Rechnungsbetrag“, „Brutto“) nicht gefunden.']);
  const viele = await lies([kopfTab(['Bezeichnung', 'Menge', 'Betrag'], ['A', '1', '5,00']), ...Array.from({ length: 40 }, (_, i) => `Zwischensumme ${i},00 €`)]);
  assert.equal(viele.r.f.summen.length, 17);
});

test('Tabellenblatt: Überschrift über mehrere Spalten, Betragszelle, Summen neben dem Betrag', async () => {
  const { r } = await lies({ blaetter: [{ merges: ['B3:C3'], zeilen: [
    ['Rechnung'], [],
    ['Pos', 'Bezeichnung', null, 'Menge', 'Einzelpreis', 'Gesamt'],
    [1, null, 'Text in der zweiten Spalte der Spanne', 2, { v: 5, fmt: '#,##0.00 €' }, { v: 10, fmt: '#,##0.00 €' }],
    [2, 'Zweite', 'Nebentext', 1, { v: 3, fmt: '#,##0.00' }, { v: 3, fmt: '#,##0.00' }],
    [null, null, null, null, 'Summe netto', { v: 13, fmt: '#,##0.00 €' }],
    [null, null, null, null, 'Rechnungsbetrag', { v: 15.47, fmt: '#,##0.00 €' }],
    ['Zahlbar in 14 Tagen, Betrag 15,47 €'],
  ] }] }, null, 'xlsx');
  assert.deepEqual(r.f.pos.map((p) => [p.bez, p.menge, p.preis, p.netto, p.zelle]),
    [['Text in der zweiten Spalte der Spanne', 2, 5, 10, { r: 3, c: 5 }], ['Zweite', 1, 3, 3, { r: 4, c: 5 }]]);
  assert.deepEqual(linien(r), [['netto', 13], ['brutto', 15.47]]);
});

test('Wortschatz: Rabatt oder Zuschlag auf die ganze Rechnung', () => {
  const faelle = [['Rabatt 5 %', 'abschlag'], ['abzgl. Gutschrift auf Rechnung 12', 'abschlag'], ['Discount', 'abschlag'],
    ['Versandkostenpauschale', 'zuschlag'], ['Frachtkosten', 'zuschlag'], ['Handling fee', 'zuschlag'], ['Anfahrt', 'zuschlag'],
    ['3 % Skonto', null], ['Early payment discount', null], ['Zwischensumme nach Rabatt', null], ['Gesamtbetrag', null], ['Beratung', null]];
  for (const [t, art] of faelle) assert.equal(ENG.zuabArt(t), art, t);
});

test('Spalten nach Rechnung: Menge × Preis = Betrag entscheidet, wenn es in jeder Zeile aufgeht, sonst Ablehnung mit der Spalte', async () => {
  const zeilen = (...z) => z.map(([b, m, p, n]) => [b, m, p, n]);
  const std = zeilen(['Beratung', '3', '95,00', '285,00'], ['Workshop', '2,5', '120,00', '300,00'], ['Doku', '4', '80,00', '320,00']);
  const faelle = [
    // misleading words: "gesamt" over the hours
    [['Tätigkeit', 'Std. gesamt', 'Stundensatz', 'Betrag'], std, { bez: 0, menge: 1, preis: 2, netto: 3 }],
    // unknown words everywhere: the description is the column of texts
    [['Was', 'Wie viel', 'Je', 'Zusammen'], std, { bez: 0, menge: 1, preis: 2, netto: 3 }],
    // amount before price, words and numbers agree
    [['Beschreibung', 'Anz.', 'Betrag netto', 'Stückpreis'], zeilen(['Äpfel', '3', '7,50', '2,50'], ['Birnen', '2', '2,50', '1,25']), { bez: 0, menge: 1, netto: 2, preis: 3 }],
    // durations
    [['Datum', 'Tätigkeit', 'Dauer', 'Satz', 'Betrag'], [['03.11.2026', 'Call', '1:30', '90,00', '135,00'], ['04.11.2026', 'Mail', '0:20', '90,00', '30,00']], { bez: 1, menge: 2, preis: 3, netto: 4 }],
  ];
  for (const [kopf, z, map] of faelle) {
    const { r } = await lies([kopfTab(kopf, ...z), 'Gesamtbetrag 9,99 €']);
    assert.deepEqual([r?.tabelle.map, r?.err], [map, []], kopf.join(' | '));
  }
  const dauer = (await lies([kopfTab(faelle[3][0], ...faelle[3][1])])).r;
  assert.deepEqual(dauer.f.pos.map((p) => [p.menge, p.einheit]), [[1.5, 'Std.'], [0.3333, 'Std.']]);
  // one row off by a cent: the words say amount, the numbers quantity, and they do not fit every row
  const aus = std.map((z, i) => (i === 2 ? [...z.slice(0, 3), '320,01'] : z));
  const { r } = await lies([kopfTab(['Tätigkeit', 'Std. gesamt', 'Stundensatz', 'Betrag'], ...aus), 'Gesamtbetrag 9,99 €']);
  assert.equal(r.err[0], 'Spalte „Std. gesamt“: Die Überschrift nennt den Betrag der Position, die Zahlen sprechen für die Menge, aber Menge × Preis = Betrag geht in Zeile 4 der Tabelle nicht auf. Bitte Spaltenüberschriften und Beträge prüfen.');
  // two rows of five off: still a contradiction the numbers do not settle
  const fuenf = [...std, ['Test', '2', '50,00', '100,00'], ['Abnahme', '1,5', '60,00', '90,00']].map((z, i) => (i === 1 || i === 4 ? [...z.slice(0, 3), '1,00'] : z));
  const zwei = await lies([kopfTab(['Tätigkeit', 'Std. gesamt', 'Stundensatz', 'Betrag'], ...fuenf), 'Gesamtbetrag 9,99 €']);
  assert.match(zwei.r.err[0], /^Spalte „Std\. gesamt“: .* in Zeile 3 der Tabelle nicht auf/);
  // words that fit all rows but one stay: the position's own check names the row then
  const richtig = await lies([kopfTab(['Tätigkeit', 'Menge', 'Preis', 'Betrag'], ...aus), 'Gesamtbetrag 9,99 €']);
  assert.deepEqual([richtig.r.tabelle.map, richtig.r.err], [{ bez: 0, menge: 1, preis: 2, netto: 3 }, []]);
});

test('Summen nach Wert: ein unbekanntes Wort zählt, wenn der Betrag genau die Summe ist; ein Cent daneben bleibt streng', async () => {
  const t = kopfTab(['Bezeichnung', 'Menge', 'Preis', 'Betrag'], ['Ware', '1', '1.000,00', '1.000,00'], ['Mehr', '2', '50,00', '100,00']);
  const faelle = [
    [['Positionen insgesamt: 1.100,00 €', 'zzgl. 19 %: 209,00 €', 'Ihr Betrag: 1.309,00 €'], [['netto', 1100], ['ust', 209, 19], ['brutto', 1309]]],
    [['Total excl. VAT 1.100,00 €', 'VAT 19 % 209,00 €', 'Total 1.309,00 €'], [['netto', 1100], ['ust', 209, 19], ['brutto', 1309]]],
    [['Leistungen gesamt 1.100,00 €', 'MwSt. 19 % 209,00 €', 'Rechnungsbetrag 1.309,00 €'], [['netto', 1100], ['ust', 209, 19], ['brutto', 1309]]],
    // a cash discount is never a sum, whatever its amount
    [['Nettobetrag 1.100,00 €', '2 % Skonto 22,00 €', 'zzgl. 19 % MwSt. 209,00 €', 'Gesamtbetrag 1.309,00 €'], [['netto', 1100], ['ust', 209, 19], ['brutto', 1309]]],
    // one cent off: no line by value, the total word stays the total (and the recomputation refuses)
    [['Leistungen gesamt 1.100,01 €', 'zzgl. 19 %: 209,00 €', 'Rechnungsbetrag 1.309,00 €'], [['brutto', 1100.01]]],
    [['Positionen 1.100,01 €', 'Rechnungsbetrag 1.309,00 €'], [['brutto', 1309]]],
  ];
  for (const [nach, soll] of faelle) assert.deepEqual(linien((await lies([t, ...nach])).r), soll, nach.join(' / '));
  // in the table: a row "Auftragswert" without quantity and price is the net, not a position
  const { r } = await lies([kopfTab(['Bezeichnung', 'Menge', 'Preis', 'Betrag'], ['Ware', '1', '1.000,00', '1.000,00'], ['Mehr', '2', '50,00', '100,00'],
    ['Auftragswert', '', '', '1.100,00'], ['', '', 'Steueranteil 19 %', '209,00'], ['', '', 'Endsumme', '1.309,00'])]);
  assert.deepEqual([r.f.pos.length, linien(r)], [2, [['netto', 1100], ['ust', 209, 19], ['brutto', 1309]]]);
});

test('Summen nebeneinander: eine Zeile „Net | VAT 19 % | Gross“ über ihren Beträgen', async () => {
  const { r } = await lies([
    kopfTab(['Description', 'Quantity', 'Price', 'Amount'], ['Photos', '30', '22,00', '660,00']),
    kopfTab(['Net', 'VAT 19 %', 'Gross'], ['660,00 €', '125,40 €', '785,40 €']),
    'Please pay by 19.12.2026.',
  ]);
  assert.deepEqual(linien(r), [['netto', 660], ['ust', 125.4, 19], ['brutto', 785.4]]);
});

test('Nur Bezeichnung und Betrag: eine Positionstabelle erst, wenn ihre Beträge genau den gedruckten Nettobetrag ergeben', async () => {
  const t = (b2) => kopfTab(['Leistung', 'Zeitraum', 'Betrag'], ['Hosting', 'November 2026', '29,00 €'], ['Domain', 'November 2026', b2]);
  const gut = (await lies([t('1,50 €'), 'Nettobetrag 30,50 €', 'MwSt. 19 % 5,80 €', 'Gesamtbetrag 36,30 €'])).r;
  assert.deepEqual([gut.tabelle.map, gut.f.pos.map((p) => [p.menge, p.netto]), gut.err], [{ bez: 0, netto: 2 }, [[1, 29], [1, 1.5]], []]);
  // one cent off, or no net line to check against: not taken for a positions table
  assert.equal((await lies([t('1,51 €'), 'Nettobetrag 30,50 €', 'MwSt. 19 % 5,80 €', 'Gesamtbetrag 36,30 €'])).r, null);
  assert.equal((await lies([t('1,50 €'), 'MwSt. 19 % 5,80 €', 'Gesamtbetrag 36,30 €'])).r, null);
  // "Preis" over the line amounts, "Umfang" with its unit as the quantity
  const u = (await lies([kopfTab(['Nr.', 'Leistung', 'Umfang', 'Preis'], ['1', 'Beratung', '5 Std.', '550,00 €'], ['2', 'Schulung', '1 Tag', '640,00 €']),
    'Nettobetrag 1.190,00 €', 'MwSt. 19 % 226,10 €', 'Gesamtbetrag 1.416,10 €'])).r;
  assert.deepEqual([u.tabelle.map, u.f.pos.map((p) => [p.menge, p.einheit, p.preis, p.netto])],
    [{ pos: 0, bez: 1, netto: 3, menge: 2 }, [[5, 'Std.', 110, 550], [1, 'Tag', 640, 640]]]);
});

test('Steuerzeilen mit Satz vor dem Betrag: „zzgl. 19 USt:“ und „inkl. 19 % MwSt.:“ unter dem Gesamtbetrag nach Wert, ein Cent daneben bleibt streng', async () => {
  const kopf = ['Bezeichnung', 'Menge', 'Preis', 'Betrag'];
  const pos = [['Ware', '1', '1.000,00', '1.000,00'], ['Mehr', '2', '50,00', '100,00']];
  const t = kopfTab(kopf, ...pos);
  const absaetze = [
    [['Nettobetrag: 1.100,00 €', 'zzgl. 19 % USt: 209,00 €', 'Gesamtbetrag: 1.309,00 €'], [['netto', 1100], ['ust', 209, 19], ['brutto', 1309]]],
    [['Summe: 1.100,00 €', 'plus 19% VAT: 209,00 €', 'Total: 1.309,00 €'], [['netto', 1100], ['ust', 209, 19], ['brutto', 1309]]],
    // the rate without "%": the number of the label that gives the amount exactly
    [['Nettobetrag: 1.100,00 €', 'zzgl. 19 USt: 209,00 €', 'Gesamtbetrag: 1.309,00 €'], [['netto', 1100], ['ust', 209, 19], ['brutto', 1309]]],
    [['Netto 1.100,00 €', 'zzgl. MwSt. 19: 209,00 €', 'Brutto 1.309,00 €'], [['netto', 1100], ['ust', 209, 19], ['brutto', 1309]]],
    [['Nettobetrag: 1.100,00 €', 'zzgl. 19 USt: 209,01 €', 'Gesamtbetrag: 1.309,01 €'], [['netto', 1100], ['ust', 209.01, NaN], ['brutto', 1309.01]]],
    [['Nettobetrag: 1.100,00 €', 'zzgl. MwSt. 7: 209,00 €', 'Gesamtbetrag: 1.309,00 €'], [['netto', 1100], ['ust', 209, NaN], ['brutto', 1309]]],
    // the tax the total holds, under it
    [['Gesamtbetrag: 1.309,00 €', 'inkl. 19 % MwSt.: 209,00 €'], [['brutto', 1309], ['ust', 209, 19]]],
    [['Total: 1.309,00 €', 'incl. 19 VAT: 209,00 €'], [['brutto', 1309], ['ust', 209, 19]]],
    [['Rechnungsbetrag 1.309,00 €', 'darin enthalten 19 % USt: 209,00 €', 'Vielen Dank!'], [['brutto', 1309], ['ust', 209, 19]]],
    [['Gesamtbetrag: 1.309,01 €', 'inkl. 19 % MwSt.: 209,01 €'], [['brutto', 1309.01]]],
    // gross prices: the total holds 19/119 of itself, never 19 % of the positions
    [['Rechnungsbetrag: 1.100,00 €', 'inkl. 19 % MwSt.: 175,63 €'], [['brutto', 1100]]],
    // a tax line above the total: the one under it is a repetition, not a second tax
    [['Nettobetrag: 1.100,00 €', 'zzgl. 19 % USt: 209,00 €', 'Gesamtbetrag: 1.309,00 €', 'inkl. 19 % MwSt.: 209,00 €'], [['netto', 1100], ['ust', 209, 19], ['brutto', 1309]]],
  ];
  for (const [nach, soll] of absaetze) assert.deepEqual(linien((await lies([t, ...nach])).r), soll, nach.join(' / '));
  const zeilen = [
    [[['', '', 'zzgl. 19 USt:', '209,00 €'], ['', '', 'Gesamt:', '1.309,00 €']], [['ust', 209, 19], ['brutto', 1309]]],
    [[['', 'Gesamtbetrag:', '', '1.309,00 €'], ['', 'inkl. 19 % MwSt.:', '', '209,00 €']], [['brutto', 1309], ['ust', 209, 19]]],
    [[['', 'Gesamtbetrag:', '', '1.309,00 €'], ['', 'inkl. 19 % MwSt.: 209,00 €', '', '']], [['brutto', 1309], ['ust', 209, 19]]],
    [[['', 'Gesamtbetrag:', '', '1.309,00 €'], ['', 'inkl. 19 % MwSt.:', '', '209,01 €']], [['brutto', 1309]]],
  ];
  for (const [summen, soll] of zeilen) assert.deepEqual(linien((await lies([kopfTab(kopf, ...pos, ...summen)])).r), soll, JSON.stringify(summen));
});

test('Summen nebeneinander in der Positionstabelle: Wörter über ihren Beträgen, oder Wort und Betrag abwechselnd in einer Zeile', async () => {
  const kopf = ['Menge', 'Bezeichnung', 'Preis', 'Betrag'];
  const pos = [['2', 'Ware', '450,00', '900,00']];
  const faelle = [
    [[['Netto', 'MwSt. 19 %', '', 'Brutto'], ['900,00 €', '171,00 €', '', '1.071,00 €']], [['netto', 900], ['ust', 171, 19], ['brutto', 1071]]],
    [[['', 'Netto', 'MwSt. 19 %', 'Gesamt'], ['', '900,00', '171,00', '1.071,00']], [['netto', 900], ['ust', 171, 19], ['brutto', 1071]]],
    [[['Netto:', '900,00 €', 'MwSt. 19 %:', '171,00 €'], ['', '', 'Gesamt:', '1.071,00 €']], [['netto', 900], ['ust', 171, 19], ['brutto', 1071]]],
    // a cent off is read as printed, and the recomputation refuses it
    [[['Netto', 'MwSt. 19 %', '', 'Brutto'], ['900,00 €', '171,01 €', '', '1.071,01 €']], [['netto', 900], ['ust', 171.01, 19], ['brutto', 1071.01]]],
    // a word that names no sum, or an amount without its word: no totals row
    [[['Netto', 'Hinweis', '', 'Brutto'], ['900,00 €', '171,00 €', '', '1.071,00 €']], []],
    [[['Netto', 'MwSt. 19 %', '', ''], ['900,00 €', '171,00 €', '', '1.071,00 €']], []],
  ];
  for (const [summen, soll] of faelle) {
    const { r } = await lies([kopfTab(kopf, ...pos, ...summen)]);
    assert.deepEqual(linien(r), soll, JSON.stringify(summen));
    if (soll.length) assert.deepEqual([r.f.pos.length, r.err], [1, []]);
    else assert.ok(r.err.includes(ENG.FEHLER_KEIN_GESAMT), JSON.stringify(summen));
  }
  // the same in a sheet
  const geld = (v) => ({ v, fmt: '#,##0.00 €' });
  const { r } = await lies({ blaetter: [{ zeilen: [kopf, [2, 'Ware', geld(450), geld(900)], [], ['Netto', 'MwSt. 19 %', null, 'Brutto'], [geld(900), geld(171), null, geld(1071)]] }] }, null, 'xlsx');
  assert.deepEqual([r.f.pos.length, linien(r)], [1, [['netto', 900], ['ust', 171, 19], ['brutto', 1071]]]);
});

test('Abschnitte mit Zwischensummen in der Tabelle: genau die Positionen seit der vorigen, dann keine Summen der Rechnung', async () => {
  const kopf = ['Menge', 'Bezeichnung', 'Einzelpreis', 'Gesamt'];
  const tabelle = (z1, z2) => kopfTab(kopf, ['', 'Material', '', ''], ['2', 'Armatur', '189,00', '378,00'], ['4', 'Eckventil', '12,50', '50,00'],
    ['', 'Zwischensumme Material', '', z1], ['', 'Arbeitslohn', '', ''], ['5', 'Monteur', '68,00', '340,00'], ['5', 'Helfer', '45,00', '225,00'],
    ...(z2 ? [['', 'Zwischensumme Arbeitslohn', '', z2]] : []));
  const nach = ['Nettobetrag 993,00 €', 'MwSt. 19 % 188,67 €', 'Gesamtbetrag 1.181,67 €'];
  const faelle = [
    [tabelle('428,00', '565,00'), [['netto', 993], ['ust', 188.67, 19], ['brutto', 1181.67]]],
    [tabelle('428,00', null), [['netto', 993], ['ust', 188.67, 19], ['brutto', 1181.67]]],
    // a cent off: the subtotals stay sums, and the net of the document is the first one (refused later)
    [tabelle('428,01', '565,00'), [['netto', 428.01], ['netto', 565], ['netto', 993], ['ust', 188.67, 19], ['brutto', 1181.67]]],
  ];
  for (const [t, soll] of faelle) {
    const { r } = await lies([t, ...nach]);
    assert.deepEqual([r.f.pos.length, linien(r)], [4, soll]);
  }
  // one subtotal under all positions is the net
  const { r } = await lies([kopfTab(kopf, ['2', 'Armatur', '189,00', '378,00'], ['', 'Zwischensumme', '', '378,00']), 'MwSt. 19 % 71,82 €', 'Gesamtbetrag 449,82 €']);
  assert.deepEqual(linien(r), [['netto', 378], ['ust', 71.82, 19], ['brutto', 449.82]]);
});
