// The seller's own data from the invoice: field patterns, ranks, name and address.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import './umgebung.js';
import { absender, absenderAus } from '../../src/eng/absender.js';
import { oeffne, oeffneXlsx } from '../../src/eng/index.js';
import { erzeuge } from '../fixtures/generator.js';

const items = (...teile) => teile.map((t, i) => (typeof t === 'string' ? { i, cont: 'body', text: t } : { i, ...t }));
const fuss = (text) => ({ text, cont: 'footer' });

test('field patterns', () => {
  const faelle = [
    ['IBAN: DE02 1203 0000 0000 2020 51', { iban: 'DE02120300000000202051' }],
    ['BIC/SWIFT: BYLADEM1001', { bic: 'BYLADEM1001' }],
    ['SWIFT COBADEFF', { bic: 'COBADEFF' }],
    ['USt-IdNr.: DE 123456789', { ustid: 'DE123456789' }],
    ['UStId DE123456789', { ustid: 'DE123456789' }],
    ['Ust-Ident-Nr. ATU12345678', { ustid: 'ATU12345678' }],
    ['VAT Reg. No. GB123456789', { ustid: 'GB123456789' }],
    ['St.-Nr. 27/123/45678', { stnr: '27/123/45678' }],
    ['Steuernummer: 181/815/08155', { stnr: '181/815/08155' }],
    ['Steuer-Nr. 133/8150/8159', { stnr: '133/8150/8159' }],
    ['Steuernr.: 93815/08152', { stnr: '93815/08152' }],
    ['Steuernummer 5133/081/50815', { stnr: '5133/081/50815' }],
    ['StNr 22/815/0815/4', { stnr: '22/815/0815/4' }],
    ['Steuernummer 75 815 08152', { stnr: '7581508152' }],
    ['Steuernummer 013 815 08153', { stnr: '01381508153' }],
    ['Steuernummer: 2893081508152', { stnr: '2893081508152' }],
    ['Tax No. 21/815/08150', { stnr: '21/815/08150' }],
    ['Tel.: +49 (30) 123 456-7', { tel: '+49 (30) 123 456-7' }],
    ['Telefon 030/1234567 · Fax 030/1234568', { tel: '030/1234567' }],
    ['Mail: Info.Buero+re@muster-beratung.de', { email: 'Info.Buero+re@muster-beratung.de' }],
    ['Geschäftsführerin: Dr. Erika Muster · USt-IdNr. DE123456789', { gf: 'Dr. Erika Muster' }],
    ['Geschäftsführer Max Muster Steuernummer 27/123/45678', { gf: 'Max Muster' }],
    ['Inh. Hans Meier', { gf: 'Hans Meier' }],
    ['Managing Director: Jane Doe, London', { gf: 'Jane Doe' }],
    ['Amtsgericht München HRB 123456', { amtsgericht: 'München', hrb: 'HRB 123456' }],
    ['Registergericht: Berlin-Charlottenburg, HRA 45 B', { amtsgericht: 'Berlin-Charlottenburg', hrb: 'HRA 45 B' }],
  ];
  for (const [text, erwartet] of faelle) {
    const r = absenderAus(items(fuss(text)), []);
    for (const [k, v] of Object.entries(erwartet)) assert.equal(r[k], v, text + ' ' + k);
  }
});

test('the header and footer come before text after the address', () => {
  const r = absenderAus(items('Kunde AG', { text: 'Kunde AG', cont: 'body' }, 'Ihre IBAN DE89 3704 0044 0532 0130 00', fuss('IBAN DE02 1203 0000 0000 2020 51')), [{ i: 0 }]);
  assert.equal(r.iban, 'DE02120300000000202051');
});

