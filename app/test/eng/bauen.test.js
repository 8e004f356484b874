// Building the invoice record and recomputing it against the printed figures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { einheitNorm, rabattAus, grundAus, zerlegeAdresse, zuRechnung, nachrechnen, W_FAELLIG } from '../../src/eng/bauen.js';
import { formateErkennen, setzeFormate } from '../../src/eng/notation.js';

// A sum line as the totals reader gives it.
const summe = (label, v, extra = {}) => ({ label, b: { v }, ...extra });

test('unit names', () => {
  const faelle = [
    ['Std', 'Std.'], [' Stunden ', 'Std.'], ['h', 'Std.'], ['HRS.', 'Std.'], ['Personentage', 'PT'], ['man days', 'PT'],
    ['Tage', 'Tag'], ['months', 'Monat'], ['Stück', 'Stk.'], ['pcs', 'Stk.'], ['each', 'Stk.'], ['lump  sum', 'Pausch.'],
    ['Pauschale', 'Pausch.'], ['km', 'km'], ['', 'Einheit'], ['m²', 'm²'], ['Liter', 'Liter'],
  ];
  for (const [t, n] of faelle) assert.equal(einheitNorm(t), n, t);
});

test('discount of a position: percent, amount, fraction, and what does not fit', () => {
  formateErkennen('');
  const p = (rabattTxt, netto, extra = {}) => ({ menge: 1, preis: 200, netto, rabattTxt, ...extra });
  const faelle = [
    [p('10 %', 180), { prozent: 10, betrag: 20, passt: true }],
    [p('10', 180, { rabattKopf: 'Rabatt %' }), { prozent: 10, betrag: 20, passt: true }],
    [p('20,00', 180), { prozent: null, betrag: 20, passt: true }],
    [p('10', 180), { prozent: 10, betrag: 20, passt: true }],
    [p('0,1', 180), { prozent: 10, betrag: 20, passt: true }],
    [p('−10 %', 180), { prozent: 10, betrag: 20, passt: true }],
    [p('10 %', 200), { prozent: 10, betrag: 20, passt: false }],
    [p('15', 200), { prozent: null, betrag: 15, passt: false }],
  ];
  for (const [pos, erwartet] of faelle) {
    const r = rabattAus(pos);
    for (const [k, v] of Object.entries(erwartet)) assert.equal(r[k], v, pos.rabattTxt + ' ' + k);
    assert.equal(r.basis, 200);
  }
  assert.equal(rabattAus(p('', 200)), undefined);
  assert.equal(rabattAus(p('0 %', 200)), undefined);
  assert.equal(rabattAus(p('ohne', 200)), undefined);
});

test('reason of an allowance or charge', () => {
  const faelle = [
    ['abzgl. 10 % Rabatt:', false, 'Rabatt'], ['zzgl. Versandkosten', true, 'Versandkosten'],
    ['Nachlass (5 %)', false, 'Nachlass'], ['- 3 %', false, 'Rabatt'], ['+ 2,5 % ', true, 'Zuschlag'],
    ['Treuerabatt auf die Positionen:', false, 'Treuerabatt Positionen'],
  ];
  for (const [label, zu, grund] of faelle) assert.equal(grundAus(label, zu), grund, label);
});

