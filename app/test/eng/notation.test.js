import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as N from '../../src/eng/notation.js';

test('Zahlschreibweise: deutsche Belege gewinnen bei Gleichstand und ohne Belege', () => {
  const faelle = [
    ['Netto 1.234,56 Steuer 234,56 Total 1,234.56', 'de'],
    ['Netto 12,50 und Total 12.50', 'de'],
    ['keine Beträge, nur 05.12.2026 und 1234,56', 'de'],
    ['Subtotal 1,234.56\nTotal 1,469.13\nVAT 234,57', 'en'],
    ['12.50 und 3.40 neben 1234,56', 'en'],
  ];
  for (const [text, zf] of faelle) assert.equal(N.formateErkennen(text).zf, zf, text);
});

test('Schrägstrich-Daten: Stimmen entscheiden die Reihenfolge', () => {
  assert.equal(N.formateErkennen('Date 12/25/2026').df, 'mdy');
  assert.equal(N.datumAus('Lieferung 03/04/2026').iso, '2026-03-04');
  assert.equal(N.datumAus('Lieferung 03/04/2026').stil, 'mdy');
  N.formateErkennen('Datum 25/12/2026 und 12/25/2026');
  assert.equal(N.DF, 'dmy', 'Gleichstand bleibt dmy');
  N.formateErkennen('ohne Stimmen');
  assert.equal(N.datumAus('03/04/2026').iso, '2026-04-03');
  assert.equal(N.datumAus('25/12/2026').iso, '2026-12-25');
  N.formateErkennen('12/25/2026');
  assert.equal(N.datumAus('25/12/2026').iso, '2026-12-25');
  assert.equal(N.datumAus('13/13/2026'), null);
  N.formateErkennen('');
});

test('Datumsformen mit Stil, Sprache des Monats und Gültigkeit', () => {
  const faelle = [
    // text, zf, iso, stil, lang
    ['Datum: 05.12.2026', 'de', '2026-12-05', 'kurz', false],
    ['05.12.26', 'de', '2026-12-05', 'kurz', false],
    ['5. 12. 2026', 'de', '2026-12-05', 'kurz', false],
    ['am 5. Dezember 2026', 'de', '2026-12-05', 'lang', true],
    ['5 Dec 2026', 'de', '2026-12-05', 'en-lang', true],
    ['5th Dec. 2026', 'de', '2026-12-05', 'en-lang', true],
    ['5 Nov 2026', 'en', '2026-11-05', 'en-lang', true],
    ['5 Nov 2026', 'de', '2026-11-05', 'lang', true],
    ['3. März 2026', 'en', '2026-03-03', 'lang', true],
    ['1-Jan-2027', 'de', '2027-01-01', 'lang', true],
    ['December 5th, 2026', 'de', '2026-12-05', 'en-us', true],
    ['Dated March 1, 2026', 'en', '2026-03-01', 'en-us', true],
    ['2026-12-05', 'de', '2026-12-05', 'iso', false],
    ['05/12/2026', 'de', '2026-12-05', 'dmy', false],
  ];
  for (const [text, zf, iso, stil, lang] of faelle) {
    N.formateErkennen(zf === 'en' ? '1.00 2.00' : '');
    const d = N.datumAus(text);
    assert.ok(d, text);
    assert.deepEqual([d.iso, d.stil, d.lang], [iso, stil, lang], text);
    assert.equal(text.slice(d.idx, d.idx + d.len), d.raw);
  }
  N.formateErkennen('');
  for (const kein of ['01.01.1989', 'Tel. 12.34.5678', '32.01.2026', '2026-13-01', '5 Foo 2026', 'Version 1.2.3']) {
    assert.equal(N.datumAus(kein), null, kein);
  }
  // a discarded match does not hide the next date
  assert.deepEqual(N.alleDaten('vom 01.01.1989 bis 31.12.2026 und 2027-01-15').map((d) => d.iso),
    ['2026-12-31', '2027-01-15']);
  assert.equal(N.MONATE['jänner'], 1);
  assert.equal(N.MONATE['sept'], 9);
});

