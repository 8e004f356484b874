// The error-report and feedback panels and the accessories, against the real host: without
// Outlook on Linux the host opens a "mailto:" address (printed, as there is no desktop) and
// leaves the attachments in OUTPUT/Fehlerberichte.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, mkdtempSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { pathToFileURL } from 'node:url';
import { starteHost } from './helfer/host.js';
import { starteBrowser, neueSeite } from './helfer/browser.js';
import { verapdfPruefe, pdfdetachFacturX } from '../test/helfer/verapdf.js';
import { ciiCheckOk } from '../test/helfer/ciicheck.js';
import { dokument, pdfaVon, hineinziehen, zustimmen, karte } from './ablauf-hilfe.js';
import * as G from '../test/fixtures/generator.js';

let browser;
let host;
let seite;

before(async () => {
  browser = await starteBrowser();
  host = await starteHost({ env: { LANG: 'de_DE.UTF-8', LC_ALL: 'de_DE.UTF-8', DISPLAY: '', WAYLAND_DISPLAY: '' } });
  seite = await neueSeite(browser);
  await seite.setViewportSize({ width: 1280, height: 1000 });
  await seite.goto(host.basis);
  await zustimmen(seite);
  await seite.waitForSelector('#beenden', { state: 'visible' });
});

after(async () => {
  await seite?.context().close();
  await browser?.close();
  await host?.stop();
});

// The "mailto:" addresses the host opened so far.
const mailtos = () => host.ausgabe().split('\n').filter((z) => z.startsWith('Tarvelo: mailto:')).map((z) => z.slice('Tarvelo: '.length));

