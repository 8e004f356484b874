import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as ER from '../../src/core/index.js';
import { verkaeufer, kunde, position, rechnung } from './beispiele.js';

const M = {
  pdfKlein: 'Kleinbetragsrechnung (bis 250 € brutto): eine PDF ohne XML ist zulässig.',
  pdfGross: 'Reine PDF an ein inländisches Unternehmen bzw. eine Behörde ist KEINE E-Rechnung. Zulässig nur noch in der Übergangszeit: für Umsätze bis 31.12.2026; im Jahr 2027 nur bei Vorjahresumsatz ≤ 800.000 € und Zustimmung des Empfängers. Behörden verlangen in der Regel eine XRechnung.',
  behoerdeZugferd: 'Behörde mit ZUGFeRD: nur verwenden, wenn der Auftraggeber bzw. sein Rechnungsportal ZUGFeRD ausdrücklich annimmt. Sonst XRechnung wählen.',
  xrNichtBehoerde: 'XRechnung an Nicht-Behörde: zulässig, aber nur sinnvoll, wenn der Empfänger reines XML verarbeiten will.',
  leitweg: 'Behörde: gültige Leitweg-ID fehlt (z. B. 03-A1234567-12, vom Auftraggeber).',
};

const eu = (mehr = {}) => rechnung({ empfaengerTyp: 'eu', kunde: kunde({ land: 'AT', plz: '1010', ort: 'Wien', ustid: 'ATU12345678' }), ...mehr });
const behoerde = (mehr = {}) => rechnung({ empfaengerTyp: 'behoerde', format: 'xrechnung', kunde: kunde({ name: 'Stadt Musterstadt', leitwegId: '03-A1234567-12', email: '' }), ...mehr });

/** Messages that a change adds to those of the unchanged record. */
function neu(inv, s, basis) {
  const r = ER.pruefe(inv, s);
  const b = ER.pruefe(basis, verkaeufer());
  return { err: r.err.filter((m) => !b.err.includes(m)), warn: r.warn.filter((m) => !b.warn.includes(m)) };
}

test('the sample records pass without errors', () => {
  for (const [name, inv, warn] of [
    ['inland', rechnung(), []],
    ['eu', eu(), []],
    ['behoerde', behoerde(), []],
  ]) {
    assert.deepEqual(ER.pruefe(inv, verkaeufer()), { err: [], warn }, name);
  }
});

