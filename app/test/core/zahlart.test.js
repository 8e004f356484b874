// Ways of payment in the record, the checks and the XML: SEPA direct debit (payment
// means 59 with mandate, creditor id and debited account) and invoices paid already
// (cash, card, online payment: nothing due, no IBAN needed).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DOMParser } from '@xmldom/xmldom';
import * as ER from '../../src/core/index.js';
import { E_MANDAT, E_GLAEUBIGER, E_XR_KONTO } from '../../src/core/pruefe.js';
import { ciiCheckOk } from '../helfer/ciicheck.js';
import { verkaeufer, rechnung } from './beispiele.js';

const geschrieben = [];
const AB = 'rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement';

function kinder(el, name) {
  const aus = [];
  for (let k = el.firstChild; k; k = k.nextSibling) if (k.nodeType === 1 && k.nodeName === name) aus.push(k);
  return aus;
}
function wert(doc, p) {
  let ebene = [doc.documentElement];
  for (const teil of p.split('/')) ebene = ebene.flatMap((e) => kinder(e, teil));
  return ebene.length ? ebene.map((e) => e.textContent).join('|') : null;
}
function xmlVon(name, inv, s) {
  const xml = ER.ciiXml(inv, s);
  geschrieben.push({ name, xml, xrechnung: inv.format === 'xrechnung' });
  return new DOMParser().parseFromString(xml, 'text/xml');
}

const GLAEUBIGER = 'DE98ZZZ09999999999';
const lastschrift = (mehr = {}, l = {}) => rechnung({
  zahlart: 'lastschrift',
  lastschrift: { mandat: 'M-2026-0042', glaeubigerId: GLAEUBIGER, konto: 'DE89 3704 0044 0532 0130 00', ...l },
  zahltextPlain: 'Der Betrag wird am 15.12.2026 per SEPA-Lastschrift von Ihrem Konto eingezogen.',
  ...mehr,
});
const bezahlt = (bez, mehr = {}) => rechnung({ zahlart: 'bezahlt', bezahlt: bez, zahltextPlain: 'Der Betrag wurde dankend erhalten.', ...mehr });

test('creditor id, mandate reference and debited account: form and check digits', () => {
  const ids = [
    ['DE98ZZZ09999999999', true], ['DE98 ZZZ 09999999999', true], ['de98zzz09999999999', true],
    ['DE97ZZZ09999999999', false], ['DE98ZZZ0999999999', false], ['DE98ZZZ099999999990', false], ['DE02120300000000202051', false], ['', false],
  ];
  for (const [v, ok] of ids) assert.equal(ER.glaeubigerIdOk(v), ok, v);
  const mandate = [['M-2026-0042', true], ['ABC/12(3)', true], ['A'.repeat(35), true], ['A'.repeat(36), false], ['M 1', false], ['M_1', false], ['', false]];
  for (const [v, ok] of mandate) assert.equal(ER.mandatOk(v), ok, v);
  const konten = [
    ['DE89 3704 0044 0532 0130 00', 'DE89370400440532013000'],
    ['DE12 **** **** **** **34 56', 'DE12**************3456'],
    ['DE12 XXXX XXXX XXXX XX34 56', 'DE12**************3456'],
    ['DE89 3704 0044 0532 0130 01', ''], // a full IBAN with a wrong check digit is no account
    ['DE12 **** ****', ''], // masked to the end: nothing left to recognise it by
    ['Ihr Konto', ''],
  ];
  for (const [v, aus] of konten) assert.equal(ER.kontoForm(v), aus, v);
});

