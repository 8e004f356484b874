// Whole invoices through check, calculation and XML, then through the official validator.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, chmodSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as ER from '../../src/core/index.js';
import { ciiCheck } from '../helfer/ciicheck.js';
import { verkaeufer, kunde, position, rechnung, grosseRechnung } from './beispiele.js';

const frankreich = kunde({ name: 'Client SARL', strasse: '12 Rue de la Paix', plz: '75002', ort: 'Paris', land: 'FR', ustid: 'FR12345678901', email: 'factures@client.fr' });
const oesterreich = kunde({ name: 'Wiener Handel GmbH', strasse: 'Ring 3', plz: '1010', ort: 'Wien', land: 'AT', ustid: 'ATU12345678' });
const schweiz = kunde({ name: 'Zürcher Werke AG', strasse: 'Bahnhofstrasse 5', plz: '8001', ort: 'Zürich', land: 'CH', ustid: 'CHE-123.456.789 MWST' });
const amt = kunde({ name: 'Stadtverwaltung Musterstadt', zusatz: 'Amt für Digitales', leitwegId: '03-A1234567-12', email: '' });

// name, invoice, seller, expected amount due
const SZENARIEN = [
  ['inland 19 %', rechnung(), verkaeufer(), 3403.4],
  ['inland 19 % und 7 %', rechnung({ positionen: [position({ preis: 100 }), position({ bezeichnung: 'Fachbuch', preis: 49.9, ust: 7 }), position({ menge: 3, preis: 12.34 })] }), verkaeufer(), 216.44],
  ['Behörde mit Leitweg-ID als XRechnung', rechnung({ empfaengerTyp: 'behoerde', format: 'xrechnung', kunde: amt, bestellnr: 'AZ-2026-17' }), verkaeufer(), 3403.4],
  ['Behörde als ZUGFeRD', rechnung({ empfaengerTyp: 'behoerde', format: 'zugferd', kunde: amt }), verkaeufer(), 3403.4],
  ['EU Reverse-Charge', rechnung({ empfaengerTyp: 'eu', kunde: oesterreich }), verkaeufer(), 2860],
  ['innergemeinschaftliche Lieferung', rechnung({ empfaengerTyp: 'eu', steuerfall: 'igl', kunde: frankreich, positionen: [position({ menge: 20, einheit: 'Stk.', bezeichnung: 'Ventil DN 50', preis: 84.5 })] }), verkaeufer(), 1690],
  ['igl an Inland-Empfängertyp', rechnung({ steuerfall: 'igl', kunde: frankreich }), verkaeufer(), 2860],
  ['Drittland', rechnung({ empfaengerTyp: 'drittland', kunde: schweiz }), verkaeufer(), 2860],
  ['Drittland, Verkäufer nur mit USt-IdNr.', rechnung({ empfaengerTyp: 'drittland', kunde: schweiz }), verkaeufer({ stnr: '', hrb: '', amtsgericht: '' }), 2860],
  ['Drittland, Verkäufer mit Steuernummer und USt-IdNr.', rechnung({ empfaengerTyp: 'drittland', kunde: schweiz }), verkaeufer({ hrb: '', amtsgericht: '' }), 2860],
  ['Kleinunternehmer', rechnung({ steuerfall: 'kleinunternehmer', befreiungsgrund: 'Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.' }), verkaeufer({ ustid: '', hrb: '', gf: '' }), 2860],
  ['steuerfrei gemischt 0 und 19 %', rechnung({ steuerfall: 'steuerfrei', befreiungsgrund: 'Steuerfrei nach § 4 Nr. 14 UStG', positionen: [position({ bezeichnung: 'Heilbehandlung', preis: 80, ust: 0 }), position({ bezeichnung: 'Kosmetik', preis: 50 })] }), verkaeufer(), 139.5],
  ['Schlussrechnung 877 mit Abschlägen', rechnung({ typ: '877', vorausbezahlt: -2000, vorausText: 'Abschlag 1 vom 01.10.2026: 1.000,00 EUR; Abschlag 2 vom 01.11.2026: 1.000,00 EUR.' }), verkaeufer(), 1403.4],
  ['Abschlagsrechnung 326 ohne Zeitraum', rechnung({ typ: '326', von: '', bis: '', positionen: [position({ bezeichnung: '1. Abschlag Rohbau', preis: 10000 })] }), verkaeufer(), 11900],
  ['Abschlagsrechnung 875 ohne Zeitraum', rechnung({ typ: '875', von: '', bis: '', positionen: [position({ bezeichnung: 'Abschlag Bauabschnitt 2', preis: 5000 })] }), verkaeufer(), 5950],
  ['Gutschrift 381 mit Bezug', rechnung({ typ: '381', bezugNr: 'RE-2026-000', bezugDatum: '2026-11-15', positionen: [position({ bezeichnung: 'Gutschrift Minderleistung', preis: 150 })] }), verkaeufer(), 178.5],
  ['Positionsrabatt, Nachlass und Zuschlag', rechnung({
    positionen: [position({ menge: 10, preis: 10, rabatt: { prozent: 5, betrag: 5, txt: '5 %' } }), position({ menge: 2, preis: 45.5, ust: 7, rabatt: { prozent: null, betrag: 1 } })],
    zuab: [{ zuschlag: false, betrag: 10, prozent: 10, grund: 'Treuerabatt' }, { zuschlag: true, betrag: 5.95, grund: 'Versandkosten' }],
  }), verkaeufer(), 204.53],
  ['Skonto mit zwei Stufen', rechnung({ skonto: [{ tage: 10, prozent: 3 }, { tage: 20, prozent: 2, basis: 3403.4 }], zahltextPlain: 'Zahlbar bis 19.12.2026 ohne Abzug.' }), verkaeufer(), 3403.4],
  ['Verkäufer nur mit Steuernummer', rechnung(), verkaeufer({ ustid: '', hrb: '', amtsgericht: '', gf: '' }), 3403.4],
  ['Umlaute und & in Namen', rechnung({
    nr: 'RE-Ä&Ö-7', hinweise: 'Lieferung „frei Haus“ & <sofort>',
    kunde: kunde({ name: 'Bäckerei Groß & Söhne', strasse: 'Königsallee 1', ort: 'Düsseldorf', plz: '40212' }),
    positionen: [position({ bezeichnung: 'Brötchen & Brezeln\nBestellung vom 01.11.2026', einheit: 'Stk.', menge: 120, preis: 0.45 })],
  }), verkaeufer({ firma: 'Müller & Töchter OHG', gf: 'Jörg Müller' }), 64.26],
  ['Privatperson', rechnung({ empfaengerTyp: 'privat', kunde: kunde({ name: 'Max Mustermann', email: '' }) }), verkaeufer(), 3403.4],
  ['Preis 0 und vier Nachkommastellen', rechnung({ positionen: [position({ preis: 0, bezeichnung: 'Kulanz' }), position({ menge: 1000, einheit: 'km', preis: 0.3456 })] }), verkaeufer(), 411.26],
  ['Position zu 0 % und Land in Kleinbuchstaben', rechnung({ kunde: kunde({ land: 'de' }), positionen: [position(), position({ bezeichnung: 'Porto', preis: 4.9, ust: 0 })] }), verkaeufer(), 123.9],
  ['Abschlagsrechnung 326 an EU-Unternehmen', rechnung({ typ: '326', von: '', bis: '', empfaengerTyp: 'eu', kunde: oesterreich }), verkaeufer(), 2860],
  ['Land als Name geschrieben', rechnung({ kunde: kunde({ land: 'Deutschland' }) }), verkaeufer({ land: 'Deutschland' }), 3403.4],
  ['200 Positionen', grosseRechnung(200), verkaeufer(), null],
];

