// The whole program in English, as an English-speaking user meets it in program mode: every
// tab, a refused card with its error-report panel, the batch table, the feedback form and the
// stored check reports. Any visible German word outside names, quoted document terms and the
// terms of use fails the test.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { starteHost } from './helfer/host.js';
import { starteBrowser, neueSeite } from './helfer/browser.js';
import { zustimmen, dokument, hineinziehen, karte, erzeugen } from './ablauf-hilfe.js';
import * as G from '../test/fixtures/generator.js';

let browser;
let host;
let seite;

// Words only a German sentence has; umlauts too. Quoted terms („…“, “…”) and names are taken out first.
const DEUTSCH = /(?<![\p{L}])(der|die|das|und|ist|nicht|fehlt|bitte|mit|von|den|dem|des|eine?[nm]?|für|oder|wurde|keine?|steht|zur|zum|sind|bei|nach|gefunden|bereits|Rechnung|Rechnungen|Positionen?|Empfängers?|Umsatzsteuer|berechnet|Dokument|Datei|Dateien|Summe|Betrag|Stammdaten|Lieferung|speichern|Speichern|Einstellungen|Kunden|Vorlage|Vorlagen|Ordner|wählen|öffnen|erstellen|Hinweis|Fehler|Zahlung|Bankverbindung|Steuernummer|Anschrift)(?![\p{L}])/iu;

function deutschRest(text) {
  // Folder paths keep their real names (OUTPUT\Prüfberichte is the folder on disk).
  const t = text.replace(/\S*\\\S*/g, ' ').replace(/„[^“]*“/g, ' ').replace(/“[^”“]*[”“]/g, ' ').replace(/"[^"]*"/g, ' ')
    .replace(/§[^,;:)]*?(UStG|UStDV)/g, ' ');
  const m = DEUTSCH.exec(t) ?? /[äöüß]/i.exec(t);
  return m ? m[0] : null;
}

// Visible text of the page outside data-notr (names, the user's own data, the document's own words).
const sichtbareTexte = (s) => s.evaluate(() => {
  const r = [];
  const w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let n = w.nextNode(); n; n = w.nextNode()) {
    const el = n.parentElement;
    if (!el || el.closest('[data-notr], .notr, script, style, textarea, code, #zustimmung, .lizenz, option')) continue;
    if (!el.getClientRects().length || getComputedStyle(el).visibility === 'hidden') continue;
    const t = n.nodeValue.replace(/\s+/g, ' ').trim();
    if (t) r.push(t);
  }
  return r;
});

async function pruefeSeite(wo) {
  const funde = [];
  for (const t of await sichtbareTexte(seite)) {
    const w = deutschRest(t);
    if (w) funde.push(`„${w}“ in: ${t.slice(0, 160)}`);
  }
  assert.deepEqual(funde, [], wo + ': German text on the English page');
}

before(async () => {
  browser = await starteBrowser();
  host = await starteHost({ env: { LANG: 'de_DE.UTF-8', LC_ALL: 'de_DE.UTF-8', KARVO_SPRACHE: 'en' } });
  seite = await neueSeite(browser, { locale: 'en-US' });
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

test('every tab speaks English', async () => {
  const tabs = await seite.$$eval('#nav button[data-t]', (b) => b.map((x) => x.dataset.t));
  assert.ok(tabs.length >= 6, tabs.join(','));
  for (const t of tabs) {
    await seite.click(`#nav button[data-t="${t}"]`);
    await seite.waitForTimeout(150);
    await pruefeSeite('tab ' + t);
  }
});

test('a stored invoice, a refused one with its error-report panel, and their check reports speak English', async () => {
  await seite.click('#nav button[data-t="umwandeln"]');
  const gut = 'Invoice Weber.docx';
  await hineinziehen(seite, [{ name: gut, bytes: await dokument('d01-freiberufler-stunden') }]);
  const k = await karte(seite, gut);
  await erzeugen(k);
  const brief = 'Letter.docx';
  await hineinziehen(seite, [{ name: brief, bytes: Buffer.from(await G.erzeuge({ inhalt: ['Sehr geehrte Damen und Herren,', 'anbei die Unterlagen.'] }, 'docx')) }]);
  const f = await karte(seite, brief);
  await (await f.$('[data-fb]')).click();
  await f.waitForSelector('.fbPanel');
  await pruefeSeite('cards and panel');
  await f.$eval('[data-fbweg]', (b) => b.click());

  const berichte = join(host.ablage, 'OUTPUT', 'Prüfberichte');
  const dateien = existsSync(berichte) ? readdirSync(berichte).filter((n) => n.endsWith('.html')) : [];
  assert.ok(dateien.length >= 1, 'a check report was stored');
  for (const d of dateien) {
    // The report as a user opens it, in its own page.
    const bericht = await neueSeite(browser, { locale: 'en-US' });
    try {
      await bericht.setContent(readFileSync(join(berichte, d), 'utf8'));
      const funde = [];
      for (const t of await sichtbareTexte(bericht)) {
        const w = deutschRest(t);
        if (w) funde.push(`„${w}“ in: ${t.slice(0, 160)}`);
      }
      assert.deepEqual(funde, [], d + ': German text in the English report');
    } finally {
      await bericht.context().close();
    }
  }
});

test('the batch table and the feedback form speak English', async () => {
  writeFileSync(join(host.ablage, 'INPUT', 'Invoice 2026-0142.docx'), await dokument('d01-freiberufler-stunden'));
  writeFileSync(join(host.ablage, 'INPUT', 'Notes.docx'), Buffer.from(await G.erzeuge({ inhalt: ['Nur eine Notiz.'] }, 'docx')));
  await seite.click('#nav button[data-t="umwandeln"]');
  await seite.waitForFunction(() => {
    const t = document.getElementById('stapelTabelle');
    const k = document.getElementById('stapelStart');
    return t && k && t.textContent.includes('Invoice 2026-0142.docx') && !k.textContent.includes('⏳');
  }, null, { timeout: 120000 });
  await seite.waitForTimeout(3000);
  await pruefeSeite('batch table');
  await seite.click('#nav button[data-t="feedback"]');
  await seite.click('#fbGo');
  await seite.waitForFunction(() => document.querySelector('#fbRes .msg'));
  await pruefeSeite('feedback');
});
