// The page as users meet it, in program mode with the real host, real LibreOffice and real
// Chromium: the keyboard alone, many files at once, refused invoices, the language switch
// that keeps the cards, questions before work is lost, small windows and high zoom, and
// axe-core over every tab and dialog in German and English. One host for the whole file;
// the cases build on each other's cards.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { starteHost } from './helfer/host.js';
import { starteBrowser, neueSeite } from './helfer/browser.js';
import { dokument, eintrag, hineinziehen, zustimmen, karte } from './ablauf-hilfe.js';

const AXE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

let browser;
let host;
let seite;
let output;

before(async () => {
  browser = await starteBrowser();
  host = await starteHost({ env: { LANG: 'de_DE.UTF-8', LC_ALL: 'de_DE.UTF-8' } });
  output = join(host.ablage, 'OUTPUT');
  seite = await neueSeite(browser);
  await seite.setViewportSize({ width: 1280, height: 900 });
  await seite.goto(host.basis);
  await zustimmen(seite);
  await seite.waitForSelector('#beenden', { state: 'visible' });
});

after(async () => {
  await seite?.context().close();
  await browser?.close();
  await host?.stop();
});

const ausgabe = () => readdirSync(output).filter((n) => !n.startsWith('.') && n !== 'Originale' && n !== 'Prüfberichte' && n !== 'Vorlagen' && n !== 'Fehlerberichte').sort();
const berichte = () => readdirSync(join(output, 'Prüfberichte')).sort();

/** The focused element: tag, id, classes, text, and whether it is inside a card's result. */
const fokus = (s) => s.evaluate(() => {
  const e = document.activeElement;
  return { tag: e?.tagName, id: e?.id, klasse: e?.className ?? '', text: (e?.textContent ?? '').trim().slice(0, 200), inErg: !!e?.closest?.('.erg') };
});

/** Tab until `passt(focused)` holds; gives up after `max` presses. */
async function tabBis(s, passt, max = 60) {
  for (let i = 0; i < max; i++) {
    await s.keyboard.press('Tab');
    if (await s.evaluate(passt)) return true;
  }
  return false;
}

test('the whole single-file flow by keyboard alone: Enter on the drop zone chooses the file, Space stores, the focus lands on the result', async () => {
  await seite.evaluate(() => document.activeElement?.blur());
  assert.ok(await tabBis(seite, () => document.activeElement?.id === 'drop'), 'the drop zone is reached by Tab');
  assert.equal(await seite.getAttribute('#drop', 'role'), 'button');
  // The browser intercepts the chooser only once the wait for it has reached it.
  const gewaehlt = seite.waitForEvent('filechooser');
  await seite.waitForTimeout(300);
  await seite.keyboard.press('Enter');
  const wahl = await gewaehlt;
  assert.equal(wahl.isMultiple(), true);
  await wahl.setFiles({ name: 'Tastatur.docx', mimeType: 'application/octet-stream', buffer: await dokument('d01-freiberufler-stunden') });
  const k = await karte(seite, 'Tastatur.docx');
  await seite.waitForFunction(() => /Rechnung 2026-0142: geprüft, bereit zum Speichern\./.test(document.getElementById('ansage').textContent), null, { timeout: 5000 });
  assert.ok(await tabBis(seite, () => document.activeElement?.matches('[data-erzeuge]')), 'the store button is reached by Tab');
  await seite.keyboard.press('Space');
  await k.waitForSelector('.erg .bericht', { timeout: 60000 });
  const f = await fokus(seite);
  assert.equal(f.inErg, true, 'the focus moved to the result: ' + JSON.stringify(f));
  assert.match(f.text, /Tastatur\.pdf – gespeichert in OUTPUT/);
  assert.match(f.text, /Tastatur - Prüfbericht\.html – gespeichert in OUTPUT\\Prüfberichte/);
  await seite.waitForFunction(() => /✓ Rechnung 2026-0142 gespeichert\./.test(document.getElementById('ansage').textContent), null, { timeout: 5000 });
  assert.deepEqual(berichte(), ['Tastatur - Prüfbericht.html'], 'a single conversion files its check report');
  assert.match(readFileSync(join(output, 'Prüfberichte', 'Tastatur - Prüfbericht.html'), 'utf8'), /Prüfbericht 2026-0142/);
  // each hint once on the card
  const text = await k.textContent();
  assert.equal(text.split('unverändert archivieren').length - 1, 1, 'the archiving hint once');
});

