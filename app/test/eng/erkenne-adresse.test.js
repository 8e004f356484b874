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

test('a letterhead without contact lines: the top block is the sender when the ids are printed, kept refused when the evidence is even', () => {
  formateErkennen('');
  const kopf = ['Atelier Brandt', 'Lindenhof 3', '79098 Freiburg', ''];
  const kunde = ['Hanse Kontor AG', 'Am Kai 12', '20457 Hamburg', ''];
  const KUNDE = ['Hanse Kontor AG', 'Am Kai 12', '20457 Hamburg'];
  const MEHRDEUTIG = /^Empfängeranschrift nicht eindeutig: .*„Atelier Brandt“ und „Hanse Kontor AG“/;
  const stnr = 'Steuernummer 06/123/45678';
  const zelle = (text, ri, ci) => ({ text, cont: 'body', ti: 0, ri, ci });
  const box = (text) => ({ text, cont: 'tb', box: 'tb' + text.length });
  // [case, items before the table, items after it, expected address or refusal]
  const faelle = [
    ['ids in the footer', [...kopf, ...kunde], [{ text: stnr, cont: 'footer' }], KUNDE],
    ['ids in the header', [...kopf, ...kunde], [{ text: 'IBAN DE39 6805 0101 0012 7788 99', cont: 'header' }], KUNDE],
    ['ids after the table', [...kopf, ...kunde], ['Bankverbindung: IBAN DE39 6805 0101 0012 7788 99'], KUNDE],
    ['a VAT id in the top block', ['Atelier Brandt', 'Lindenhof 3', '79098 Freiburg', 'USt-IdNr. DE123456789', '', ...kunde], [], KUNDE],
    ['a title above the letterhead', ['RECHNUNG', '', ...kopf, ...kunde], [{ text: stnr, cont: 'footer' }], KUNDE],
    ['the sender block in a right-hand cell, the buyer below', [zelle('', 0, 0), zelle('Atelier Brandt\nLindenhof 3\n79098 Freiburg', 0, 1),
      zelle('Hanse Kontor AG\nAm Kai 12\n20457 Hamburg', 1, 0), zelle('', 1, 1), ''], [{ text: stnr, cont: 'footer' }], KUNDE],
    // The tax number under the second block makes it the sender's, whatever the order.
    ['a tax number under the second block', [...kunde, 'Atelier Brandt', 'Lindenhof 3', '79098 Freiburg', stnr, ''], [], KUNDE],
    // Even: no ids at all, blocks side by side, in text boxes, or an address block above the first.
    ['no ids printed', [...kopf, ...kunde], [], MEHRDEUTIG],
    // The mail domain names the lower block: it contradicts the order, so neither is taken.
    ['the mail domain names the lower block', [...kopf, ...kunde], [{ text: stnr + ' · rechnung@hanse-kontor.de', cont: 'footer' }], MEHRDEUTIG],
    ['the mail domain names the top block', [...kopf, ...kunde], [{ text: stnr + ' · post@atelier-brandt.de', cont: 'footer' }], KUNDE],
    // A phone line under the later block says "sender", the letterhead's place says the opposite.
    ['the buyer\'s phone under the later block', [...kopf, 'Hanse Kontor AG', 'Am Kai 12', '20457 Hamburg', 'Tel. 040 556677', ''],
      [{ text: stnr, cont: 'footer' }], MEHRDEUTIG],
    ['the sender\'s phone under the top block', ['Atelier Brandt', 'Lindenhof 3', '79098 Freiburg', 'Tel. 0761 12345', '', ...kunde],
      [{ text: stnr, cont: 'footer' }], KUNDE],
    ['only the customer\'s VAT id', [...kopf, ...kunde], [{ text: 'Ihre USt-IdNr.: DE987654321', cont: 'footer' }], MEHRDEUTIG],
    ['side by side in one row', [zelle('Atelier Brandt\nLindenhof 3\n79098 Freiburg', 0, 0), zelle('Hanse Kontor AG\nAm Kai 12\n20457 Hamburg', 0, 1), ''],
      [{ text: stnr, cont: 'footer' }], MEHRDEUTIG],
    ['in text boxes', [box('Atelier Brandt\nLindenhof 3\n79098 Freiburg'), box('Hanse Kontor AG\nAm Kai 12\n20457 Hamburg\n'), ''],
      [{ text: stnr, cont: 'footer' }], MEHRDEUTIG],
    ['a block of text above', ['Unser Zeichen: AB', 'Ihr Zeichen: HK', '', ...kopf, ...kunde], [{ text: stnr, cont: 'footer' }], MEHRDEUTIG],
  ];
  for (const [name, vor, nach, erwartet] of faelle) {
    const its = items(...vor, 'Tabelle', ...nach);
    const tStart = vor.length;
    const a = adresseAus(its, tStart, {}, null, tStart);
    if (erwartet instanceof RegExp) assert.match(a.fehler ?? '', erwartet, name);
    else assert.deepEqual([a.fehler, a.adresse], [undefined, erwartet], name);
  }
  // The block holding the master data's street is the sender's, in whichever place it stands;
  // the same street inside a one-line sender line above the window marks nothing.
  const its = items(...kunde, ...kopf, 'Tabelle');
  assert.deepEqual(adresseAus(its, 8, { strasse: 'Lindenhof 3' }, null, 8).adresse, KUNDE);
  const fenster = items('Atelier Brandt · Lindenhof 3 · 79098 Freiburg', ...kunde, 'Tabelle');
  assert.deepEqual(adresseAus(fenster, 5, { strasse: 'Lindenhof 3' }, null, 5).adresse, KUNDE);
});

