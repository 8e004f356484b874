// Consent at start against the real host and in the stand-alone page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { starteHost, WURZEL } from './helfer/host.js';
import { starteBrowser, neueSeite } from './helfer/browser.js';

const normal = (datei) => readFileSync(join(WURZEL, 'app/texte', datei), 'utf8').replace(/\r\n/g, '\n').replace(/^\uFEFF/, '');
const sha = (t) => createHash('sha256').update(t, 'utf8').digest('hex');
const HASH_DE = sha(normal('LIZENZ.txt'));
const HASH_EN = sha(normal('LIZENZ-EN.txt'));

let browser;
before(async () => { browser = await starteBrowser(); });
after(async () => { await browser?.close(); });

async function warteBis(bedingung, ms = 5000) {
  const ende = Date.now() + ms;
  while (!(await bedingung())) {
    if (Date.now() > ende) return false;
    await new Promise((r) => setTimeout(r, 100));
  }
  return true;
}

test('accepting in the German dialog records consent in the host, then the page reads the status; the next start keeps it', async () => {
  const host = await starteHost();
  let zweiter;
  try {
    const seite = await neueSeite(browser);
    await seite.goto(host.basis);
    await seite.waitForSelector('#zustimmung');
    assert.match(await seite.textContent('#zText'), /^Tarvelo – Nutzungsbedingungen\nVersion 2\.0\.1/);
    assert.equal(await seite.isDisabled('#zJa'), true, 'accept stays disabled without the tick');
    // Before consent the host refuses the status.
    const vorher = await seite.evaluate(async () => (await fetch('api/status')).status);
    assert.equal(vorher, 403);

    await seite.check('#zHaken');
    assert.equal(await seite.isDisabled('#zJa'), false);
    const status = seite.waitForResponse((r) => r.url().endsWith('/api/status'));
    await seite.click('#zJa');
    assert.equal((await status).status(), 200);
    await seite.waitForSelector('#zustimmung', { state: 'detached' });
    await seite.waitForSelector('#beenden', { state: 'visible' });
    assert.equal(await seite.isHidden('#minimieren'), true, 'no own window: minimise stays hidden');

    const satz = JSON.parse(readFileSync(join(host.daten, 'zustimmung.json'), 'utf8'));
    assert.equal(satz.sha256, HASH_DE);
    assert.equal(satz.fassung, '2.0.1');
    assert.equal(satz.sprache, 'de');
    const nachweis = readFileSync(join(host.daten, 'zustimmungen.txt'), 'utf8');
    assert.match(nachweis, /^\uFEFFNachweis der Zustimmungen/);
    assert.match(nachweis, new RegExp('Fassung 2\\.0\\.1 AKZEPTIERT \\(Haken gesetzt\\) \\| SHA-256 ' + HASH_DE + ' \\| Programm 2\\.0\\.3'));
    assert.doesNotMatch(nachweis, /englische Übersetzung/);
    const b = (await host.anfrage('api/bedingungen')).json();
    assert.equal(b.zugestimmt, true);
    assert.deepEqual(seite.fehler, []);
    await seite.context().close();
    await host.stop({ aufraeumen: false });

    // Same user, same data folder: the stored consent applies and no dialog appears.
    zweiter = await starteHost({ localAppData: join(host.tmp, 'lad') });
    const s2 = await neueSeite(browser);
    const status2 = s2.waitForResponse((r) => r.url().endsWith('/api/status'));
    await s2.goto(zweiter.basis);
    assert.equal((await status2).status(), 200);
    assert.equal(await s2.$('#zustimmung'), null);
    assert.match(zweiter.log(), /Zustimmung vom .* \(Fassung 2\.0\.1\) gilt weiter/);
    await s2.context().close();
  } finally {
    await zweiter?.stop();
    await host.stop({ aufraeumen: true });
  }
});