// Four invoices that convert, one a cent off, one a plain letter.
const SECHS = [
  ['1 Stunden.docx', 'd02-handwerker-material-lohn'],
  ['2 Cent daneben.docx', 'd14-rabatt-versand', true],
  ['3 Rabatt.docx', 'd05-rabatt-spalte'],
  ['4 Anschreiben.docx', null],
  ['5 Personentage.docx', 'd21-personentage-anzahlung'],
  ['6 Kaffee.docx', 'd04-mwst-spalte-zwei-saetze'],
];
const BRIEF = { inhalt: ['Weber IT-Beratung · Lindenstraße 12 · 10115 Berlin', 'Sehr geehrte Frau Schulz,',
  'vielen Dank für das Gespräch am Dienstag. Anbei wie besprochen unsere Unterlagen zum Projekt.', 'Mit freundlichen Grüßen', 'Anna Weber'] };

async function sechsDateien() {
  const G = await import('../test/fixtures/generator.js');
  const aus = [];
  for (const [name, id, centDaneben] of SECHS) {
    let bytes;
    if (!id) bytes = Buffer.from(await G.erzeuge(BRIEF, 'docx'));
    else if (centDaneben) {
      // the printed total one cent higher than the positions give
      bytes = await dokument(id, (d) => {
        d.inhalt = d.inhalt.map((b) => (typeof b === 'string' && b.startsWith('Gesamtbetrag\t')
          ? b.replace(/,(\d\d) €$/, (m, c) => ',' + String(Number(c) + 1).padStart(2, '0') + ' €') : b));
        return d;
      });
    } else bytes = await dokument(id);
    aus.push({ name, bytes });
  }
  return aus;
}

