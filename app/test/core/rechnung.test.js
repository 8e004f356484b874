import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as ER from '../../src/core/index.js';

const pos = (menge, preis, ust = 19, mehr = {}) => ({ menge, preis, ust, einheit: 'Stk.', bezeichnung: 'Leistung', ...mehr });
const rechnung = (mehr = {}) => ({ empfaengerTyp: 'inland', steuerfall: null, positionen: [], zuab: [], ...mehr });
const gruppen = (r) => r.steuer.map((g) => [g.cat, g.rate, g.basis, g.betrag]);

test('three lines at 19 % give one group and 3403.40', () => {
  const inv = rechnung({ positionen: [pos(2, 950), pos('6,5', '120,00'), pos(1, 180)] });
  const vorher = structuredClone(inv);
  const r = ER.berechne(inv);
  assert.deepEqual(r.lines.map((l) => [l.nr, l.menge, l.preis, l.netto, l.cat, l.rate]),
    [[1, 2, 950, 1900, 'S', 19], [2, 6.5, 120, 780, 'S', 19], [3, 1, 180, 180, 'S', 19]]);
  assert.deepEqual(gruppen(r), [['S', 19, 2860, 543.4]]);
  assert.deepEqual([r.summePos, r.abzug, r.zuschlag, r.netto, r.ust, r.brutto, r.vorausbezahlt, r.zahlbetrag],
    [2860, 0, 0, 2860, 543.4, 3403.4, 0, 3403.4]);
  assert.equal(r.cat, 'S');
  assert.deepEqual(r.cats, ['S']);
  assert.deepEqual(inv, vorher, 'the record stays as it was');
});

test('line amounts round the exact product; tax once per group, not per line', () => {
  const r = ER.berechne(rechnung({ positionen: [pos(6.5, 119.99)] }));
  assert.equal(r.lines[0].netto, 779.94);
  // Per line 0.095 → 0.10 each would give 0.30; the group total 0.285 gives 0.29.
  const g = ER.berechne(rechnung({ positionen: [pos(1, 0.5), pos(1, 0.5), pos(1, 0.5)] }));
  assert.deepEqual(gruppen(g), [['S', 19, 1.5, 0.29]]);
});

test('tax groups are sorted by rate, highest first, whatever the line order', () => {
  for (const reihe of [[7, 19, 0], [0, 7, 19], [19, 0, 7]]) {
    const r = ER.berechne(rechnung({ positionen: reihe.map((u) => pos(1, 100, u)) }));
    assert.deepEqual(gruppen(r), [['S', 19, 100, 19], ['S', 7, 100, 7], ['S', 0, 100, 0]], String(reihe));
    assert.equal(r.brutto, 326);
  }
});

test('line allowance lowers the net amount', () => {
  const r = ER.berechne(rechnung({
    positionen: [pos(10, 10, 19, { rabatt: { prozent: 5, betrag: 0.5, basis: 100, txt: '5 %' } }),
      pos(1, 10, 19, { rabatt: { prozent: null, betrag: 0 } })],
  }));
  assert.equal(r.lines[0].netto, 99.5);
  assert.deepEqual(r.lines[0].rabatt, { prozent: 5, betrag: 0.5, basis: 100 });
  assert.equal(r.lines[1].rabatt, null, 'an allowance of 0 is none');
  assert.equal(r.summePos, 109.5);
});

test('document allowances and charges change the group and the totals', () => {
  const faelle = [
    // zuab, group basis, abzug, zuschlag, netto, ust
    [[{ zuschlag: false, betrag: 50 }], 950, 50, 0, 950, 180.5],
    [[{ zuschlag: true, betrag: 25.005 }], 1025.01, 0, 25.01, 1025.01, 194.75],
    [[{ zuschlag: false, betrag: 50, grund: 'Treue' }, { zuschlag: true, betrag: 20 }, { betrag: 0 }, null], 970, 50, 20, 970, 184.3],
  ];
  for (const [zuab, basis, abzug, zuschlag, netto, ust] of faelle) {
    const r = ER.berechne(rechnung({ positionen: [pos(10, 100)], zuab }));
    assert.deepEqual(gruppen(r), [['S', 19, basis, ust]]);
    assert.deepEqual([r.abzug, r.zuschlag, r.netto, r.ust], [abzug, zuschlag, netto, ust]);
  }
  const r = ER.berechne(rechnung({ positionen: [pos(1, 100)], zuab: [{ zuschlag: false, betrag: 10, grund: 'Treue' }] }));
  assert.deepEqual(r.zuab, [{ zuschlag: false, betrag: 10, prozent: null, basis: null, grund: 'Treue', label: '', rate: 19, cat: 'S' }]);
});

