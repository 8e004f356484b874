// The language layer: choosing the language and translating texts by the dictionary.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { automatisch, sprachWahl } from '../../src/i18n/sprache.js';
import { uebersetzer } from '../../src/i18n/uebersetzen.js';
import { EN } from '../../src/i18n/woerterbuch.js';

test('the automatic language: the host\'s system language, else the first browser language', () => {
  const faelle = [
    ['de', ['en-US'], 'de'],
    ['en', ['de-DE'], 'en'],
    ['', ['de-AT', 'en'], 'de'],
    ['', ['fr-FR', 'de'], 'en'],
    ['', ['de'], 'de'],
    ['', ['dev'], 'en'],
    ['', [], 'de'],
    ['', undefined, 'de'],
  ];
  for (const [sys, sprachen, erwartet] of faelle) assert.equal(automatisch(sys, sprachen), erwartet, JSON.stringify([sys, sprachen]));
  assert.equal(sprachWahl('en', 'de'), 'en');
  assert.equal(sprachWahl('auto', 'de'), 'de');
  assert.equal(sprachWahl('xx', 'en'), 'en');
});

const W = {
  'Umwandeln': 'Convert',
  'Kunden': 'Customers',
  'Privatperson': 'Private person',
  'Unternehmen in Deutschland': 'Company in Germany',
  '✓ Gespeichert.': '✓ Saved.',
  'Fehler': 'Mistake',
  '✕ Fehler': '✕ Error',
  'Position {*}: {*} = {*}, im Dokument steht {*}.': 'Line item {0}: {1} = {2}, the document says {3}.',
  'Empfänger {*}': 'Recipient {0}',
  'Empfänger {*} in Köln': 'Recipient {0} in Cologne',
  'Gefundene Office-Programme: {*}': 'Office programs found: {0}',
  'Ebene {*}': 'Level {0}',
};

test('translation: exact keys with white space normalised, the input\'s own margins kept', () => {
  const { tr } = uebersetzer(W, true);
  assert.equal(tr('Umwandeln'), 'Convert');
  assert.equal(tr('  Umwandeln\n'), '  Convert\n');
  assert.equal(tr('Unternehmen   in\nDeutschland'), 'Company in Germany');
  assert.equal(tr('Unbekannt'), 'Unbekannt');
  assert.equal(tr(''), '');
  assert.equal(tr(null), null);
});

test('status marks: the mark is kept, and the bare text of a marked entry is known too', () => {
  const { tr } = uebersetzer(W, true);
  assert.equal(tr('✓ Gespeichert.'), '✓ Saved.');
  assert.equal(tr('Gespeichert.'), 'Saved.', 'added at start from the marked entry');
  assert.equal(tr(' ✓  Kunden '), ' ✓ Customers ', 'mark and margins kept, rest translated');
  assert.equal(tr('Fehler'), 'Mistake', 'a bare entry of its own is not overwritten');
});

test('patterns: parts are translated themselves, the more specific pattern wins', () => {
  const { tr } = uebersetzer(W, true);
  assert.equal(tr('Position 3: 2 × 10,00 = 20,00, im Dokument steht 21,00.'), 'Line item 3: 2 × 10.00 = 20.00, the document says 21.00.', 'figures in English notation');
  assert.equal(tr('Empfänger Privatperson'), 'Recipient Private person');
  assert.equal(tr('Empfänger Muster in Köln'), 'Recipient Muster in Cologne');
  assert.equal(tr('Gefundene Office-Programme: Word, Excel'), 'Office programs found: Word, Excel');
});

test('lists are translated part by part at the first separator they contain', () => {
  const { tr } = uebersetzer(W, true);
  assert.equal(tr('Privatperson · Unternehmen in Deutschland'), 'Private person · Company in Germany');
  assert.equal(tr('Kunden, Umwandeln, Muster'), 'Customers, Convert, Muster');
  assert.equal(tr('Muster · Beispiel'), 'Muster · Beispiel');
});

test('nesting stops at depth 4', () => {
  const { tr } = uebersetzer(W, true);
  assert.equal(tr('Ebene Ebene Ebene Kunden'), 'Level Level Level Customers');
  // five levels: the innermost part is left as it stands
  assert.equal(tr('Ebene Ebene Ebene Ebene Ebene Kunden'), 'Level Level Level Level Ebene Kunden');
});

test('T: fixed texts with numbered places, English only for a known text; German changes nothing', () => {
  const en = uebersetzer(W, true);
  assert.equal(en.T('Gefundene Office-Programme: {0}', 'Word'), 'Office programs found: Word');
  assert.equal(en.T('Nicht im Wörterbuch: {0} und {1}', 'a'), 'Nicht im Wörterbuch: a und {1}');
  const de = uebersetzer(W, false);
  assert.equal(de.T('Gefundene Office-Programme: {0}', 'Word'), 'Gefundene Office-Programme: Word');
  assert.equal(de.tr('Umwandeln'), 'Umwandeln');
  assert.equal(de.trText('Umwandeln\nKunden'), 'Umwandeln\nKunden');
  assert.equal(en.trText('Umwandeln\nKunden'), 'Convert\nCustomers', 'line by line when the whole is unknown');
});

test('the page dictionary has the telling rows and no key that would shadow its own pattern', () => {
  const { tr } = uebersetzer(EN, true);
  assert.equal(tr('Umwandeln'), 'Convert');
  assert.equal(tr('Ausgangsbuch'), 'Invoice log');
  assert.equal(tr('Sicherung einspielen? Aktuelle Daten werden ersetzt.'), 'Restore the backup? Current data will be replaced.');
  assert.equal(tr('Gefundene Office-Programme: Word'), 'Office programs found: Word');
  for (const [de, en] of Object.entries(EN)) {
    const stellen = (de.match(/\{\*\}/g) || []).length;
    const bezuege = new Set((String(en).match(/\{\d+\}/g) || []));
    assert.ok(bezuege.size <= stellen, de + ': the English text refers to more parts than the key has');
  }
});