// One row per rule: the change, then the messages it adds to err or to warn.
const REGELN = [
  [1, (i) => { i.nr = '  '; }, 'Rechnungsnummer fehlt.'],
  [2, (i) => { delete i.datum; }, 'Rechnungsdatum fehlt.'],
  [3, (i) => { i.von = ''; }, 'Beginn des Leistungszeitraums fehlt.'],
  [4, (i) => { i.bis = null; }, 'Ende des Leistungszeitraums fehlt.'],
  [5, (i) => { i.von = '2026-12-01'; i.bis = '2026-11-30'; }, 'Leistungszeitraum: Beginn liegt nach dem Ende.'],
  [6, (i) => { i.faellig = ''; }, 'Fälligkeitsdatum fehlt.'],
  [7, (i) => { i.kunde.name = ''; }, 'Name des Empfängers fehlt.'],
  [8, (i) => { i.kunde.strasse = ' '; }, 'Straße des Empfängers fehlt.'],
  [9, (i) => { i.kunde.plz = undefined; }, 'PLZ des Empfängers fehlt.'],
  [10, (i) => { i.kunde.ort = ''; }, 'Ort des Empfängers fehlt.'],
  [11, (i) => { i.kunde.land = ''; }, 'Land des Empfängers fehlt.'],
  [12, (i) => { i.positionen = []; }, 'Mindestens eine Position ist nötig.'],
  [13, (i) => { i.positionen[1].menge = '0'; }, 'Position 2: Menge fehlt oder ist nicht größer als 0.'],
  [13, (i) => { i.positionen[0].menge = 'zwei'; }, 'Position 1: Menge fehlt oder ist nicht größer als 0.'],
  [13, (i) => { i.positionen[0].menge = Infinity; }, 'Position 1: Menge fehlt oder ist nicht größer als 0.'],
  [14, (i) => { i.positionen[2].preis = -5; }, 'Position 3: Preis fehlt.'],
  [14, (i) => { i.positionen[2].preis = ''; }, 'Position 3: Preis fehlt.'],
  [15, (i) => { i.positionen[0].bezeichnung = '** **'; }, 'Position 1: Bezeichnung fehlt.'],
  [16, (i, s) => { s.firma = ''; }, 'Stammdaten: Firmenname fehlt.'],
  [17, (i, s) => { s.strasse = ''; }, 'Stammdaten: Straße fehlt.'],
  [18, (i, s) => { s.plz = ''; }, 'Stammdaten: PLZ fehlt.'],
  [19, (i, s) => { s.ort = ''; }, 'Stammdaten: Ort fehlt.'],
  [20, (i, s) => { s.ustid = ''; s.stnr = ' '; }, 'Stammdaten: Steuernummer oder USt-IdNr. ist Pflicht (§ 14 Abs. 4 Nr. 2 UStG).'],
  [21, (i, s) => { s.iban = 'DE02 1203 0000 0000 2020 52'; }, 'Stammdaten: IBAN ist ungültig.'],
  [21, (i, s) => { s.iban = ''; }, 'Stammdaten: IBAN ist ungültig.'],
  [22, (i) => { i.kunde.land = 'AT'; }, null, 'Empfängertyp „Inland“, aber Land ist nicht DE – bitte prüfen.'],
  [22, (i) => { i.empfaengerTyp = 'privat'; i.kunde.land = 'CH'; }, null, 'Empfängertyp „Inland“, aber Land ist nicht DE – bitte prüfen.'],
  [23, (i) => { Object.assign(i, eu()); i.kunde.land = 'DE'; }, 'Reverse-Charge EU: Empfänger muss in einem anderen EU-Land sitzen.'],
  [23, (i) => { Object.assign(i, eu()); i.kunde.land = 'CH'; }, 'Reverse-Charge EU: Empfänger muss in einem anderen EU-Land sitzen.'],
  [24, (i) => { Object.assign(i, eu()); i.kunde.ustid = 'atu12345678'; }, 'Reverse-Charge: USt-IdNr. des Empfängers ist Pflicht (§ 14a Abs. 1 UStG).'],
  [24, (i) => { Object.assign(i, eu()); i.kunde.ustid = ''; }, 'Reverse-Charge: USt-IdNr. des Empfängers ist Pflicht (§ 14a Abs. 1 UStG).'],
  [25, (i, s) => { Object.assign(i, eu()); s.ustid = ''; }, 'Reverse-Charge: eigene USt-IdNr. ist Pflicht.'],
  [26, (i) => { Object.assign(i, eu({ steuerfall: 'igl', empfaengerTyp: 'privat' })); },
    'Innergemeinschaftliche Lieferung: Empfänger muss ein Unternehmen in einem anderen EU-Land sein.',
    'Empfängertyp „Inland“, aber Land ist nicht DE – bitte prüfen.'],
  [27, (i) => { i.steuerfall = 'igl'; i.kunde.ustid = 'DE123456789'; }, 'Innergemeinschaftliche Lieferung: Empfänger muss in einem anderen EU-Land sitzen (Land in der Anschrift).'],
  [28, (i) => { Object.assign(i, eu({ steuerfall: 'igl' })); i.kunde.ustid = 'U12345678'; }, 'Innergemeinschaftliche Lieferung: USt-IdNr. des Empfängers ist Pflicht (§ 14a Abs. 3 UStG).'],
  [29, (i, s) => { Object.assign(i, eu({ steuerfall: 'igl' })); s.ustid = ''; }, 'Innergemeinschaftliche Lieferung: eigene USt-IdNr. ist Pflicht (§ 14a Abs. 3 UStG).'],
  [30, (i) => { i.steuerfall = 'kleinunternehmer'; }, null, 'Kleinunternehmer (§ 19 UStG): Eine E-Rechnung ist für dich nicht Pflicht (§ 34a UStDV), freiwillig aber zulässig.'],
  [31, (i) => { i.steuerfall = 'steuerfrei'; i.befreiungsgrund = ' '; }, 'Steuerfreier Umsatz: Auf der Rechnung fehlt der Hinweis auf die Steuerbefreiung (§ 14 Abs. 4 Nr. 8 UStG), z. B. „Steuerfrei nach § 4 Nr. 14 UStG“.'],
  [32, (i) => { i.vorausbezahlt = -500; i.vorausText = ''; }, 'Schlussrechnung: Angaben zu den bereits gezahlten Abschlägen fehlen (§ 14 Abs. 5 UStG).'],
  [33, (i) => { i.empfaengerTyp = 'drittland'; i.kunde.land = 'AT'; }, 'Drittland: Das Land des Empfängers liegt in der EU – Empfängertyp prüfen.'],
  [33, (i) => { i.empfaengerTyp = 'drittland'; }, 'Drittland: Das Land des Empfängers liegt in der EU – Empfängertyp prüfen.'],
  [34, (i) => { Object.assign(i, behoerde()); i.kunde.leitwegId = '03-a1234567-12'; }, M.leitweg],
  [34, (i) => { Object.assign(i, behoerde({ format: 'zugferd' })); i.kunde.leitwegId = ''; }, M.leitweg, M.behoerdeZugferd],
  [35, (i, s) => { Object.assign(i, behoerde()); s.kontakt = ''; }, 'XRechnung: Ein Ansprechpartner (z. B. „Geschäftsführer: …“) muss auf der Rechnung stehen oder unter Einstellungen hinterlegt sein.'],
  [36, (i, s) => { Object.assign(i, behoerde()); s.tel = ''; }, 'XRechnung: Deine Telefonnummer muss auf der Rechnung stehen (z. B. Fußzeile „Tel.: …“) oder unter Einstellungen hinterlegt sein.'],
  [37, (i, s) => { Object.assign(i, behoerde()); s.email = ''; }, 'XRechnung: Deine E-Mail-Adresse muss auf der Rechnung stehen (z. B. Fußzeile) oder unter Einstellungen hinterlegt sein.'],
  [38, (i) => { i.format = 'xrechnung'; i.kaeuferreferenz = ''; }, 'XRechnung: Leitweg-ID bzw. Käuferreferenz ist Pflicht.', M.xrNichtBehoerde],
  [39, (i) => { i.format = 'xrechnung'; i.kaeuferreferenz = 'REF-1'; i.kunde.email = ''; }, 'XRechnung: E-Mail-Adresse des Empfängers ist Pflicht (elektronische Adresse).', M.xrNichtBehoerde],
  [40, (i) => { i.typ = '381'; i.bezugDatum = '2026-11-15'; }, 'Rechnungskorrektur: Nummer der ursprünglichen Rechnung fehlt.'],
  [41, (i) => { i.typ = '381'; i.bezugNr = 'RE-2026-000'; }, 'Rechnungskorrektur: Datum der ursprünglichen Rechnung fehlt.'],
  [42, (i) => { i.format = 'pdf'; i.positionen = [position({ preis: 210.08 })]; }, null, M.pdfKlein], // 250.00 with VAT
  [43, (i) => { i.format = 'pdf'; i.positionen = [position({ preis: 210.09 })]; }, null, M.pdfGross], // 250.01
  [43, (i) => { i.format = 'pdf'; i.positionen = [position({ preis: 1 })]; i.nr = ''; }, 'Rechnungsnummer fehlt.', M.pdfGross],
  [43, (i) => { Object.assign(i, behoerde({ format: 'pdf' })); }, null, M.pdfGross],
  [44, (i) => { Object.assign(i, behoerde({ format: 'zugferd' })); }, null, M.behoerdeZugferd],
  [45, (i) => { i.format = 'xrechnung'; i.kaeuferreferenz = 'REF-1'; }, null, M.xrNichtBehoerde],
];