test('scenarios pass the check and the official validator, also as XRechnung', () => {
  const eintraege = [];
  for (const [name, inv, s, zahlbetrag] of SZENARIEN) {
    assert.deepEqual(ER.pruefe(inv, s).err, [], name);
    const r = ER.berechne(inv);
    if (zahlbetrag != null) assert.equal(r.zahlbetrag, zahlbetrag, name);
    eintraege.push({ name, xml: ER.ciiXml(inv, s), xrechnung: inv.format === 'xrechnung' });
    if (inv.format === 'zugferd') {
      // the additional XRechnung is written only when its own check passes
      const xr = { ...inv, format: 'xrechnung', kaeuferreferenz: inv.kaeuferreferenz || 'K-4711' };
      if (ER.pruefe(xr, s).err.length === 0) eintraege.push({ name: name + ' (XRechnung)', xml: ER.ciiXml(xr, s), xrechnung: true });
    }
  }
  assert.ok(eintraege.filter((e) => e.xrechnung).length > SZENARIEN.length / 2, 'most scenarios are also checked as XRechnung');
  const ergebnis = ciiCheck(eintraege);
  const abgelehnt = [];
  for (const [name, e] of ergebnis) for (const f of e.fehler) abgelehnt.push(`${name}: ${f.schicht} ${f.regel}: ${f.text}`);
  assert.deepEqual(abgelehnt, []);
});

