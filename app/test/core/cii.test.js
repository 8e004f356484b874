import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DOMParser } from '@xmldom/xmldom';
import * as ER from '../../src/core/index.js';
import { ciiCheckOk } from '../helfer/ciicheck.js';
import { verkaeufer, kunde, position, rechnung } from './beispiele.js';

// Every XML written here is checked by the validator in the last test.
const geschrieben = [];
function xmlVon(name, inv, s = verkaeufer()) {
  const xml = ER.ciiXml(inv, s);
  geschrieben.push({ name, xml, xrechnung: inv.format === 'xrechnung' });
  return { xml, doc: new DOMParser().parseFromString(xml, 'text/xml') };
}

function kinder(el, name) {
  const aus = [];
  for (let k = el.firstChild; k; k = k.nextSibling) if (k.nodeType === 1 && k.nodeName === name) aus.push(k);
  return aus;
}
/** Elements at a path of direct children ("a/b/c") below el. */
function pfad(el, p) {
  let ebene = [el.documentElement ?? el];
  for (const teil of p.split('/')) ebene = ebene.flatMap((e) => kinder(e, teil));
  return ebene;
}
const werte = (el, p) => pfad(el, p).map((e) => e.textContent);
const wert = (el, p) => werte(el, p)[0];

const TX = 'rsm:SupplyChainTradeTransaction';
const POS = TX + '/ram:IncludedSupplyChainTradeLineItem';
const VK = TX + '/ram:ApplicableHeaderTradeAgreement/ram:SellerTradeParty';
const KF = TX + '/ram:ApplicableHeaderTradeAgreement/ram:BuyerTradeParty';
const AB = TX + '/ram:ApplicableHeaderTradeSettlement';
const NOTIZ = 'rsm:ExchangedDocument/ram:IncludedNote';

test('layout: declaration, namespaces in order, two-space indent, final line feed, deterministic', () => {
  const inv = rechnung();
  const vorher = structuredClone(inv);
  const { xml } = xmlVon('layout', inv);
  assert.ok(xml.startsWith('<?xml version="1.0" encoding="UTF-8"?>\n<rsm:CrossIndustryInvoice xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100" xmlns:ram="urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100" xmlns:qdt="urn:un:unece:uncefact:data:standard:QualifiedDataType:100" xmlns:udt="urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100">\n'));
  assert.ok(xml.endsWith('</rsm:CrossIndustryInvoice>\n'));
  assert.ok(xml.includes('\n        <ram:PostalTradeAddress><ram:PostcodeCode>10115</ram:PostcodeCode>'), 'an address stays on one line');
  for (const z of xml.split('\n').slice(1, -1)) {
    if (z.startsWith('<') || z.startsWith(' ')) assert.equal((z.match(/^ */)[0].length) % 2, 0, z);
  }
  assert.equal(ER.ciiXml(structuredClone(vorher), verkaeufer()), xml, 'same input, same bytes');
  assert.deepEqual(inv, vorher, 'the record stays as it was');
});