test('name and address: footer line, three header lines, after the recipient only with a legal form', () => {
  const faelle = [
    [items(fuss('Muster Beratung GmbH · Hauptstraße 1 · 10115 Berlin')),
      { firma: 'Muster Beratung GmbH', strasse: 'Hauptstraße 1', plz: '10115', ort: 'Berlin', land: 'DE', kontakt: 'Muster Beratung GmbH' }],
    [items({ text: 'Anna Schmidt Design', cont: 'header' }, { text: 'Gartenweg 7', cont: 'header' }, { text: '04109 Leipzig', cont: 'header' }),
      { firma: 'Anna Schmidt Design', strasse: 'Gartenweg 7', plz: '04109', ort: 'Leipzig' }],
    // A tagline or an owner's line between the name and the street is not the name.
    [items({ text: 'Elektro Meier GmbH', cont: 'header' }, { text: 'Ihr Partner für Licht und Strom', cont: 'header' },
      { text: 'Werkstraße 3', cont: 'header' }, { text: '80331 München', cont: 'header' }),
    { firma: 'Elektro Meier GmbH', strasse: 'Werkstraße 3' }],
    [items({ text: 'Malerbetrieb Sonne', cont: 'header' }, { text: 'Inh. Hans Meier', cont: 'header' },
      { text: 'Farbweg 2', cont: 'header' }, { text: '50667 Köln', cont: 'header' }),
    { firma: 'Malerbetrieb Sonne', gf: 'Hans Meier', kontakt: 'Hans Meier' }],
    // Words inside a company name are no reason to pass it over.
    [items(fuss('Datenwerk GmbH | Am Hafen 4 | 28195 Bremen')), { firma: 'Datenwerk GmbH' }],
    [items({ text: 'Hotel am See', cont: 'header' }, { text: 'Seestraße 1', cont: 'header' }, { text: '82319 Starnberg', cont: 'header' }),
      { firma: 'Hotel am See', ort: 'Starnberg' }],
    [items('Kunde', 'Vielen Dank', 'Hans Muster', 'Musterweg 1', '10115 Berlin'), {}],
    [items('Kunde', 'Vielen Dank', 'Hans Muster GmbH', 'Musterweg 1', '10115 Berlin'), { firma: 'Hans Muster GmbH' }],
  ];
  for (const [its, erwartet] of faelle) {
    const adr = its[0].text === 'Kunde' ? [its[0]] : [];
    const r = absenderAus(its, adr);
    if (!Object.keys(erwartet).length) assert.equal(r.firma, undefined);
    for (const [k, v] of Object.entries(erwartet)) assert.equal(r[k], v, its.map((x) => x.text).join(' / ') + ' ' + k);
  }
});

test('a document without sender data gives an empty record', async () => {
  const dok = await oeffne(await erzeuge({ inhalt: ['Hallo'] }, 'docx'));
  assert.deepEqual(absender(dok, null), {});
});

test('the recipient in the address window is never taken; a body letterhead without phone is the sender', async () => {
  const desc = {
    inhalt: [
      'Muster Beratung GmbH', 'Hauptstraße 1', '10115 Berlin', '',
      'Rechnungsempfänger:', 'Kunde AG', 'Hafenweg 5', '20095 Hamburg', '',
      'Rechnung Nr. 2026-1', 'Datum: 05.12.2026', 'Lieferdatum: 28.11.2026',
      { tabelle: [['Bezeichnung', 'Menge', 'Preis', 'Betrag'], ['Beratung', '1', '100,00', '100,00'], ['Gesamtbetrag', '', '', '119,00']] },
    ],
    fuss: ['Steuernummer 27/123/45678 · IBAN DE02 1203 0000 0000 2020 51'],
  };
  const r = absender(await oeffne(await erzeuge(desc, 'docx')), null);
  assert.deepEqual([r.firma, r.strasse, r.plz, r.ort, r.stnr], ['Muster Beratung GmbH', 'Hauptstraße 1', '10115', 'Berlin', '27/123/45678']);
});

