import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as ER from '../../src/core/index.js';
import { fmtXml, fmtQtyXml, fmtPriceXml } from '../../src/core/xmlzahl.js';

test('parseDec reads German and plain writing, rejects everything else', () => {
  const faelle = [
    ['1.234,56', 1234.56],
    ['1.234', 1.234], // no comma: the point is the decimal point
    ['1,234.56', 1.23456], // the comma wins, every point goes
    ['€ 12,50', 12.5],
    [' 12 500,00 €', 12500],
    ['-0,5', -0.5],
    ['7', 7],
    [42.5, 42.5],
    ['12,50 EUR', NaN],
    ['+1', NaN],
    ['.5', NaN],
    ['5.', NaN],
    ['1,2,3', NaN],
    ['', NaN],
    [null, NaN],
    [undefined, NaN],
  ];
  for (const [ein, aus] of faelle) assert.deepEqual(ER.parseDec(ein), aus, JSON.stringify(ein));
  assert.ok(Number.isNaN(ER.parseDec(NaN)));
});

test('mulRound2 rounds the exact product half away from zero', () => {
  const faelle = [
    [6.5, 119.99, 779.94], // the float product 779.9349… would round down
    [2859.94, 0.19, 543.39],
    [2860, 0.19, 543.4],
    [-0.005, 1, -0.01],
    [0.005, 1, 0.01],
    [0.0049994, 1, 0],
    [0.0049996, 1, 0.01], // factors count to 6 decimals only
    [-0.0049, 1, 0],
    [-3, 33.335, -100.01],
    [1.15, 100, 115],
    [0.125, 0.04, 0.01], // 0.005 exactly
    [12345678.9, 1.19, 14691357.89],
  ];
  for (const [a, b, r] of faelle) assert.equal(ER.mulRound2(a, b), r, `${a} × ${b}`);
  assert.ok(Object.is(ER.mulRound2(-0.001, 1), 0), 'no negative zero');
});

test('round2 scales to 6 decimals first, sum2 rounds each exact value to cents', () => {
  assert.equal(ER.round2(-1.005), -1.01);
  assert.equal(ER.round2(1.005), 1.01);
  assert.equal(ER.sum2([1.005]), 1); // the double just below 1.005
  assert.equal(ER.round2(2.675), 2.68);
  assert.equal(ER.sum2([0.1, 0.2]), 0.3);
  assert.equal(ER.sum2([10, -0.5]), 9.5);
  assert.equal(ER.sum2([]), 0);
  assert.equal(ER.sum2([1.004, 1.004, 1.004]), 3); // each element is rounded on its own
  // a long sum of cents stays exact where float addition drifts
  const viele = Array.from({ length: 1000 }, () => 0.1);
  assert.equal(ER.sum2(viele), 100);
  assert.notEqual(viele.reduce((a, b) => a + b, 0), 100);
});

test('money functions throw on values that are not finite numbers', () => {
  for (const v of [NaN, Infinity, -Infinity, '1', null, undefined]) {
    assert.throws(() => ER.round2(v), /keine endliche Zahl/, String(v));
    assert.throws(() => ER.mulRound2(1, v), /keine endliche Zahl/, String(v));
    assert.throws(() => ER.sum2([1, v]), /keine endliche Zahl/, String(v));
  }
});