test('six files at once: each card shows its name and "wartet" at once, one progress line, a summary, and one button stores exactly the ready ones', async () => {
  const vorher = new Set(ausgabe());
  const kundenVorher = await seite.evaluate(() => JSON.parse(localStorage.getItem('tarvelo-v1-kunden') || '[]').map((k) => k.name));
  // What the page showed first and every text the progress line took.
  await seite.evaluate(() => {
    window.__erste = null;
    window.__zeilen = [];
    window.__status = new Set();
    const liste = document.getElementById('ergebnisse');
    new MutationObserver(() => {
      const karten = [...liste.querySelectorAll('.auftrag')].filter((k) => k.id && !k.dataset.alt);
      if (!window.__erste && karten.length >= 6) window.__erste = karten.slice(0, 6).map((k) => k.textContent);
      for (const k of karten) { const m = /⏳ (.* erstellt im Hintergrund die PDF)/.exec(k.textContent); if (m) window.__status.add(m[1]); }
    }).observe(liste, { childList: true, subtree: true, characterData: true });
    for (const k of liste.querySelectorAll('.auftrag')) k.dataset.alt = '1';
    const zeile = document.getElementById('fortschritt');
    new MutationObserver(() => window.__zeilen.push(zeile.textContent)).observe(zeile, { childList: true, subtree: true, characterData: true });
  });
  const dateien = await sechsDateien();
  await hineinziehen(seite, dateien);
  await seite.waitForFunction(() => window.__erste);
  const erste = await seite.evaluate(() => window.__erste);
  // newest first: the last file of the drop stands on top
  for (const [i, [name]] of SECHS.entries()) {
    const t = erste.find((x) => x.includes(name));
    assert.ok(t, 'a card for ' + name + ' at once: ' + erste.join(' | '));
    assert.ok(t.includes('wartet (' + (i + 1) + ' von 6)'), name + ': ' + t);
  }
  assert.equal(await seite.getAttribute('#fortschritt', 'aria-live'), 'polite');
  await seite.waitForFunction(() => /^Fertig:/.test(document.getElementById('fortschritt').textContent), null, { timeout: 240000 });
  const zeilen = await seite.evaluate(() => window.__zeilen);
  // Only LibreOffice is installed here: the status names it, not the program the files suggest.
  assert.deepEqual(await seite.evaluate(() => [...window.__status]), ['LibreOffice erstellt im Hintergrund die PDF']);
  for (let n = 1; n <= 6; n++) assert.ok(zeilen.some((z) => z.startsWith('Datei ' + n + ' von 6 wird geprüft: ')), 'progress ' + n + ': ' + zeilen.join(' | '));
  assert.equal(await seite.textContent('#fortschritt'), 'Fertig: 6 Dateien geprüft. Bereit zum Speichern: 4, abgelehnt: 2, gespeichert: 0, noch offen: 0.');
  assert.equal(await seite.textContent('#alleSpeichern'), 'Alle speichern (4)');

  // the refused ones: the verdict first, no result box, the details below
  const cent = await karte(seite, '2 Cent daneben.docx');
  const urteil = await cent.$eval('.urteil', (e) => e.textContent);
  assert.equal(urteil, 'Keine E-Rechnung erstellt. Bitte die Beträge in der Rechnung berichtigen, dann die Datei erneut hierher ziehen.');
  assert.equal(await cent.evaluate((k) => k.querySelector('h2').nextElementSibling.className), 'urteil', 'the verdict opens the card');
  assert.deepEqual(await cent.$$eval('.fakten .lbl', (l) => l.map((x) => x.textContent)).then((l) => l.includes('Ergebnis')), false, 'no result box');
  assert.match(await cent.textContent(), /✕ .*berechnet .*, im Dokument /);
  assert.equal(await cent.$('[data-erzeuge]'), null);
  const kaeufer = await cent.$eval('.fakten [data-notr]', (e) => e.textContent);
  const brief = await karte(seite, '4 Anschreiben.docx');
  assert.match(await brief.textContent(), /✕ „4 Anschreiben\.docx“ sieht nicht nach einer Rechnung aus/);
  assert.match(await brief.$eval('.urteil', (e) => e.textContent), /^Keine E-Rechnung erstellt\. Bitte die Rechnung selbst nehmen .*, dann die Datei erneut hierher ziehen\.$/);
  assert.equal(await seite.evaluate(() => JSON.parse(localStorage.getItem('tarvelo-v1-kunden') || '[]').length), kundenVorher.length, 'no customer before anything is stored');

  await seite.click('#alleSpeichern');
  await seite.waitForFunction(() => /gespeichert: 4/.test(document.getElementById('fortschritt').textContent), null, { timeout: 120000 });
  assert.equal(await seite.textContent('#fortschritt'), 'Fertig: 6 Dateien geprüft. Bereit zum Speichern: 0, abgelehnt: 2, gespeichert: 4, noch offen: 0.');
  const neu = ausgabe().filter((n) => !vorher.has(n));
  const stems = [...new Set(neu.map((n) => n.replace(/\.(pdf|xml)$/, '')))].sort();
  assert.deepEqual(stems, ['1 Stunden', '3 Rabatt', '5 Personentage', '6 Kaffee'], neu.join(', '));
  assert.ok(neu.includes('5 Personentage.xml') && neu.includes('5 Personentage.pdf'), neu.join(', '));
  for (const s of stems) assert.ok(berichte().includes(s + ' - Prüfbericht.html'), s);
  const kunden = await seite.evaluate(() => JSON.parse(localStorage.getItem('tarvelo-v1-kunden') || '[]').map((k) => k.name));
  assert.ok(kunden.length > kundenVorher.length, 'the stored invoices brought their customers');
  const gespeicherteKaeufer = await seite.$$eval('#ergebnisse .auftrag', (l) => l.filter((k) => k.querySelector('.erg .bericht')).map((k) => k.querySelector('.fakten [data-notr]')?.textContent));
  if (!gespeicherteKaeufer.includes(kaeufer)) assert.ok(!kunden.includes(kaeufer), 'the refused invoice\'s recipient is not taken over: ' + kaeufer);
  assert.deepEqual(seite.fehler, []);
});

