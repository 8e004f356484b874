// The rules behind the tabs "Neue Rechnung", "Vorlagen" and "Ausgangsbuch": next number,
// empty form, where a message belongs, the book's filters and CSV, the template file.
import '../eng/umgebung.js';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as ENG from '../../src/eng/index.js';
import * as G from '../fixtures/generator.js';
import { KORPUS } from '../fixtures/korpus.js';
import { naechsteNr, leer, zielFaellig, meldungsOrt, erstellStatus, zahlText, zahlProblem } from '../../src/ui/formular-regeln.js';
import { filtere, summe, buchCsv, csvName, istFertig } from '../../src/ui/buch-regeln.js';
import { exportObjekt, importLesen } from '../../src/ui/vorlagen.js';

test('the next invoice number counts up the last run of digits and keeps its width', () => {
  const faelle = [['2026-0099', '2026-0100'], ['2026-0042', '2026-0043'], ['RE-99', 'RE-100'], ['A12B', 'A13B'], ['2026/12-009a', '2026/12-010a'], ['ohne', ''], ['', '']];
  for (const [alt, neu] of faelle) assert.equal(naechsteNr(alt ? [{ nr: alt }, { nr: 'X-1' }] : []), neu, alt);
  assert.equal(naechsteNr(null), '');
});

test('the empty form: today, due in 14 days, service from the first of the month, one new position', () => {
  const f = leer([{ nr: 'R-7' }], new Date(2027, 2, 30, 23, 50));
  assert.deepEqual([f.nr, f.datum, f.faellig, f.von, f.bis, f.typ, f.empfaengerTyp, f.format], ['R-8', '2027-03-30', '2027-04-13', '2027-03-01', '2027-03-30', '380', 'inland', 'zugferd']);
  assert.deepEqual(f.positionen, [{ menge: '', einheit: 'Std.', bezeichnung: '', preis: '', ust: 19 }]);
  assert.deepEqual(f.kunde, { land: 'DE' });
});

test('a template with a payment term in days fixes the due date; one with a due date leaves it free', () => {
  assert.deepEqual(zielFaellig({ fmt: { zielTage: 14 } }, '2027-02-20'), { tage: 14, faellig: '2027-03-06' });
  assert.deepEqual(zielFaellig({ fmt: { zielTage: 0 } }, '2027-02-20'), { tage: 0, faellig: '2027-02-20' });
  assert.deepEqual(zielFaellig({ fmt: { zielTage: 14 } }, ''), { tage: 14, faellig: '' });
  assert.equal(zielFaellig({ fmt: { faellig: 'kurz' } }, '2027-02-20'), null);
  assert.equal(zielFaellig(null, '2027-02-20'), null);
  assert.equal(zielFaellig({ fmt: { zielTage: 1e9 } }, '2027-02-20'), null, 'an imported file\'s nonsense term is no term');
});

test('every check message of the form stands beside the field it is about', () => {
  const faelle = [
    ['Rechnungsnummer fehlt.', 'e_nr'], ['Rechnungsdatum fehlt.', 'e_datum'], ['Beginn des Leistungszeitraums fehlt.', 'e_von'],
    ['Leistungszeitraum: Beginn liegt nach dem Ende.', 'e_bis'], ['Fälligkeitsdatum fehlt.', 'e_faellig'], ['Name des Empfängers fehlt.', 'e_k_name'],
    ['PLZ des Empfängers fehlt.', 'e_k_plz'], ['Reverse-Charge: USt-IdNr. des Empfängers ist Pflicht (§ 14a Abs. 1 UStG).', 'e_k_ustid'],
    ['Behörde: gültige Leitweg-ID fehlt (z. B. 03-A1234567-12, vom Auftraggeber).', 'e_k_leitwegId'],
    ['Position 3: Preis fehlt.', 'pos:2'], ['Die Rechnungsnummer R-1 steht schon im Ausgangsbuch.', 'e_nr'],
    ['Rechnungskorrektur: Datum der ursprünglichen Rechnung fehlt.', 'e_bezugDatum'],
    ['Stammdaten: IBAN ist ungültig.', null], ['Firmendaten unvollständig (Einstellungen): IBAN', null],
  ];
  for (const [text, ort] of faelle) assert.equal(meldungsOrt(text), ort, text);
});

test('status and payment sentence of a created invoice', () => {
  assert.equal(erstellStatus(true, 'xrechnung'), 'DOCX in INPUT – START fehlt');
  assert.equal(erstellStatus(false, 'xrechnung'), 'XRechnung erstellt');
  assert.equal(erstellStatus(false, 'zugferd'), 'DOCX erstellt – PDF fehlt');
  assert.equal(erstellStatus(false, ''), 'DOCX erstellt');
  assert.equal(zahlText('2027-01-29'), 'Zahlbar bis 29.01.2027 ohne Abzug.');
  assert.equal(zahlText(''), '');
});