test('the validator helper reports what the validator rejects', () => {
  const gut = ER.ciiXml(rechnung(), verkaeufer());
  const eintraege = [
    { name: 'gut', xml: gut },
    // a tax total that does not match the groups (BR-CO-14)
    { name: 'falsche Steuer', xml: gut.replace('<ram:TaxTotalAmount currencyID="EUR">543.40<', '<ram:TaxTotalAmount currencyID="EUR">543.41<') },
    // an element out of its order breaks the schema
    { name: 'Schema', xml: gut.replace(/(<ram:TypeCode>380<\/ram:TypeCode>)\n(\s*)(<ram:IssueDateTime>.*<\/ram:IssueDateTime>)/, '$3\n$2$1') },
    // a zugferd invoice has no buyer reference: XRechnung refuses it (BR-DE-15)
    { name: 'XRechnung ohne Käuferreferenz', xml: gut, xrechnung: true },
  ];
  const r = ciiCheck(eintraege);
  assert.deepEqual(r.get('gut').fehler, []);
  assert.ok(r.get('falsche Steuer').fehler.some((f) => f.regel === 'BR-CO-14'), JSON.stringify(r.get('falsche Steuer')));
  assert.ok(r.get('Schema').fehler.some((f) => f.schicht === 'XSD'), JSON.stringify(r.get('Schema')));
  assert.ok(r.get('XRechnung ohne Käuferreferenz').fehler.some((f) => f.schicht === 'XRechnung' && f.regel === 'BR-DE-15'));
  assert.equal(r.get('gut').ok, true);
  assert.equal(r.get('Schema').ok, false);
});

test('a checker that cannot run fails the test instead of skipping it', () => {
  const ordner = mkdtempSync(join(tmpdir(), 'ciicheck-fehlt-'));
  try {
    const ohneJava = join(ordner, 'cii-check');
    writeFileSync(ohneJava, '#!/bin/sh\necho "cii-check: java not found" >&2\nexit 2\n');
    chmodSync(ohneJava, 0o755);
    const eintrag = [{ name: 'x', xml: ER.ciiXml(rechnung(), verkaeufer()) }];
    assert.throws(() => ciiCheck(eintrag, { pruefer: ohneJava }), /Werkzeug fehlt.*java not found/);
    assert.throws(() => ciiCheck(eintrag, { pruefer: join(ordner, 'gibt-es-nicht') }), /nicht gefunden/);
  } finally {
    rmSync(ordner, { recursive: true, force: true });
  }
});

