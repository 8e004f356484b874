// The way of payment read from the invoice text: a paid invoice and its means, the
// account a direct debit takes the money from, and whole documents through recognition,
// record, check and XML.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import './umgebung.js';
import * as ER from '../../src/core/index.js';
import { oeffne, oeffneXlsx } from '../../src/eng/index.js';
import { erkenne } from '../../src/eng/erkenne.js';
import { bezahltAus, kontoAus, E_LS_MANDAT, E_BEZAHLT_OFFEN } from '../../src/eng/erkenne-zahlart.js';
import { zuRechnung, zerlegeAdresse, nachrechnen } from '../../src/eng/bauen.js';
import { erzeuge } from '../fixtures/generator.js';
import { ciiCheckOk } from '../helfer/ciicheck.js';

test('paid already: said in many ways, with the means where it is named; conditions, denials and prepayments are none', () => {
  const ja = [
    ['Betrag dankend erhalten.', '', '', ''],
    ['Der Rechnungsbetrag wurde bereits per PayPal bezahlt.', 'online', 'PayPal', ''],
    ['Bezahlt per Kreditkarte (Visa, endend auf 4242) am 05.12.2026.', 'kreditkarte', 'Visa', '4242'],
    ['Betrag bar erhalten.', 'bar', '', ''],
    ['Zahlungsart: EC-Karte\nStatus: bezahlt', 'bankkarte', '', ''],
    ['Vielen Dank für Ihren Einkauf! Die Zahlung ist per Klarna erfolgt und wurde bereits vereinnahmt.', 'online', 'Klarna', ''],
    ['Paid in full by Mastercard ending in 1234. Thank you.', 'kreditkarte', 'Mastercard', '1234'],
    ['Payment received with thanks via PayPal.', 'online', 'PayPal', ''],
    ['This invoice has already been paid.', '', '', ''],
    ['Der Betrag wurde bereits von Ihrem Konto abgebucht.', '', '', ''],
    ['Der Betrag wurde bei Bestellung per PayPal bezahlt.', 'online', 'PayPal', ''],
  ];
  for (const [text, mittel, anbieter, karte] of ja) {
    const b = bezahltAus(text);
    assert.ok(b, text);
    assert.deepEqual([b.mittel, b.anbieter, b.karte, b.offen], [mittel, anbieter, karte, null], text);
  }
  const nein = [
    'Bereits bezahlte Abschläge werden abgezogen.',
    'Sollten Sie bereits bezahlt haben, betrachten Sie dieses Schreiben als gegenstandslos.',
    'Der Betrag ist noch nicht bezahlt.',
    'Die Abschlagszahlung wurde bereits beglichen.',
    'Zahlbar bis 19.12.2026 ohne Abzug.',
    'Zahlung erfolgt per Überweisung.',
    'Payment is due within 14 days.',
    'If you have already paid, please disregard this reminder.',
    'Unpaid balance: see below.',
    'The deposit has already been paid.',
    'Bei Zahlung bis zum Monatsende erhalten Sie 2 % Skonto.',
    'Die Ware haben Sie bereits erhalten.',
    'Ihre Bestellung haben wir dankend erhalten.',
    'VAT is to be paid by the recipient (reverse charge).',
    'The amount will be paid by the buyer within 14 days.',
  ];
  for (const text of nein) assert.equal(bezahltAus(text), null, text);
  // Paid and asked to pay at once: the request is named.
  assert.equal(bezahltAus('Betrag dankend erhalten. Bitte überweisen Sie den Betrag bis 19.12.2026.').offen, 'Bitte überweisen Sie den Betrag bis 19.12.2026.');
  assert.equal(bezahltAus('Bezahlt per PayPal. Sofort zahlbar ohne Abzug.').offen, null);
});

