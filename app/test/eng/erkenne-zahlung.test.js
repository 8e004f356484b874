// Cash discounts, due dates and payment terms after the positions table.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { skontoAus, zahlSaetze, zielDatum, zahlTage, zahlungAus, lastschriftSatz } from '../../src/eng/erkenne-zahlung.js';
import { formateErkennen } from '../../src/eng/notation.js';

const nurListe = (text, datum) => skontoAus(text, datum).liste.map((s) => [s.prozent, s.tage, s.netto]);

test('the five discount patterns', () => {
  formateErkennen('');
  const faelle = [
    ['2 % Skonto innerhalb von 10 Tagen', null, [[2, 10, null]]],
    ['2% discount if paid within 10 days', null, [[2, 10, null]]],
    ['3 % early payment discount within 7 calendar days', null, [[3, 7, null]]],
    ['Skonto: 2,5 % bei Zahlung innerhalb 8 Tagen', null, [[2.5, 8, null]]],
    ['Innerhalb 10 Tagen 2 % Skonto, danach netto.', null, [[2, 10, null]]],
    ['2/10 net 30', null, [[2, 10, 30]]],
    ['Terms: 1.5/14 n 45', null, [[1.5, 14, 45]]],
    ['2 % Skonto bis 15.12.2026', '2026-12-05', [[2, 10, null]]],
    ['2 % Skonto bis 15.12.2026', null, []],
    ['2 % Skonto bis zum 05.12.2026', '2026-12-05', []],
    ['3 % Skonto innerhalb von 7 Tagen, 2 % Skonto innerhalb von 14 Tagen', null, [[3, 7, null], [2, 14, null]]],
    ['2 % Skonto innerhalb 10 Tagen. 2 % Skonto innerhalb 10 Tagen', null, [[2, 10, null]]],
    ['0 % Skonto innerhalb 10 Tagen', null, []],
    ['2 % Skonto innerhalb 400 Tagen', null, []],
    ['Zahlbar innerhalb von 14 Tagen ohne Abzug.', null, []],
  ];
  for (const [text, datum, erwartet] of faelle) assert.deepEqual(nurListe(text, datum), erwartet, text);
});

test('discount phrases are blanked, keeping every other position of the text', () => {
  const text = '2 % Skonto innerhalb von 10 Tagen, zahlbar bis 30.12.2026';
  const { ohne } = skontoAus(text, '2026-12-05');
  assert.equal(ohne.length, text.length);
  assert.ok(!/Skonto|10 Tagen/.test(ohne));
  assert.ok(ohne.endsWith('zahlbar bis 30.12.2026'));
  assert.equal(skontoAus('2 % Skonto bis 20.12.2026.', '2026-12-05').ohne.trim(), '.');
});

test('payment sentences are those that speak of payment', () => {
  assert.equal(zahlSaetze('Vielen Dank für Ihren Auftrag. Zahlbar bis 30.12.2026.\nMit freundlichen Grüßen'),
    'Zahlbar bis 30.12.2026.');
  assert.equal(zahlSaetze('Terms: net 30.'), 'Terms: net 30.');
  assert.equal(zahlSaetze('Bei Fragen rufen Sie an.'), '');
});

test('due date: the first target word directly followed by a date', () => {
  formateErkennen('');
  const faelle = [
    ['Zahlbar bis zum 30.12.2026 ohne Abzug.', '2026-12-30'],
    ['Bitte überweisen Sie spätestens am 15. Januar 2027.', '2027-01-15'],
    ['Fällig am: 2026-12-20', '2026-12-20'],
    ['Fällig am 2026-12-20', '2026-12-20'],
    ['Payment due: December 20, 2026', '2026-12-20'],
    ['Please pay by 20 Dec 2026.', '2026-12-20'],
    ['Zahlungsziel: 14.01.2027', '2027-01-14'],
    ['Zahlbar bis Ende des Monats, spätestens 31.12.2026', '2026-12-31'],
    ['Rechnung vom 05.12.2026, bitte bezahlen', null],
  ];
  for (const [text, iso] of faelle) assert.equal(zielDatum(text)?.iso ?? null, iso, text);
  // With the invoice date known, an earlier date is never the due date.
  const mitDatum = [
    ['Leistung bis 30.11.2026, zahlbar bis 19.12.2026.', '2026-12-19'],
    ['Leistung bis 30.11.2026, zahlbar innerhalb von 14 Tagen.', null],
    ['Zahlbar bis 05.12.2026.', '2026-12-05'],
  ];
  for (const [text, iso] of mitDatum) assert.equal(zielDatum(text, '2026-12-05')?.iso ?? null, iso, text);
});