test('each rule adds its exact message to its list', () => {
  for (const [nr, aendere, fehler, warnung] of REGELN) {
    const inv = rechnung();
    const s = verkaeufer();
    aendere(inv, s);
    const basis = rechnung();
    const erwartet = { err: fehler == null ? [] : [].concat(fehler), warn: warnung == null ? [] : [].concat(warnung) };
    assert.deepEqual(neu(inv, s, basis), erwartet, `rule ${nr}`);
  }
});

test('partial invoices may leave out the whole service period, not half of it', () => {
  const faelle = [
    ['326', '', '', []],
    ['875', null, undefined, []],
    ['326', '2026-11-01', '', ['Ende des Leistungszeitraums fehlt.']],
    ['875', '', '2026-11-30', ['Beginn des Leistungszeitraums fehlt.']],
    ['380', '', '', ['Beginn des Leistungszeitraums fehlt.', 'Ende des Leistungszeitraums fehlt.']],
    ['876', '', '', ['Beginn des Leistungszeitraums fehlt.', 'Ende des Leistungszeitraums fehlt.']],
  ];
  for (const [typ, von, bis, err] of faelle) {
    assert.deepEqual(ER.pruefe(rechnung({ typ, von, bis }), verkaeufer()).err, err, `${typ} ${von}-${bis}`);
  }
  // an intra-community supply states its delivery date even on a partial invoice
  assert.deepEqual(ER.pruefe(eu({ typ: '326', von: '', bis: '', steuerfall: 'igl' }), verkaeufer()).err,
    ['Beginn des Leistungszeitraums fehlt.', 'Ende des Leistungszeitraums fehlt.']);
  assert.deepEqual(ER.pruefe(eu({ typ: '326', von: '', bis: '' }), verkaeufer()).err, []);
});

