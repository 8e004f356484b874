// CII XML writer (UN/CEFACT Cross Industry Invoice D16B, EN 16931 and XRechnung 3.0).
// Every amount comes from berechne, so the XML always agrees with screen and reports.
// The layout is fixed (two spaces per level, small groups on one line), so the same
// record always gives the same text, byte for byte.
import { d102, fmtDE } from './zahlen.js';
import { fmtXml, fmtQtyXml, fmtPriceXml } from './xmlzahl.js';
import { UNITS, landCode, TEXT_AE, TEXT_O, TEXT_K, TEXT_E19, befreiung, zahlBedingung, zahlungstext } from './tabellen.js';
import { berechne } from './rechnung.js';
import { zahlungsmittel, glaeubigerVon } from './zahlart.js';

const NS = 'xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"' +
  ' xmlns:ram="urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"' +
  ' xmlns:qdt="urn:un:unece:uncefact:data:standard:QualifiedDataType:100"' +
  ' xmlns:udt="urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100"';
const PROZESS = 'urn:fdc:peppol.eu:2017:poacc:billing:01:1.0';
const RICHTLINIE_EN = 'urn:cen.eu:en16931:2017';
const RICHTLINIE_XR = 'urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0';

const ENTITAETEN = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' };
// Characters XML 1.0 cannot carry at all (control characters from office documents,
// lone surrogates): a parser would reject the whole file, so they are dropped.
const NICHT_XML = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** Text from the records, escaped for element content and attributes. */
function esc(v) {
  return String(v ?? '').replace(NICHT_XML, '').replace(/[&<>"']/g, (c) => ENTITAETEN[c]);
}

const text = (v) => String(v ?? '').trim();
const ohneFett = (v) => String(v ?? '').replace(/\*\*/g, '');

/** Commercial-register text: "HRB 12345" whether written "HRB12345", "HRB 12345" or "12345". */
function hrbText(v) {
  const t = text(v);
  const m = /^(HR[AB])(?![A-Za-z])\s*(?:Nr\.?\s*)?(.*)$/i.exec(t);
  return m ? (m[1] + ' ' + m[2].trim()).trim() : 'HRB ' + t;
}

// Tree nodes: leaf { t, a, x } (x already escaped), block { t, a, k }, one-line group { t, a, k, eine: true }.
const blatt = (t, x, a = '') => ({ t, a, x });
const block = (t, k, a = '') => ({ t, a, k: k.filter(Boolean) });
const zeile = (t, k, a = '') => ({ t, a, k: k.filter(Boolean), eine: true });

function flach(n) {
  const auf = '<' + n.t + (n.a ? ' ' + n.a : '');
  if (n.x !== undefined) return auf + '>' + n.x + '</' + n.t + '>';
  if (n.k.length === 0) return auf + '/>';
  let s = auf + '>';
  for (const k of n.k) s += flach(k);
  return s + '</' + n.t + '>';
}

function schreibe(n, tiefe, aus) {
  const ein = '  '.repeat(tiefe);
  if (n.x !== undefined || n.eine || n.k.length === 0) {
    aus.push(ein + flach(n));
    return;
  }
  aus.push(ein + '<' + n.t + (n.a ? ' ' + n.a : '') + '>');
  for (const k of n.k) schreibe(k, tiefe + 1, aus);
  aus.push(ein + '</' + n.t + '>');
}

const datum = (t, iso, ns = 'udt') => zeile(t, [blatt(ns + ':DateTimeString', d102(iso), 'format="102"')]);
const betrag = (t, n, a = '') => blatt(t, fmtXml(n), a);
const satz = (r) => String(r);

// Country codes are written as ISO 3166 capitals (BR-CL-14), through `landCode`.

function anschrift({ plz, strasse, zusatz, ort, land }) {
  return zeile('ram:PostalTradeAddress', [
    blatt('ram:PostcodeCode', esc(text(plz))),
    blatt('ram:LineOne', esc(text(strasse))),
    text(zusatz) ? blatt('ram:LineTwo', esc(text(zusatz))) : null,
    blatt('ram:CityName', esc(text(ort))),
    blatt('ram:CountryID', esc(landCode(land) || 'DE')),
  ]);
}

// Standard rate means a rate above 0 (BR-S-05 to BR-S-07): a line or an allowance of
// category S at 0 % is written as zero-rated (Z), with the same amounts.
const katXml = (cat, rate) => (cat === 'S' && rate === 0 ? 'Z' : cat);

function steuerArt(cat, rate) {
  cat = katXml(cat, rate);
  return zeile('ram:ApplicableTradeTax', [
    blatt('ram:TypeCode', 'VAT'),
    blatt('ram:CategoryCode', cat),
    cat !== 'O' ? blatt('ram:RateApplicablePercent', satz(rate)) : null,
  ]);
}

const BESTELLBEZUG = /^(Bestellung|Bestellnummer|Bestellnr|Auftrag)(?![\p{L}\p{N}_])/iu;

/** Item name (BT-153) and description (BT-154) from the line's description text. */
function nameUndBeschreibung(bez) {
  const teile = String(bez ?? '').split('\n').map((t) => ohneFett(t).trim()).filter(Boolean);
  const ohneBezug = teile.filter((t) => !BESTELLBEZUG.test(t));
  const fuerName = ohneBezug.length ? ohneBezug : teile;
  const name = fuerName.join(' – ').slice(0, 250) || '-';
  return { name, beschreibung: teile.length > 1 ? teile.join('\n') : null };
}

function einheitCode(e) {
  const u = UNITS.find((x) => x.label === e || x.code === e);
  return u ? u.code : 'C62';
}

function notizen(inv, s, r) {
  const liste = [];
  const hinweise = ohneFett(inv.hinweise).trim();
  if (hinweise) liste.push([hinweise]);
  const recht = { AE: TEXT_AE, O: TEXT_O, K: TEXT_K }[r.cat];
  if (recht) liste.push([recht]);
  const grund = ohneFett(inv.befreiungsgrund).trim();
  if (inv.steuerfall === 'kleinunternehmer') liste.push([TEXT_E19]);
  else if (r.cats.includes('E') && grund) liste.push([grund]);
  if (r.vorausbezahlt > 0) {
    liste.push(['Bereits vereinnahmte Teilentgelte (§ 14 Abs. 5 UStG): ' + ohneFett(inv.vorausText).trim() +
      ' Summe: ' + fmtDE(r.vorausbezahlt) + ' EUR.']);
  }
  const reg = [];
  if (text(s.firma)) reg.push(text(s.firma));
  if (text(s.gf)) reg.push('Geschäftsführer: ' + text(s.gf));
  if (text(s.hrb)) reg.push(text(s.amtsgericht) ? 'Registergericht ' + text(s.amtsgericht) + ', ' + hrbText(s.hrb) : hrbText(s.hrb));
  if (text(s.stnr)) reg.push('Steuernummer ' + text(s.stnr));
  liste.push([reg.join(' · '), 'REG']);
  return liste.map(([inhalt, code]) => zeile('ram:IncludedNote', [
    blatt('ram:Content', esc(inhalt)),
    code ? blatt('ram:SubjectCode', code) : null,
  ]));
}

function position(l) {
  const { name, beschreibung } = nameUndBeschreibung(l.bez);
  const rabatt = l.rabatt ? zeile('ram:SpecifiedTradeAllowanceCharge', [
    zeile('ram:ChargeIndicator', [blatt('udt:Indicator', 'false')]),
    l.rabatt.prozent != null ? blatt('ram:CalculationPercent', fmtXml(l.rabatt.prozent)) : null,
    l.rabatt.prozent != null ? betrag('ram:BasisAmount', l.rabatt.basis) : null,
    betrag('ram:ActualAmount', l.rabatt.betrag),
    blatt('ram:ReasonCode', '95'),
    blatt('ram:Reason', 'Rabatt'),
  ]) : null;
  return block('ram:IncludedSupplyChainTradeLineItem', [
    zeile('ram:AssociatedDocumentLineDocument', [blatt('ram:LineID', String(l.nr))]),
    block('ram:SpecifiedTradeProduct', [
      blatt('ram:Name', esc(name)),
      beschreibung ? blatt('ram:Description', esc(beschreibung)) : null,
    ]),
    zeile('ram:SpecifiedLineTradeAgreement', [
      zeile('ram:NetPriceProductTradePrice', [blatt('ram:ChargeAmount', fmtPriceXml(l.preis))]),
    ]),
    zeile('ram:SpecifiedLineTradeDelivery', [
      blatt('ram:BilledQuantity', fmtQtyXml(l.menge), 'unitCode="' + esc(einheitCode(l.unit)) + '"'),
    ]),
    block('ram:SpecifiedLineTradeSettlement', [
      steuerArt(l.cat, l.rate),
      rabatt,
      zeile('ram:SpecifiedTradeSettlementLineMonetarySummation', [betrag('ram:LineTotalAmount', l.netto)]),
    ]),
  ]);
}

function verkaeufer(s, r) {
  const stnr = text(s.stnr);
  const ustid = String(s.ustid ?? '').replace(/\s+/g, '');
  const hrb = text(s.hrb);
  const kontakt = text(s.kontakt);
  const tel = text(s.tel);
  const email = text(s.email);
  const mitUstId = ustid && r.cat !== 'O';
  // The buyer must be able to identify the seller by an id, a register number or a
  // written VAT id; outside the EU the VAT id is not written, so it counts as absent
  // here and, when nothing else exists, serves as the plain seller id.
  let kennung = '';
  if (!mitUstId && !hrb) kennung = stnr || ustid;
  return block('ram:SellerTradeParty', [
    kennung ? blatt('ram:ID', esc(kennung)) : null,
    blatt('ram:Name', esc(text(s.firma))),
    hrb ? zeile('ram:SpecifiedLegalOrganization', [
      blatt('ram:ID', esc(hrbText(hrb) + (text(s.amtsgericht) ? ', Amtsgericht ' + text(s.amtsgericht) : ''))),
    ]) : null,
    kontakt || tel || email ? zeile('ram:DefinedTradeContact', [
      kontakt ? blatt('ram:PersonName', esc(kontakt)) : null,
      tel ? zeile('ram:TelephoneUniversalCommunication', [blatt('ram:CompleteNumber', esc(tel))]) : null,
      email ? zeile('ram:EmailURIUniversalCommunication', [blatt('ram:URIID', esc(email))]) : null,
    ]) : null,
    anschrift({ ...s, zusatz: '' }), // the second address line is the buyer's only
    email ? zeile('ram:URIUniversalCommunication', [blatt('ram:URIID', esc(email), 'schemeID="EM"')]) : null,
    stnr ? zeile('ram:SpecifiedTaxRegistration', [blatt('ram:ID', esc(stnr), 'schemeID="FC"')]) : null,
    mitUstId ? zeile('ram:SpecifiedTaxRegistration', [blatt('ram:ID', esc(ustid), 'schemeID="VA"')]) : null,
  ]);
}

function kaeufer(inv, k, r) {
  const leitweg = text(k.leitwegId);
  const email = text(k.email);
  const ustid = String(k.ustid ?? '').replace(/\s+/g, '');
  let adresse = null;
  if (leitweg) adresse = blatt('ram:URIID', esc(leitweg), 'schemeID="0204"');
  else if (email) adresse = blatt('ram:URIID', esc(email), 'schemeID="EM"');
  return block('ram:BuyerTradeParty', [
    text(inv.kdnr) ? blatt('ram:ID', esc(text(inv.kdnr))) : null,
    blatt('ram:Name', esc(text(k.name))),
    anschrift(k),
    adresse ? zeile('ram:URIUniversalCommunication', [adresse]) : null,
    ustid && r.cat !== 'O' ? zeile('ram:SpecifiedTaxRegistration', [blatt('ram:ID', esc(ustid), 'schemeID="VA"')]) : null,
  ]);
}

function zuabKnoten(z, summePos) {
  const mitProzent = z.prozent != null;
  const grund = (text(z.grund) || (z.zuschlag ? 'Zuschlag' : 'Rabatt')).slice(0, 100);
  return zeile('ram:SpecifiedTradeAllowanceCharge', [
    zeile('ram:ChargeIndicator', [blatt('udt:Indicator', z.zuschlag ? 'true' : 'false')]),
    mitProzent ? blatt('ram:CalculationPercent', fmtXml(z.prozent)) : null,
    mitProzent ? betrag('ram:BasisAmount', z.basis ?? summePos) : null,
    betrag('ram:ActualAmount', z.betrag),
    z.zuschlag ? null : blatt('ram:ReasonCode', '95'),
    blatt('ram:Reason', esc(grund)),
    zeile('ram:CategoryTradeTax', [
      blatt('ram:TypeCode', 'VAT'),
      blatt('ram:CategoryCode', katXml(z.cat, z.rate)),
      z.cat !== 'O' ? blatt('ram:RateApplicablePercent', satz(z.rate)) : null,
    ]),
  ]);
}

// Payment means (BG-16): a transfer names the seller's account (BG-17), a direct debit
// the buyer's (BG-19), a card its last digits (BG-18); each excludes the others.
function zahlungsKnoten(m, s) {
  const iban = String(s.iban ?? '').replace(/\s+/g, '').toUpperCase();
  const bic = String(s.bic ?? '').replace(/\s+/g, '');
  return zeile('ram:SpecifiedTradeSettlementPaymentMeans', [
    blatt('ram:TypeCode', m.code),
    m.info ? blatt('ram:Information', esc(m.info)) : null,
    m.karte ? zeile('ram:ApplicableTradeSettlementFinancialCard', [blatt('ram:ID', esc(m.karte))]) : null,
    m.konto ? zeile('ram:PayerPartyDebtorFinancialAccount', [blatt('ram:IBANID', esc(m.konto))]) : null,
    m.ueberweisung ? zeile('ram:PayeePartyCreditorFinancialAccount', [
      blatt('ram:IBANID', esc(iban)),
      blatt('ram:AccountName', esc(text(s.firma))),
    ]) : null,
    m.ueberweisung && bic ? zeile('ram:PayeeSpecifiedCreditorFinancialInstitution', [blatt('ram:BICID', esc(bic))]) : null,
  ]);
}

function abrechnung(inv, s, r) {
  const steuern = r.steuer.map((g) => {
    const b = befreiung(inv, g.cat);
    return zeile('ram:ApplicableTradeTax', [
      betrag('ram:CalculatedAmount', g.betrag),
      blatt('ram:TypeCode', 'VAT'),
      b ? blatt('ram:ExemptionReason', esc(b.txt)) : null,
      betrag('ram:BasisAmount', g.basis),
      blatt('ram:CategoryCode', katXml(g.cat, g.rate)),
      b?.code ? blatt('ram:ExemptionReasonCode', b.code) : null,
      // XRechnung wants a rate in every breakdown group, category O included (0).
      blatt('ram:RateApplicablePercent', satz(g.rate)),
    ]);
  });
  const hatZuschlag = r.zuab.some((z) => z.zuschlag);
  const hatAbzug = r.zuab.some((z) => !z.zuschlag);
  const bedingung = zahlBedingung(inv, zahlungstext(inv).plain);
  const typ = text(inv.typ) || '380';
  const mittel = zahlungsmittel(inv, s);
  const lastschrift = mittel.code === '59';
  const mandat = lastschrift ? text(inv.lastschrift?.mandat) : '';
  // Paid already, nothing is due: a due date only when the invoice printed one, and no
  // payment terms at all when the invoice says nothing about them.
  const mitFaellig = inv.zahlart !== 'bezahlt' || text(inv.faellig) !== '';
  return block('ram:ApplicableHeaderTradeSettlement', [
    lastschrift && glaeubigerVon(inv, s) ? blatt('ram:CreditorReferenceID', esc(glaeubigerVon(inv, s))) : null,
    blatt('ram:PaymentReference', esc(text(inv.nr))),
    blatt('ram:InvoiceCurrencyCode', 'EUR'),
    zahlungsKnoten(mittel, s),
    ...steuern,
    text(inv.von) && text(inv.bis) ? zeile('ram:BillingSpecifiedPeriod', [
      datum('ram:StartDateTime', text(inv.von)),
      datum('ram:EndDateTime', text(inv.bis)),
    ]) : null,
    ...r.zuab.map((z) => zuabKnoten(z, r.summePos)),
    bedingung || mitFaellig || mandat ? block('ram:SpecifiedTradePaymentTerms', [
      bedingung ? blatt('ram:Description', esc(bedingung)) : null,
      mitFaellig ? datum('ram:DueDateDateTime', text(inv.faellig)) : null,
      mandat ? blatt('ram:DirectDebitMandateID', esc(mandat)) : null,
    ]) : null,
    block('ram:SpecifiedTradeSettlementHeaderMonetarySummation', [
      betrag('ram:LineTotalAmount', r.summePos),
      hatZuschlag ? betrag('ram:ChargeTotalAmount', r.zuschlag) : null,
      hatAbzug ? betrag('ram:AllowanceTotalAmount', r.abzug) : null,
      betrag('ram:TaxBasisTotalAmount', r.netto),
      betrag('ram:TaxTotalAmount', r.ust, 'currencyID="EUR"'),
      betrag('ram:GrandTotalAmount', r.brutto),
      r.gezahlt > 0 ? betrag('ram:TotalPrepaidAmount', r.gezahlt) : null,
      betrag('ram:DuePayableAmount', r.zahlbetrag),
    ]),
    typ === '381' ? zeile('ram:InvoiceReferencedDocument', [
      blatt('ram:IssuerAssignedID', esc(text(inv.bezugNr))),
      text(inv.bezugDatum) ? datum('ram:FormattedIssueDateTime', text(inv.bezugDatum), 'qdt') : null,
    ]) : null,
  ]);
}

/** The invoice as CII XML text (format "xrechnung" only changes the guideline id). */
export function ciiXml(inv, s) {
  s = s ?? {};
  const r = berechne(inv);
  const k = inv.kunde ?? {};
  const typ = text(inv.typ) || '380';
  const referenz = text(k.leitwegId) || text(inv.kaeuferreferenz);
  const lieferung = [];
  if (r.cat === 'K') {
    lieferung.push(block('ram:ShipToTradeParty', [blatt('ram:Name', esc(text(k.name))), anschrift(k)]));
  }
  if (text(inv.bis)) {
    lieferung.push(zeile('ram:ActualDeliverySupplyChainEvent', [datum('ram:OccurrenceDateTime', text(inv.bis))]));
  }
  const wurzel = block('rsm:CrossIndustryInvoice', [
    block('rsm:ExchangedDocumentContext', [
      zeile('ram:BusinessProcessSpecifiedDocumentContextParameter', [blatt('ram:ID', PROZESS)]),
      zeile('ram:GuidelineSpecifiedDocumentContextParameter', [
        blatt('ram:ID', inv.format === 'xrechnung' ? RICHTLINIE_XR : RICHTLINIE_EN),
      ]),
    ]),
    block('rsm:ExchangedDocument', [
      blatt('ram:ID', esc(text(inv.nr))),
      blatt('ram:TypeCode', esc(typ)),
      datum('ram:IssueDateTime', text(inv.datum)),
      ...notizen(inv, s, r),
    ]),
    block('rsm:SupplyChainTradeTransaction', [
      ...r.lines.map(position),
      block('ram:ApplicableHeaderTradeAgreement', [
        referenz ? blatt('ram:BuyerReference', esc(referenz)) : null,
        verkaeufer(s, r),
        kaeufer(inv, k, r),
        text(inv.bestellnr) ? zeile('ram:BuyerOrderReferencedDocument', [blatt('ram:IssuerAssignedID', esc(text(inv.bestellnr)))]) : null,
        text(inv.vertragsnr) ? zeile('ram:ContractReferencedDocument', [blatt('ram:IssuerAssignedID', esc(text(inv.vertragsnr)))]) : null,
      ]),
      block('ram:ApplicableHeaderTradeDelivery', lieferung),
      abrechnung(inv, s, r),
    ]),
  ], NS);
  const aus = ['<?xml version="1.0" encoding="UTF-8"?>'];
  schreibe(wurzel, 0, aus);
  return aus.join('\n') + '\n';
}