test('the debited account: in the debit sentence or named as the customer\'s, whole or masked; never the seller\'s', () => {
  const eigene = 'DE02120300000000202051';
  const satz = 'Der Betrag wird am 15.12.2026 von Ihrem Konto DE89 3704 0044 0532 0130 00 abgebucht.';
  const faelle = [
    [satz, satz, 'DE89370400440532013000'],
    ['Ihre IBAN: DE12 **** **** **** **34 56', '', 'DE12**************3456'],
    ['Belastetes Konto: DE89 XXXX XXXX XXXX XX30 00', '', 'DE89**************3000'],
    ['Your account DE89 3704 0044 0532 0130 00 will be debited.', '', 'DE89370400440532013000'],
    // The seller's own account, labelled or not, is never the one debited.
    ['Bankverbindung: IBAN DE02 1203 0000 0000 2020 51', '', null],
    ['Ihre IBAN: DE02 1203 0000 0000 2020 51', '', null],
    // An IBAN of someone else without a word of the customer's is left alone.
    ['Hausbank: DE89 3704 0044 0532 0130 00', '', null],
  ];
  for (const [text, s, konto] of faelle) assert.equal(kontoAus(text, s, eigene)?.konto ?? null, konto, text);
});

// ---------------------------------------------------------------- whole documents

const TABELLE = { tabelle: [['Menge', 'Bezeichnung', 'Preis', 'Betrag'], ['1', 'Wartungsvertrag Dezember', '250,00', '250,00'], ['2', 'Hosting Paket M', '19,90', '39,80']] };
const SUMMEN = ['Nettobetrag 289,80 €', 'MwSt. 19 % 55,06 €', 'Gesamtbetrag 344,86 €'];
const KOPF = ['Kunde AG', 'Hafenweg 5', '20095 Hamburg', '', 'Rechnung Nr. 2026-0042', 'Datum: 05.12.2026', 'Leistungszeitraum: 01.12.2026 – 31.12.2026'];
const FUSS_MIT_IBAN = ['Muster GmbH · Hauptstraße 1 · 10115 Berlin · Tel. 030 1234567 · info@muster.de', 'IBAN DE02 1203 0000 0000 2020 51 · BIC BYLADEM1001 · USt-IdNr. DE123456789'];
const FUSS_OHNE_IBAN = ['Muster GmbH · Hauptstraße 1 · 10115 Berlin · Tel. 030 1234567 · info@muster.de', 'USt-IdNr. DE123456789'];
const STAMM = { firma: 'Muster GmbH', strasse: 'Hauptstraße 1', plz: '10115', ort: 'Berlin', land: 'DE', ustid: 'DE123456789', kontakt: 'Max Muster', tel: '030 1234567', email: 'info@muster.de' };

async function durch(inhalt, fuss, stamm = STAMM, format = 'docx') {
  const bytes = format === 'docx' ? await erzeuge({ inhalt: [...KOPF, TABELLE, ...SUMMEN, ...inhalt], fuss }, 'docx')
    : await erzeuge({ blaetter: [{ name: 'Rechnung', zeilen: [...KOPF, ...TABELLE.tabelle, [], ...SUMMEN, [], ...inhalt, ...fuss].map((z) => (Array.isArray(z) ? z : [z])) }] }, 'xlsx');
  const dok = format === 'docx' ? await oeffne(bytes) : await oeffneXlsx(bytes);
  const erk = erkenne(dok, stamm, null);
  const inv = zuRechnung(erk);
  inv.kunde = zerlegeAdresse(erk.f.adresse ?? []);
  const fehler = erk.err.length ? erk.err : nachrechnen(inv, erk, 'inland');
  inv.format = 'zugferd';
  return { erk, inv, fehler };
}