test('edge values of positions, VAT ids, countries and Leitweg-IDs', () => {
  const ok = (inv, s = verkaeufer()) => ER.pruefe(inv, s).err;
  assert.deepEqual(ok(rechnung({ positionen: [position({ preis: 0 }), position({ preis: '0,00', menge: '1,5', bezeichnung: '**Fett**' })] })), []);
  assert.deepEqual(ok(eu({ kunde: kunde({ land: 'AT', ustid: 'ATU 1234 5678' }) })), [], 'spaces in the VAT id are ignored');
  assert.deepEqual(ok(eu({ kunde: kunde({ land: 'GR', ustid: 'EL123456789' }) })), []);
  assert.deepEqual(ok(rechnung({ steuerfall: 'igl', kunde: kunde({ land: 'FR', ustid: 'FR12345678901' }) })), [], 'igl to an inland-typed buyer in FR');
  assert.deepEqual(ok(rechnung({ empfaengerTyp: 'drittland', kunde: kunde({ land: 'CH' }) })), []);
  assert.deepEqual(ok(behoerde({ format: 'pdf', kunde: kunde({ leitwegId: '03-a1234567-12' }) })), [], 'no Leitweg-ID needed for a plain PDF');
  assert.deepEqual(ok(behoerde({ kunde: kunde({ leitwegId: ' 991-33333TEST-33 ', email: '' }) })), [], 'trimmed Leitweg-ID, no buyer e-mail needed');
  assert.deepEqual(ok(rechnung({ steuerfall: 'steuerfrei', befreiungsgrund: 'Steuerfrei nach § 4 Nr. 14 UStG' })), []);
  assert.deepEqual(ok(rechnung({ vorausbezahlt: 'x', vorausText: '' })), [], 'an unreadable prepayment counts 0');
  assert.deepEqual(ok(rechnung({ vorausbezahlt: 0.004, vorausText: '' })), [], 'below a cent is no prepayment');
});

test('messages keep the rule order, positions one after the other', () => {
  const inv = rechnung({
    nr: '', von: '2026-12-02', bis: '2026-12-01', faellig: '',
    positionen: [position({ menge: 0, preis: -1, bezeichnung: '' }), position({ menge: -1 })],
  });
  assert.deepEqual(ER.pruefe(inv, verkaeufer({ firma: '', iban: 'x' })).err, [
    'Rechnungsnummer fehlt.',
    'Leistungszeitraum: Beginn liegt nach dem Ende.',
    'Fälligkeitsdatum fehlt.',
    'Position 1: Menge fehlt oder ist nicht größer als 0.',
    'Position 1: Preis fehlt.',
    'Position 1: Bezeichnung fehlt.',
    'Position 2: Menge fehlt oder ist nicht größer als 0.',
    'Stammdaten: Firmenname fehlt.',
    'Stammdaten: IBAN ist ungültig.',
  ]);
});