test('payment term in days', () => {
  const faelle = [
    ['Zahlbar innerhalb von 14 Tagen ohne Abzug.', 14],
    ['Zahlbar binnen 7 Tagen.', 7],
    ['30 Tage netto', 30],
    ['Zahlungsziel: 21 Tage', 21],
    ['Terms: net 45', 45],
    ['Payment terms: 30 days', 30],
    ['Payable 10 days from invoice', 10],
    ['Internet 30 Mbit', null],
    ['Bitte zahlen Sie bald.', null],
    ['Terms: net 30.', 30],
    // an amount after "net" is no term: "Total net 2.992,00 €" once gave 2 days
    ['Total net 2.992,00 €', null],
    ['Total net 992.50', null],
  ];
  for (const [text, tage] of faelle) assert.equal(zahlTage(text), tage, text);
  // nor does the line with that amount speak of payment
  assert.equal(zahlSaetze('Total net 2.992,00 €'), '');
});

test('zahlungAus: first paragraph after the table with a due date, a term or "immediately"', () => {
  formateErkennen('');
  const items = [
    { i: 0, cont: 'body', text: 'Tabelle' },
    { i: 1, cont: 'body', text: 'Vielen Dank für Ihren Auftrag.' },
    { i: 2, cont: 'body', text: '2 % Skonto innerhalb von 10 Tagen, zahlbar bis 30.12.2026.' },
    { i: 3, cont: 'footer', text: 'Zahlbar innerhalb von 7 Tagen' },
  ];
  const z = zahlungAus(items, 0, '2026-12-05', true);
  assert.equal(z.faellig.iso, '2026-12-30');
  assert.equal(z.zahltext, items[2]);
  assert.equal(items[2].text.slice(z.faellig.s, z.faellig.e), '30.12.2026');
  // Without the due date, "within 10 days" of the discount is no payment term.
  const nurSkonto = [{ i: 0, cont: 'body', text: 'x' }, { i: 1, cont: 'body', text: '2 % Skonto innerhalb von 10 Tagen.' }];
  assert.deepEqual(zahlungAus(nurSkonto, 0, '2026-12-05', true), {});
  const sofort = [{ i: 0, cont: 'body', text: 'x' }, { i: 1, cont: 'body', text: 'Der Betrag ist sofort zur Zahlung fällig.' }];
  assert.equal(zahlungAus(sofort, 0, null, false).faelligTage, 0);
  for (const text of ['Payment is due upon receipt.', 'Terms: Due: upon receipt', 'Der Betrag ist sofort fällig.', 'Bitte umgehend überweisen.']) {
    assert.equal(zahlungAus([{ i: 0, cont: 'body', text: 'x' }, { i: 1, cont: 'body', text }], 0, null, false).faelligTage, 0, text);
  }
  // The offsets are those of the due date, also when the same date stood earlier in the paragraph.
  const doppelt = 'Lieferung am 30.12.2026 geplant.\nZahlbar bis 30.12.2026.';
  const d = zahlungAus([{ i: 0, cont: 'body', text: 'x' }, { i: 1, cont: 'body', text: doppelt }], 0, '2026-12-05', false).faellig;
  assert.deepEqual([d.iso, d.s, doppelt.slice(d.s, d.e)], ['2026-12-30', doppelt.lastIndexOf('30.12.2026'), '30.12.2026']);
  const fuss = [{ i: 0, cont: 'body', text: 'x' }, items[3]];
  assert.deepEqual(zahlungAus(fuss, 0, null, false), {});
});

