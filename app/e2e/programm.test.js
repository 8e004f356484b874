// Program mode against the real host: archive warning, end button, revocation, wording.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { starteHost } from './helfer/host.js';
import { starteBrowser, neueSeite, zustimmen } from './helfer/browser.js';

let browser;
before(async () => { browser = await starteBrowser(); });
after(async () => { await browser?.close(); });

async function endetBinnen(host, ms) {
  let uhr;
  const t = new Promise((r) => { uhr = setTimeout(() => r(false), ms); });
  const ja = await Promise.race([host.beendet.then(() => true), t]);
  clearTimeout(uhr);
  return ja;
}

// An end request ends the host within a second; the closed-window rule needs more than
// six. Under this limit the end is the request's doing, not the window's.
const VOR_FENSTERREGEL = 5000;

/**
 * The user closes the window after the end text. Chromium holds its connections to the
 * host open until then, and the host's shutdown waits for open connections.
 */
async function fensterZu(seite) {
  await seite.context().close();
}

test('started from an archive the page warns first; going on leads to the consent dialog', async () => {
  const host = await starteHost({ env: { KARVO_ZIPTEST: '1' } });
  try {
    const seite = await neueSeite(browser);
    await seite.goto(host.basis);
    await seite.waitForSelector('#zipWarnung');
    assert.equal(await seite.textContent('#zipWarnung h2'), 'Bitte zuerst entpacken');
    assert.equal(await seite.evaluate(() => document.activeElement.id), 'zipEnde');
    assert.equal(await seite.$('#zustimmung'), null, 'the consent waits for the warning');
    await seite.click('#zipWeiter');
    await seite.waitForSelector('#zipWarnung', { state: 'detached' });
    await zustimmen(seite);
    await seite.context().close();
  } finally {
    await host.stop();
  }
});

test('"Beenden" in the archive warning ends the host and leaves the end text', async () => {
  const host = await starteHost({ env: { KARVO_ZIPTEST: '1' } });
  try {
    const seite = await neueSeite(browser);
    await seite.goto(host.basis);
    await seite.click('#zipEnde');
    await seite.waitForFunction(() => document.querySelector('body > .ende') !== null);
    assert.equal((await seite.textContent('body')).trim(), 'Das Programm wurde beendet. Bitte die ZIP-Datei zuerst entpacken.');
    await fensterZu(seite);
    assert.equal(await endetBinnen(host, VOR_FENSTERREGEL), true);
    assert.equal(existsSync(join(host.daten, 'zustimmung.json')), false, 'no consent was asked for');
  } finally {
    await host.stop();
  }
});

test('in program mode the conversion tab speaks of the office programs and "Beenden" ends the host', async () => {
  const host = await starteHost();
  try {
    const seite = await neueSeite(browser);
    await seite.goto(host.basis);
    await zustimmen(seite);
    assert.equal(await seite.textContent('#dropTitel'), 'Rechnung hierher ziehen (.docx .doc .odt .rtf .xlsx .xls .ods)');
    assert.equal(await seite.getAttribute('#dateiWahl', 'accept'), '.docx,.doc,.odt,.rtf,.xlsx,.xlsm,.xls,.ods,.pdf');
    assert.equal(await seite.$$eval('#umwSchritte li', (l) => l.length), 2);
    const status = await seite.evaluate(async () => (await fetch('api/status')).json());
    const office = await seite.textContent('#officeHinweis');
    const gefunden = [['word', 'Word'], ['excel', 'Excel'], ['libreoffice', 'LibreOffice'], ['openoffice', 'OpenOffice']]
      .filter(([k]) => status[k]).map(([, n]) => n);
    if (gefunden.length) assert.match(office, new RegExp('^Gefundene Office-Programme: ' + gefunden.join(', ') + '\\. '));
    else assert.match(office, /^Auf diesem Rechner wurde kein Office gefunden/);
    for (const sel of ['[data-zub="beispiele"]', 'a[href="LIESMICH.txt"]']) assert.equal(await seite.$eval(sel, (e) => e.hidden || e.closest('[hidden]') !== null), false, sel);
    await seite.waitForSelector('#ordnerProg', { state: 'attached' });
    assert.equal(await seite.$eval('#ordnerWahl', (e) => e.closest('[hidden]') !== null), true, 'the browser folder button gives way to the filing folders');

    // A file dropped beside the drop zones: the window takes away the browser's default
    // (opening the file in place of the page), and no invoice is started.
    const verhindert = await seite.evaluate(() => {
      const dt = new DataTransfer();
      dt.items.add(new File(['x'], 'rechnung.docx'));
      const ziel = document.getElementById('vandrelFuss');
      return ['dragover', 'drop'].map((art) => !ziel.dispatchEvent(new DragEvent(art, { dataTransfer: dt, bubbles: true, cancelable: true })));
    });
    assert.deepEqual(verhindert, [true, true]);
    assert.equal(await seite.textContent('#ergebnisse'), '');
    assert.equal(seite.url(), host.basis);

    await seite.click('#beenden');
    await seite.waitForFunction(() => document.querySelector('body > .ende') !== null);
    assert.equal((await seite.textContent('body')).trim(), 'Das Tarvelo wurde beendet. Dieses Fenster schließt sich gleich.');
    assert.deepEqual(seite.fehler, []);
    await fensterZu(seite);
    assert.equal(await endetBinnen(host, VOR_FENSTERREGEL), true, 'the host ends');
    assert.match(host.log(), /Beendet\r?\n$/);
  } finally {
    await host.stop();
  }
});