test('address lines into fields', () => {
  const faelle = [
    [['Testkunde GmbH', 'Abteilung Einkauf', 'Teststraße 12', '12345 Teststadt'],
      { name: 'Testkunde GmbH', zusatz: 'Abteilung Einkauf', strasse: 'Teststraße 12', plz: '12345', ort: 'Teststadt', land: 'DE' }],
    [['Acme Ltd', '1 High Street', 'SW1A 1AA London', 'United Kingdom'],
      { name: 'Acme Ltd', zusatz: '', strasse: '1 High Street', plz: 'SW1A 1AA', ort: 'London', land: 'GB' }],
    [['Acme Ltd', '1 High Street', 'London SW1A 1AA', 'UK'],
      { name: 'Acme Ltd', zusatz: '', strasse: '1 High Street', plz: 'SW1A 1AA', ort: 'London', land: 'GB' }],
    [['Example Inc.', '500 Market Street, Suite 10', 'San Francisco, CA 94105', 'USA'],
      { name: 'Example Inc.', zusatz: '', strasse: '500 Market Street, Suite 10', plz: '94105', ort: 'San Francisco, CA', land: 'US' }],
    [['Kunde AG', 'Kundenweg 5', 'D-10115 Berlin'],
      { name: 'Kunde AG', zusatz: '', strasse: 'Kundenweg 5', plz: '10115', ort: 'Berlin', land: 'DE' }],
    [['Wiener Firma', 'Ring 1', 'A-1010 Wien', 'Österreich'],
      { name: 'Wiener Firma', zusatz: '', strasse: 'Ring 1', plz: '1010', ort: 'Wien', land: 'AT' }],
    [['Bedrijf BV', 'Kade 3', '1012 AB Amsterdam', 'Niederlande'],
      { name: 'Bedrijf BV', zusatz: '', strasse: 'Kade 3', plz: '1012 AB', ort: 'Amsterdam', land: 'NL' }],
    [['Kunde AG', 'Kundenweg 5', '20095 Hamburg', 'USt-IdNr.: DE123456789'],
      { name: 'Kunde AG', zusatz: '', strasse: 'Kundenweg 5', plz: '20095', ort: 'Hamburg', land: 'DE' }],
    [['Kurhaus GmbH', 'Am Kurpark 1', '97688 BAD KISSINGEN'],
      { name: 'Kurhaus GmbH', zusatz: '', strasse: 'Am Kurpark 1', plz: '97688', ort: 'BAD KISSINGEN', land: 'DE' }],
    [['Kurhaus GmbH', 'Am Kurpark 1', 'D-97688 BAD KISSINGEN'],
      { name: 'Kurhaus GmbH', zusatz: '', strasse: 'Am Kurpark 1', plz: '97688', ort: 'BAD KISSINGEN', land: 'DE' }],
    [['Nur Name'], { name: 'Nur Name', zusatz: '', strasse: '', plz: '', ort: '', land: 'DE' }],
    // The salutation word is how the letter addresses the buyer, not the buyer's name.
    [['Herrn Klaus Schmidt', 'Rosenweg 14', '81245 München'],
      { name: 'Klaus Schmidt', zusatz: '', strasse: 'Rosenweg 14', plz: '81245', ort: 'München', land: 'DE' }],
    [['Herrn', 'Klaus Schmidt', 'Rosenweg 14', '81245 München'],
      { name: 'Klaus Schmidt', zusatz: '', strasse: 'Rosenweg 14', plz: '81245', ort: 'München', land: 'DE' }],
    [['Mrs. Jane Smith', 'Acme Ltd', '1 High Street', 'SW1A 1AA London', 'United Kingdom'],
      { name: 'Jane Smith', zusatz: 'Acme Ltd', strasse: '1 High Street', plz: 'SW1A 1AA', ort: 'London', land: 'GB' }],
    [['Frankreich', 'Paris'], { name: 'Frankreich', zusatz: '', strasse: 'Paris', plz: '', ort: '', land: 'DE' }],
  ];
  for (const [zeilen, erwartet] of faelle) assert.deepEqual(zerlegeAdresse(zeilen), erwartet, zeilen.join(' / '));
});