test('header, amounts and the number forms come from the calculation', () => {
  const { doc } = xmlVon('summen', rechnung({ positionen: [position({ menge: 6.5, preis: 119.99 }), position({ menge: 0.125, preis: 1.2345, ust: 7 })] }));
  assert.equal(wert(doc, 'rsm:ExchangedDocumentContext/ram:BusinessProcessSpecifiedDocumentContextParameter/ram:ID'), 'urn:fdc:peppol.eu:2017:poacc:billing:01:1.0');
  assert.equal(wert(doc, 'rsm:ExchangedDocument/ram:ID'), 'RE-2026-001');
  assert.equal(wert(doc, 'rsm:ExchangedDocument/ram:TypeCode'), '380');
  assert.equal(wert(doc, 'rsm:ExchangedDocument/ram:IssueDateTime/udt:DateTimeString'), '20261205');
  assert.deepEqual(werte(doc, POS + '/ram:SpecifiedLineTradeAgreement/ram:NetPriceProductTradePrice/ram:ChargeAmount'), ['119.99', '1.2345']);
  assert.deepEqual(werte(doc, POS + '/ram:SpecifiedLineTradeDelivery/ram:BilledQuantity'), ['6.5', '0.125']);
  assert.deepEqual(werte(doc, POS + '/ram:SpecifiedLineTradeSettlement/ram:SpecifiedTradeSettlementLineMonetarySummation/ram:LineTotalAmount'), ['779.94', '0.15']);
  assert.deepEqual(werte(doc, AB + '/ram:ApplicableTradeTax/ram:RateApplicablePercent'), ['19', '7']);
  assert.deepEqual(werte(doc, AB + '/ram:ApplicableTradeTax/ram:CalculatedAmount'), ['148.19', '0.01']);
  const S = AB + '/ram:SpecifiedTradeSettlementHeaderMonetarySummation/';
  assert.deepEqual(['LineTotalAmount', 'TaxBasisTotalAmount', 'TaxTotalAmount', 'GrandTotalAmount', 'DuePayableAmount'].map((t) => wert(doc, S + 'ram:' + t)),
    ['780.09', '780.09', '148.20', '928.29', '928.29']);
  assert.equal(pfad(doc, S + 'ram:TaxTotalAmount')[0].getAttribute('currencyID'), 'EUR');
  assert.equal(pfad(doc, S + 'ram:ChargeTotalAmount').length, 0);
  assert.equal(pfad(doc, S + 'ram:AllowanceTotalAmount').length, 0);
  assert.equal(pfad(doc, S + 'ram:TotalPrepaidAmount').length, 0);
  assert.equal(wert(doc, AB + '/ram:PaymentReference'), 'RE-2026-001');
  assert.equal(wert(doc, AB + '/ram:SpecifiedTradeSettlementPaymentMeans/ram:PayeePartyCreditorFinancialAccount/ram:IBANID'), 'DE02120300000000202051');
  assert.equal(wert(doc, TX + '/ram:ApplicableHeaderTradeDelivery/ram:ActualDeliverySupplyChainEvent/ram:OccurrenceDateTime/udt:DateTimeString'), '20261130');
  assert.equal(wert(doc, AB + '/ram:BillingSpecifiedPeriod/ram:StartDateTime/udt:DateTimeString'), '20261101');
  assert.equal(wert(doc, AB + '/ram:BillingSpecifiedPeriod/ram:EndDateTime/udt:DateTimeString'), '20261130');
});

test('line name and description: order references stay out of the name', () => {
  const faelle = [
    ['Beratung\n**Bestellnummer** 4711', 'Beratung', 'Beratung\nBestellnummer 4711'],
    ['Bestellnummer 4711', 'Bestellnummer 4711', null],
    ['Bestellung 12\nAuftrag 7', 'Bestellung 12 – Auftrag 7', 'Bestellung 12\nAuftrag 7'],
    ['Workshop\n\n  Tag 2  \nauftrag: A-9', 'Workshop – Tag 2', 'Workshop\nTag 2\nauftrag: A-9'],
    ['Auftragsabwicklung\nBestellnr. 5', 'Auftragsabwicklung', 'Auftragsabwicklung\nBestellnr. 5'],
    ['**Fett** gedruckt', 'Fett gedruckt', null],
    ['x'.repeat(300), 'x'.repeat(250), null],
  ];
  const inv = rechnung({ positionen: faelle.map(([bez]) => position({ bezeichnung: bez })) });
  const { doc } = xmlVon('namen', inv);
  const produkte = pfad(doc, POS + '/ram:SpecifiedTradeProduct');
  faelle.forEach(([bez, name, beschreibung], i) => {
    assert.equal(wert(produkte[i], 'ram:Name'), name, bez);
    assert.equal(wert(produkte[i], 'ram:Description'), beschreibung ?? undefined, bez);
  });
});

test('unit codes: label or code of the table, anything else C62', () => {
  const einheiten = ['Std.', 'PT', 'Tag', 'Monat', 'Stk.', 'Pausch.', 'km', 'Einheit', 'HUR', 'Stunde', '', undefined];
  const { doc } = xmlVon('einheiten', rechnung({ positionen: einheiten.map((einheit) => position({ einheit })) }));
  assert.deepEqual(pfad(doc, POS + '/ram:SpecifiedLineTradeDelivery/ram:BilledQuantity').map((e) => e.getAttribute('unitCode')),
    ['HUR', 'DAY', 'DAY', 'MON', 'H87', 'LS', 'KMT', 'C62', 'HUR', 'C62', 'C62', 'C62']);
});