const BUCH = [
  { nr: '2026-0100', typ: '380', datum: '2026-12-05', kunde: 'Müller & Söhne GmbH', brutto: 1234.5, format: 'zugferd', status: 'ZUGFeRD-PDF fertig', erstellt: '2026-12-05T10:00:00.000Z' },
  { nr: 'K-3', typ: '381', datum: '2026-11-20', kunde: 'Kiosk "Am Eck"', brutto: -19.99, format: 'xrechnung', status: 'DOCX erstellt – PDF fehlt', erstellt: '2026-11-20T08:00:00.000Z' },
  { nr: 'OHNE', typ: '380', datum: null, kunde: 'Anna', brutto: 10, format: 'zugferd', status: 'XRechnung erstellt', erstellt: 'x' },
];

test('the book\'s filters and the totals of the shown rows', () => {
  const faelle = [
    [{}, ['2026-0100', 'K-3', 'OHNE'], 1224.51],
    [{ von: '2026-12-01' }, ['2026-0100'], 1234.5],
    [{ bis: '2026-11-30' }, ['K-3'], -19.99],
    [{ kunde: ' müller ' }, ['2026-0100'], 1234.5],
    [{ status: 'fertig' }, ['2026-0100', 'OHNE'], 1244.5],
    [{ status: 'offen' }, ['K-3'], -19.99],
  ];
  for (const [f, nummern, brutto] of faelle) {
    const z = filtere(BUCH, f);
    assert.deepEqual(z.map((e) => e.nr), nummern, JSON.stringify(f));
    assert.deepEqual(summe(z), { anzahl: nummern.length, brutto });
  }
  assert.equal(istFertig('ZUGFeRD-PDF fertig, XRechnung zusätzlich'), true);
  assert.equal(istFertig('DOCX in INPUT – START fehlt'), false);
});

test('the CSV: byte-order mark, CRLF, every field quoted, a correction with a decimal comma, never translated', () => {
  const csv = buchCsv(BUCH);
  assert.ok(csv.startsWith('\uFEFF"Nr";"Art";"Datum";"Empfänger";"Brutto";"Format";"Status";"Erstellt"\r\n'));
  const zeilen = csv.slice(1).split('\r\n');
  assert.equal(zeilen[1], '"2026-0100";"Rechnung";"05.12.2026";"Müller & Söhne GmbH";"1.234,50";"zugferd";"ZUGFeRD-PDF fertig";"2026-12-05T10:00:00.000Z"');
  assert.equal(zeilen[2], '"K-3";"Korrektur";"20.11.2026";"Kiosk ""Am Eck""";"-19,99";"xrechnung";"DOCX erstellt – PDF fehlt";"2026-11-20T08:00:00.000Z"');
  assert.equal(zeilen[3], '"OHNE";"Rechnung";"";"Anna";"10,00";"zugferd";"XRechnung erstellt";"x"');
  assert.equal(zeilen[4], '');
  assert.equal(csvName(new Date(2027, 0, 5)), 'Ausgangsbuch_2027-01-05.csv');
  // names that a spreadsheet would run as formulas stay text; negative amounts stay numbers
  const boese = buchCsv([{ nr: '=1+1', typ: '380', datum: '2026-01-02', kunde: '=HYPERLINK("http://x.invalid";"klick")', brutto: -5, format: 'zugferd', status: '@SUM(A1)', erstellt: '+1' }]);
  assert.equal(boese.slice(1).split('\r\n')[1], '"\'=1+1";"Rechnung";"02.01.2026";"\'=HYPERLINK(""http://x.invalid"";""klick"")";"-5,00";"zugferd";"\'@SUM(A1)";"\'+1"');
});