test('buyer name: the salutation word in front goes, titles and names that only look like one stay', () => {
  const name = (erste) => zerlegeAdresse([erste, 'Rosenweg 14', '81245 München']).name;
  const faelle = [
    ['Herrn Klaus Schmidt', 'Klaus Schmidt'], ['Herr Klaus Schmidt', 'Klaus Schmidt'], ['HERRN KLAUS SCHMIDT', 'KLAUS SCHMIDT'],
    ['Frau Dr. Anna Berg', 'Dr. Anna Berg'], ['Herrn Prof. Dr. Klaus Schmidt', 'Prof. Dr. Klaus Schmidt'], ['Familie Wolf', 'Familie Wolf'],
    ['Mr John Smith', 'John Smith'], ['Mr. John Smith', 'John Smith'], ['Mrs Jane Smith', 'Jane Smith'], ['Ms. Jane Smith', 'Jane Smith'],
    ['MR. JOHN SMITH', 'JOHN SMITH'], ['Herrn   Klaus Schmidt', 'Klaus Schmidt'],
    // A word that only begins like a salutation, or a name in capitals without the dot.
    ['Herrmann GmbH', 'Herrmann GmbH'], ['Frauenarztpraxis Dr. Berg', 'Frauenarztpraxis Dr. Berg'], ['MS Software', 'MS Software'],
    ['MR Elektro', 'MR Elektro'], ['Mr.John Smith', 'Mr.John Smith'],
    // Two people, a title without a name, a company that carries the word.
    ['Herrn und Frau Schmidt', 'Herrn und Frau Schmidt'], ['Mr & Mrs Smith', 'Mr & Mrs Smith'], ['Herrn Dr.', 'Herrn Dr.'],
    ['Frau Holle GmbH', 'Frau Holle GmbH'],
  ];
  for (const [erste, erwartet] of faelle) assert.equal(name(erste), erwartet, erste);
});

// A recognition result in the shape the recogniser gives.
function erkennung(f) {
  return { f: { pos: [], summen: [], zuab: [], ust: [], vor: [], skonto: [], ...f }, err: [], warn: [] };
}
const position = (menge, preis, netto, extra = {}) => ({ menge, preis, netto, bez: 'Leistung', einheit: 'Std', ...extra });

test('zuRechnung: fields, positions, prepayments, payment text and due date', () => {
  setzeFormate({ zf: 'de', df: 'dmy' });
  const erk = erkennung({
    nr: { value: '2026-17' }, datum: { value: '05.12.2026' }, kdnr: { value: 'K-1' }, typ: '877',
    von: { iso: '2026-11-01' }, bis: { iso: '2026-11-30' },
    pos: [position(2.5, 120, 300, { bez: 'Montage\nBestellung: PO-4711', rate: 19 }),
      position(1, 50, 45, { rabattTxt: '10 %', einheit: '' })],
    zuab: [{ art: 'zuschlag', label: 'zzgl. Versandkosten', b: { v: 4.9 }, pct: NaN }],
    vor: [{ label: '1. Abschlag vom 01.10.2026:', b: { v: -1000 } }, { label: '2. Abschlag', b: { v: 500.5 } }],
    zahltext: { text: 'Bitte überweisen Sie den Betrag innerhalb von 14 Tagen auf unser Konto:' },
    zahlsatz: 'Bitte überweisen Sie den Betrag innerhalb von 14 Tagen auf unser Konto:',
    faelligTage: 14, skonto: [{ prozent: 2, tage: 10, netto: null }], steuerfall: null,
  });
  const inv = zuRechnung(erk);
  assert.equal(inv.nr, '2026-17');
  assert.equal(inv.datum, '2026-12-05');
  assert.equal(inv.typ, '877');
  assert.equal(inv.bestellnr, 'PO-4711');
  assert.equal(inv.faellig, '2026-12-19');
  assert.equal(inv.zahltextPlain, 'Bitte überweisen Sie den Betrag innerhalb von 14 Tagen.');
  assert.deepEqual(inv.positionen[0], { menge: '2,5', einheit: 'Std.', bezeichnung: 'Montage\nBestellung: PO-4711', preis: '120', nettoDoc: 300, ust: 19 });
  assert.equal(inv.positionen[1].einheit, 'Einheit');
  assert.equal(inv.positionen[1].rabatt.passt, true);
  assert.deepEqual(inv.zuab, [{ zuschlag: true, prozent: null, betrag: 4.9, grund: 'Versandkosten', label: 'zzgl. Versandkosten' }]);
  assert.equal(inv.vorausbezahlt, 1500.5);
  assert.equal(inv.vorausText, '1. Abschlag vom 01.10.2026 1.000,00 EUR; 2. Abschlag 500,50 EUR.');
  assert.deepEqual(inv.skonto, [{ tage: 10, prozent: 2 }]);
  assert.deepEqual(erk.warn, []);
});