test('whole invoices: direct debit and paid, in Word and Excel, refused only for a missing mandate or creditor id; every XML valid', async () => {
  const xml = [];
  const ls = 'Der Betrag von 344,86 € wird am 15.12.2026 per SEPA-Lastschrift von Ihrem Konto DE89 3704 0044 0532 0130 00 eingezogen.';
  const faelle = [
    // [name, text after the totals, footer, format, settings, expected way of payment, due date, errors of the check]
    ['Lastschrift voll', [ls, 'Mandatsreferenz: KD-4711-01 · Gläubiger-ID: DE98ZZZ09999999999'], FUSS_MIT_IBAN, 'docx', STAMM,
      { zahlart: 'lastschrift', lastschrift: { mandat: 'KD-4711-01', glaeubigerId: 'DE98ZZZ09999999999', konto: 'DE89370400440532013000' } }, '2026-12-15', []],
    ['Lastschrift maskiert, Gläubiger-ID aus den Einstellungen', ['Wir ziehen den Rechnungsbetrag per SEPA-Basislastschrift zum Fälligkeitstag 20.12.2026 ein.', 'Mandatsreferenz M-2026-0042', 'Ihre IBAN: DE12 **** **** **** **34 56'],
      FUSS_OHNE_IBAN, 'xlsx', { ...STAMM, glaeubigerId: 'DE98 ZZZ 09999999999' },
      { zahlart: 'lastschrift', lastschrift: { mandat: 'M-2026-0042', glaeubigerId: '', konto: 'DE12**************3456' } }, '2026-12-20', []],
    ['Lastschrift ohne Gläubiger-ID', ['Der Betrag wird per SEPA-Lastschrift eingezogen, Mandatsreferenz M-2026-0042.'], FUSS_OHNE_IBAN, 'docx', STAMM,
      { zahlart: 'lastschrift', lastschrift: { mandat: 'M-2026-0042', glaeubigerId: '', konto: '' } }, null, [ER.E_GLAEUBIGER]],
    ['bezahlt PayPal ohne Fälligkeit', ['Bezahlt per PayPal am 05.12.2026. Vielen Dank für Ihren Einkauf!'], FUSS_OHNE_IBAN, 'docx', STAMM,
      { zahlart: 'bezahlt', bezahlt: { mittel: 'online', anbieter: 'PayPal', karte: '' } }, '', []],
    ['bezahlt Karte mit Fälligkeit', ['Fällig am 05.12.2026.', 'Betrag per EC-Karte dankend erhalten.'], FUSS_OHNE_IBAN, 'xlsx', STAMM,
      { zahlart: 'bezahlt', bezahlt: { mittel: 'bankkarte', anbieter: '', karte: '' } }, '2026-12-05', []],
  ];
  for (const [name, inhalt, fuss, format, stamm, zahlung, faellig, pruefFehler] of faelle) {
    const { erk, inv, fehler } = await durch(inhalt, fuss, stamm, format);
    assert.deepEqual(fehler, [], name);
    const ist = { zahlart: inv.zahlart };
    if (inv.lastschrift) ist.lastschrift = inv.lastschrift;
    if (inv.bezahlt) ist.bezahlt = inv.bezahlt;
    assert.deepEqual(ist, zahlung, name);
    if (faellig !== null) assert.equal(inv.faellig, faellig, name + ': fällig');
    // The buyer's account is never taken for the seller's.
    assert.notEqual(erk.f.iban, 'DE89370400440532013000', name);
    assert.ok(!erk.warn.some((w) => w.startsWith('Kein Fälligkeitsdatum')) || zahlung.zahlart === 'lastschrift', name);
    assert.deepEqual(ER.pruefe(inv, stamm).err, pruefFehler, name + ': pruefe');
    if (pruefFehler.length) continue;
    xml.push({ name, xml: ER.ciiXml(inv, stamm) });
    const xr = { ...inv, format: 'xrechnung', kaeuferreferenz: 'R-1', kunde: { ...inv.kunde, email: 'rechnung@kunde.de' } };
    assert.deepEqual(ER.pruefe(xr, stamm).err, [], name + ': XRechnung');
    xml.push({ name: name + ' XRechnung', xml: ER.ciiXml(xr, stamm), xrechnung: true });
  }
  // Refused, naming what is missing or contradicts.
  const ohne = await durch(['Der Betrag wird per SEPA-Lastschrift eingezogen.'], FUSS_MIT_IBAN);
  assert.deepEqual(ohne.fehler, [E_LS_MANDAT('Der Betrag wird per SEPA-Lastschrift eingezogen.')]);
  const beides = await durch(['Betrag dankend erhalten.', 'Bitte überweisen Sie den Betrag bis 19.12.2026.'], FUSS_MIT_IBAN);
  assert.deepEqual(beides.fehler, [E_BEZAHLT_OFFEN('Betrag dankend erhalten.', 'Bitte überweisen Sie den Betrag bis 19.12.2026.')]);
  // An ordinary invoice stays a transfer.
  const normal = await durch(['Bitte überweisen Sie den Betrag bis 19.12.2026.'], FUSS_MIT_IBAN, { ...STAMM, iban: 'DE02120300000000202051' });
  assert.deepEqual([normal.fehler, normal.inv.zahlart], [[], undefined]);
  ciiCheckOk(xml);
});

