import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { fehltIn, stammFehlt, senderZusammen, ausRechnung, stammLaden } from '../../src/ui/stamm.js';
import { dateiName, kurz } from '../../src/ui/dateiname.js';
import { save } from '../../src/ui/speicher.js';

beforeEach(() => save('stamm', {}));

const VOLL = { firma: 'Muster GmbH', strasse: 'Hauptstr. 1', plz: '50667', ort: 'Köln', iban: 'DE02120300000000202051', stnr: '214/5678/1234' };

test('fehltIn names the missing mandatory sender data; blanks count as missing', () => {
  const faelle = [
    [VOLL, []],
    [{}, ['Firmenname', 'Straße', 'PLZ', 'Ort', 'IBAN', 'USt-IdNr. oder Steuernummer']],
    [{ ...VOLL, stnr: '' }, ['USt-IdNr. oder Steuernummer']],
    [{ ...VOLL, stnr: '', ustid: 'DE123456789' }, []],
    [{ ...VOLL, firma: '   ', iban: undefined }, ['Firmenname', 'IBAN']],
  ];
  for (const [s, erwartet] of faelle) assert.deepEqual(fehltIn(s), erwartet, JSON.stringify(s));
  assert.deepEqual(fehltIn(null), fehltIn({}));
});

test('stammFehlt checks the stored master data and reports field names', () => {
  assert.deepEqual(stammFehlt(), ['firma', 'strasse', 'plz', 'ort', 'iban', 'stnr/ustid']);
  save('stamm', { ...VOLL, stnr: '', ustid: '' });
  assert.deepEqual(stammFehlt(), ['stnr/ustid']);
  save('stamm', VOLL);
  assert.deepEqual(stammFehlt(), []);
});

test('stored master data are laid over {land: "DE"}', () => {
  assert.equal(stammLaden().land, 'DE');
  save('stamm', { land: 'AT', firma: 'X' });
  assert.deepEqual(stammLaden(), { land: 'AT', firma: 'X' });
});

test('what the invoice shows wins; the settings only fill gaps; blanks fill nothing', () => {
  const r = senderZusammen(
    { firma: 'Einstellung GmbH', tel: '0221 123', email: '  ', land: '' },
    { firma: 'Rechnung GmbH', iban: 'DE02120300000000202051', tel: '' },
  );
  assert.deepEqual(r, { land: 'DE', firma: 'Rechnung GmbH', tel: '0221 123', iban: 'DE02120300000000202051' });
});

test('a document that cannot be read leaves the master data alone', () => {
  save('stamm', VOLL);
  assert.deepEqual(ausRechnung(null), { land: 'DE', ...VOLL });
  assert.deepEqual(ausRechnung({ typ: 'unbekannt' }), { land: 'DE', ...VOLL });
});

test('file-name forms', () => {
  const faelle = [
    ['Rechnung 2026/0042', 'Rechnung_20260042'],
    ['  Müller  &  Söhne:  KG  ', '_Müller_Söhne_KG_'],
    ['a.b-c_d', 'a.b-c_d'],
    ['x'.repeat(70), 'x'.repeat(60)],
    ['<script>', 'script'],
  ];
  for (const [ein, aus] of faelle) assert.equal(dateiName(ein), aus, ein);
  const kurzFaelle = [['Muster GmbH', 'Muster'], ['Stadt Köln, Amt 12', 'Stadt'], ['Köln,Amt', 'Köln'], ['', 'Kunde'], ['***', 'Kunde'], [undefined, 'Kunde']];
  for (const [ein, aus] of kurzFaelle) assert.equal(kurz(ein), aus, String(ein));
});

test('for a real Word invoice the sender printed on it wins and the settings fill only what it lacks', async () => {
  await import('../eng/umgebung.js');
  const { KORPUS } = await import('../fixtures/korpus.js');
  const G = await import('../fixtures/generator.js');
  const ENG = await import('../../src/eng/index.js');
  const e = KORPUS.find((k) => k.id === 'd01-freiberufler-stunden');
  const dok = await ENG.oeffne(await G.erzeuge(e.desc, e.format));
  const gelesen = ENG.absender(dok, null);
  assert.ok(gelesen.firma && gelesen.iban, 'the invoice shows a sender with an IBAN');
  save('stamm', { firma: 'Einstellung GmbH', iban: 'DE00000000000000000000', amtsgericht: 'Amtsgericht Nirgendwo', tel: ' ' });
  const r = ausRechnung(dok);
  assert.equal(r.firma, gelesen.firma);
  assert.equal(r.iban, gelesen.iban);
  assert.equal(r.amtsgericht, gelesen.amtsgericht || 'Amtsgericht Nirgendwo');
  assert.equal(r.tel, gelesen.tel, 'a blank setting fills nothing');
  assert.equal(r.land, 'DE');
});

test('a letterhead whose name cannot be told from a tagline: the settings decide only by naming one of the lines', () => {
  const dok = { firmaKandidaten: ['Lehmann Gärten', 'Meisterhafte Gartenpflege'], strasse: 'Am Anger 4', iban: 'DE02120300000000202051' };
  const faelle = [
    // [settings' name, the name taken, the lines named as unclear]
    ['lehmann  gärten', 'Lehmann Gärten', undefined],
    ['Meisterhafte Gartenpflege', 'Meisterhafte Gartenpflege', undefined],
    ['Lehmann GmbH', undefined, dok.firmaKandidaten],
    ['', undefined, dok.firmaKandidaten],
  ];
  for (const [firma, erwartet, unklar] of faelle) {
    const r = senderZusammen({ firma, strasse: 'Alter Weg 1' }, dok);
    assert.deepEqual([r.firma, r.firmaUnklar, r.strasse, 'firmaKandidaten' in r], [erwartet, unklar, 'Am Anger 4', false], firma);
    // The unclear name has its own message; "Firmenname fehlt" would tell the user something else.
    assert.equal(fehltIn(r).includes('Firmenname'), false, firma);
  }
  // A name the document itself decided is never replaced by the settings'.
  assert.equal(senderZusammen({ firma: 'Lehmann Gärten' }, { firma: 'Gartenbau Lehmann' }).firma, 'Gartenbau Lehmann');
});