const TABS = ['umwandeln', 'erstellen', 'vorlagen', 'buch', 'kunden', 'einst', 'feedback', 'hilfe'];

/** axe-core over the page as it stands: the violations of impact serious or critical. */
async function axe(s, wo) {
  if (!await s.evaluate(() => !!window.axe)) await s.addScriptTag({ content: AXE });
  const v = await s.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] })).violations
    .filter((x) => x.impact === 'serious' || x.impact === 'critical')
    .map((x) => x.id + ': ' + x.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(' ; ')));
  assert.deepEqual(v, [], wo);
}

/** Every tab at 1280 px and at 200 % zoom (half the CSS width and height), the confirm dialog, the cards. */
async function axeUeberall(s, sprache) {
  for (const [breite, hoehe, wie] of [[1280, 900, '1280 px'], [640, 450, '200 %']]) {
    await s.setViewportSize({ width: breite, height: hoehe });
    for (const t of TABS) {
      await s.click('#nav [data-t="' + t + '"]');
      assert.equal(await s.getAttribute('#nav [data-t="' + t + '"]', 'aria-selected'), 'true');
      await axe(s, sprache + ' ' + wie + ' tab ' + t);
    }
    await s.click('#nav [data-t="einst"]');
    await s.click('#allesLoeschen');
    await s.waitForSelector('.kvxDialog');
    await s.waitForFunction(() => document.activeElement?.closest('.kvxDialog'));
    assert.equal(await s.evaluate(() => document.activeElement.textContent), sprache === 'de' ? 'Abbrechen' : 'Cancel', 'the safe button has the focus');
    assert.ok(await s.getAttribute('.kvxDialog', 'aria-labelledby'));
    await axe(s, sprache + ' ' + wie + ' confirm dialog');
    // the focus stays inside the dialog
    for (let i = 0; i < 3; i++) await s.keyboard.press('Tab');
    assert.ok(await s.evaluate(() => !!document.activeElement.closest('.kvxDialog')));
    await s.keyboard.press('Escape');
    await s.waitForSelector('.kvxDialog', { state: 'detached' });
    await s.click('#nav [data-t="umwandeln"]');
  }
  await s.setViewportSize({ width: 1280, height: 900 });
}

test('axe-core in German: every tab, the confirm dialog and cards with errors and stored ones, at 1280 px and 200 %', async () => {
  assert.ok(await seite.$('#ergebnisse .urteil') && await seite.$('#ergebnisse .erg .bericht'), 'a card with errors and a stored one are there');
  await axeUeberall(seite, 'de');
});

test('the consent dialog has a name, holds the focus and passes axe-core, in German and English', async () => {
  for (const locale of ['de-DE', 'en-US']) {
    const s = await neueSeite(browser, { locale });
    await s.goto(pathFromDisk());
    await s.waitForSelector('#zustimmung');
    assert.equal(await s.evaluate(() => document.getElementById(document.getElementById('zustimmung').getAttribute('aria-labelledby'))?.textContent),
      locale === 'de-DE' ? 'Nutzungsbedingungen – bitte lesen und zustimmen' : 'Terms of use – please read and accept');
    for (const [b, h] of [[1280, 900], [640, 450]]) {
      await s.setViewportSize({ width: b, height: h });
      await axe(s, locale + ' consent ' + b);
    }
    for (let i = 0; i < 12; i++) await s.keyboard.press('Tab');
    assert.ok(await s.evaluate(() => !!document.activeElement.closest('#zustimmung')), 'the focus stays in the consent dialog');
    await s.context().close();
  }
});

/** The page as the browser edition: the built file opened from disk. */
const pathFromDisk = () => new URL('../../build/Tarvelo.html', import.meta.url).href;