test('zuRechnung: an order number from a description needs a digit', () => {
  setzeFormate({ zf: 'de', df: 'dmy' });
  const faelle = [
    ['Montage laut Bestellung: PO-4711', 'PO-4711'],
    ['Bestellnr. 4500012345 vom 01.12.2026', '4500012345'],
    ['Lieferung gemäß Bestellung vom 12.11.2026', ''],
    ['Bestellung Büromaterial', ''],
    ['Bestellung 12.11.2026', ''],
    ['Bestellung Nr. 778-A', '778-A'],
  ];
  for (const [bez, nr] of faelle) {
    const inv = zuRechnung(erkennung({ nr: { value: '1' }, datum: { value: '05.12.2026' }, faelligTage: 14, pos: [position(1, 10, 10, { bez })] }));
    assert.equal(inv.bestellnr, nr, bez);
  }
});

test('zuRechnung: due date from a net term, from nothing (with the warning), and the payment sentence', () => {
  setzeFormate({ zf: 'en', df: 'mdy' });
  const netz = erkennung({ nr: { value: '1' }, datum: { value: '12/05/2026' }, skonto: [{ prozent: 2, tage: 10, netto: 30 }] });
  const a = zuRechnung(netz);
  assert.equal(a.datum, '2026-12-05');
  assert.equal(a.faellig, '2027-01-04');
  assert.equal(a.zahltextPlain, '');
  assert.deepEqual(netz.warn, []);
  const faellig = erkennung({ nr: { value: '1' }, datum: { value: '12/05/2026' }, faellig: { iso: '2026-12-20' } });
  assert.equal(zuRechnung(faellig).zahltextPlain, 'Payable by 20.12.2026.');
  setzeFormate({ zf: 'de', df: 'dmy' });
  const nichts = erkennung({ nr: { value: '1' }, datum: { value: '05.12.2026' } });
  assert.equal(zuRechnung(nichts).faellig, '2026-12-19');
  assert.deepEqual(nichts.warn, [W_FAELLIG]);
  const ohneDatum = erkennung({ nr: { value: '1' } });
  const c = zuRechnung(ohneDatum);
  assert.equal(c.datum, null);
  assert.equal(c.faellig, '');
  assert.deepEqual(ohneDatum.warn, [W_FAELLIG]);
});

// Builds the record from positions and sum lines and recomputes it.
function rechne(f, typ = 'inland', anpassen) {
  setzeFormate({ zf: 'de', df: 'dmy' });
  const erk = erkennung({ nr: { value: '1' }, datum: { value: '05.12.2026' }, ...f });
  const inv = zuRechnung(erk);
  if (anpassen) anpassen(inv);
  return { fehler: nachrechnen(inv, erk, typ), inv };
}

test('positions: 2 × 950,00 passes; a cent off names both figures; the discount column', () => {
  const gut = rechne({ pos: [position(2, 950, 1900)], netto: summe('Netto', 1900), ust: [summe('MwSt. 19 %', 361, { rate: 19 })], brutto: summe('Gesamt', 2261) });
  assert.deepEqual(gut.fehler, []);
  assert.equal(gut.inv.positionen[0].ust, 19);
  assert.equal(gut.inv.empfaengerTyp, 'inland');
  const falsch = rechne({ pos: [position(2, 950, 1900.01)], ust: [summe('MwSt. 19 %', 361, { rate: 19 })] });
  assert.deepEqual(falsch.fehler, ['Position 1: 2 × 950,00 € = 1.900,00 €, im Dokument steht 1.900,01 €.']);
  const nichtAbgezogen = rechne({ pos: [position(1, 200, 200, { rabattTxt: '10 %' })], ust: [summe('USt 19 %', 38, { rate: 19 })] });
  assert.deepEqual(nichtAbgezogen.fehler, ['Position 1: In der Spalte Rabatt steht „10 %“, der Gesamtpreis der Position (200,00 €) enthält den Rabatt aber nicht. Entweder den Rabatt im Gesamtpreis abziehen (Formel anpassen) oder die Rabatt-Angabe entfernen.']);
  const mitRabatt = rechne({ pos: [position(1, 200, 170, { rabattTxt: '10 %' }), position(3, 12.3456, 30, { rabattTxt: '5,00' })] });
  assert.deepEqual(mitRabatt.fehler.slice(0, 2), [
    'Position 1: 1 × 200,00 € − Rabatt 10 % = 180,00 €, im Dokument steht 170,00 €.',
    'Position 2: 3 × 12,3456 € − Rabatt 5,00 € = 32,04 €, im Dokument steht 30,00 €.',
  ]);
});