test('notes in order: remarks, legal text, exemption, prepayment, register note last', () => {
  const { doc } = xmlVon('notizen', rechnung({
    hinweise: 'Vielen **Dank** für den Auftrag.\nZweite Zeile',
    steuerfall: 'steuerfrei', befreiungsgrund: '**Steuerfrei** nach § 4 Nr. 14 UStG',
    positionen: [position({ ust: 0 }), position({ ust: 19 })],
    vorausbezahlt: -1500, vorausText: 'Abschlag 1 vom 01.10.2026: 1.000,00 EUR; Abschlag 2: 500,00 EUR.',
  }));
  const notizen = pfad(doc, NOTIZ);
  assert.deepEqual(notizen.map((n) => wert(n, 'ram:Content')), [
    'Vielen Dank für den Auftrag.\nZweite Zeile',
    'Steuerfrei nach § 4 Nr. 14 UStG',
    'Bereits vereinnahmte Teilentgelte (§ 14 Abs. 5 UStG): Abschlag 1 vom 01.10.2026: 1.000,00 EUR; Abschlag 2: 500,00 EUR. Summe: 1.500,00 EUR.',
    'Muster & Söhne GmbH · Geschäftsführer: Erika Muster · Registergericht Berlin-Charlottenburg, HRB 123456 · Steuernummer 30/123/45678',
  ]);
  assert.deepEqual(notizen.map((n) => wert(n, 'ram:SubjectCode')), [undefined, undefined, undefined, 'REG']);
  assert.equal(wert(doc, AB + '/ram:SpecifiedTradeSettlementHeaderMonetarySummation/ram:TotalPrepaidAmount'), '1500.00');
  const klein = xmlVon('notiz-klein', rechnung({ steuerfall: 'kleinunternehmer', befreiungsgrund: 'wird nicht genutzt' })).doc;
  assert.deepEqual(werte(klein, NOTIZ + '/ram:Content').slice(0, 1), [ER.TEXT_E19]);
});

test('register text and seller identifier', () => {
  const faelle = [
    // seller fields, legal organization id, seller ram:ID, register part of the note
    [{}, 'HRB 123456, Amtsgericht Berlin-Charlottenburg', undefined, 'Registergericht Berlin-Charlottenburg, HRB 123456'],
    [{ hrb: ' HRA 45 ', amtsgericht: '' }, 'HRA 45', undefined, 'HRA 45'],
    [{ hrb: 'hrb 99', amtsgericht: 'Köln' }, 'hrb 99, Amtsgericht Köln', undefined, 'Registergericht Köln, hrb 99'],
    [{ hrb: 'HRBX 1', amtsgericht: '' }, 'HRB HRBX 1', undefined, 'HRB HRBX 1'],
    // Written without a blank, the register type is not repeated.
    [{ hrb: 'HRB12345', amtsgericht: 'Köln' }, 'HRB 12345, Amtsgericht Köln', undefined, 'Registergericht Köln, HRB 12345'],
    [{ hrb: 'HRA 9876 B', amtsgericht: '' }, 'HRA 9876 B', undefined, 'HRA 9876 B'],
    [{ hrb: '', ustid: '', gf: '' }, undefined, '30/123/45678', null],
    [{ hrb: '', ustid: 'DE123456789' }, undefined, undefined, null],
  ];
  for (const [mehr, legal, id, reg] of faelle) {
    const { doc } = xmlVon('register-' + JSON.stringify(mehr), rechnung(), verkaeufer(mehr));
    assert.equal(wert(doc, VK + '/ram:SpecifiedLegalOrganization/ram:ID'), legal, JSON.stringify(mehr));
    assert.equal(wert(doc, VK + '/ram:ID'), id, JSON.stringify(mehr));
    const notiz = werte(doc, NOTIZ + '/ram:Content').at(-1);
    if (reg) assert.ok(notiz.includes(' · ' + reg + ' · '), notiz);
    else assert.ok(!notiz.includes('Registergericht') && !notiz.includes('HR'), notiz);
  }
  const nurStnr = xmlVon('nur-stnr', rechnung(), verkaeufer({ hrb: '', ustid: '', gf: '' })).doc;
  assert.deepEqual(pfad(nurStnr, VK + '/ram:SpecifiedTaxRegistration/ram:ID').map((e) => [e.getAttribute('schemeID'), e.textContent]), [['FC', '30/123/45678']]);
  assert.equal(werte(nurStnr, NOTIZ + '/ram:Content').at(-1), 'Muster & Söhne GmbH · Steuernummer 30/123/45678');
});