test('absent records are reported, never thrown', () => {
  const r = ER.pruefe(undefined, undefined);
  assert.deepEqual(r.err.slice(0, 3), ['Rechnungsnummer fehlt.', 'Rechnungsdatum fehlt.', 'Beginn des Leistungszeitraums fehlt.']);
  assert.ok(r.err.includes('Name des Empfängers fehlt.') && r.err.includes('Stammdaten: IBAN ist ungültig.'));
  assert.deepEqual(r.warn, []);
  const p = ER.pruefe({ ...rechnung({ format: 'pdf' }), kunde: null, positionen: [null] }, null);
  assert.ok(p.err.includes('Position 1: Bezeichnung fehlt.'));
  assert.deepEqual(p.warn, [M.pdfGross]);
  // a rate the calculation refuses leaves the small-amount question open instead of throwing
  const q = ER.pruefe(rechnung({ format: 'pdf', positionen: [position({ ust: 'neunzehn' })] }), verkaeufer());
  assert.deepEqual(q, { err: [], warn: [M.pdfGross] });
});

test('pruefe changes neither record', () => {
  const inv = behoerde({ format: 'pdf' });
  const s = verkaeufer();
  const [a, b] = [structuredClone(inv), structuredClone(s)];
  ER.pruefe(inv, s);
  assert.deepEqual([inv, s], [a, b]);
});

test('country codes in lower case, and country names, are judged like the code (rules 22, 23, 27, 33)', () => {
  const meldungen = (inv) => { const r = ER.pruefe(inv, verkaeufer()); return [...r.err, ...r.warn]; };
  // [record with the code in capitals, the same with other spellings of the country]
  const faelle = [
    [(land) => rechnung({ kunde: kunde({ land }) }), 'DE', ['de', ' De ', 'Deutschland']],
    [(land) => rechnung({ kunde: kunde({ land }) }), 'AT', ['at', 'Österreich']],
    [(land) => eu({ kunde: kunde({ land, ustid: 'ATU12345678' }) }), 'AT', ['at', 'österreich']],
    [(land) => eu({ kunde: kunde({ land, ustid: 'ATU12345678' }) }), 'DE', ['de']],
    [(land) => rechnung({ steuerfall: 'igl', kunde: kunde({ land, ustid: 'FR12345678901' }) }), 'FR', ['fr', 'Frankreich']],
    [(land) => rechnung({ steuerfall: 'igl', kunde: kunde({ land, ustid: 'DE123456789' }) }), 'DE', ['de']],
    [(land) => rechnung({ empfaengerTyp: 'drittland', kunde: kunde({ land }) }), 'CH', ['ch', 'Schweiz']],
    [(land) => rechnung({ empfaengerTyp: 'drittland', kunde: kunde({ land }) }), 'AT', ['at']],
  ];
  for (const [inv, code, andere] of faelle) {
    const erwartet = meldungen(inv(code));
    for (const land of andere) assert.deepEqual(meldungen(inv(land)), erwartet, `${code} / ${land}`);
  }
  // the cases do test the rules: each capital code above that must fail does
  assert.ok(meldungen(rechnung({ empfaengerTyp: 'drittland', kunde: kunde({ land: 'at' }) })).includes('Drittland: Das Land des Empfängers liegt in der EU – Empfängertyp prüfen.'));
  assert.ok(meldungen(eu({ kunde: kunde({ land: 'de', ustid: 'ATU12345678' }) })).includes('Reverse-Charge EU: Empfänger muss in einem anderen EU-Land sitzen.'));
  assert.deepEqual(meldungen(eu({ kunde: kunde({ land: 'at', ustid: 'ATU12345678' }) })), []);
});