test('the English dialog shows the translation first, switches to German and sends both hashes', async () => {
  const host = await starteHost({ env: { KARVO_SPRACHE: 'en' } });
  try {
    const seite = await neueSeite(browser, { locale: 'en-US' });
    await seite.goto(host.basis);
    await seite.waitForSelector('#zustimmung');
    assert.match(await seite.textContent('#zText'), /^Tarvelo – Terms of use/);
    await seite.click('[data-ztext="de"]');
    assert.match(await seite.textContent('#zText'), /^Tarvelo – Nutzungsbedingungen/);
    await seite.click('[data-ztext="en"]');
    assert.match(await seite.textContent('#zText'), /^Tarvelo – Terms of use/);
    assert.equal(await seite.textContent('#zJa'), 'Accept and start');
    assert.equal(await seite.textContent('label:has(#zHaken)'), ' I have read and accept the terms of use (version 2.0.1). I am aware: Use is at your own risk.');
    assert.match(await seite.textContent('#zustimmung .box'), /Tarvelo · VANDREL GmbH · free to use · Version 2\.0\.1/);
    await seite.check('#zHaken');
    await seite.click('#zJa');
    await seite.waitForSelector('#zustimmung', { state: 'detached' });
    const nachweis = readFileSync(join(host.daten, 'zustimmungen.txt'), 'utf8');
    assert.match(nachweis, new RegExp('SHA-256 ' + HASH_DE + ' \\| angezeigt: englische Übersetzung \\(verbindlich ist die deutsche Fassung\\), SHA-256 Übersetzung ' + HASH_EN));
    assert.equal(JSON.parse(readFileSync(join(host.daten, 'zustimmung.json'), 'utf8')).sprache, 'en');
    await seite.context().close();
  } finally {
    await host.stop();
  }
});

test('refusing ends the host, leaves only the refusal text and records no consent', async () => {
  const host = await starteHost();
  try {
    const seite = await neueSeite(browser);
    await seite.goto(host.basis);
    await seite.waitForSelector('#zustimmung');
    await seite.click('#zNein');
    await seite.waitForFunction(() => document.querySelector('body > .ende') !== null);
    assert.equal((await seite.textContent('body')).trim(),
      'Ohne Zustimmung zu den Nutzungsbedingungen kann das Tarvelo nicht verwendet werden. Das Programm wurde beendet.');
    // The user closes the window; the host's shutdown waits for the browser's open connections.
    await seite.context().close();
    assert.ok(await warteBis(() => !host.laeuft, 5000), 'the host ends after a refusal');
    assert.equal(existsSync(join(host.daten, 'zustimmung.json')), false);
    assert.match(readFileSync(join(host.daten, 'zustimmungen.txt'), 'utf8'), /Fassung 2\.0\.1 ABGELEHNT – Programm beendet/);
  } finally {
    await host.stop();
  }
});

test('opened from disk the page asks once per browser, remembers the tick and shows no program buttons', async () => {
  const seite = await neueSeite(browser);
  const datei = pathToFileURL(join(WURZEL, 'build', 'Tarvelo.html')).href;
  await seite.goto(datei);
  await seite.waitForSelector('#zustimmung');
  assert.match(await seite.textContent('#zText'), /^Tarvelo – Nutzungsbedingungen/);
  await seite.check('#zHaken');
  await seite.click('#zJa');
  await seite.waitForSelector('#zustimmung', { state: 'detached' });
  const liste = JSON.parse(await seite.evaluate(() => localStorage.getItem('tarvelo-v1-zustimmungen')));
  assert.equal(liste.length, 1);
  assert.equal(liste[0].hash, HASH_DE, 'the page hashes its own copy exactly as the host does');
  assert.equal(liste[0].haken, true);
  assert.equal(liste[0].fassung, '2.0.1');

  await seite.reload();
  // the start sequence only ends once consent is settled: a dialog would be up by then
  await seite.waitForSelector('html[data-bereit]', { state: 'attached' });
  assert.equal(await seite.$('#zustimmung'), null, 'remembered after a reload');
  assert.equal(await seite.isHidden('#beenden'), true);
  assert.equal(await seite.isHidden('#minimieren'), true);
  // (the help tab is not open, so the marks are read, not the visibility)
  assert.equal(await seite.$eval('a[href="LIESMICH.txt"]', (e) => e.hidden), true, 'program-only links stay hidden');
  assert.equal(await seite.$eval('#zubehoer [data-browser]', (e) => e.hidden), false, 'the stand-alone hint is shown');
  assert.equal(await seite.isHidden('[data-zub="beispiele"]'), true);
  assert.equal(await seite.$eval('#ordnerKarte', (e) => e.hidden), false, 'the result folder card belongs to the stand-alone page');
  assert.equal(await seite.$('#ordnerProg'), null, 'no filing folders without the host');
  const module = await seite.evaluate(() => [typeof ER.round2, typeof ERP, typeof ENG, typeof I18N.tr, I18N.LANG]);
  assert.deepEqual(module, ['function', 'object', 'object', 'function', 'de']);
  assert.deepEqual(seite.fehler, []);
  await seite.context().close();
});

