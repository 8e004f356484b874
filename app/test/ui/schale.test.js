// Pure pieces of the page frame: host calls, hashes, consent note, what the host offers.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { api, sha256Hex } from '../../src/ui/api.js';
import { zustimmungsVermerk, fassungAus } from '../../src/ui/zustimmung.js';
import { PRG } from '../../src/ui/programm.js';
import { zubehoerMeldung } from '../../src/ui/zubehoer.js';

let server;
let basis;
before(async () => {
  server = createServer((req, res) => {
    if (req.url === '/ok') { res.writeHead(200, { 'Content-Type': 'application/json' }); res.end('{"a":1}'); }
    else if (req.url === '/json') { res.writeHead(409, { 'Content-Type': 'application/json' }); res.end('{"fehler":"„R-1.pdf“ gibt es im OUTPUT-Ordner schon. Es wird nichts überschrieben."}'); }
    else if (req.url === '/text') { res.writeHead(404, { 'Content-Type': 'text/plain' }); res.end('404 page not found\n'); }
    else { res.writeHead(500); res.end('{"anders":1}'); }
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  basis = 'http://127.0.0.1:' + server.address().port;
});
after(() => server.close());

test('api: success returns the answer; a failure throws the host\'s sentence or the status, with the status attached', async () => {
  assert.deepEqual(await (await api(basis + '/ok')).json(), { a: 1 });
  const faelle = [
    ['/json', 409, '„R-1.pdf“ gibt es im OUTPUT-Ordner schon. Es wird nichts überschrieben.'],
    ['/text', 404, 'Das Programm hat die Anfrage abgelehnt (Fehler 404). Bitte es noch einmal versuchen; hilft das nicht, Tarvelo neu starten.'],
    ['/sonst', 500, 'Das Programm hat die Anfrage abgelehnt (Fehler 500). Bitte es noch einmal versuchen; hilft das nicht, Tarvelo neu starten.'],
  ];
  for (const [pfad, status, text] of faelle) {
    await assert.rejects(api(basis + pfad), (e) => e.message === text && e.status === status, pfad);
  }
  // nobody listening: a German sentence, not the browser's bare "fetch failed"
  await assert.rejects(api('http://127.0.0.1:1/x'), (e) => e.message === 'Das Programm antwortet nicht: Die Verbindung zu Tarvelo ist unterbrochen. Bitte prüfen, ob Tarvelo noch läuft, und es sonst neu starten.'
    && !/fetch|ECONNREFUSED/i.test(e.message) && e.status === undefined);
});

test('sha256Hex hashes the UTF-8 bytes as 64 lower-case hex characters', async () => {
  for (const t of ['', 'Nutzungsbedingungen – Fassung 2.0.1\n„Ä“']) {
    assert.equal(await sha256Hex(t), createHash('sha256').update(t, 'utf8').digest('hex'));
  }
});

test('the consent note of the reports and the terms version', () => {
  const faelle = [
    [{ ok: false, zeit: 'x', fassung: '2.0.1' }, ''],
    [{ ok: true, zeit: '30.12.2026, 05:00:00', fassung: '2.0.1', benutzer: 'FIRMA\\anna', rechner: 'PC1' },
      'Nutzungsbedingungen Fassung 2.0.1 per Haken akzeptiert am 30.12.2026, 05:00:00 von FIRMA\\anna auf PC1.'],
    [{ ok: true, zeit: '30.12.2026', fassung: '2.0.1', benutzer: '', rechner: 'PC1' },
      'Nutzungsbedingungen Fassung 2.0.1 per Haken akzeptiert am 30.12.2026 auf PC1.'],
    [{ ok: true, zeit: '30.12.2026', fassung: '2.0.1' }, 'Nutzungsbedingungen Fassung 2.0.1 per Haken akzeptiert am 30.12.2026.'],
  ];
  for (const [z, text] of faelle) assert.equal(zustimmungsVermerk(z), text);
  assert.equal(fassungAus('Titel\nVersion 2.0.1 (Stand)\nVersion 3'), '2.0.1');
  assert.equal(fassungAus('Version 10'), '10');
  assert.equal(fassungAus('Fassung zwei'), '?');
});

test('PRG.kann: spreadsheets need Excel or an office suite, everything else Word or a suite', () => {
  const faelle = [
    [{ da: true, word: true }, ['r.docx', true], ['r.xlsx', false], ['r.ODS', false]],
    [{ da: true, excel: true }, ['r.docx', false], ['r.xlsm', true], ['r.xls', true]],
    [{ da: true, lo: true }, ['r.doc', true], ['r.ods', true]],
    [{ da: true, aoo: true }, ['r.rtf', true], ['r.xlsx', true]],
    [{ da: false, word: true, excel: true, lo: true }, ['r.docx', false], ['r.xlsx', false]],
  ];
  for (const [prg, ...namen] of faelle) {
    Object.assign(PRG, { da: false, word: false, excel: false, lo: false, aoo: false }, prg);
    for (const [name, kann] of namen) assert.equal(PRG.kann(name), kann, JSON.stringify(prg) + ' ' + name);
  }
});

test('accessory messages for new, existing and both kinds of files', () => {
  const faelle = [
    ['makro', { ordner: '/a/Zubehör/Word-Makro', neu: ['Rechnung_als_PDFA.bas'], vorhanden: null },
      '✓ 1 Datei(en) abgelegt in /a/Zubehör/Word-Makro: Rechnung_als_PDFA.bas. Der Ordner ist im Explorer geöffnet.'],
    ['makro', { ordner: '/a/Zubehör/Word-Makro', neu: null, vorhanden: ['Rechnung_als_PDFA.bas'] },
      '✓ Alles lag schon in /a/Zubehör/Word-Makro. Schon vorhanden und nicht überschrieben: Rechnung_als_PDFA.bas. Der Ordner ist im Explorer geöffnet.'],
    ['beispiele', { ordner: '/x/INPUT', neu: ['a.docx', 'b.xlsx'], vorhanden: ['c.docx'] },
      '✓ 2 Datei(en) abgelegt in INPUT: a.docx, b.xlsx. Schon vorhanden und nicht überschrieben: c.docx. Sie erscheinen gleich unter „Umwandeln“.'],
    ['weitergeben', { weg: 'outlook' }, '✓ Der E-Mail-Entwurf mit dem Link ist in Outlook geöffnet. Empfänger eintragen und selbst senden.'],
    ['weitergeben', { weg: 'mailto' }, '✓ Dein Mailprogramm ist mit dem Entwurf geöffnet. Empfänger eintragen und selbst senden.'],
    ['seite', { adresse: 'https://example.org' }, '✓ Die Download-Seite ist in deinem Browser geöffnet.'],
  ];
  for (const [was, antwort, text] of faelle) assert.equal(zubehoerMeldung(was, antwort), text, was);
});