test('a template file: export and import keep template, profile and sample; other files are refused', async () => {
  const muster = await G.erzeuge(KORPUS.find((e) => e.id === 'd01-freiberufler-stunden').desc, 'docx');
  const { tpl, profil } = await ENG.vorlageErzeugen(muster, {}, {});
  const v = { id: 'v1', name: 'Weber', erstellt: '2026-12-01T10:00:00.000Z', profil, tpl, muster: { nr: 'A-1' } };
  const text = JSON.stringify(exportObjekt(v));
  const jetzt = new Date(Date.UTC(2027, 0, 2));
  const neu = await importLesen(text, jetzt);
  assert.deepEqual(neu, { id: 'v' + jetzt.getTime(), name: 'Weber', erstellt: v.erstellt, profil, tpl: new Uint8Array(tpl), muster: { nr: 'A-1' } });
  assert.deepEqual(await ENG.platzhalter(neu.tpl), await ENG.platzhalter(tpl));
  const ohneDatum = await importLesen(JSON.stringify({ ...exportObjekt(v), erstellt: 'gestern', name: '  ' }), jetzt);
  assert.deepEqual([ohneDatum.erstellt, ohneDatum.name], [jetzt.toISOString(), 'Vorlage']);
  const erkennung = await importLesen(JSON.stringify({ ...exportObjekt(v), tpl: null }), jetzt);
  assert.equal(erkennung.tpl, null);

  const faelle = [
    ['kein JSON', 'Keine Vorlagen-Datei dieses Werkzeugs.'],
    [JSON.stringify({ app: 'tarvelo', typ: 'sicherung', version: 1 }), 'Keine Vorlagen-Datei dieses Werkzeugs.'],
    [JSON.stringify({ ...exportObjekt(v), app: 'anderes' }), 'Keine Vorlagen-Datei dieses Werkzeugs.'],
    [JSON.stringify({ ...exportObjekt(v), profil: null }), 'Die Vorlagen-Datei enthält kein Erkennungsprofil.'],
    [JSON.stringify({ ...exportObjekt(v), tpl: 42 }), 'Die Word-Vorlage in der Datei ist beschädigt.'],
  ];
  for (const [t, meldung] of faelle) await assert.rejects(importLesen(t), { message: meldung });
  // a Base64 text that is no Word file fails with the reader's sentence
  await assert.rejects(importLesen(JSON.stringify({ ...exportObjekt(v), tpl: Buffer.from('PK kaputt').toString('base64') })));
  const odt = await G.erzeuge(KORPUS.find((e) => e.id === 'd01-freiberufler-stunden').desc, 'odt');
  await assert.rejects(importLesen(JSON.stringify({ ...exportObjekt(v), tpl: Buffer.from(odt).toString('base64') })), { message: 'Das ist keine Word-Datei (DOCX).' });
});

test('a backup carries templates that still fill the same document after the Base64 round trip', async () => {
  const { sicherungBauen, sicherungAusText } = await import('../../src/ui/sicherung.js');
  const { tpl, profil } = await ENG.vorlageErzeugen(await G.erzeuge(KORPUS.find((e) => e.id === 'd02-handwerker-material-lohn').desc, 'docx'), {}, {});
  const v = { id: 'v1', name: 'Holzmann', erstellt: '2026-12-01T10:00:00.000Z', profil, tpl, muster: null, standard: true };
  const zurueck = sicherungAusText(JSON.stringify(sicherungBauen({ vorlagen: [v] }))).vorlagen[0];
  assert.equal(zurueck.standard, true);
  const inv = {
    typ: '380', nr: 'S-1', datum: '2027-01-15', faellig: '2027-01-29', von: '2027-01-04', bis: '2027-01-04', empfaengerTyp: 'inland',
    kunde: { name: 'Probe AG', strasse: 'Weg 1', plz: '10115', ort: 'Berlin', land: 'DE' },
    positionen: [{ menge: '3', einheit: 'Std.', bezeichnung: 'Montage', preis: '68', ust: 19 }],
  };
  const inhalt = async (b) => (await import('../../src/core/index.js')).unzip(b).then((fs) => fs.map((f) => f.name + ':' + new TextDecoder().decode(f.data)).join('\n'));
  assert.equal(await inhalt(await ENG.befuelle(zurueck.tpl, zurueck.profil, inv)), await inhalt(await ENG.befuelle(tpl, profil, inv)));
});

test('a typed number is taken only when its reading is clear', () => {
  const gut = ['3', '2,5', '1234,50', '1.234,50', '12.345.678,9', '0,75', '2.5', '39.90', '-3', '120 €', ''];
  for (const t of gut) assert.equal(zahlProblem('Preis', t), null, t);
  const faelle = [
    ['1.234', /^Preis „1\.234“ ist mehrdeutig\./], ['1.234.567', /mehrdeutig/],
    ['1,234.50', /^Preis „1,234\.50“ ist keine Zahl\./], ['zwölf', /keine Zahl/], ['1,2,3', /keine Zahl/],
  ];
  for (const [t, re] of faelle) assert.match(zahlProblem('Preis', t), re, t);
  assert.equal(meldungsOrt('Position 2: ' + zahlProblem('Menge', '1.500')), 'pos:1');
});
