import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as ER from '../../src/core/index.js';

test('tables hold what the rest of the page relies on', () => {
  assert.equal(ER.EU.length, 27);
  assert.ok(ER.EU.includes('DE') && ER.EU.includes('GR') && !ER.EU.includes('EL') && !ER.EU.includes('CH'));
  assert.deepEqual(ER.UNITS.map((u) => u.label), ['Std.', 'PT', 'Tag', 'Monat', 'Stk.', 'Pausch.', 'km', 'Einheit']);
  assert.deepEqual(ER.UNITS.map((u) => u.code), ['HUR', 'DAY', 'DAY', 'MON', 'H87', 'LS', 'KMT', 'C62']);
  assert.deepEqual(Object.keys(ER.EMPF), ['inland', 'behoerde', 'eu', 'drittland', 'privat']);
  assert.deepEqual(Object.values(ER.EMPF).map((e) => e.cat), ['S', 'S', 'AE', 'O', 'S']);
  assert.equal(ER.EMPF.behoerde.format, 'xrechnung');
  assert.equal(ER.EMPF.behoerde.label, 'Behörde / öffentlicher Auftraggeber');
  const codes = Object.keys(ER.LAENDER);
  assert.equal(codes.length, 36);
  assert.deepEqual(codes.slice(0, 3), ['DE', 'AT', 'CH']);
  assert.equal(codes.at(-1), 'AE');
  assert.equal(ER.LAENDER.GB, 'Vereinigtes Königreich');
  assert.deepEqual([...ER.ABSCHLAG_TYPEN], ['326', '875']);
  assert.match(ER.TEXT_AE, /^Steuerschuldnerschaft des Leistungsempfängers/);
  assert.ok(Object.isFrozen(ER.EMPF.inland) && Object.isFrozen(ER.UNITS));
});

test('catVon: tax case, base category and rate give the line category', () => {
  const faelle = [
    // steuerfall, base, rate, category
    [null, 'S', 19, 'S'],
    [null, 'S', 0, 'S'],
    [null, 'AE', 19, 'AE'],
    [null, 'O', 19, 'O'],
    ['igl', 'S', 19, 'K'],
    ['igl', 'AE', 19, 'K'],
    ['igl', 'O', 19, 'O'], // outside the EU stays not taxable
    ['kleinunternehmer', 'S', 19, 'E'],
    ['kleinunternehmer', 'AE', 19, 'AE'],
    ['steuerfrei', 'S', 0, 'E'],
    ['steuerfrei', 'S', null, 'E'],
    ['steuerfrei', 'S', 'x', 'E'],
    ['steuerfrei', 'S', 19, 'S'],
    ['steuerfrei', 'S', '7', 'S'],
  ];
  for (const [fall, base, rate, cat] of faelle) {
    assert.equal(ER.catVon({ steuerfall: fall }, base, rate), cat, `${fall} ${base} ${rate}`);
  }
  assert.equal(ER.catVon(undefined, 'S', 19), 'S');
});

test('befreiung gives the reason per category', () => {
  assert.deepEqual(ER.befreiung({}, 'AE'), { txt: 'Reverse charge', code: 'VATEX-EU-AE' });
  assert.deepEqual(ER.befreiung({}, 'O'), { txt: 'Not subject to VAT', code: 'VATEX-EU-O' });
  assert.equal(ER.befreiung({}, 'K').code, 'VATEX-EU-IC');
  assert.equal(ER.befreiung({}, 'S'), null);
  assert.deepEqual(ER.befreiung({ befreiungsgrund: ' Steuerfrei nach § 4 Nr. 14 UStG ' }, 'E'),
    { txt: 'Steuerfrei nach § 4 Nr. 14 UStG', code: null });
  assert.equal(ER.befreiung({ steuerfall: 'kleinunternehmer' }, 'E').txt, 'Kleinunternehmer gemäß § 19 UStG');
  assert.equal(ER.befreiung({ steuerfall: 'steuerfrei', befreiungsgrund: '  ' }, 'E').txt, 'Steuerfreier Umsatz');
  assert.equal(ER.befreiung({ befreiungsgrund: 'x'.repeat(400) }, 'E').txt.length, 300);
});

test('zahlBedingung: discount lines first, at most three, "#" never from the free text', () => {
  const inv = (skonto) => ({ skonto });
  assert.equal(ER.zahlBedingung(inv([{ tage: 10, prozent: 2 }]), 'Zahlbar bis 19.12.2026.'),
    '#SKONTO#TAGE=10#PROZENT=2.00#\nZahlbar bis 19.12.2026.');
  const vier = [
    { tage: 7, prozent: 3 },
    { tage: 0, prozent: 5 }, // skipped
    { tage: 14, prozent: 2.5, basis: 1190 },
    { tage: 21, prozent: 1 },
    { tage: 30, prozent: 0.5 },
  ];
  assert.equal(ER.zahlBedingung(inv(vier), ''),
    '#SKONTO#TAGE=7#PROZENT=3.00#\n#SKONTO#TAGE=14#PROZENT=2.50#BASISBETRAG=1190.00#\n#SKONTO#TAGE=21#PROZENT=1.00#\nSkonto siehe oben.');
  assert.equal(ER.zahlBedingung(inv([{ tage: 10.4, prozent: '1,5' }]), 'Nr. #12\t  bitte'),
    '#SKONTO#TAGE=10#PROZENT=1.50#\nNr. 12 bitte');
  assert.equal(ER.zahlBedingung(inv([]), '  Zahlbar #sofort#  '), 'Zahlbar sofort');
  assert.equal(ER.zahlBedingung({}, undefined), '');
  assert.equal(ER.zahlBedingung(inv([null, { tage: 10, prozent: 0 }]), 'x'), 'x');
});

test('zahlungstext gives the printed payment sentence', () => {
  assert.deepEqual(ER.zahlungstext({ zahltextPlain: 'Zahlbar bis 19.12.2026 ohne Abzug.' }),
    { plain: 'Zahlbar bis 19.12.2026 ohne Abzug.' });
  assert.deepEqual(ER.zahlungstext({}), { plain: '' });
});
