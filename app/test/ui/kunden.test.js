import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  kundenSchluessel, kundeSpeichern, findeKunde, kundenSetzen, kundenNormalisieren, pruefeKunde, laenderListe, KUNDEN,
} from '../../src/ui/kunden.js';
import { load } from '../../src/ui/speicher.js';

beforeEach(() => kundenSetzen([]));

test('the comparison form keeps only a–z, 0–9 and German letters in lower case', () => {
  const faelle = [
    ['Muster GmbH', 'mustergmbh'],
    ['muster  gmbh', 'mustergmbh'],
    ['Müller & Söhne KG', 'müllersöhnekg'],
    ['Straßenbau-Ölsen e.K.', 'straßenbauölsenek'],
    ['ÉCOLE 42', 'cole42'],
    ['', ''],
  ];
  for (const [name, form] of faelle) assert.equal(kundenSchluessel(name), form, name);
});

test('a customer saved twice under differently written names is one customer and keeps the fields not given', () => {
  kundeSpeichern({ name: 'Muster GmbH', ort: 'Köln', ustid: 'DE123456789' });
  kundeSpeichern({ name: 'muster gmbh', ort: 'Bonn', ustid: undefined });
  assert.equal(KUNDEN.liste.length, 1);
  assert.deepEqual(KUNDEN.liste[0], { name: 'muster gmbh', ort: 'Bonn', ustid: 'DE123456789' });
  assert.deepEqual(load('kunden', []), KUNDEN.liste, 'stored as well');
});

test('renaming in the form updates the entry found under the old name', () => {
  kundeSpeichern({ name: 'Alt & Co', plz: '10115' });
  kundeSpeichern({ name: 'Neu AG', plz: '10117' }, 'Alt & Co');
  assert.deepEqual(KUNDEN.liste.map((k) => k.name), ['Neu AG']);
  assert.equal(findeKunde('neu ag').plz, '10117');
  assert.equal(findeKunde('Alt & Co'), null);
});

test('the list is sorted the German way: umlauts beside their base letter, not after z', () => {
  for (const name of ['Zander', 'Österreich Holz', 'Apfel', 'Ärztehaus', 'bäckerei Korn', 'Otto']) kundeSpeichern({ name });
  assert.deepEqual(KUNDEN.liste.map((k) => k.name), ['Apfel', 'Ärztehaus', 'bäckerei Korn', 'Österreich Holz', 'Otto', 'Zander']);
});

test('a loaded list turns format "pdf" into "zugferd" and drops entries that are no records', () => {
  const l = kundenNormalisieren([{ name: 'B', format: 'pdf' }, null, 'x', { name: 'A', format: 'xrechnung' }]);
  assert.deepEqual(l, [{ name: 'A', format: 'xrechnung' }, { name: 'B', format: 'zugferd' }]);
  assert.deepEqual(kundenNormalisieren('kaputt'), []);
});

test('form values are trimmed and normalised, then checked in order', () => {
  const faelle = [
    [{ name: '  ' }, 'Name fehlt.'],
    [{ name: 'Amt', empfaengerTyp: 'behoerde', format: 'xrechnung', leitwegId: '' }, 'Bitte eine gültige Leitweg-ID eintragen (vom Auftraggeber).'],
    [{ name: 'Amt', empfaengerTyp: 'behoerde', format: 'xrechnung', leitwegId: '12345' }, 'Bitte eine gültige Leitweg-ID eintragen (vom Auftraggeber).'],
    [{ name: 'Amt', empfaengerTyp: 'behoerde', format: 'pdf', leitwegId: '' }, null],
    [{ name: 'EU', empfaengerTyp: 'eu', ustid: '' }, 'Bei Reverse-Charge ist die USt-IdNr. des Kunden Pflicht.'],
    [{ name: 'EU', empfaengerTyp: 'eu', ustid: 'D1' }, 'Bei Reverse-Charge ist die USt-IdNr. des Kunden Pflicht.'],
    [{ name: 'EU', empfaengerTyp: 'eu', ustid: 'FR12345678901234' }, 'Bei Reverse-Charge ist die USt-IdNr. des Kunden Pflicht.'],
    [{ name: 'Privat', empfaengerTyp: 'privat' }, null],
  ];
  for (const [werte, fehler] of faelle) assert.equal(pruefeKunde(werte).fehler ?? null, fehler, JSON.stringify(werte));

  const amt = pruefeKunde({ name: ' Stadt Köln ', empfaengerTyp: 'behoerde', format: 'xrechnung', leitwegId: ' 05315000-abc1-34 ' }).kunde;
  assert.equal(amt.name, 'Stadt Köln');
  assert.equal(amt.leitwegId, '05315000-ABC1-34');
  const eu = pruefeKunde({ name: 'Wien GmbH', empfaengerTyp: 'eu', ustid: 'at u 123 456 78', land: 'at' }).kunde;
  assert.equal(eu.ustid, 'ATU12345678');
  assert.equal(eu.land, 'AT');
});

test('the country choice starts with Germany, then follows the German names', () => {
  const l = laenderListe();
  assert.deepEqual(l[0], ['DE', 'Deutschland']);
  const namen = l.slice(1).map(([, n]) => n);
  assert.deepEqual(namen, [...namen].sort(new Intl.Collator('de-DE').compare));
  assert.ok(namen.indexOf('Österreich') < namen.indexOf('Polen'), 'Ö sorts with O');
});