test('net total, VAT lines, grand total and amount due', () => {
  const basis = { pos: [position(2, 950, 1900), position(6.5, 119.99, 779.94)] };
  const ust = [summe('MwSt. 19 %', 509.19, { rate: 19 })];
  assert.deepEqual(rechne({ ...basis, netto: summe('Netto', 2679.94), ust, brutto: summe('Gesamt', 3189.13) }).fehler, []);
  assert.deepEqual(rechne({ ...basis, netto: summe('Netto', 2679.95), ust, brutto: summe('Gesamt', 3189.13) }).fehler,
    ['Summe der Positionen 2.679,94 € ≠ Nettobetrag im Dokument 2.679,95 €.']);
  assert.deepEqual(rechne({ ...basis, ust: [summe('MwSt. 19 %', 509.2, { rate: 19 })], brutto: summe('Gesamt', 3189.14) }).fehler,
    ['MwSt. 19 %: berechnet 509,19 €, im Dokument 509,20 €.', 'Gesamtbetrag: berechnet 3.189,13 €, im Dokument 3.189,14 €.']);
  const schluss = rechne({ ...basis, ust, brutto: summe('Gesamtbetrag', 2189.13), vor: [summe('Abschlag 1', 1000)], rest: summe('Restbetrag', 2189.13) });
  assert.deepEqual(schluss.fehler, ['Gesamtbetrag: berechnet 3.189,13 €, im Dokument 2.189,13 €. Für Schlussrechnungen gilt: erst den vollen Rechnungsbetrag (netto + Umsatzsteuer) ausweisen, dann die bereits gezahlten Abschläge brutto abziehen.']);
  const rest = rechne({ ...basis, ust, brutto: summe('Gesamtbetrag', 3189.13), vor: [summe('Abschlag 1', -1000)], rest: summe('Noch zu zahlen', -2189.14) });
  assert.deepEqual(rest.fehler, ['Noch zu zahlen: 3.189,13 € − bereits gezahlt 1.000,00 € = 2.189,13 €, im Dokument 2.189,14 €.']);
  const zuViel = rechne({ pos: [position(1, 100, 100)], ust: [summe('USt 19 %', 19, { rate: 19 })], brutto: summe('Gesamt', 119), vor: [summe('Anzahlung', 200)] });
  assert.deepEqual(zuViel.fehler, ['Die bereits gezahlten Beträge (200,00 €) sind höher als der Rechnungsbetrag (119,00 €). Bitte die Schlussrechnung prüfen.']);
});