test('the totals say paid: the whole gross as "bereits bezahlt" with nothing left is a paid invoice; part payments and final invoices stay prepayments', async () => {
  const BRUTTO = ['Nettobetrag 289,80 €', 'MwSt. 19 % 55,06 €', 'Gesamtbetrag 344,86 €'];
  const faelle = [
    // [totals after the gross, sentence, way of payment, prepaid in the record, errors]
    [['Bereits bezahlt -344,86 €', 'Offener Betrag 0,00 €'], 'Vielen Dank für Ihren Einkauf.', 'bezahlt', 0],
    [['Bereits bezahlt -344,86 €', 'Offener Betrag 0,00 €'], 'Bezahlt per PayPal.', 'bezahlt', 0],
    [['Bereits bezahlt -100,00 €', 'Offener Betrag 244,86 €'], 'Bitte überweisen Sie den Restbetrag bis 19.12.2026.', undefined, 100],
    [['Abschlag 1 bereits bezahlt -344,86 €', 'Restbetrag 0,00 €'], 'Vielen Dank.', undefined, 344.86],
  ];
  const xml = [];
  for (const [zeilen, satz, zahlart, voraus] of faelle) {
    const dok = await oeffne(await erzeuge({ inhalt: [...KOPF, TABELLE, ...BRUTTO, ...zeilen, satz], fuss: FUSS_MIT_IBAN }, 'docx'));
    const erk = erkenne(dok, { ...STAMM, iban: 'DE02120300000000202051' }, null);
    const inv = zuRechnung(erk);
    inv.kunde = zerlegeAdresse(erk.f.adresse ?? []);
    const fehler = erk.err.length ? erk.err : nachrechnen(inv, erk, 'inland');
    inv.format = 'zugferd';
    assert.deepEqual(fehler, [], zeilen.join(' / '));
    assert.deepEqual([inv.zahlart, inv.vorausbezahlt], [zahlart, voraus], zeilen.join(' / '));
    const r = ER.berechne(inv);
    assert.deepEqual([r.gezahlt, r.zahlbetrag], [zahlart ? 344.86 : voraus, zahlart ? 0 : ER.sum2([344.86, -voraus])], zeilen.join(' / '));
    if (zahlart) assert.doesNotMatch(ER.ciiXml(inv, STAMM), /Teilentgelte/);
    const s = { ...STAMM, iban: 'DE02120300000000202051' };
    assert.deepEqual(ER.pruefe(inv, s).err, [], zeilen.join(' / '));
    xml.push({ name: zeilen.join(' / ') + ' ' + satz, xml: ER.ciiXml(inv, s) });
  }
  ciiCheckOk(xml);
});

test('the mandate reference in the forms people write it; a label without a reference is none', async () => {
  const ls = 'Der Rechnungsbetrag wird zum Fälligkeitstermin von Ihrem Konto abgebucht.';
  const faelle = [
    ['Mandatsreferenz: M-2026-0042', 'M-2026-0042'],
    ['Mandatsref.-Nr.: ABC123', 'ABC123'],
    ['Ihre Mandatsreferenz lautet KD4711/01.', 'KD4711/01'],
    ['SEPA-Mandat-Nr. 998877, Gläubiger-ID DE98ZZZ09999999999', '998877'],
    ['Mandate reference: NL-7781 / Creditor ID: DE98ZZZ09999999999', 'NL-7781'],
    ['Mandatsreferenz folgt mit separater Post.', ''],
  ];
  for (const [zeile, mandat] of faelle) {
    const dok = await oeffne(await erzeuge({ inhalt: [...KOPF, TABELLE, ...SUMMEN, ls, zeile], fuss: FUSS_MIT_IBAN }, 'docx'));
    const erk = erkenne(dok, STAMM, null);
    assert.equal(erk.f.lastschrift?.mandat, mandat, zeile);
    assert.deepEqual(erk.err, mandat ? [] : [E_LS_MANDAT(ls)], zeile);
  }
});

