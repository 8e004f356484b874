// Program mode against the real host: archive warning, end button, revocation, wording.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { starteHost } from './helfer/host.js';
import { starteBrowser, neueSeite } from './helfer/browser.js';

let browser;
before(async () => { browser = await starteBrowser(); });
after(async () => { await browser?.close(); });

async function zustimmen(seite) {
  await seite.waitForSelector('#zustimmung');
  await seite.check('#zHaken');
  await seite.click('#zJa');
  await seite.waitForSelector('html[data-bereit]', { state: 'attached' });
}

async function endetBinnen(host, ms) {
  const t = new Promise((r) => setTimeout(() => r(false), ms));
  return Promise.race([host.beendet.then(() => true), t]);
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
    assert.equal(await endetBinnen(host, 8000), true);
    await seite.context().close();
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

    // A file dropped beside the drop zones leaves the page where it is.
    await seite.evaluate(() => {
      const dt = new DataTransfer();
      dt.items.add(new File(['x'], 'rechnung.docx'));
      document.getElementById('vandrelFuss').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    });
    assert.equal(seite.url(), host.basis);

    await seite.click('#beenden');
    await seite.waitForFunction(() => document.querySelector('body > .ende') !== null);
    assert.equal((await seite.textContent('body')).trim(), 'Das Tarvelo wurde beendet. Dieses Fenster schließt sich gleich.');
    assert.equal(await endetBinnen(host, 8000), true, 'the host ends');
    assert.match(host.log(), /Beendet\r?\n$/);
    assert.deepEqual(seite.fehler, []);
    await seite.context().close();
  } finally {
    await host.stop();
  }
});

test('withdrawing consent asks first, then the host deletes the record and ends', async () => {
  const host = await starteHost();
  try {
    const seite = await neueSeite(browser);
    await seite.goto(host.basis);
    await zustimmen(seite);
    assert.equal(existsSync(join(host.daten, 'zustimmung.json')), true);
    await seite.click('#nav [data-t="hilfe"]');
    await seite.click('#zustWeg');
    await seite.waitForSelector('.kvxDialog');
    await seite.click('.kvxDialog button:has-text("Abbrechen")');
    assert.equal(host.laeuft, true, 'cancelled: nothing happens');
    await seite.click('#zustWeg');
    await seite.click('.kvxDialog button:has-text("OK")');
    await seite.waitForFunction(() => document.querySelector('body > .ende') !== null);
    assert.equal((await seite.textContent('body')).trim(), 'Die Zustimmung wurde zurückgenommen. Das Programm wurde beendet.');
    assert.equal(await endetBinnen(host, 8000), true);
    assert.equal(existsSync(join(host.daten, 'zustimmung.json')), false);
    assert.match(readFileSync(join(host.daten, 'zustimmungen.txt'), 'utf8'), /ZUSTIMMUNG ZURÜCKGENOMMEN – Programm beendet/);
    await seite.context().close();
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
    const schlaege = [];
    seite.on('request', (r) => { if (r.url().endsWith('/api/da')) schlaege.push(r.method()); });
    await seite.goto(host.basis);
    await zustimmen(seite);
    assert.deepEqual(schlaege, []);
    await seite.clock.runFor(20000);
    await seite.waitForTimeout(200);
    assert.deepEqual(schlaege, ['POST']);
    await seite.clock.runFor(40000);
    await seite.waitForTimeout(200);
    assert.deepEqual(schlaege, ['POST', 'POST', 'POST']);
    await seite.context().close();
  } finally {
    await host.stop();
  }
});