test('VAT rate: missing, 0 % at home, small business, intra-Community supply, other recipients', () => {
  const pos = [position(1, 100, 100)];
  assert.deepEqual(rechne({ pos }).fehler, ['Kein Umsatzsteuersatz gefunden (z. B. „MwSt. 19 %“ im Summenblock oder eine Spalte „USt“).']);
  assert.deepEqual(rechne({ pos, ust: [summe('USt 0 %', 0, { rate: 0 })] }).fehler,
    ['0 % Umsatzsteuer bei einem inländischen Empfänger: Auf der Rechnung fehlt der Grund. Bei steuerfreien Umsätzen z. B. „Steuerfrei nach § 4 Nr. 14 UStG“, bei Kleinunternehmern „Gemäß § 19 UStG wird keine Umsatzsteuer berechnet“.']);
  const ku = rechne({ pos, steuerfall: 'kleinunternehmer', ust: [summe('MwSt. 19 %', 19, { rate: 19 })] });
  assert.deepEqual(ku.fehler, ['Kleinunternehmer (§ 19 UStG): Auf der Rechnung darf keine Umsatzsteuer ausgewiesen sein. Sonst wird sie trotzdem geschuldet (§ 14c UStG).']);
  const kuGut = rechne({ pos, steuerfall: 'kleinunternehmer', brutto: summe('Gesamt', 100) });
  assert.deepEqual(kuGut.fehler, []);
  assert.equal(kuGut.inv.positionen[0].ust, 0);
  assert.deepEqual(rechne({ pos, steuerfall: 'igl', ust: [summe('USt', 19, { rate: NaN })] }, 'eu').fehler,
    ['Innergemeinschaftliche Lieferung: Auf der Rechnung darf keine Umsatzsteuer ausgewiesen sein.']);
  assert.deepEqual(rechne({ pos: [position(1, 100, 100, { rate: 19 })] }, 'drittland').fehler,
    ['Für diesen Empfängertyp darf keine Umsatzsteuer ausgewiesen sein (Reverse-Charge bzw. nicht steuerbar). Bitte Kundentyp oder Rechnung prüfen.']);
  assert.deepEqual(rechne({ pos, brutto: summe('Total', 100) }, 'eu').fehler, []);
});

test('two rates: the only valid split is applied; two splits or too many positions refuse', () => {
  const ust = [summe('MwSt. 19 %', 38, { rate: 19 }), summe('MwSt. 7 %', 3.5, { rate: 7 })];
  const eindeutig = rechne({ pos: [position(1, 100, 100), position(1, 100, 100), position(1, 50, 50)], ust, brutto: summe('Gesamt', 291.5) });
  assert.deepEqual(eindeutig.fehler, []);
  assert.deepEqual(eindeutig.inv.positionen.map((p) => p.ust), [19, 19, 7]);
  const zweideutig = [summe('MwSt. 19 %', 19, { rate: 19 }), summe('MwSt. 7 %', 7, { rate: 7 })];
  const mehr = 'Mehrere Steuersätze: Die Zuordnung zu den Positionen ist nicht eindeutig. Bitte in der Bezeichnung den Satz angeben, z. B. „(7 %)“.';
  assert.deepEqual(rechne({ pos: [position(1, 100, 100), position(1, 100, 100)], ust: zweideutig }).fehler, [mehr]);
  const gebunden = rechne({ pos: [position(1, 100, 100, { bez: 'Buch (7 %)' }), position(1, 100, 100)], ust: zweideutig, brutto: summe('Gesamt', 226) });
  assert.deepEqual(gebunden.fehler, []);
  assert.deepEqual(gebunden.inv.positionen.map((p) => p.ust), [7, 19]);
  const siebzehn = Array.from({ length: 17 }, (_, k) => position(1, 10 + k, 10 + k));
  assert.deepEqual(rechne({ pos: siebzehn, ust: [summe('MwSt. 19 %', 1, { rate: 19 }), summe('MwSt. 7 %', 1, { rate: 7 })] }).fehler, [mehr]);
});