test('withdrawing consent asks first, then the host deletes the record and ends', async () => {
  const host = await starteHost();
  try {
    const seite = await neueSeite(browser);
    const widerrufe = [];
    seite.on('request', (r) => { if (r.url().endsWith('/api/widerruf')) widerrufe.push(r.method()); });
    await seite.goto(host.basis);
    await zustimmen(seite);
    assert.equal(existsSync(join(host.daten, 'zustimmung.json')), true);
    await seite.click('#nav [data-t="hilfe"]');
    await seite.click('#zustWeg');
    await seite.waitForSelector('.kvxDialog');
    assert.equal(await seite.$eval('.kvxDialog .box > div', (d) => d.innerText),
      'Zustimmung zu den Nutzungsbedingungen zurücknehmen?\nDas Werkzeug wird beendet und fragt beim nächsten Start wieder.');
    await seite.click('.kvxDialog button:has-text("Abbrechen")');
    await seite.waitForSelector('.kvxDialog', { state: 'detached' });
    // cancelled: nothing sent, the record stays, the page goes on
    assert.deepEqual(widerrufe, []);
    assert.equal(existsSync(join(host.daten, 'zustimmung.json')), true);
    assert.equal(await seite.$('body > .ende'), null);
    assert.equal((await host.anfrage('api/status')).status, 200, 'consent still in force');

    await seite.click('#zustWeg');
    await seite.click('.kvxDialog button:has-text("OK")');
    // the visible result: the page's script text holds the same words, so wait for the end element
    await seite.waitForFunction(() => document.querySelector('body > .ende') !== null);
    assert.equal((await seite.textContent('body')).trim(), 'Die Zustimmung wurde zurückgenommen. Das Programm wurde beendet.');
    assert.deepEqual(widerrufe, ['POST']);
    await fensterZu(seite);
    assert.equal(await endetBinnen(host, VOR_FENSTERREGEL), true);
    assert.equal(existsSync(join(host.daten, 'zustimmung.json')), false);
    assert.match(readFileSync(join(host.daten, 'zustimmungen.txt'), 'utf8'), /ZUSTIMMUNG ZURÜCKGENOMMEN – Programm beendet/);
  } finally {
    await host.stop();
  }
});

test('closing the page\'s window tells the host, which then ends by itself', async () => {
  const host = await starteHost();
  try {
    const seite = await neueSeite(browser);
    await seite.goto(host.basis);
    await zustimmen(seite);
    const start = Date.now();
    await seite.context().close();
    assert.equal(await endetBinnen(host, 15000), true, 'ends after the closed window stayed silent');
    assert.ok(Date.now() - start >= 5000, 'not before the silence of about 6 seconds');
    assert.match(host.log(), /Beendet\r?\n$/);
  } finally {
    await host.stop();
  }
});

test('the heartbeat runs once every 20 seconds, although consent and host detection both start it', async () => {
  const host = await starteHost();
  try {
    const seite = await neueSeite(browser);
    await seite.clock.install();
    // Counted in the page as the calls are made, so a second timer would show at once,
    // without waiting for requests that might still come.
    await seite.addInitScript(() => {
      const echt = window.fetch;
      window.__schlaege = [];
      window.fetch = function (pfad, opt) {
        if (String(pfad).endsWith('api/da')) window.__schlaege.push((opt && opt.method) || 'GET');
        return echt.apply(this, arguments);
      };
    });
    const schlaege = () => seite.evaluate(() => window.__schlaege);
    await seite.goto(host.basis);
    await zustimmen(seite);
    assert.deepEqual(await schlaege(), []);
    const erster = seite.waitForRequest((r) => r.url() === host.basis + 'api/da' && r.method() === 'POST');
    await seite.clock.runFor(20000);
    assert.deepEqual(await schlaege(), ['POST']);
    await erster;
    await seite.clock.runFor(40000);
    assert.deepEqual(await schlaege(), ['POST', 'POST', 'POST']);
    await seite.context().close();
  } finally {
    await host.stop();
  }
});