test('a document allowance at its own rate forms its own group', () => {
  const r = ER.berechne(rechnung({
    positionen: [pos(1, 100, 19), pos(1, 100, 7)],
    zuab: [{ zuschlag: false, betrag: 10, rate: 7 }],
  }));
  assert.deepEqual(gruppen(r), [['S', 19, 100, 19], ['S', 7, 90, 6.3]]);
  assert.equal(r.netto, 190);
});

test('recipient type and tax case set the categories', () => {
  const faelle = [
    // empfaengerTyp, steuerfall, rates, cat, groups
    ['eu', null, [19, 7], 'AE', [['AE', 0, 200, 0]]],
    ['eu', 'igl', [19], 'K', [['K', 0, 100, 0]]],
    ['inland', 'igl', [19], 'K', [['K', 0, 100, 0]]],
    ['drittland', null, [19], 'O', [['O', 0, 100, 0]]],
    ['drittland', 'igl', [19], 'O', [['O', 0, 100, 0]]],
    ['inland', 'kleinunternehmer', [19, 0], 'E', [['E', 0, 200, 0]]],
    ['inland', 'steuerfrei', [0, 19, 0], 'S', [['S', 19, 100, 19], ['E', 0, 200, 0]]],
    ['privat', null, [null], 'S', [['S', 0, 100, 0]]],
  ];
  for (const [empfaengerTyp, steuerfall, rates, cat, erwartet] of faelle) {
    const r = ER.berechne(rechnung({ empfaengerTyp, steuerfall, positionen: rates.map((u) => pos(1, 100, u)) }));
    assert.equal(r.cat, cat, `${empfaengerTyp} ${steuerfall}`);
    assert.deepEqual(gruppen(r), erwartet, `${empfaengerTyp} ${steuerfall}`);
    assert.deepEqual(r.cats, [...new Set(erwartet.map((g) => g[0]))]);
  }
});

test('document allowance follows the first line category and rate outside S', () => {
  const r = ER.berechne(rechnung({
    steuerfall: 'steuerfrei',
    positionen: [pos(1, 100, 0), pos(1, 100, 19)],
    zuab: [{ zuschlag: true, betrag: 10, rate: 19 }],
  }));
  assert.deepEqual(gruppen(r), [['S', 19, 100, 19], ['E', 0, 110, 0]]);
  assert.equal(r.zuab[0].cat, 'E');
  assert.equal(r.zuab[0].rate, 0);
});

test('prepayment: the sign is ignored and the amount due drops', () => {
  const faelle = [[-1000, 1000, 2403.4], [1000, 1000, 2403.4], ['1.000,005', 1000.01, 2403.39], [undefined, 0, 3403.4], ['x', 0, 3403.4]];
  for (const [v, voraus, due] of faelle) {
    const r = ER.berechne(rechnung({ vorausbezahlt: v, positionen: [pos(2, 950), pos(6.5, 120), pos(1, 180)] }));
    assert.deepEqual([r.vorausbezahlt, r.zahlbetrag], [voraus, due], String(v));
  }
});

test('no positions give zero totals and no tax group', () => {
  const r = ER.berechne(rechnung({ positionen: undefined, zuab: [{ zuschlag: false, betrag: 5 }] }));
  assert.deepEqual(r.lines, []);
  assert.equal(r.zuab[0].cat, 'S');
  const leer = ER.berechne(rechnung());
  assert.deepEqual(leer.steuer, []);
  assert.deepEqual(leer.cats, []);
  assert.deepEqual([leer.summePos, leer.netto, leer.ust, leer.brutto, leer.zahlbetrag], [0, 0, 0, 0, 0]);
});

test('berechne refuses unknown recipient types and non-numeric figures', () => {
  for (const t of [undefined, 'ausland', 'toString']) {
    assert.throws(() => ER.berechne(rechnung({ empfaengerTyp: t })), /Empfängertyp/);
  }
  assert.throws(() => ER.berechne(rechnung({ positionen: [pos('zwei', 10)] })), /keine endliche Zahl/);
  assert.throws(() => ER.berechne(rechnung({ positionen: [pos(1, '')] })), /keine endliche Zahl/);
  assert.throws(() => ER.berechne(rechnung({ positionen: [pos(1, 10, 'neunzehn')] })), /keine endliche Zahl/);
});