test('tax-exempt mixed with 19 %: the search over 0 and the rates, bounded at 14 positions', () => {
  const frei = 'Steuerfreie und steuerpflichtige Positionen: Die Zuordnung ist nicht eindeutig. Bitte bei den steuerfreien Positionen „steuerfrei“ in die Bezeichnung schreiben oder eine Spalte „USt“ mit 0 % bzw. dem Steuersatz anlegen.';
  const f = { steuerfall: 'steuerfrei', befreiungsgrund: 'Steuerfrei nach § 4 Nr. 14 UStG.' };
  const gut = rechne({ ...f, pos: [position(1, 80, 80, { bez: 'Heilbehandlung' }), position(1, 30, 30, { bez: 'Kosmetik' })],
    ust: [summe('MwSt. 19 %', 5.7, { rate: 19 })], brutto: summe('Gesamt', 115.7) });
  assert.deepEqual(gut.fehler, []);
  assert.deepEqual(gut.inv.positionen.map((p) => p.ust), [0, 19]);
  const zwei = rechne({ ...f, pos: [position(1, 30, 30), position(1, 30, 30)], ust: [summe('MwSt. 19 %', 5.7, { rate: 19 })] });
  assert.deepEqual(zwei.fehler, [frei]);
  const markiert = rechne({ ...f, pos: [position(1, 30, 30, { bez: 'Behandlung, steuerfrei' }), position(1, 30, 30)],
    ust: [summe('MwSt. 19 %', 5.7, { rate: 19 })], brutto: summe('Gesamt', 65.7) });
  assert.deepEqual(markiert.inv.positionen.map((p) => p.ust), [0, 19]);
  assert.deepEqual(markiert.fehler, []);
  const alleFrei = rechne({ ...f, pos: [position(1, 30, 30)], brutto: summe('Gesamt', 30) });
  assert.deepEqual(alleFrei.fehler, []);
  assert.equal(alleFrei.inv.positionen[0].ust, 0);
  const fuenfzehn = Array.from({ length: 15 }, (_, k) => position(1, 10 + k, 10 + k));
  assert.deepEqual(rechne({ ...f, pos: fuenfzehn, ust: [summe('MwSt. 19 %', 1.9, { rate: 19 })] }).fehler, [frei]);
});

test('document allowances and charges: percentage check, several rates refused, net after discount', () => {
  const pos = [position(1, 1000, 1000)];
  const ust = [summe('USt 19 %', 171, { rate: 19 })];
  const gut = rechne({ pos, zuab: [{ art: 'abschlag', label: 'Rabatt 10 %', b: { v: -100 }, pct: 10 }], netto: summe('Nettobetrag', 1000),
    nettoNach: summe('Nettobetrag nach Rabatt', 900), ust, brutto: summe('Gesamt', 1071) });
  assert.deepEqual(gut.fehler, []);
  assert.deepEqual([gut.inv.zuab[0].rate, gut.inv.zuab[0].basis], [19, 1000]);
  const pct = rechne({ pos, zuab: [{ art: 'abschlag', label: 'Rabatt 10 %', b: { v: 90 }, pct: 10 }], ust });
  assert.deepEqual(pct.fehler, ['Rabatt 10 %: 10 % von 1.000,00 € sind 100,00 €, im Dokument steht 90,00 €.']);
  const nach = rechne({ pos, zuab: [{ art: 'zuschlag', label: 'Versand', b: { v: 5 }, pct: NaN }],
    nettoNach: summe('Netto gesamt', 1004), ust: [summe('USt 19 %', 190.95, { rate: 19 })] });
  assert.deepEqual(nach.fehler, ['Netto gesamt: berechnet 1.005,00 € (Positionen 1.000,00 € + 5,00 €), im Dokument 1.004,00 €.']);
  const mehrere = rechne({ pos: [position(1, 100, 100, { rate: 19 }), position(1, 100, 100, { rate: 7 })],
    zuab: [{ art: 'abschlag', label: 'Rabatt', b: { v: 10 }, pct: NaN }] });
  assert.deepEqual(mehrere.fehler, ['Rabatt bzw. Zuschlag auf die ganze Rechnung bei mehreren Steuersätzen unterstützt das Werkzeug noch nicht. Bitte je Steuersatz als eigene Position ausweisen.']);
  // Without any rate only that is reported, not a second rate besides the missing one.
  assert.deepEqual(rechne({ pos: [position(1, 100, 100), position(1, 50, 50, { rate: 19 })], zuab: [{ art: 'abschlag', label: 'Rabatt', b: { v: 10 }, pct: NaN }] }).fehler,
    ['Kein Umsatzsteuersatz gefunden (z. B. „MwSt. 19 %“ im Summenblock oder eine Spalte „USt“).']);
});

