// The recipient's address block: sender-line test, postcode lines, blocks, scoring.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { istAbsender, istPlzZeile, bloecke, adresseAus, anredeAus } from '../../src/eng/erkenne-adresse.js';
import { formateErkennen } from '../../src/eng/notation.js';

// Paragraphs in reading order; {text, cont, box, ti, ri, ci} where not plain body text.
const items = (...teile) => teile.map((t, i) => (typeof t === 'string' ? { i, cont: 'body', text: t } : { i, ...t }));

test('sender line test', () => {
  const stamm = { firma: 'Muster Beratung GmbH', strasse: 'Hauptstraße 1' };
  const faelle = [
    ['Muster Beratung GmbH · Hauptstraße 1 · 10115 Berlin', {}, true],
    ['Muster Beratung GmbH|Hauptstraße 1|10115 Berlin', {}, true],
    ['Muster Beratung GmbH · Hauptstraße 1, 10115 Berlin', {}, true],
    ['Muster Beratung GmbH, Hauptstr. 1', stamm, true],
    ['Abs.: Muster Beratung GmbH - Berlin', stamm, true],
    ['Wir liefern an die hauptstraße 1', stamm, true],
    ['Muster Beratung GmbH, Hauptstraße 1, 10115 Berlin', {}, true],
    ['Muster Beratung GmbH - Hauptstraße 1 - 10115 Berlin', {}, true],
    ['Kunde AG, Hafenweg 5', {}, false],
    ['20095 Hamburg', {}, false],
    ['Kunde AG · Einkauf', {}, false],
    ['Kunde AG', stamm, false],
    ['Musterweg 5', stamm, false],
  ];
  for (const [text, st, ja] of faelle) assert.equal(istAbsender(text, st), ja, text);
});

test('postcode lines, German and foreign', () => {
  const ja = ['10115 Berlin', 'D-10115 Berlin', '1010 Wien', 'SW1A 1AA London', '1012 AB Amsterdam',
    'London SW1A 1AA', 'San Francisco, CA 94105'];
  const nein = ['Hauptstraße 1', 'Kunde AG', '12 Monate'];
  for (const z of ja) assert.ok(istPlzZeile(z), z);
  for (const z of nein) assert.ok(!istPlzZeile(z), z);
});

test('blocks: empty items close a block, every cell and box is its own, sheets by column', () => {
  const b = bloecke(items('A', 'B', '', 'C', { text: 'D', cont: 'tb', box: 'tb0' }, { text: 'E', cont: 'header' },
    { text: 'F', cont: 'body', ti: 0, ri: 0, ci: 0 }, { text: 'G', cont: 'body', ti: 0, ri: 0, ci: 1 }, 'Tabelle'), 8);
  assert.deepEqual(b.map((x) => x.items.map((it) => it.text).join('')), ['AB', 'C', 'D', 'F', 'G']);
  const xls = bloecke(items({ text: 'a', cont: 'xls', ci: 0 }, { text: 'x', cont: 'xls', ci: 1 },
    { text: 'b', cont: 'xls', ci: 0 }, { text: '', cont: 'xls', ci: 1 }, { text: 'c', cont: 'xls', ci: 0 }), 5);
  assert.deepEqual(xls.map((x) => x.items.map((it) => it.text).join('')), ['abc', 'x']);
});

test('the address window wins over the sender line and the info block', () => {
  formateErkennen('');
  const its = items(
    { text: 'Muster Beratung GmbH · Hauptstraße 1 · 10115 Berlin', cont: 'tb', box: 'tb0' },
    { text: 'Kunde AG', cont: 'tb', box: 'tb0' },
    { text: 'Abteilung Einkauf', cont: 'tb', box: 'tb0' },
    { text: 'Hafenweg 5', cont: 'tb', box: 'tb0' },
    { text: '20095 Hamburg', cont: 'tb', box: 'tb0' },
    '',
    'Rechnung Nr. 2026-1\nDatum: 05.12.2026\nKunden-Nr. 4711',
    'Tabelle');
  const a = adresseAus(its, 7, {}, null);
  assert.deepEqual(a.adresse, ['Kunde AG', 'Abteilung Einkauf', 'Hafenweg 5', '20095 Hamburg']);
  assert.deepEqual(a.adrItems.map((it) => it.i), [1, 2, 3, 4]);
  assert.equal(a.adrKey, 'tb|tb0');
});

test('a heading above the address is not its first line; a VAT id line is left out', () => {
  formateErkennen('');
  for (const kopf of ['Rechnungsempfänger:', 'Empfänger', 'Bill To:', 'Herrn', 'Frau', 'An', 'Firma']) {
    const its = items(kopf, 'Max Kunde', 'Hafenweg 5', '20095 Hamburg', 'USt-IdNr.: DE123456789', '', 'Tabelle');
    const a = adresseAus(its, 6, {}, null);
    assert.deepEqual(a.adresse, ['Max Kunde', 'Hafenweg 5', '20095 Hamburg'], kopf);
    assert.ok(!a.adrItems.some((it) => it.text === kopf), kopf);
  }
});