test('buyer reference and electronic address', () => {
  const faelle = [
    // kunde fields, kaeuferreferenz, BuyerReference, [scheme, address]
    [{ leitwegId: ' 03-A1234567-12 ', email: 'amt@example.org' }, 'REF-9', '03-A1234567-12', ['0204', '03-A1234567-12']],
    [{ email: 'rechnung@kunde.de' }, ' REF-9 ', 'REF-9', ['EM', 'rechnung@kunde.de']],
    [{ email: '' }, '', undefined, undefined],
  ];
  for (const [mehr, ref, buyerRef, adresse] of faelle) {
    const { doc } = xmlVon('adresse-' + buyerRef, rechnung({ kunde: kunde(mehr), kaeuferreferenz: ref }));
    assert.equal(wert(doc, TX + '/ram:ApplicableHeaderTradeAgreement/ram:BuyerReference'), buyerRef);
    const el = pfad(doc, KF + '/ram:URIUniversalCommunication/ram:URIID');
    assert.deepEqual(el.map((e) => [e.getAttribute('schemeID'), e.textContent])[0], adresse);
    assert.ok(el.length <= 1);
  }
});

test('buyer party: customer number, second address line, country default', () => {
  const { doc } = xmlVon('kaeufer', rechnung({ kdnr: 'K-77', bestellnr: 'B-1', vertragsnr: 'V-2', kunde: kunde({ zusatz: 'Einkauf', land: '', ustid: 'DE 987 654 321' }) }), verkaeufer({ zusatz: 'Hinterhaus' }));
  assert.equal(wert(doc, KF + '/ram:ID'), 'K-77');
  assert.deepEqual(pfad(doc, KF + '/ram:PostalTradeAddress')[0].childNodes.length, 5);
  assert.equal(wert(doc, KF + '/ram:PostalTradeAddress/ram:LineTwo'), 'Einkauf');
  assert.equal(wert(doc, KF + '/ram:PostalTradeAddress/ram:CountryID'), 'DE');
  assert.equal(wert(doc, KF + '/ram:SpecifiedTaxRegistration/ram:ID'), 'DE987654321');
  assert.equal(wert(doc, TX + '/ram:ApplicableHeaderTradeAgreement/ram:BuyerOrderReferencedDocument/ram:IssuerAssignedID'), 'B-1');
  assert.equal(wert(doc, TX + '/ram:ApplicableHeaderTradeAgreement/ram:ContractReferencedDocument/ram:IssuerAssignedID'), 'V-2');
  assert.equal(pfad(doc, VK + '/ram:PostalTradeAddress/ram:LineTwo').length, 0);
});