test('direct debit: only a clear announcement that the buyer\'s account is debited counts', () => {
  const kuendigtAn = [
    'Der Betrag wird per SEPA-Lastschrift von Ihrem Konto DE89 3704 0044 0532 0130 00 eingezogen.',
    'Der Betrag wird per SEPA-Lastschrift eingezogen.',
    'Zahlungsart: Lastschrifteinzug',
    'Zahlung per Bankeinzug.',
    'Die SEPA-Basislastschrift erfolgt am 15.12.2026.',
    'Der Rechnungsbetrag wird am 15.12.2026 von Ihrem Konto abgebucht.',
    'Wir buchen den Betrag am 15.12. von Ihrem Konto ab.',
    'Wir ziehen den Betrag zum Mandat Nr. 4711 am 15.12.2026 ein.',
    'Ihr Konto wird mit dem Rechnungsbetrag belastet.',
    'Der Mitgliedsbeitrag wird abgebucht.',
    'Der Einzug des Rechnungsbetrags erfolgt am 15.12.2026.',
    'Der Betrag wurde bereits per Lastschrift eingezogen.',
    'Auf Ihren Wunsch ziehen wir den Betrag per Lastschrift ein.',
    // The denial concerns the transfer, not the debit.
    'Bitte nicht überweisen, der Betrag wird abgebucht.',
    'Statt einer Überweisung ziehen wir den Betrag per Lastschrift ein.',
    'Der Betrag wird abgebucht und muss nicht überwiesen werden.',
    'Payment by direct debit.',
    'The amount will be debited from your account on 15 December 2026.',
    'We will debit your bank account on 15 Dec 2026.',
    'Invoice no. 4711 will be collected by SEPA direct debit.',
    'Please do not transfer the amount, it will be debited.',
    // An offer in another clause takes nothing back.
    'Der Betrag wird am 15.12.2026 abgebucht, bei Fragen können Sie uns gerne anrufen.',
  ];
  for (const text of kuendigtAn) assert.equal(lastschriftSatz(text), text, text);
  const nicht = [
    'Keine Lastschrift.', 'Kein Bankeinzug.', 'Zahlung nicht per Lastschrift, bitte überweisen Sie.', 'Wir ziehen den Betrag nicht ein.',
    'No direct debit.', 'The amount will not be debited.', "The amount won't be debited.",
    // Offers and conditions announce nothing.
    'Auf Wunsch ziehen wir den Betrag per Lastschrift ein.', 'Eine Zahlung per Lastschrift ist möglich.',
    'Falls Sie am Lastschriftverfahren teilnehmen, wird der Betrag abgebucht.', 'We accept direct debit.', 'Direct debit is possible.',
    // The word in another sense or in another word.
    'Lastschrift', 'Rücklastschriftgebühr 3,00 €', 'Bitte erteilen Sie uns ein SEPA-Lastschriftmandat.', 'Gläubiger-ID DE98ZZZ09999999999',
    'Auch einzeln hineingezogene Rechnungen landen im Ordner.', 'Wir sind in neue Räume eingezogen.', 'Bitte ziehen Sie 2 % Skonto ab.',
    // A builder draws in a ceiling, a removal firm moves in, a collection agency collects from a third party.
    'Für das Einziehen der Zwischendecke berechnen wir den folgenden Betrag:', 'Wir ziehen die Trennwand ein.',
    'Rechnung – Einzug Familie Wolf am 15.11.2026', 'Wir haben die Forderung bei der Gegenseite eingezogen.',
    'Der Betrag wird Ihrem Konto gutgeschrieben.', 'Bitte überweisen Sie den Betrag auf unser Konto.', 'Amount debited: see statement',
  ];
  for (const text of nicht) assert.equal(lastschriftSatz(text), null, text);
  // The sentence that announces it, out of its paragraph, white space collapsed; a long one is cut.
  assert.equal(lastschriftSatz('Vielen Dank für Ihren Auftrag. Der Betrag wird\u00a0am 15.12.2026   per Lastschrift eingezogen. Mit freundlichen Grüßen'),
    'Der Betrag wird am 15.12.2026 per Lastschrift eingezogen.');
  const lang = lastschriftSatz('Der Betrag wird per SEPA-Lastschrift eingezogen, ' + 'und zwar wie vereinbart '.repeat(10) + 'am Monatsende.');
  assert.ok(lang.length === 120 && lang.endsWith('…'), lang);
});

test('direct debit: long hostile text is read in linear time', () => {
  const t0 = Date.now();
  // Clauses as long as they may be, each full of verbs that wait for their particle.
  const klausel = 'Wir ziehen buchen den Betrag '.repeat(34);
  assert.equal(lastschriftSatz((klausel + ', ').repeat(200)), null);
  assert.equal(lastschriftSatz('Wir ziehen den Betrag '.repeat(20000)), null);
  assert.ok(Date.now() - t0 < 2000, 'took ' + (Date.now() - t0) + ' ms');
});