test('direct debit in the XML: means 59 with the debited account, creditor id and mandate; no seller account', () => {
  const faelle = [
    ['voll', lastschrift(), 'DE89370400440532013000'],
    ['maskiert', lastschrift({}, { konto: 'DE12 **** **** **** **34 56' }), 'DE12**************3456'],
    ['ohne Konto', lastschrift({}, { konto: '' }), null],
    ['Gläubiger aus Einstellungen', lastschrift({}, { glaeubigerId: '' }), 'DE89370400440532013000'],
  ];
  for (const [name, inv, konto] of faelle) {
    const doc = xmlVon('lastschrift ' + name, inv, verkaeufer({ glaeubigerId: 'DE98 ZZZ 09999999999' }));
    assert.equal(wert(doc, AB + '/ram:SpecifiedTradeSettlementPaymentMeans/ram:TypeCode'), '59', name);
    assert.equal(wert(doc, AB + '/ram:SpecifiedTradeSettlementPaymentMeans/ram:PayerPartyDebtorFinancialAccount/ram:IBANID'), konto, name);
    assert.equal(wert(doc, AB + '/ram:SpecifiedTradeSettlementPaymentMeans/ram:PayeePartyCreditorFinancialAccount/ram:IBANID'), null, name);
    assert.equal(wert(doc, AB + '/ram:CreditorReferenceID'), GLAEUBIGER, name);
    assert.equal(wert(doc, AB + '/ram:SpecifiedTradePaymentTerms/ram:DirectDebitMandateID'), 'M-2026-0042', name);
    assert.equal(wert(doc, AB + '/ram:SpecifiedTradePaymentTerms/ram:Description'), inv.zahltextPlain, name);
    assert.equal(wert(doc, AB + '/ram:SpecifiedTradeSettlementHeaderMonetarySummation/ram:DuePayableAmount'), '3403.40', name);
  }
  // The same as XRechnung, with the account printed in full and masked.
  for (const l of [{}, { konto: 'DE12 **** **** **** **34 56' }]) {
    const inv = lastschrift({ format: 'xrechnung', kaeuferreferenz: '04011000-12345-34' }, l);
    assert.deepEqual(ER.pruefe(inv, verkaeufer()).err, []);
    xmlVon('xrechnung lastschrift ' + (l.konto ?? 'voll'), inv, verkaeufer());
  }
});

test('direct debit checks: refused only without mandate or creditor id, naming which; no seller IBAN needed', () => {
  const ohneIban = verkaeufer({ iban: '' });
  const faelle = [
    [lastschrift(), ohneIban, []],
    [lastschrift({}, { mandat: '' }), ohneIban, [E_MANDAT]],
    [lastschrift({}, { glaeubigerId: '' }), ohneIban, [E_GLAEUBIGER]],
    [lastschrift({}, { glaeubigerId: '' }), verkaeufer({ glaeubigerId: GLAEUBIGER }), []],
    [lastschrift({}, { mandat: '', glaeubigerId: '' }), ohneIban, [E_MANDAT, E_GLAEUBIGER]],
    [lastschrift({}, { glaeubigerId: 'DE97ZZZ09999999999' }), ohneIban, ['Lastschrift: Die Gläubiger-Identifikationsnummer „DE97ZZZ09999999999“ ist ungültig (Aufbau oder Prüfziffer).']],
    [lastschrift({}, { konto: '' }), ohneIban, []],
    // XRechnung needs the debited account (BR-DE-31); the ZUGFeRD XML does without.
    [lastschrift({ format: 'xrechnung', kaeuferreferenz: 'R-1' }, { konto: '' }), ohneIban, [E_XR_KONTO]],
    // A transfer still needs the seller's IBAN.
    [rechnung(), ohneIban, ['Stammdaten: IBAN ist ungültig.']],
  ];
  for (const [inv, s, err] of faelle) assert.deepEqual(ER.pruefe(inv, s).err, err, JSON.stringify(inv.lastschrift ?? inv.zahlart ?? 'transfer'));
});