test('when the host cannot write its evidence line the dialog shows why and the user can try again', async () => {
  const lad = mkdtempSync(join(tmpdir(), 'tarvelo-e2e-lad-'));
  // a folder in place of the consent log makes every append fail
  mkdirSync(join(lad, 'Tarvelo', 'zustimmungen.txt'), { recursive: true });
  const host = await starteHost({ localAppData: lad });
  try {
    const seite = await neueSeite(browser);
    await seite.goto(host.basis);
    await seite.waitForSelector('#zustimmung');
    await seite.check('#zHaken');
    await seite.click('#zJa');
    await seite.waitForSelector('#zFehler .msg.err');
    assert.match(await seite.textContent('#zFehler'), /^✕ Die Zustimmung konnte nicht protokolliert werden: /);
    assert.equal(await seite.isDisabled('#zJa'), false, 'the button is enabled again');
    assert.equal(await seite.$('#zustimmung') !== null, true, 'the dialog stays');
    assert.equal(existsSync(join(host.daten, 'zustimmung.json')), false);

    rmSync(join(lad, 'Tarvelo', 'zustimmungen.txt'), { recursive: true });
    await seite.click('#zJa');
    await seite.waitForSelector('#zustimmung', { state: 'detached' });
    assert.equal(existsSync(join(host.daten, 'zustimmung.json')), true);
    await seite.context().close();
  } finally {
    await host.stop();
    rmSync(lad, { recursive: true, force: true });
  }
});

test('stand-alone: a revocation or changed terms ask again, and the browser keeps at most 500 entries', async () => {
  const seite = await neueSeite(browser);
  const datei = pathToFileURL(join(WURZEL, 'build', 'Tarvelo.html')).href;
  // 499 old acceptances of other terms, newest first: the current terms were never accepted
  // (guarded by the list itself: a sessionStorage mark is not always seen again after a reload)
  await seite.addInitScript(() => {
    if (localStorage.getItem('tarvelo-v1-zustimmungen')) return;
    const alt = Array.from({ length: 499 }, (_, i) => ({ zeit: '2025-01-01T00:00:00.000Z', fassung: '1.' + i, hash: 'alt' + i, haken: true }));
    localStorage.setItem('tarvelo-v1-zustimmungen', JSON.stringify(alt));
  });
  await seite.goto(datei);
  await seite.waitForSelector('#zustimmung');
  await seite.check('#zHaken');
  await seite.click('#zJa');
  await seite.waitForSelector('html[data-bereit]', { state: 'attached' });
  let liste = JSON.parse(await seite.evaluate(() => localStorage.getItem('tarvelo-v1-zustimmungen')));
  assert.equal(liste.length, 500);
  assert.equal(liste[0].hash, HASH_DE);

  await seite.click('#nav [data-t="hilfe"]');
  await seite.click('#zustWeg');
  await seite.click('.kvxDialog button:has-text("OK")');
  await seite.waitForFunction(() => document.querySelector('body > .ende') !== null);
  assert.equal((await seite.textContent('body')).trim(), 'Die Zustimmung wurde zurückgenommen. Dieses Fenster kann geschlossen werden.');
  liste = JSON.parse(await seite.evaluate(() => localStorage.getItem('tarvelo-v1-zustimmungen')));
  assert.equal(liste.length, 500, 'the oldest entry gave way');
  assert.equal(liste[0].widerruf, true);
  assert.equal(liste[1].hash, HASH_DE);

  await seite.reload();
  await seite.waitForSelector('#zustimmung');
  liste = JSON.parse(await seite.evaluate(() => localStorage.getItem('tarvelo-v1-zustimmungen')));
  assert.equal(liste[0].widerruf, true, 'asked again because of the revocation');
  await seite.context().close();
});