test('at 900 px and at 200 % the language switch stays visible and clickable, and no focused element hides under the header or footer', async () => {
  for (const [b, h, wie] of [[900, 700, '900 px'], [450, 350, '900 px at 200 %'], [640, 450, '1280 px at 200 %']]) {
    await seite.setViewportSize({ width: b, height: h });
    await seite.evaluate(() => window.scrollTo(0, 0));
    for (const sp of ['de', 'en']) {
      const frei = await seite.evaluate((sp) => {
        const k = document.querySelector('#sprachSw [data-sprache="' + sp + '"]');
        const r = k.getBoundingClientRect();
        const oben = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return r.width >= 24 && r.height >= 20 && r.right <= innerWidth && r.left >= 0 && oben === k;
      }, sp);
      assert.ok(frei, wie + ': the switch ' + sp + ' is visible and on top');
      // clickable: visible, stable, enabled and receiving the pointer (a trial click does not press it)
      await seite.click('#sprachSw [data-sprache="' + sp + '"]', { trial: true, timeout: 3000 });
    }
    for (const t of ['umwandeln', 'einst', 'hilfe']) {
      await seite.click('#nav [data-t="' + t + '"]');
      await seite.evaluate(() => { window.scrollTo(0, 0); document.activeElement?.blur(); });
      const verdeckt = [];
      for (let i = 0; i < 45; i++) {
        await seite.keyboard.press('Tab');
        const r = await seite.evaluate(() => {
          const e = document.activeElement;
          if (!e || e === document.body || e.closest('#kopf, #vandrelFuss, .kvxDialog')) return null;
          const q = e.getBoundingClientRect();
          if (!q.width || !q.height) return null;
          const x = Math.min(Math.max(q.left + q.width / 2, 1), innerWidth - 1);
          const pkte = [q.top + 2, q.bottom - 2].map((y) => Math.min(Math.max(y, 1), innerHeight - 1));
          const ueber = pkte.map((y) => document.elementFromPoint(x, y)).filter((o) => o && !e.contains(o) && !o.contains(e) && o.closest('#kopf, #vandrelFuss, #toast'));
          return ueber.length ? (e.id || e.tagName) + ' under ' + (ueber[0].id || ueber[0].tagName) : null;
        });
        if (r) verdeckt.push(r);
      }
      assert.deepEqual(verdeckt, [], wie + ' tab ' + t);
    }
    await seite.click('#nav [data-t="umwandeln"]');
  }
  await seite.setViewportSize({ width: 1280, height: 900 });
});

test('a small business invoice: each hint once on the card, before and after storing', async () => {
  await hineinziehen(seite, [{ name: 'Klein.docx', bytes: await dokument('d15-kleinunternehmerin') }]);
  const k = await karte(seite, 'Klein.docx');
  const zaehle = async (w) => (await k.textContent()).split(w).length - 1;
  const zeilen = async () => k.$$eval('.msg, li, p', (l) => l.map((x) => x.textContent.trim()).filter(Boolean));
  const doppelt = (l) => l.filter((t, i) => l.indexOf(t) !== i);
  assert.deepEqual(doppelt(await zeilen()), [], 'no message twice before storing');
  await k.$eval('[data-erzeuge]', (b) => b.click());
  await k.waitForSelector('.erg .bericht', { timeout: 60000 });
  assert.deepEqual(doppelt(await zeilen()), [], 'no message twice after storing');
  assert.equal(await zaehle('unverändert archivieren'), 1);
  assert.ok(await zaehle('Kleinunternehmer') <= 3, 'the small-business rule: the warning, the tax line and one point');
  assert.equal(await zaehle('im XML als steuerbefreit'), 1);
});

