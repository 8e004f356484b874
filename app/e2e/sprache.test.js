// The page in English: the static frame, content inserted later, and the language switch.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { WURZEL } from './helfer/host.js';
import { starteBrowser, neueSeite, zustimmen } from './helfer/browser.js';

const SEITE = pathToFileURL(join(WURZEL, 'build', 'Tarvelo.html')).href;
let browser;
before(async () => { browser = await starteBrowser(); });
after(async () => { await browser?.close(); });

async function bereit(seite) {
  await seite.goto(SEITE);
  await zustimmen(seite);
}

// Every text node outside data-notr, in document order.
const texte = (seite) => seite.evaluate(() => {
  const r = [];
  const w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let n = w.nextNode(); n; n = w.nextNode()) {
    if (n.parentElement.closest('[data-notr], script, style')) continue;
    const t = n.nodeValue.replace(/\s+/g, ' ').trim();
    if (t) r.push(t);
  }
  return r;
});

// Texts that are the same in both languages.
const GLEICH = new Set(['Tarvelo', 'ZUGFeRD 2.x (EN 16931) · XRechnung 3.0', 'IBAN *', 'BIC', 'Format', 'Logo',
  'Tarvelo · Version 2.0.3 (12/2026)', '✕', '.', 'Sprache / Language']);

test('in English every text of the static frame is translated', async () => {
  const de = await neueSeite(browser, { locale: 'de-DE' });
  await bereit(de);
  const deutsch = await texte(de);
  await de.context().close();
  const en = await neueSeite(browser, { locale: 'en-US' });
  await bereit(en);
  assert.equal(await en.getAttribute('html', 'lang'), 'en');
  const englisch = await texte(en);
  assert.equal(englisch.length, deutsch.length);
  const offen = deutsch.filter((t, i) => t === englisch[i] && !GLEICH.has(t));
  assert.deepEqual(offen, [], 'German left in the English page');
  assert.equal(await en.getAttribute('#beenden', 'title'), 'End the program completely (all services and processes)');
  assert.deepEqual(en.fehler, []);
  await en.context().close();
});

test('content inserted after the start comes out English; user data marked data-notr stays', async () => {
  const seite = await neueSeite(browser, { locale: 'en-US' });
  await bereit(seite);
  await seite.click('#nav [data-t="kunden"]');
  await seite.click('#kundeNeu');
  // a customer whose name is also a dictionary word
  await seite.fill('#kundeFormBox [data-k="name"]', 'Kunden');
  await seite.selectOption('#kundeFormBox [data-k="land"]', 'AT');
  await seite.click('#kundeFormBox [data-kspeichern]');
  await seite.waitForSelector('#kundenListe tr');
  const zelle = await seite.$$eval('#kundenListe tr td', (t) => t.slice(0, 3).map((c) => c.textContent));
  assert.deepEqual(zelle, ['Kunden (AT)', 'Company in Germany', 'ZUGFeRD']);
  await seite.click('#kundeNeu');
  assert.equal(await seite.$eval('#kundeFormBox [data-k="land"] option[value="AT"]', (o) => o.textContent), 'Austria (AT)');

  await seite.evaluate(() => alert('Sicherung einspielen? Aktuelle Daten werden ersetzt.'));
  await seite.waitForSelector('.kvxDialog');
  assert.equal(await seite.textContent('.kvxDialog .box > div'), 'Restore the backup? Current data will be replaced.');
  assert.equal(await seite.textContent('.kvxDialog button'), 'OK');
  await seite.context().close();
});

test('a report page is translated as a whole document, its data-notr parts left alone', async () => {
  const seite = await neueSeite(browser, { locale: 'en-US' });
  await bereit(seite);
  const html = await seite.evaluate(() => I18N.trHtml('<!DOCTYPE html><html lang="de"><head><title>Kunden</title></head><body>'
    + '<h1>Umwandeln</h1><p title="Kunden">Privatperson · Unternehmen in Deutschland</p><span data-notr>Kunden</span><code>Kunden</code></body></html>'));
  assert.ok(html.startsWith('<!DOCTYPE html>\n<html lang="en">'), html.slice(0, 40));
  assert.match(html, /<title>Customers<\/title>/);
  assert.match(html, /<h1>Convert<\/h1>/);
  assert.match(html, /<p title="Customers">Private person · Company in Germany<\/p>/);
  assert.match(html, /<span data-notr="">Kunden<\/span>/);
  assert.match(html, /<code>Kunden<\/code>/);
  await seite.context().close();
});

/**
 * Runs `tun` (which reloads the page) and waits for the new page's start sequence. The old
 * page is marked first, so its own ready mark cannot be taken for the new one.
 */
async function neuGeladen(seite, tun) {
  await seite.evaluate(() => { window.__alteSeite = true; });
  await tun();
  await seite.waitForFunction(() => !window.__alteSeite && document.documentElement.dataset.bereit === '1');
}

test('the stored choice wins over the browser language, and the switch stores a new choice', async () => {
  // Austrian German in the browser: automatic gives German
  const seite = await neueSeite(browser, { locale: 'de-AT' });
  await bereit(seite);
  assert.equal(await seite.getAttribute('html', 'lang'), 'de');
  assert.equal(await seite.inputValue('#d_sprache'), 'auto');

  // Stored in the page before a plain reload: an init script guarded by a sessionStorage
  // mark may find the mark gone after the page's own reload and overwrite the new choice.
  await seite.evaluate(() => localStorage.setItem('kvx-sprache', 'en'));
  await neuGeladen(seite, () => seite.reload());
  assert.equal(await seite.getAttribute('html', 'lang'), 'en');
  assert.equal(await seite.textContent('#nav [data-t="umwandeln"]'), 'Convert');
  assert.equal(await seite.getAttribute('#sprachSw [data-sprache="en"]', 'class'), 'on');
  assert.equal(await seite.inputValue('#d_sprache'), 'en');

  await neuGeladen(seite, () => seite.click('#sprachSw [data-sprache="de"]'));
  assert.equal(await seite.evaluate(() => localStorage.getItem('kvx-sprache')), 'de');
  assert.equal(await seite.textContent('#nav [data-t="umwandeln"]'), 'Umwandeln');
  assert.equal(await seite.getAttribute('html', 'lang'), 'de');
  assert.equal(await seite.inputValue('#d_sprache'), 'de');
  assert.deepEqual(seite.fehler, []);
  await seite.context().close();
});