test('the same VAT id label under both blocks: each id belongs to its own block', () => {
  formateErkennen('');
  const zelle = (text, ri, ci) => ({ text, cont: 'body', ti: 0, ri, ci });
  const faelle = [
    // Buyer under its heading on the left, the seller on the right, the ids in the row below.
    [[zelle('Rechnungsempfänger:\nBecker Logistik AG\nHafenstraße 100\n20457 Hamburg', 0, 0), zelle('Kessler GmbH\nWerkstraße 21\n90411 Nürnberg', 0, 1),
      zelle('USt-IdNr.: DE314159262', 1, 0), zelle('USt-IdNr.: DE700111335', 1, 1)], 'Becker Logistik AG', ['USt-IdNr.: DE314159262']],
    // Seller on top, buyer after it, each with its VAT id line.
    [['Kessler Messtechnik', 'Werkstraße 21', '90411 Nürnberg', 'USt-IdNr.: DE700111335', '', 'Becker Logistik AG', 'Hafenstraße 100',
      '20457 Hamburg', 'USt-IdNr.: DE314159262'], 'Becker Logistik AG', ['USt-IdNr.: DE314159262']],
  ];
  for (const [vor, name, ids] of faelle) {
    const its = items(...vor, '', 'Tabelle');
    const a = adresseAus(its, vor.length + 1, {}, null, vor.length + 1);
    assert.equal(a.adresse?.[0], name, a.fehler);
    assert.deepEqual(a.idItems.map((it) => it.text), ids);
  }
});

test("the buyer's name is never its street; a salutation without a firm makes the buyer a person", () => {
  formateErkennen('');
  const faelle = [
    // [paragraphs before the table, expected address or refusal, person]
    [['Hanse Kontor AG', '', 'Am Kai 12', '20457 Hamburg'], ['Hanse Kontor AG', 'Am Kai 12', '20457 Hamburg'], false],
    [['Rechnungsempfänger:', 'Am Kai 12', '20457 Hamburg'], /^Empfängeranschrift unvollständig: Über „Am Kai 12“ steht kein Name/, false],
    [['Herrn', 'Max Kunde', 'Am Kai 12', '20457 Hamburg'], ['Max Kunde', 'Am Kai 12', '20457 Hamburg'], true],
    [['Frau Dr. Eva Berg', 'Am Kai 12', '20457 Hamburg'], ['Frau Dr. Eva Berg', 'Am Kai 12', '20457 Hamburg'], true],
    [['Bill to:', 'Mrs Jane Doe', 'Am Kai 12', '20457 Hamburg'], ['Mrs Jane Doe', 'Am Kai 12', '20457 Hamburg'], true],
    [['An Frau Eva Berg', 'Am Kai 12', '20457 Hamburg'], ['An Frau Eva Berg', 'Am Kai 12', '20457 Hamburg'], true],
    [['Hanse Kontor AG', 'z. Hd. Frau Berg', 'Am Kai 12', '20457 Hamburg'], ['Hanse Kontor AG', 'z. Hd. Frau Berg', 'Am Kai 12', '20457 Hamburg'], false],
    [['Herrn Max Kunde', 'Kunde Bau GmbH', 'Am Kai 12', '20457 Hamburg'], ['Herrn Max Kunde', 'Kunde Bau GmbH', 'Am Kai 12', '20457 Hamburg'], false],
    [['Hanse Kontor', 'Am Kai 12', '20457 Hamburg'], ['Hanse Kontor', 'Am Kai 12', '20457 Hamburg'], false],
  ];
  for (const [vor, erwartet, person] of faelle) {
    const its = items(...vor, '', 'Tabelle');
    const a = adresseAus(its, vor.length + 1, {}, null, vor.length + 1);
    const name = vor.join(' / ');
    if (erwartet instanceof RegExp) { assert.match(a.fehler ?? '', erwartet, name); continue; }
    assert.deepEqual([a.fehler, a.adresse, a.person], [undefined, erwartet, person], name);
  }
});