test('Beträge in beiden Schreibweisen mit Währung, Gruppierung und Grenzen', () => {
  N.formateErkennen('');
  const de = [
    ['EUR 1.234,56', [{ v: 1234.56, pre: 'EUR', suf: '', num: '1.234,56' }]],
    ['Summe 1.234,56 €', [{ v: 1234.56, pre: '', suf: '€', num: '1.234,56' }]],
    ['-12,50', [{ v: -12.5, pre: '', suf: '', num: '-12,50' }]],
    ['Betrag 1 234,56', [{ v: 1234.56, pre: '', suf: '', num: '1 234,56' }]],
    ['Betrag 1\u202F234,56EUR', [{ v: 1234.56, pre: '', suf: 'EUR', num: '1\u202F234,56' }]],
    ['1234,56 und €12,00', [{ v: 1234.56, pre: '', suf: '', num: '1234,56' }, { v: 12, pre: '€', suf: '', num: '12,00' }]],
    ['1234,567', []],
    ['19 %', []],
    ['12,5 und 3,456', []],
    ['1,234.56', []],
    // an amount starts where its digits start: nothing is cut out of a longer run
    ['Menge 1234 567,89', [{ v: 567.89, pre: '', suf: '', num: '567,89' }]],
    ['2 1.234,00', [{ v: 1234, pre: '', suf: '', num: '1.234,00' }]],
  ];
  for (const [text, erwartet] of de) {
    const b = N.betraege(text);
    assert.deepEqual(b.map(({ v, pre, suf, num }) => ({ v, pre, suf, num })), erwartet, text);
  }
  const [b] = N.betraege('Total: EUR 1.234,56 €');
  assert.equal(b.idx, 7);
  assert.equal(b.len, 14);
  N.formateErkennen('1.00 2.00');
  assert.deepEqual(N.betraege('€1,234.56').map((x) => [x.v, x.pre]), [[1234.56, '€']]);
  assert.deepEqual(N.betraege('1.234,56').map((x) => x.v), []);
  N.formateErkennen('');
});

test('eine lange Ziffernfolge ohne Betrag kostet lineare Zeit', () => {
  N.formateErkennen('');
  const zeit = (n) => { const t0 = process.hrtime.bigint(); N.betraege('1'.repeat(n)); N.betraege('1.'.repeat(n / 2)); return Number(process.hrtime.bigint() - t0) / 1e6; };
  zeit(1000);
  // 200,000 digits took minutes while every position was tried as a start
  assert.ok(zeit(200000) < 500, 'lange Ziffernfolge');
});

test('letzter und größter Betrag', () => {
  N.formateErkennen('');
  assert.equal(N.letzterBetrag('netto 5.000,00 €, brutto 5.950,00 €').v, 5950);
  assert.equal(N.maxBetrag('abzgl. -7.000,00 und 6.000,00 und 7.000,00').v, -7000);
  assert.equal(N.letzterBetrag('nichts'), null);
  assert.equal(N.maxBetrag(''), null);
});

test('zahl liest Zellen als Zahl oder NaN', () => {
  N.formateErkennen('');
  const de = [['2,5 Std.', NaN], ['1.234,00 €', 1234], ['950', 950], ['EUR 12,3456', 12.3456], ['0,25', 0.25],
    ['1.5', 1.5], ['1.234', 1.234], ['1.234,5', 1234.5], ['-3,00', -3], ['  7 eur ', 7], ['', NaN], ['12,50 EUR', 12.5], ['1,234.56', NaN]];
  for (const [t, v] of de) assert.ok(Object.is(N.zahl(t), v) || N.zahl(t) === v, `${t} → ${N.zahl(t)}`);
  N.formateErkennen('1.00 2.00');
  const en = [['1,234.56', 1234.56], ['€ 12.5', 12.5], ['1.234,56', NaN], ['2.5 hrs', NaN], ['-1,000', -1000], ['12,34', NaN]];
  for (const [t, v] of en) assert.ok(Object.is(N.zahl(t), v), `${t} → ${N.zahl(t)}`);
  N.formateErkennen('');
});

test('spätere Aufrufe folgen der zuletzt erkannten Schreibweise', () => {
  N.formateErkennen('Subtotal 1,000.00 Total 1,190.00');
  assert.equal(N.letzterBetrag('Preis 1,500.00').v, 1500);
  assert.deepEqual(N.setzeFormate({ zf: 'de', df: 'dmy' }), { zf: 'de', df: 'dmy' });
  assert.equal(N.letzterBetrag('Preis 1.500,00').v, 1500);
});