test('outside the EU: legal note, no line rate, no VAT ids; the tax number stays', () => {
  const schweiz = kunde({ land: 'CH', plz: '8001', ort: 'Zürich', ustid: 'CHE-123.456.789' });
  const { doc } = xmlVon('drittland', rechnung({ empfaengerTyp: 'drittland', kunde: schweiz, zuab: [{ zuschlag: true, betrag: 10 }] }));
  assert.equal(werte(doc, NOTIZ + '/ram:Content')[0], ER.TEXT_O);
  assert.deepEqual(werte(doc, AB + '/ram:ApplicableTradeTax/ram:CategoryCode'), ['O']);
  // the breakdown keeps its rate 0: XRechnung refuses a group without one (BR-DE-14)
  assert.deepEqual(werte(doc, AB + '/ram:ApplicableTradeTax/ram:RateApplicablePercent'), ['0']);
  assert.equal(pfad(doc, AB + '/ram:SpecifiedTradeAllowanceCharge/ram:CategoryTradeTax/ram:RateApplicablePercent').length, 0);
  assert.equal(pfad(doc, POS + '/ram:SpecifiedLineTradeSettlement/ram:ApplicableTradeTax/ram:RateApplicablePercent').length, 0);
  assert.equal(wert(doc, AB + '/ram:ApplicableTradeTax/ram:ExemptionReasonCode'), 'VATEX-EU-O');
  assert.deepEqual(pfad(doc, VK + '/ram:SpecifiedTaxRegistration/ram:ID').map((e) => e.getAttribute('schemeID')), ['FC']);
  assert.equal(pfad(doc, KF + '/ram:SpecifiedTaxRegistration').length, 0);
  // without a written VAT id and register number the seller still needs an id (BR-CO-26)
  const faelle = [
    [{ hrb: '' }, '30/123/45678'],
    [{ hrb: '', stnr: '' }, 'DE123456789'],
    [{}, undefined],
  ];
  for (const [mehr, id] of faelle) {
    const d = xmlVon('drittland-' + JSON.stringify(mehr), rechnung({ empfaengerTyp: 'drittland', kunde: schweiz }), verkaeufer(mehr)).doc;
    assert.equal(wert(d, VK + '/ram:ID'), id, JSON.stringify(mehr));
    assert.deepEqual(pfad(d, VK + '/ram:SpecifiedTaxRegistration/ram:ID').filter((e) => e.getAttribute('schemeID') === 'VA'), []);
  }
});

test('standard-rated lines at 0 % are written as zero-rated, country codes in capitals', () => {
  const { doc } = xmlVon('null-prozent', rechnung({
    kunde: kunde({ land: 'de' }),
    positionen: [position(), position({ bezeichnung: 'Porto', ust: 0 }), position({ bezeichnung: 'offen', ust: null })],
    zuab: [{ zuschlag: true, betrag: 4.9, rate: 0 }],
  }));
  assert.deepEqual(werte(doc, POS + '/ram:SpecifiedLineTradeSettlement/ram:ApplicableTradeTax/ram:CategoryCode'), ['S', 'Z', 'Z']);
  assert.deepEqual(pfad(doc, AB + '/ram:ApplicableTradeTax').map((g) => [wert(g, 'ram:CategoryCode'), wert(g, 'ram:RateApplicablePercent'), wert(g, 'ram:BasisAmount'), wert(g, 'ram:ExemptionReason')]),
    [['S', '19', '100.00', undefined], ['Z', '0', '204.90', undefined]]);
  assert.equal(wert(doc, AB + '/ram:SpecifiedTradeAllowanceCharge/ram:CategoryTradeTax/ram:CategoryCode'), 'Z');
  assert.equal(wert(doc, KF + '/ram:PostalTradeAddress/ram:CountryID'), 'DE');
  for (const [land, code] of [['Deutschland', 'DE'], [' österreich ', 'AT'], ['Vereinigtes Königreich', 'GB'], ['fr', 'FR'], ['', 'DE']]) {
    const d = xmlVon('land-' + land, rechnung({ kunde: kunde({ land }) }), verkaeufer({ land })).doc;
    assert.deepEqual(werte(d, VK + '/ram:PostalTradeAddress/ram:CountryID'), [code], land);
    assert.equal(wert(d, KF + '/ram:PostalTradeAddress/ram:CountryID'), code, land);
  }
  // the calculation itself keeps category S, as screen and reports show it
  assert.deepEqual(ER.berechne(rechnung({ positionen: [position({ ust: 0 })] })).cats, ['S']);
});

