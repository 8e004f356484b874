import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sicherungBauen, sicherungLesen, sicherungAusText, sicherungsName, bytesZuBase64, base64ZuBytes } from '../../src/ui/sicherung.js';

function zufallsBytes(n, saat) {
  const u = new Uint8Array(n);
  let x = saat;
  for (let i = 0; i < n; i++) { x = (x * 1103515245 + 12345) >>> 0; u[i] = x >>> 24; }
  return u;
}

test('a backup survives its JSON round trip: template bytes come back byte for byte', () => {
  const alleWerte = Uint8Array.from({ length: 256 }, (_, i) => i);
  const gross = zufallsBytes(150000, 7); // longer than one conversion chunk
  const daten = {
    stamm: { firma: 'Muster GmbH', iban: 'DE02120300000000202051' },
    design: { name: 'Muster', farbe: '#336699' },
    kunden: [{ name: 'Zeta', format: 'pdf' }, { name: 'Alpha', format: 'xrechnung', leitwegId: '991-12345-06' }],
    buch: [{ nr: 'R-1', brutto: 119 }],
    optionen: { xrZusatz: false },
    vorlagen: [
      { id: 'v1', name: 'Word', tpl: alleWerte, profil: { a: 1 }, muster: { nr: 'R-1' } },
      { id: 'v2', name: 'Groß', tpl: gross.buffer },
      { id: 'v3', name: 'Nur Erkennung', tpl: null },
    ],
  };
  const datei = JSON.stringify(sicherungBauen(daten));
  const obj = JSON.parse(datei);
  assert.equal(obj.app, 'tarvelo');
  assert.equal(obj.typ, 'sicherung');
  assert.equal(obj.version, 1);
  assert.equal(typeof obj.vorlagen[0].tpl, 'string');

  const zurueck = sicherungLesen(obj);
  assert.deepEqual(zurueck.stamm, daten.stamm);
  assert.deepEqual(zurueck.design, daten.design);
  assert.deepEqual(zurueck.buch, daten.buch);
  assert.deepEqual(zurueck.optionen, daten.optionen);
  assert.deepEqual(zurueck.kunden.map((k) => [k.name, k.format]), [['Alpha', 'xrechnung'], ['Zeta', 'zugferd']]);
  assert.deepEqual(zurueck.vorlagen[0].tpl, alleWerte);
  assert.deepEqual(zurueck.vorlagen[1].tpl, gross);
  assert.equal(zurueck.vorlagen[2].tpl, null);
  assert.deepEqual(zurueck.vorlagen[0].profil, { a: 1 });
});

test('other files are refused before anything is replaced', () => {
  const faelle = [null, [], 'x', {}, { app: 'tarvelo', typ: 'vorlage', version: 1 }, { app: 'andere', typ: 'sicherung' }];
  for (const f of faelle) assert.throws(() => sicherungLesen(f), { message: 'Keine Sicherung dieses Werkzeugs.' }, JSON.stringify(f));
});

test('a chosen file is read as a backup only when it is one; any other file gets the same German sentence', () => {
  const gut = JSON.stringify({ app: 'tarvelo', typ: 'sicherung', version: 1, stamm: { firma: 'A' } });
  assert.equal(sicherungAusText(gut).stamm.firma, 'A');
  assert.equal(sicherungAusText('\uFEFF' + gut).stamm.firma, 'A', 'saved again by an editor with a byte-order mark');
  for (const text of ['', 'Rechnung R-1', '{"app":"tarvelo"', '%PDF-1.7', 'null', JSON.stringify({ app: 'tarvelo', typ: 'vorlage' })]) {
    assert.throws(() => sicherungAusText(text), { message: 'Keine Sicherung dieses Werkzeugs.' }, text);
  }
});

test('missing or broken parts of a backup become empty records and lists', () => {
  const z = sicherungLesen({ app: 'tarvelo', typ: 'sicherung', version: 1, kunden: 'kaputt', stamm: [1], vorlagen: [null, { id: 'v' }] });
  assert.deepEqual(z.stamm, {});
  assert.deepEqual(z.design, {});
  assert.deepEqual(z.kunden, []);
  assert.deepEqual(z.buch, []);
  assert.deepEqual(z.optionen, {});
  assert.deepEqual(z.vorlagen, [{ id: 'v', tpl: null }]);
});

test('the backup is named after the local date', () => {
  assert.equal(sicherungsName(new Date(2026, 0, 5, 23, 59)), 'Tarvelo_Sicherung_2026-01-05.json');
  assert.equal(sicherungsName(new Date(2026, 11, 31)), 'Tarvelo_Sicherung_2026-12-31.json');
});

test('Base64 helpers agree with the platform encoder', () => {
  const b = zufallsBytes(1000, 3);
  assert.equal(bytesZuBase64(b), Buffer.from(b).toString('base64'));
  assert.deepEqual(base64ZuBytes(Buffer.from(b).toString('base64')), b);
});