test('error report from a refused card: cancelling sends nothing; with the tick the report and the exact invoice file land in OUTPUT/Fehlerberichte', async () => {
  const name = 'Brief an Kunden.docx';
  const bytes = Buffer.from(await G.erzeuge({ inhalt: ['Sehr geehrte Damen und Herren,', 'anbei die Unterlagen.', 'Mit freundlichen Grüßen'] }, 'docx'));
  await hineinziehen(seite, [{ name, bytes }]);
  const k = await karte(seite, name);
  const knopf = await k.$('[data-fb]');
  assert.ok(knopf, 'a refused card offers the error report');
  await knopf.click();
  await k.waitForSelector('.fbPanel');
  assert.match(await k.$eval('.fbPanel', (e) => e.textContent), /Fehlerbericht an VANDREL GmbH \(tarvelo@vandrel\.de\)/);
  await k.$eval('[data-fbweg]', (b) => b.click());
  assert.equal(await k.$('.fbPanel'), null);
  assert.equal(mailtos().length, 0, 'cancelling sends nothing');

  await (await k.$('[data-fb]')).click();
  await k.$eval('[data-fbhaken]', (c) => { c.checked = true; });
  await (await k.$('[data-fbnotiz]')).fill('Kam per Mail vom Kunden');
  await k.$eval('[data-fbgo]', (b) => b.click());
  await k.waitForSelector('[data-fbres] .msg.ok, [data-fbres] .msg.err', { timeout: 20000 });
  const ergebnis = await k.$eval('[data-fbres]', (e) => e.textContent);
  assert.match(ergebnis, /✓ Dein Mailprogramm wurde mit einer E-Mail an tarvelo@vandrel\.de geöffnet\. Die Anhänge liegen im geöffneten Ordner \(/);
  const berichte = join(host.ablage, 'OUTPUT', 'Fehlerberichte');
  const ordner = readdirSync(berichte);
  assert.equal(ordner.length, 1);
  assert.match(ordner[0], /^\d{4}-\d\d-\d\d \d\d-\d\d-\d\d$/);
  const drin = join(berichte, ordner[0]);
  assert.deepEqual(readdirSync(drin).sort(), [name, 'Fehlerbericht.html'].sort());
  assert.ok(readFileSync(join(drin, name)).equals(bytes), 'the invoice file byte for byte');
  const html = readFileSync(join(drin, 'Fehlerbericht.html'), 'utf8');
  assert.match(html, /<title>Fehlerbericht Brief an Kunden\.docx<\/title>/);
  assert.match(html, /Notiz: Kam per Mail vom Kunden/);
  const [adresse] = mailtos();
  assert.ok(adresse.startsWith('mailto:tarvelo@vandrel.de?subject=Fehlerbericht%20Tarvelo%202.0.3%3A%20Brief%20an%20Kunden.docx&body='), adresse);
  const body = decodeURIComponent(adresse.split('&body=')[1]);
  assert.match(body, /^Hallo VANDREL-Team,\n\nbeim Umwandeln einer Rechnung ist ein Fehler aufgetreten\.\n\nDatei: Brief an Kunden\.docx\n/);
  assert.ok(body.endsWith('\n\nBitte die Dateien aus diesem Ordner anhängen:\n' + drin), body);
  assert.equal(await k.$eval('[data-fbgo]', (b) => b.disabled), true);
});

test('feedback: an empty message is refused in place; a message with technical details becomes a draft', async () => {
  await seite.click('button[data-t="feedback"]');
  await seite.click('#fbGo');
  assert.match(await seite.textContent('#fbRes'), /! Bitte zuerst eine Nachricht schreiben\./);
  assert.equal(await seite.evaluate(() => document.activeElement?.id), 'fbText');
  const vorher = mailtos().length;
  await seite.check('input[name="fbArt"][value="Lob"]');
  await seite.fill('#fbBetreff', 'Läuft  gut');
  await seite.fill('#fbText', 'Danke für das Werkzeug!');
  await seite.check('#fbTechnik');
  await seite.click('#fbGo');
  await seite.waitForFunction(() => document.querySelector('#fbRes .msg.ok'));
  assert.match(await seite.textContent('#fbRes'), /✓ Dein Mailprogramm ist mit dem Entwurf an tarvelo@vandrel\.de geöffnet\./);
  const adresse = mailtos()[vorher];
  assert.ok(adresse, host.ausgabe());
  assert.equal(decodeURIComponent(adresse.split('subject=')[1].split('&')[0]), 'Feedback Tarvelo 2.0.3: Lob – Läuft gut');
  const body = decodeURIComponent(adresse.split('&body=')[1]);
  assert.match(body, /^Hallo VANDREL-Team,\r\n\r\nDanke für das Werkzeug!\r\n\r\n-- Technische Angaben --\r\nProgramm: Tarvelo 2\.0\.3 \(Programm, Windows\)\r\nSprache: Deutsch\r\nOffice auf dem Rechner: LibreOffice\r\n$/);
  assert.equal(await seite.$eval('#fbGo', (b) => b.disabled), false);
});

test('accessories: each is placed once, a second request changes nothing, and the written browser edition converts from disk', async () => {
  await seite.click('button[data-t="hilfe"]');
  await seite.click('[data-zub="makro"]');
  await seite.waitForFunction(() => document.querySelector('#zubMsg .msg'));
  const makro = join(host.ablage, 'Zubehör', 'Word-Makro', 'Rechnung_als_PDFA.bas');
  assert.ok(existsSync(makro));
  const erst = await seite.textContent('#zubMsg');
  await seite.evaluate(() => { document.getElementById('zubMsg').innerHTML = ''; });
  await seite.click('[data-zub="makro"]');
  await seite.waitForFunction(() => document.querySelector('#zubMsg .msg'));
  assert.notEqual(await seite.textContent('#zubMsg'), erst, 'the second answer says the file was there already');

  await seite.click('[data-zub="beispiele"]');
  await seite.waitForFunction(() => document.querySelector('#zubMsg .msg'));
  assert.deepEqual(readdirSync(join(host.ablage, 'INPUT')).sort(), ['Musterrechnung_2026-0042.docx', 'Musterrechnung_2026-0046.xlsx']);

  await seite.click('[data-zub="browser"]');
  await seite.waitForFunction(() => /Browser/.test(document.querySelector('#zubMsg')?.textContent || ''));
  const fassung = join(host.ablage, 'Zubehör', 'Browser-Fassung');
  assert.deepEqual(readdirSync(fassung).sort(), ['Anleitung-en.html', 'Anleitung.html', 'Beispiel', 'LIESMICH.txt', 'LIZENZ-EN.txt', 'LIZENZ.txt', 'README.txt', 'Tarvelo.html']);
  const vorher = readFileSync(join(fassung, 'Tarvelo.html'));
  const r = await host.anfrage('api/zubehoer', { method: 'POST', body: JSON.stringify({ was: 'browser' }), headers: { 'Content-Type': 'application/json' } });
  const j = r.json();
  assert.equal(j.neu, null);
  assert.equal(j.vorhanden.length, 7 + readdirSync(join(fassung, 'Beispiel')).length);
  assert.ok(readFileSync(join(fassung, 'Tarvelo.html')).equals(vorher));

  // The edition written out, opened from disk: the sample invoice and its PDF become a ZUGFeRD PDF.
  const docx = await dokument('d02-handwerker-material-lohn');
  const pdf = pdfaVon([{ name: 'Bad Schmidt.docx', bytes: docx }]).get('Bad Schmidt.docx');
  const platte = await neueSeite(browser);
  const ablage = mkdtempSync(join(tmpdir(), 'tarvelo-fassung-'));
  try {
    await platte.goto(pathToFileURL(join(fassung, 'Tarvelo.html')).href);
    await zustimmen(platte);
    const downloads = [];
    platte.on('download', (d) => downloads.push(d));
    await hineinziehen(platte, [{ name: 'Bad Schmidt.docx', bytes: docx }, { name: 'Bad Schmidt.pdf', bytes: pdf }]);
    const k = await karte(platte, 'Bad Schmidt.docx');
    await k.$eval('[data-erzeuge]', (b) => b.click());
    await k.waitForSelector('.erg .msg');
    await platte.waitForTimeout(300);
    const d = downloads.find((x) => x.suggestedFilename().endsWith('.pdf'));
    assert.ok(d, 'a ZUGFeRD PDF was downloaded');
    const pfad = join(ablage, d.suggestedFilename());
    await d.saveAs(pfad);
    const v = await verapdfPruefe([pfad]);
    assert.deepEqual(v.get(pfad), [], 'PDF/A-3B');
    ciiCheckOk([{ name: 'Browser-Fassung', xml: await pdfdetachFacturX(pfad) }]);
  } finally {
    await platte.context().close();
    rmSync(ablage, { recursive: true, force: true });
  }
});