test('number formats: German text and the XML forms', () => {
  assert.equal(ER.fmtDE(1234.5), '1.234,50');
  assert.equal(ER.fmtDE(19, 0, 2), '19');
  assert.equal(ER.fmtDE(5.5, 0, 2), '5,5');
  assert.equal(ER.fmtDE(-1234567.891), '-1.234.567,89');
  assert.equal(ER.fmtDE(0.125, 0, 4), '0,125');
  assert.equal(ER.fmtEUR(1234.5), '1.234,50 €');
  const xml = [
    [fmtXml(2860), '2860.00'],
    [fmtXml(1234567.5), '1234567.50'],
    [fmtXml(-0.5), '-0.50'],
    [fmtXml(19, 0), '19'],
    [fmtQtyXml(2), '2'],
    [fmtQtyXml(10), '10'],
    [fmtQtyXml(6.5), '6.5'],
    [fmtQtyXml(0.125), '0.125'],
    [fmtQtyXml(1.23456), '1.2346'],
    [fmtPriceXml(950), '950.00'],
    [fmtPriceXml(119.99), '119.99'],
    [fmtPriceXml(1.234), '1.234'],
    [fmtPriceXml(1.2345), '1.2345'],
    [fmtPriceXml(0), '0.00'],
    [fmtPriceXml(10.5), '10.50'],
  ];
  for (const [ist, soll] of xml) assert.equal(ist, soll);
});

test('date formats and day arithmetic', () => {
  assert.equal(ER.d102('2026-12-19'), '20261219');
  assert.equal(ER.dDE('2026-03-05'), '05.03.2026');
  assert.equal(ER.dLang('2026-12-05'), '5. Dezember 2026');
  assert.equal(ER.dLang('2026-03-31'), '31. März 2026');
  const tage = [
    ['2026-12-20', 14, '2027-01-03'],
    ['2026-01-31', 1, '2026-02-01'],
    ['2028-02-28', 1, '2028-02-29'],
    ['2027-02-28', 1, '2027-03-01'],
    ['2026-01-05', -10, '2025-12-26'],
    ['2026-06-15', 0, '2026-06-15'],
    ['2026-01-01', 365, '2027-01-01'],
  ];
  for (const [iso, n, soll] of tage) assert.equal(ER.addDays(iso, n), soll, `${iso} + ${n}`);
});

test('date functions throw "Ungültiges Datum" for anything but an ISO date', () => {
  for (const v of ['', null, undefined, '19.12.2026', '2026-1-05', '2026-01-05T00:00', ' 2026-01-05', 20260105]) {
    for (const f of [ER.d102, ER.dDE, ER.dLang, (x) => ER.addDays(x, 1)]) {
      assert.throws(() => f(v), (e) => e.message === 'Ungültiges Datum: ' + String(v), `${f.name} ${v}`);
    }
  }
});

test('IBAN check and display', () => {
  const faelle = [
    ['DE02 1203 0000 0000 2020 51', true],
    ['DE02120300000000202051', true],
    ['de02120300000000202051', true],
    ['DE02 1203 0000 0000 2020 52', false],
    ['DE12 1203 0000 0000 2020 51', false],
    ['GB82 WEST 1234 5698 7654 32', true],
    ['NL91ABNA0417164300', true],
    ['DE02-1203-0000-0000-2020-51', false],
    ['DE02120300', false],
    ['', false],
    [null, false],
  ];
  for (const [iban, ok] of faelle) assert.equal(ER.ibanOk(iban), ok, String(iban));
  assert.equal(ER.ibanFmt('de02120300000000202051'), 'DE02 1203 0000 0000 2020 51');
  assert.equal(ER.ibanFmt(' DE02 1203 0000 00 00 2020 51 '), 'DE02 1203 0000 0000 2020 51');
  assert.equal(ER.ibanFmt(''), '');
});

test('Leitweg-ID form', () => {
  const faelle = [
    ['03-A1234567-12', true],
    ['991-33333TEST-33', true],
    ['04011000-1234512345-06', true],
    ['12-34', true], // no fine address
    ['1234567890-12', true],
    ['03--12', true], // empty fine address
    ['03-a1234567-12', false], // lower case is not accepted
    ['3-A1234567-12', false],
    ['03-A1234567-1', false],
    ['03-A1234567', false],
    ['1234567890123-12', false],
    ['03-A1234567-12 ', false],
    ['', false],
  ];
  for (const [id, ok] of faelle) assert.equal(ER.LEITWEG_RE.test(id), ok, id);
});