test('rate searches: exactly at their bounds (14 and 16 positions) they still run, one more position refuses', () => {
  // Amounts 10, 11, 12 …: only the position of 10,00 € gives 1,90 € at 19 %, so the split is unique.
  const positionen = (n) => Array.from({ length: n }, (_, k) => position(1, 10 + k, 10 + k));
  const summe7 = (n) => Math.round((positionen(n).reduce((a, p) => a + p.netto, 0) - 10) * 7) / 100;
  const mehr = 'Mehrere Steuersätze: Die Zuordnung zu den Positionen ist nicht eindeutig. Bitte in der Bezeichnung den Satz angeben, z. B. „(7 %)“.';
  const frei = 'Steuerfreie und steuerpflichtige Positionen: Die Zuordnung ist nicht eindeutig. Bitte bei den steuerfreien Positionen „steuerfrei“ in die Bezeichnung schreiben oder eine Spalte „USt“ mit 0 % bzw. dem Steuersatz anlegen.';
  const faelle = [
    ['two rates', 16, {}, (n) => [summe('MwSt. 19 %', 1.9, { rate: 19 }), summe('MwSt. 7 %', summe7(n), { rate: 7 })], 7, mehr],
    ['exempt and 19 %', 14, { steuerfall: 'steuerfrei', befreiungsgrund: 'Steuerfrei nach § 4 Nr. 14 UStG.' },
      () => [summe('MwSt. 19 %', 1.9, { rate: 19 })], 0, frei],
  ];
  for (const [name, grenze, f, ust, rest, meldung] of faelle) {
    const genau = rechne({ ...f, pos: positionen(grenze), ust: ust(grenze) });
    assert.deepEqual(genau.fehler, [], name);
    assert.deepEqual(genau.inv.positionen.map((p) => p.ust), [19, ...Array(grenze - 1).fill(rest)], name);
    assert.deepEqual(rechne({ ...f, pos: positionen(grenze + 1), ust: ust(grenze + 1) }).fehler, [meldung], name + ', one more');
  }
});

test('net after allowances and charges: one cent off either way is refused, naming both figures', () => {
  const pos = [position(1, 1000, 1000)];
  const rabatt = [{ art: 'abschlag', label: 'Rabatt 10 %', b: { v: -100 }, pct: 10 }];
  const versand = [{ art: 'zuschlag', label: 'Versand', b: { v: 5 }, pct: NaN }];
  const faelle = [
    // [allowances and charges, printed net after them, tax, expected messages]
    [rabatt, 900, 171, []],
    [rabatt, 900.01, 171, ['Nettobetrag nach Rabatt: berechnet 900,00 € (Positionen 1.000,00 € − 100,00 €), im Dokument 900,01 €.']],
    [rabatt, 899.99, 171, ['Nettobetrag nach Rabatt: berechnet 900,00 € (Positionen 1.000,00 € − 100,00 €), im Dokument 899,99 €.']],
    [versand, 1005, 190.95, []],
    [versand, 1004.99, 190.95, ['Nettobetrag nach Rabatt: berechnet 1.005,00 € (Positionen 1.000,00 € + 5,00 €), im Dokument 1.004,99 €.']],
    [versand, 1005.01, 190.95, ['Nettobetrag nach Rabatt: berechnet 1.005,00 € (Positionen 1.000,00 € + 5,00 €), im Dokument 1.005,01 €.']],
  ];
  for (const [zuab, nettoNach, steuer, erwartet] of faelle) {
    const r = rechne({ pos, zuab, netto: summe('Nettobetrag', 1000), nettoNach: summe('Nettobetrag nach Rabatt', nettoNach), ust: [summe('USt 19 %', steuer, { rate: 19 })] });
    assert.deepEqual(r.fehler, erwartet, `${zuab[0].label} ${nettoNach}`);
  }
});