test('"Beenden" and leaving with an invoice not yet stored ask first; the safe answer keeps everything', async () => {
  await hineinziehen(seite, [{ name: 'Offen.docx', bytes: await dokument('d01-freiberufler-stunden', (d) => d) }]);
  const k = await karte(seite, 'Offen.docx');
  assert.ok(await k.$('[data-erzeuge]'), 'ready, not stored');
  await seite.click('#beenden');
  await seite.waitForSelector('.kvxDialog');
  assert.match(await seite.textContent('.kvxDialog'), /Noch nicht gespeicherte Rechnungen: 1\. Trotzdem beenden\? Sie gehen dabei verloren\./);
  await seite.waitForFunction(() => document.activeElement?.textContent === 'Abbrechen');
  await seite.keyboard.press('Enter');
  await seite.waitForSelector('.kvxDialog', { state: 'detached' });
  assert.ok(host.laeuft, 'the host still runs');
  assert.equal(await seite.isEnabled('#beenden'), true);
  // Leaving the page: the browser asks before it goes.
  const frage = new Promise((r) => seite.once('dialog', async (d) => { r(d.type()); await d.dismiss(); }));
  await seite.close({ runBeforeUnload: true });
  assert.equal(await frage, 'beforeunload');
  assert.equal(seite.isClosed(), false, 'staying keeps the page');
});

test('the language switch with cards asks, keeps them and draws them again in English', async () => {
  const vorher = await seite.$$eval('#ergebnisse .auftrag', (l) => l.map((k) => k.querySelector('h2 small')?.textContent ?? ''));
  const gespeichert = await seite.$$eval('#ergebnisse .auftrag .erg .bericht', (l) => l.length);
  await seite.click('#sprachSw [data-sprache="en"]');
  await seite.waitForSelector('.kvxDialog');
  assert.match(await seite.textContent('.kvxDialog'), /Die Sprache wechseln\? .*Noch nicht gespeicherte Rechnungen: 1\./);
  await seite.click('.kvxDialog button:has-text("Abbrechen")');
  assert.equal(await seite.getAttribute('html', 'lang'), 'de', 'cancelled: nothing changes');
  await seite.evaluate(() => { window.__alteSeite = true; });
  await seite.click('#sprachSw [data-sprache="en"]');
  await seite.click('.kvxDialog button:has-text("OK")');
  await seite.waitForFunction(() => !window.__alteSeite && document.documentElement.dataset.bereit === '1', null, { timeout: 30000 });
  assert.equal(await seite.getAttribute('html', 'lang'), 'en');
  await karte(seite, 'Offen.docx');
  await seite.waitForFunction((n) => document.querySelectorAll('#ergebnisse .auftrag').length === n, vorher.length);
  const nachher = await seite.$$eval('#ergebnisse .auftrag', (l) => l.map((k) => k.querySelector('h2 small')?.textContent ?? ''));
  assert.deepEqual(nachher.map((t) => t.replace(/ \+ .*$/, '')).sort(), vorher.map((t) => t.replace(/ \+ .*$/, '')).sort(), 'the same cards');
  assert.equal(await seite.$$eval('#ergebnisse .auftrag .erg .bericht', (l) => l.length), gespeichert, 'the stored cards keep their result');
  const offen = await karte(seite, 'Offen.docx');
  assert.match(await offen.textContent(), /Create and save ZUGFeRD PDF|ZUGFeRD PDF/);
  const cent = await karte(seite, '2 Cent daneben.docx');
  const t = await cent.textContent();
  assert.match(t, /No e-invoice created\. Please correct the amounts in the invoice, then drag the file here again\./);
  assert.match(t, /computed €[\d,]+\.\d\d/, 'English figures in the message');
  assert.doesNotMatch(t, /\d,\d\d €/, 'no German amount left');
  assert.deepEqual(seite.fehler, []);
});

test('axe-core in English: every tab, the confirm dialog and the cards, at 1280 px and 200 %', async () => {
  await axeUeberall(seite, 'en');
});

test('the manual opens from the page on disk, in the language of the page', async () => {
  const s = await neueSeite(browser, { locale: 'en-US' });
  await s.goto(pathFromDisk());
  await zustimmen(s);
  await s.click('#nav [data-t="hilfe"]');
  const [neu] = await Promise.all([s.context().waitForEvent('page'), s.click('a[data-hilfelink][href^="Anleitung"]')]);
  await neu.waitForLoadState();
  assert.match(await neu.title(), /Tarvelo/);
  assert.equal(await neu.evaluate(() => document.documentElement.lang), 'en');
  assert.ok((await neu.textContent('body')).length > 1000);
  await s.context().close();
});