test('paid after a prepayment: the remainder printed before the payment at issue fits, a wrong one is named', async () => {
  const BRUTTO = ['Nettobetrag 289,80 €', 'MwSt. 19 % 55,06 €', 'Gesamtbetrag 344,86 €', 'Anzahlung bereits bezahlt -100,00 €'];
  const faelle = [
    ['Restbetrag 244,86 €', []],
    ['Restbetrag 244,85 €', ['Restbetrag: 344,86 € − bereits gezahlt 100,00 € = 244,86 €, im Dokument 244,85 €.']],
  ];
  for (const [restZeile, fehlerErwartet] of faelle) {
    const dok = await oeffne(await erzeuge({ inhalt: [...KOPF, TABELLE, ...BRUTTO, restZeile, 'Den Restbetrag haben wir bar erhalten.'], fuss: FUSS_OHNE_IBAN }, 'docx'));
    const erk = erkenne(dok, STAMM, null);
    const inv = zuRechnung(erk);
    inv.kunde = zerlegeAdresse(erk.f.adresse ?? []);
    assert.deepEqual(erk.err.length ? erk.err : nachrechnen(inv, erk, 'inland'), fehlerErwartet, restZeile);
    assert.deepEqual([inv.zahlart, inv.bezahlt.mittel, inv.vorausbezahlt], ['bezahlt', 'bar', 100], restZeile);
    const r = ER.berechne(inv);
    assert.deepEqual([r.bezahlt, r.gezahlt, r.zahlbetrag], [244.86, 344.86, 0]);
  }
});

test('lines beside the totals: the gross as paid or nothing left to pay make a paid invoice; an amount due does not', async () => {
  const en = ['Acme GmbH', 'Hafenweg 5', '20095 Hamburg', '', 'Invoice No. 2026-0042', 'Invoice date: 05.12.2026', 'Delivery date: 03.12.2026'];
  const tabelleEn = { tabelle: [['Qty', 'Description', 'Price', 'Amount'], ['2', 'Consulting', '50.00', '100.00']] };
  const summenEn = ['Subtotal: €100.00', 'VAT 19 %: €19.00', 'Total: €119.00'];
  const faelle = [
    ['docx', ['Amount paid: -€119.00', 'Balance due: €0.00'], 'bezahlt'],
    // Right after the total, the totals reader takes it for the gross: refused, never wrong.
    ['docx', ['Balance due: €0.00'], 'bezahlt', /^Gesamtbetrag: berechnet 119,00 €, im Dokument 0,00 €\.$/],
    ['docx', ['Balance due: €119.00', 'Please pay by 19.12.2026.'], undefined],
    ['docx', ['Amount paid: €50.00'], undefined],
    ['xlsx', [['Bezahlt (EC-Karte)', '119,00 €'], ['Offener Betrag', '0,00 €']], 'bezahlt'],
    ['xlsx', [['Zahlbetrag', '119,00 €']], undefined],
  ];
  for (const [format, zeilen, zahlart, abgelehnt] of faelle) {
    let dok;
    if (format === 'docx') dok = await oeffne(await erzeuge({ inhalt: [...en, tabelleEn, ...summenEn, ...zeilen], fuss: FUSS_MIT_IBAN }, 'docx'));
    else {
      const kopf = ['Kunde AG', 'Hafenweg 5', '20095 Hamburg', '', 'Rechnung Nr. 2026-0042', 'Datum: 05.12.2026', 'Lieferdatum: 03.12.2026', ''].map((z) => [z]);
      dok = await oeffneXlsx(await erzeuge({ blaetter: [{ name: 'Rechnung', zeilen: [...kopf, ['Menge', 'Bezeichnung', 'Preis', 'Betrag'], ['2', 'Beratung', '50,00 €', '100,00 €'], [],
        [null, null, 'Nettobetrag', '100,00 €'], [null, null, 'MwSt. 19 %', '19,00 €'], [null, null, 'Gesamtbetrag', '119,00 €'], ...zeilen.map((z) => [null, null, ...z]), [], ...FUSS_MIT_IBAN.map((z) => [z])] }] }, 'xlsx'));
    }
    const erk = erkenne(dok, STAMM, null);
    const inv = zuRechnung(erk);
    inv.kunde = zerlegeAdresse(erk.f.adresse ?? []);
    const fehler = erk.err.length ? erk.err : nachrechnen(inv, erk, 'inland');
    if (abgelehnt) {
      assert.equal(fehler.length, 1, JSON.stringify(zeilen));
      assert.match(fehler[0], abgelehnt);
      continue;
    }
    assert.deepEqual(fehler, [], JSON.stringify(zeilen));
    assert.equal(inv.zahlart, zahlart, JSON.stringify(zeilen));
    assert.equal(ER.berechne(inv).zahlbetrag, zahlart ? 0 : 119, JSON.stringify(zeilen));
  }
});