// Mixed invoices from a fixed seed: every combination the check lets through must be
// accepted by the validator, so no interplay of tax case, type, allowances, prepayment
// and seller data yields an e-invoice the recipient's portal refuses.
function gemischteRechnungen(anzahl) {
  let zustand = 20261205;
  const zufall = () => { zustand = (zustand * 1103515245 + 12345) % 2147483648; return zustand / 2147483648; };
  const eins = (liste) => liste[Math.floor(zufall() * liste.length)];
  const empfaenger = {
    inland: kunde(), privat: kunde({ name: 'Max Mustermann', email: '' }), behoerde: amt,
    eu: oesterreich, drittland: schweiz,
  };
  const aus = [];
  for (let i = 0; i < anzahl; i++) {
    const t = eins(Object.keys(empfaenger));
    const steuerfall = eins([null, null, 'igl', 'kleinunternehmer', 'steuerfrei']);
    const typ = eins(['380', '380', '381', '326', '875', '876', '877']);
    const positionen = Array.from({ length: 1 + Math.floor(zufall() * 3) }, () => position({
      menge: eins([1, 0.5, 6.5, 3.333, 12345.6789, '1,5']),
      preis: eins([0, 0.45, 119.99, 1.2345, 33.335, '1.234,56']),
      ust: eins([19, 19, 7, 0, null, 5.5]),
      einheit: eins(['Std.', 'Stk.', 'km', 'Kiste']),
      bezeichnung: eins(['Beratung', 'Ventil & Dichtung\nBestellnummer 5', '**Wartung**', 'Auftrag 7']),
      ...(zufall() < 0.3 ? { rabatt: { prozent: eins([null, 5]), betrag: eins([0.5, 1, 0.01]) } } : {}),
    }));
    const zuab = [];
    if (zufall() < 0.3) zuab.push({ zuschlag: false, betrag: eins([1, 10.5]), prozent: eins([null, 2]), grund: eins(['', 'Treue']) });
    if (zufall() < 0.3) zuab.push({ zuschlag: true, betrag: eins([1, 5.95]), prozent: eins([null, 3]), grund: eins(['', 'Fracht']), rate: eins([undefined, 7, 0]) });
    const inv = rechnung({
      empfaengerTyp: t, steuerfall, typ, positionen, zuab,
      kunde: { ...(steuerfall === 'igl' ? frankreich : empfaenger[t]), ...(zufall() < 0.3 ? { zusatz: 'Abt. 5' } : {}) },
      format: eins(['zugferd', 'xrechnung']), kaeuferreferenz: eins(['', 'K-4711']),
      befreiungsgrund: eins(['', 'Steuerfrei nach § 4 Nr. 14 UStG']),
      skonto: zufall() < 0.3 ? [{ tage: 10, prozent: 2 }, { tage: 20, prozent: 1, basis: 100 }] : [],
      hinweise: eins(['', 'Lieferung **frei Haus**']),
      ...(typ === '381' ? { bezugNr: 'RE-2026-000', bezugDatum: '2026-11-15' } : {}),
      ...(typ === '877' || zufall() < 0.1 ? { vorausbezahlt: eins([100, -50]), vorausText: 'Abschlag 1 vom 01.10.2026: 100,00 EUR.' } : {}),
      ...((typ === '326' || typ === '875') && zufall() < 0.5 ? { von: '', bis: '' } : {}),
    });
    const s = verkaeufer({
      ...eins([{}, { ustid: '', hrb: '' }, { hrb: '', amtsgericht: '' }, { stnr: '', hrb: '' }, { ustid: '' }, { hrb: 'HRA 45' }]),
      ...eins([{}, { bic: '' }, { email: '' }, { kontakt: '', tel: '' }, { gf: '' }, { firma: "O'Neil & <Co> KG" }]),
    });
    aus.push({ name: `gemischt ${i} (${t}, ${steuerfall ?? 'normal'}, ${typ}, ${inv.format})`, inv, s });
  }
  return aus;
}

test('every mixed invoice that passes the check passes the official validator', () => {
  const gueltig = gemischteRechnungen(160).filter(({ inv, s }) => ER.pruefe(inv, s).err.length === 0);
  // the mix must reach every recipient type and tax case, or the test would prove little
  assert.deepEqual(new Set(gueltig.map(({ inv }) => inv.empfaengerTyp)), new Set(['inland', 'privat', 'behoerde', 'eu', 'drittland']));
  assert.deepEqual(new Set(gueltig.map(({ inv }) => inv.steuerfall)), new Set([null, 'igl', 'kleinunternehmer', 'steuerfrei']));
  const ergebnis = ciiCheck(gueltig.map(({ name, inv, s }) => ({ name, xml: ER.ciiXml(inv, s), xrechnung: inv.format === 'xrechnung' })));
  const abgelehnt = [];
  for (const [name, e] of ergebnis) for (const f of e.fehler) abgelehnt.push(`${name}: ${f.schicht} ${f.regel}: ${f.text}`);
  assert.deepEqual(abgelehnt, []);
});