test('paid already: paid amount is the gross, nothing due, a means that fits, with and without a due date', () => {
  const faelle = [
    // [name, means, code, card id, information]
    ['bar', { mittel: 'bar' }, '10', null, 'Barzahlung'],
    ['EC-Karte', { mittel: 'bankkarte', karte: '4711' }, '48', '4711', 'Kartenzahlung'],
    ['Kreditkarte', { mittel: 'kreditkarte', karte: '1234', anbieter: 'Visa' }, '54', '1234', 'Visa'],
    ['Karte ohne Nummer', { mittel: 'kreditkarte', anbieter: 'Mastercard' }, 'ZZZ', null, 'Kreditkartenzahlung (Mastercard)'],
    ['PayPal', { mittel: 'online', anbieter: 'PayPal' }, '68', null, 'PayPal'],
    ['unbekannt', { mittel: '' }, 'ZZZ', null, 'Bereits bezahlt'],
    ['Überweisung', { mittel: 'ueberweisung' }, '58', null, 'Überweisung'],
  ];
  for (const [name, bez, code, karte, info] of faelle) {
    for (const faellig of ['2026-12-19', '']) {
      const inv = bezahlt(bez, { faellig });
      const s = verkaeufer(bez.mittel === 'ueberweisung' ? {} : { iban: '' });
      assert.deepEqual(ER.pruefe(inv, s).err, [], name + ' ' + faellig);
      const r = ER.berechne(inv);
      assert.deepEqual([r.brutto, r.bezahlt, r.gezahlt, r.zahlbetrag, r.vorausbezahlt], [3403.4, 3403.4, 3403.4, 0, 0], name);
      const doc = xmlVon('bezahlt ' + name + ' ' + (faellig || 'ohne Fälligkeit'), inv, s);
      const pm = AB + '/ram:SpecifiedTradeSettlementPaymentMeans';
      assert.deepEqual([wert(doc, pm + '/ram:TypeCode'), wert(doc, pm + '/ram:ApplicableTradeSettlementFinancialCard/ram:ID'), wert(doc, pm + '/ram:Information')],
        [code, karte, info], name);
      assert.equal(wert(doc, pm + '/ram:PayeePartyCreditorFinancialAccount/ram:IBANID'), code === '58' ? 'DE02120300000000202051' : null, name);
      const sum = AB + '/ram:SpecifiedTradeSettlementHeaderMonetarySummation';
      assert.deepEqual([wert(doc, sum + '/ram:TotalPrepaidAmount'), wert(doc, sum + '/ram:DuePayableAmount')], ['3403.40', '0.00'], name);
      assert.equal(wert(doc, AB + '/ram:SpecifiedTradePaymentTerms/ram:DueDateDateTime/udt:DateTimeString'), faellig ? '20261219' : null, name);
      // No note on partial payments: the invoice is no final invoice.
      assert.doesNotMatch(ER.ciiXml(inv, s), /Teilentgelte/, name);
    }
  }
  // Paid after prepayments: the paid amount is the whole gross, due 0.
  const inv = bezahlt({ mittel: 'bar' }, { vorausbezahlt: 1000, vorausText: 'Abschlag 1 1.000,00 EUR.' });
  const r = ER.berechne(inv);
  assert.deepEqual([r.vorausbezahlt, r.bezahlt, r.gezahlt, r.zahlbetrag], [1000, 2403.4, 3403.4, 0]);
  xmlVon('bezahlt nach Abschlag', inv, verkaeufer({ iban: '' }));
  // An unpaid invoice without a due date is still refused.
  assert.ok(ER.pruefe(rechnung({ faellig: '' }), verkaeufer()).err.includes('Fälligkeitsdatum fehlt.'));
  // As XRechnung too.
  for (const bez of [{ mittel: 'bankkarte', karte: '4711' }, { mittel: 'online', anbieter: 'PayPal' }, { mittel: '' }]) {
    const x = bezahlt(bez, { format: 'xrechnung', kaeuferreferenz: 'R-1', faellig: '' });
    assert.deepEqual(ER.pruefe(x, verkaeufer({ iban: '' })).err, []);
    xmlVon('xrechnung bezahlt ' + (bez.mittel || 'unbekannt'), x, verkaeufer({ iban: '' }));
  }
});

test('every XML of this file passes the official checker', () => {
  ciiCheckOk(geschrieben);
});