test('a letterhead in body paragraphs is never taken for the recipient: decided by evidence or refused', () => {
  formateErkennen('');
  const kopf = ['Muster Beratung GmbH', 'Hauptstraße 1', '10115 Berlin', ''];
  const kunde = ['Kunde AG', 'Hafenweg 5', '20095 Hamburg', ''];
  const KUNDE = ['Kunde AG', 'Hafenweg 5', '20095 Hamburg'];
  const MEHRDEUTIG = /^Empfängeranschrift nicht eindeutig: .*„Muster Beratung GmbH“ und „Kunde AG“/;
  const EIGENE = /^Empfängeranschrift nicht erkannt: Die Anschrift „Muster Beratung GmbH“ vor der Positionstabelle ist offenbar die eigene/;
  // [case, paragraphs before the table, paragraphs after it, master data, expected address or refusal]
  const faelle = [
    ['name in the footer', [...kopf, ...kunde], [{ text: 'Muster Beratung GmbH · Geschäftsführer Max Muster', cont: 'footer' }], {}, KUNDE],
    ['master data', [...kopf, ...kunde], [], { firma: 'Muster Beratung GmbH' }, KUNDE],
    ['name in the closing', [...kopf, ...kunde], ['Mit freundlichen Grüßen', 'Muster Beratung GmbH'], {}, KUNDE],
    ['name in the closing, same paragraph', [...kopf, ...kunde], ['Viele Grüße\nMuster Beratung GmbH'], {}, KUNDE],
    // The customer named in a sentence after the table is no evidence for either block.
    // An address with a telephone line beside a block without a postcode: not guessed either.
    ['no postcode beside an address with phone', ['Muster Beratung GmbH', 'Hauptstraße 1', '10115 Berlin', 'Tel. 030 123456', '',
      'Kunde AG', 'Einkauf', ''], [], {}, MEHRDEUTIG],
    ['customer named in the header', [...kopf, ...kunde], [{ text: 'Rechnung für Kunde AG', cont: 'header' }], {}, MEHRDEUTIG],
    ['customer named after the table', [...kopf, ...kunde], ['Wir danken der Kunde AG für den Auftrag.'], {}, MEHRDEUTIG],
    ['phone under the letterhead', ['Muster Beratung GmbH', 'Hauptstraße 1', '10115 Berlin', 'Tel. 030 123456', '', ...kunde], [], {}, KUNDE],
    ['tagline in the letterhead', ['Muster Beratung GmbH', 'Ihr Partner für Beratung', 'Hauptstraße 1', '10115 Berlin', '', ...kunde], [], {}, KUNDE],
    ['heading "Rechnung an"', [...kopf, 'Rechnung an:', ...kunde], [], {}, KUNDE],
    ['heading "Kunde"', [...kopf, 'Kunde:', ...kunde], [], {}, KUNDE],
    // A heading over two short lines without a postcode leaves the two addresses undecided.
    ['heading over one line', ['Kunde', 'K-4711', '', 'Kunde AG', 'Einkauf', ''], [], {}, ['Kunde AG', 'Einkauf']],
    ['heading without an address', [...kopf, ...kunde, 'An:', 'Einkauf', 'Frau Berg', ''], [], {}, MEHRDEUTIG],
    // A recipient that scores lower ("Kunden" in the street) must not lose to the letterhead.
    ['recipient scoring lower', [...kopf, 'Kunde AG', 'Am Kundenweg 5', '20095 Hamburg', ''], [], {}, MEHRDEUTIG],
    ['nothing tells them apart', [...kopf, ...kunde], [], {}, MEHRDEUTIG],
    // The only address is the sender's own: the buyer would be the seller.
    ['only the own address', kopf, [], { firma: 'Muster Beratung GmbH' }, EIGENE],
    ['a customer whose name begins like the own', ['Bauagentur Müller GmbH', 'Hafenweg 5', '20095 Hamburg'], [], { firma: 'Bau AG' },
      ['Bauagentur Müller GmbH', 'Hafenweg 5', '20095 Hamburg']],
    ['only the own address, named in the footer', kopf, [{ text: 'Muster Beratung GmbH · Berlin', cont: 'footer' }], {}, EIGENE],
    ['only the own address, with phone', ['Muster Beratung GmbH', 'Hauptstraße 1', '10115 Berlin', 'Tel. 030 123456'], [], {}, EIGENE],
  ];
  for (const [name, vor, nach, stamm, erwartet] of faelle) {
    const its = items(...vor, 'Tabelle', ...nach);
    const tStart = vor.length;
    const a = adresseAus(its, tStart, stamm, null, tStart);
    if (erwartet instanceof RegExp) {
      assert.match(a.fehler ?? '', erwartet, name);
      assert.equal(a.adresse, undefined, name);
      // Undecided blocks are handed on so that the sender reading takes no address from them;
      // the sender's own block alone is left to it.
      assert.equal(a.unklar?.length > 0, erwartet === MEHRDEUTIG, name);
    } else assert.deepEqual([a.fehler, a.adresse], [undefined, erwartet], name);
  }
});

test('a delivery address block does not beat the billing address', () => {
  formateErkennen('');
  const its = items('Kunde AG', 'Hafenweg 5', '20095 Hamburg', '', 'Lieferanschrift:', 'Kunde AG Lager', 'Hafenstraße 9', '20457 Hamburg', 'Tabelle');
  assert.equal(adresseAus(its, 8, {}, null).adresse[1], 'Hafenweg 5');
});

test('no block with a positive score gives the error; the profile key adds 20', () => {
  formateErkennen('');
  assert.deepEqual(adresseAus(items('Rechnung Nr. 1', 'Tabelle'), 1, {}, null), { fehler: 'Empfängeranschrift nicht erkannt.' });
  const its = items('Kunde AG', 'Hafenweg 5', '20095 Hamburg', '', { text: 'Rechnung Nr. 5\nDatum 05.12.2026', cont: 'tb', box: 'tb3' }, 'Tabelle');
  assert.equal(adresseAus(its, 5, {}, 'tb|tb3').adrKey, 'tb|tb3');
});

test('salutation', () => {
  const its = items('Kunde AG', '  Sehr geehrte Damen und Herren,', 'Tabelle', 'Hallo');
  assert.equal(anredeAus(its, 2).i, 1);
  assert.equal(anredeAus(its, 1), null);
});