test('a sender block in sheet cells: taken when the recipient is marked, never guessed between two plain blocks', async () => {
  const mappe = (empfaenger, tel = '') => ({
    blaetter: [{
      zeilen: [
        ['Muster Beratung GmbH', '', '', 'Rechnung'],
        ['Hauptstraße 1', '', '', 'Rechnungsnummer:', 'R-1'],
        ['10115 Berlin', '', '', 'Datum:', '05.12.2026'],
        ...(tel ? [[tel]] : []),
        [],
        ...empfaenger.map((z) => [z]),
        [],
        ['Bezeichnung', 'Menge', 'Preis', 'Betrag'],
        ['Beratung', 1, { v: 100, fmt: '#,##0.00' }, { v: 100, fmt: '#,##0.00' }],
        ['Gesamtbetrag', '', '', { v: 119, fmt: '#,##0.00' }],
      ],
    }],
  });
  const muster = ['Muster Beratung GmbH', 'Hauptstraße 1', '10115', 'Berlin'];
  const faelle = [
    ['heading above the recipient', mappe(['Rechnungsempfänger:', 'Kunde AG', 'Hafenweg 5', '20095 Hamburg']), muster],
    ['telephone in the letterhead', mappe(['Kunde AG', 'Hafenweg 5', '20095 Hamburg'], 'Tel. 030 123456'), muster],
    // Either block may be the customer's: no name or address is taken from them.
    ['two plain blocks', mappe(['Kunde AG', 'Hafenweg 5', '20095 Hamburg']), [undefined, undefined, undefined, undefined]],
  ];
  for (const [name, m, erwartet] of faelle) {
    const r = absender(await oeffneXlsx(await erzeuge(m, 'xlsx')), null);
    assert.deepEqual([r.firma, r.strasse, r.plz, r.ort], erwartet, name);
  }
});

test("the customer's VAT id is never the seller's", () => {
  const faelle = [
    [['Ihre USt-IdNr.: FR40303265045', fuss('Steuernummer 27/123/45678')], null, undefined],
    [['Customer VAT ID: FR40303265045'], null, undefined],
    [['Kunde: USt-IdNr. ATU12345678', fuss('USt-IdNr. DE123456789')], null, 'DE123456789'],
    // Recognised as the customer's elsewhere (inside the address block, say).
    [['USt-IdNr. FR40303265045'], 'FR 40303265045', undefined],
    [['USt-IdNr. DE123456789', 'Ihre USt-IdNr.: FR40303265045'], 'FR40303265045', 'DE123456789'],
  ];
  for (const [teile, kunde, erwartet] of faelle) {
    const r = absenderAus(items(...teile), [], [], kunde);
    assert.equal(r.ustid, erwartet, teile.map((t) => t.text ?? t).join(' / '));
  }
});

test("the customer's account on a direct-debit invoice is never the seller's IBAN", () => {
  const kunde = 'Wir ziehen den Betrag per SEPA-Lastschrift von Ihrem Konto IBAN DE89 3704 0044 0532 0130 00 ein.';
  const faelle = [
    [[kunde], undefined],
    [['Ihre IBAN: DE89 3704 0044 0532 0130 00'], undefined],
    [[kunde, fuss('Sparkasse · IBAN DE02 1203 0000 0000 2020 51')], 'DE02120300000000202051'],
    [['Bitte überweisen an IBAN DE02 1203 0000 0000 2020 51', kunde], 'DE02120300000000202051'],
    [['Zahlung von Ihrem Konto (IBAN DE89 3704 0044 0532 0130 00)'], undefined],
    // "Ihre" elsewhere on the seller's own line is no reason to pass it over.
    [[fuss('Ihre Ansprechpartnerin: Frau Berg · Sparkasse · IBAN DE02 1203 0000 0000 2020 51')], 'DE02120300000000202051'],
  ];
  for (const [teile, erwartet] of faelle) {
    assert.equal(absenderAus(items(...teile), []).iban, erwartet, teile.map((t) => t.text ?? t).join(' / '));
  }
});