test('intra-community supply: category K, reason code, legal note and ship-to party', () => {
  const k = kunde({ name: 'Client SARL', land: 'FR', plz: '75001', ort: 'Paris', strasse: 'Rue 1', ustid: 'FR12345678901' });
  const { doc } = xmlVon('igl', rechnung({ empfaengerTyp: 'eu', steuerfall: 'igl', kunde: k }));
  assert.equal(werte(doc, NOTIZ + '/ram:Content')[0], ER.TEXT_K);
  assert.deepEqual(werte(doc, AB + '/ram:ApplicableTradeTax/ram:CategoryCode'), ['K']);
  assert.equal(wert(doc, AB + '/ram:ApplicableTradeTax/ram:ExemptionReasonCode'), 'VATEX-EU-IC');
  assert.equal(wert(doc, AB + '/ram:ApplicableTradeTax/ram:ExemptionReason'), 'Intra-community supply (steuerfreie innergemeinschaftliche Lieferung)');
  const ship = TX + '/ram:ApplicableHeaderTradeDelivery/ram:ShipToTradeParty';
  assert.equal(wert(doc, ship + '/ram:Name'), 'Client SARL');
  assert.equal(wert(doc, ship + '/ram:PostalTradeAddress/ram:CountryID'), 'FR');
  assert.equal(wert(doc, KF + '/ram:SpecifiedTaxRegistration/ram:ID'), 'FR12345678901');
});

test('allowances and charges on lines and on the document', () => {
  const { doc } = xmlVon('zuab', rechnung({
    positionen: [position({ menge: 10, preis: 10, rabatt: { prozent: 5, betrag: 5, basis: 100 } }), position({ menge: 1, preis: 50, rabatt: { prozent: null, betrag: 2.5 } })],
    zuab: [
      { zuschlag: false, betrag: 10, prozent: 10, grund: '' },
      { zuschlag: true, betrag: 7.5, grund: 'Versand & Verpackung' },
      { zuschlag: false, betrag: 5, grund: 'r'.repeat(150), prozent: 2, basis: 250 },
    ],
  }));
  const lz = pfad(doc, POS + '/ram:SpecifiedLineTradeSettlement/ram:SpecifiedTradeAllowanceCharge');
  assert.deepEqual(lz.map((e) => [wert(e, 'ram:CalculationPercent'), wert(e, 'ram:BasisAmount'), wert(e, 'ram:ActualAmount'), wert(e, 'ram:ReasonCode'), wert(e, 'ram:Reason')]),
    [['5.00', '100.00', '5.00', '95', 'Rabatt'], [undefined, undefined, '2.50', '95', 'Rabatt']]);
  const dz = pfad(doc, AB + '/ram:SpecifiedTradeAllowanceCharge');
  assert.deepEqual(dz.map((e) => [wert(e, 'ram:ChargeIndicator/udt:Indicator'), wert(e, 'ram:CalculationPercent'), wert(e, 'ram:BasisAmount'), wert(e, 'ram:ActualAmount'), wert(e, 'ram:ReasonCode'), wert(e, 'ram:Reason').length, wert(e, 'ram:CategoryTradeTax/ram:RateApplicablePercent')]),
    [['false', '10.00', '142.50', '10.00', '95', 6, '19'], ['true', undefined, undefined, '7.50', undefined, 20, '19'], ['false', '2.00', '250.00', '5.00', '95', 100, '19']]);
  assert.equal(wert(dz[0], 'ram:Reason'), 'Rabatt');
  const S = AB + '/ram:SpecifiedTradeSettlementHeaderMonetarySummation/ram:';
  assert.deepEqual(['LineTotalAmount', 'ChargeTotalAmount', 'AllowanceTotalAmount', 'TaxBasisTotalAmount'].map((t) => wert(doc, S + t)), ['142.50', '7.50', '15.00', '135.00']);
  const nurZuschlag = xmlVon('nur-zuschlag', rechnung({ zuab: [{ zuschlag: true, betrag: 5 }] })).doc;
  assert.equal(pfad(nurZuschlag, S + 'AllowanceTotalAmount').length, 0);
  assert.equal(wert(nurZuschlag, AB + '/ram:SpecifiedTradeAllowanceCharge/ram:Reason'), 'Zuschlag');
});

test('payment terms: discount lines first, the payment sentence last', () => {
  const { doc } = xmlVon('skonto', rechnung({ skonto: [{ tage: 10, prozent: 2 }, { tage: 20, prozent: 1, basis: 3403.4 }] }));
  const zeilen = wert(doc, AB + '/ram:SpecifiedTradePaymentTerms/ram:Description').split('\n');
  assert.deepEqual(zeilen, ['#SKONTO#TAGE=10#PROZENT=2.00#', '#SKONTO#TAGE=20#PROZENT=1.00#BASISBETRAG=3403.40#', 'Zahlbar bis 19.12.2026 ohne Abzug.']);
  assert.equal(wert(doc, AB + '/ram:SpecifiedTradePaymentTerms/ram:DueDateDateTime/udt:DateTimeString'), '20261219');
  const ohne = xmlVon('ohne-zahltext', rechnung({ zahltextPlain: '' })).doc;
  assert.equal(pfad(ohne, AB + '/ram:SpecifiedTradePaymentTerms/ram:Description').length, 0, 'no empty description');
});

test('escaping of every record text; control characters are dropped', () => {
  const { xml, doc } = xmlVon('escape', rechnung({
    nr: 'RE<1>&"2"\'3',
    kunde: kunde({ name: 'Müller & Söhne <Büro> "Nord" \'Süd\'' }),
    positionen: [position({ bezeichnung: 'Teil\u000Bmit\u0007Steuerzeichen & mehr' })],
  }), verkaeufer({ firma: 'A & B GmbH' }));
  assert.ok(xml.includes('<ram:Name>Müller &amp; Söhne &lt;Büro&gt; &quot;Nord&quot; &apos;Süd&apos;</ram:Name>'));
  assert.ok(xml.includes('<ram:ID>RE&lt;1&gt;&amp;&quot;2&quot;&apos;3</ram:ID>'));
  assert.equal(wert(doc, VK + '/ram:Name'), 'A & B GmbH');
  assert.equal(wert(doc, AB + '/ram:SpecifiedTradeSettlementPaymentMeans/ram:PayeePartyCreditorFinancialAccount/ram:AccountName'), 'A & B GmbH');
  assert.equal(wert(doc, POS + '/ram:SpecifiedTradeProduct/ram:Name'), 'TeilmitSteuerzeichen & mehr');
  assert.ok(!/[\u0000-\u0008\u000B\u000C]/.test(xml));
});

test('credit note refers to the corrected invoice', () => {
  const { doc } = xmlVon('gutschrift', rechnung({ typ: '381', bezugNr: 'RE-2026-000', bezugDatum: '2026-11-15' }));
  assert.equal(wert(doc, 'rsm:ExchangedDocument/ram:TypeCode'), '381');
  assert.equal(wert(doc, AB + '/ram:InvoiceReferencedDocument/ram:IssuerAssignedID'), 'RE-2026-000');
  assert.equal(wert(doc, AB + '/ram:InvoiceReferencedDocument/ram:FormattedIssueDateTime/qdt:DateTimeString'), '20261115');
  const normal = xmlVon('keine-gutschrift', rechnung({ bezugNr: 'X' })).doc;
  assert.equal(pfad(normal, AB + '/ram:InvoiceReferencedDocument').length, 0);
});

test('xrechnung and zugferd of one invoice differ only in the guideline id', () => {
  const inv = rechnung({ kaeuferreferenz: 'REF-1' });
  const z = xmlVon('gleich-zugferd', inv).xml;
  const x = xmlVon('gleich-xrechnung', { ...inv, format: 'xrechnung' }).xml;
  assert.ok(z.includes('<ram:ID>urn:cen.eu:en16931:2017</ram:ID>'));
  assert.equal(x, z.replace('<ram:ID>urn:cen.eu:en16931:2017</ram:ID>', '<ram:ID>urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0</ram:ID>'));
});

test('a written date that is not an ISO date makes the writer throw', () => {
  const faelle = [
    [{ datum: '' }, 'Ungültiges Datum: '],
    [{ faellig: undefined }, 'Ungültiges Datum: '],
    [{ bis: '30.11.2026' }, 'Ungültiges Datum: 30.11.2026'],
    [{ typ: '381', bezugNr: 'A', bezugDatum: '2026-13' }, 'Ungültiges Datum: 2026-13'],
  ];
  for (const [mehr, msg] of faelle) {
    assert.throws(() => ER.ciiXml(rechnung(mehr), verkaeufer()), (e) => e.message === msg, JSON.stringify(mehr));
  }
  assert.throws(() => ER.ciiXml(rechnung({ empfaengerTyp: 'mond' }), verkaeufer()), /Empfängertyp/);
});

test('every XML written above passes cii-check', () => {
  assert.ok(geschrieben.length > 0);
  ciiCheckOk(geschrieben);
});
