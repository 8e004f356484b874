// Settings, customers and storage in the stand-alone page (opened from disk, no host).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { WURZEL } from './helfer/host.js';
import { starteBrowser, neueSeite, zustimmen } from './helfer/browser.js';

const SEITE = pathToFileURL(join(WURZEL, 'build', 'Tarvelo.html')).href;
let browser;
let tmp;
before(async () => { browser = await starteBrowser(); tmp = mkdtempSync(join(tmpdir(), 'tarvelo-einst-')); });
after(async () => { await browser?.close(); rmSync(tmp, { recursive: true, force: true }); });

/** Opens the page, accepts the terms and waits until the start sequence has wired the tabs. */
async function bereit(seite) {
  await seite.goto(SEITE);
  await zustimmen(seite);
}

async function okImDialog(seite, text) {
  await seite.waitForSelector('.kvxDialog');
  assert.equal(await seite.textContent('.kvxDialog .box > div'), text);
  await seite.click('.kvxDialog button:has-text("OK")');
}

const ls = (seite, k) => seite.evaluate((key) => JSON.parse(localStorage.getItem(key)), k);

test('master data, options and appearance are stored as typed and drawn again after a reload', async () => {
  const seite = await neueSeite(browser);
  await bereit(seite);
  assert.match(await seite.textContent('#startHinweis'), /^Willkommen! Einfach eine Rechnung hineinziehen\./);
  await seite.click('#nav [data-t="einst"]');
  for (const [f, v] of [['firma', 'Muster GmbH'], ['strasse', 'Hauptstr. 1'], ['plz', '50667'], ['ort', 'Köln'], ['iban', 'DE02120300000000202051'], ['ustid', 'DE123456789']]) {
    await seite.fill('#s_' + f, v);
  }
  assert.equal(await seite.textContent('#startHinweis'), '', 'the welcome goes once the mandatory data are there');
  assert.deepEqual(await ls(seite, 'tarvelo-v1-stamm'),
    { firma: 'Muster GmbH', strasse: 'Hauptstr. 1', plz: '50667', ort: 'Köln', iban: 'DE02120300000000202051', ustid: 'DE123456789' });

  assert.equal(await seite.isChecked('#o_xrZusatz'), true, 'absent counts as on');
  await seite.uncheck('#o_xrZusatz');
  assert.deepEqual(await ls(seite, 'tarvelo-v1-optionen'), { xrZusatz: false });

  await seite.fill('#d_name', 'Muster Werkstatt');
  await seite.$eval('#d_farbe', (e) => { e.value = '#336699'; e.dispatchEvent(new Event('input', { bubbles: true })); });
  const stil = () => seite.evaluate(() => ['--acc', '--acc-d', '--acc-l'].map((v) => document.documentElement.style.getPropertyValue(v)));
  assert.deepEqual(await stil(), ['#336699', '#264d73', '#e7edf3']);
  assert.equal(await seite.title(), 'Muster Werkstatt · Tarvelo');

  await seite.reload();
  await seite.waitForSelector('html[data-bereit]', { state: 'attached' });
  assert.equal(await seite.inputValue('#s_ort'), 'Köln');
  assert.equal(await seite.isChecked('#o_xrZusatz'), false);
  assert.equal(await seite.inputValue('#d_name'), 'Muster Werkstatt');
  assert.deepEqual(await stil(), ['#336699', '#264d73', '#e7edf3']);
  assert.equal(await seite.textContent('#hdrName .marke + span'), 'Muster Werkstatt', 'publisher mark, then the own name');
  assert.deepEqual(seite.fehler, []);
  await seite.context().close();
});

test('a logo of 400,001 bytes is refused, one of 400,000 bytes is taken into the header', async () => {
  const seite = await neueSeite(browser);
  await bereit(seite);
  await seite.click('#nav [data-t="einst"]');
  const png = (n) => {
    const b = Buffer.alloc(n);
    Buffer.from('89504e470d0a1a0a', 'hex').copy(b);
    return { name: 'logo.png', mimeType: 'image/png', buffer: b };
  };
  await seite.setInputFiles('#d_logoDatei', png(400001));
  assert.equal(await seite.textContent('#d_logoMsg'), 'Bitte ein Logo unter 400 KB wählen.');
  assert.equal(await ls(seite, 'tarvelo-v1-design'), null);
  await seite.setInputFiles('#d_logoDatei', png(400000));
  await seite.waitForFunction(() => document.getElementById('hdrLogo').src.startsWith('data:image/png;base64,'));
  assert.equal(await seite.textContent('#d_logoMsg'), '');
  assert.equal(await seite.$('#hdrName .marke'), null, 'with an own logo the publisher mark goes');
  await seite.click('#d_logoWeg');
  assert.match(await seite.getAttribute('#hdrLogo', 'src'), /^data:image\/svg\+xml/);
  assert.equal((await ls(seite, 'tarvelo-v1-design')).logo, undefined);
  await seite.context().close();
});

test('the customer form checks its fields, shows the fields of the type and keeps one entry per name', async () => {
  const seite = await neueSeite(browser);
  await bereit(seite);
  await seite.click('#nav [data-t="kunden"]');
  assert.equal(await seite.textContent('#kundenListe'), 'Noch keine Kunden.');
  await seite.click('#kundeNeu');
  const form = '#kundeFormBox ';
  const fehler = () => seite.textContent(form + '[data-kfehler]');
  await seite.click(form + '[data-kspeichern]');
  assert.equal(await fehler(), 'Name fehlt.');

  await seite.fill(form + '[data-k="name"]', 'Stadt Köln');
  await seite.selectOption(form + '[data-k="empfaengerTyp"]', 'behoerde');
  assert.equal(await seite.inputValue(form + '[data-k="format"]'), 'xrechnung', 'the type presets its format');
  assert.equal(await seite.isVisible(form + '[data-nur="leitweg"]'), true);
  assert.equal(await seite.isVisible(form + '[data-nur="ustid"]'), false);
  await seite.fill(form + '[data-k="leitwegId"]', '123');
  await seite.click(form + '[data-kspeichern]');
  assert.equal(await fehler(), 'Bitte eine gültige Leitweg-ID eintragen (vom Auftraggeber).');
  await seite.fill(form + '[data-k="leitwegId"]', ' 05315000-abc1-34 ');
  await seite.click(form + '[data-kspeichern]');
  await seite.waitForSelector('#kundenListe tr');

  await seite.click('#kundeNeu');
  await seite.fill(form + '[data-k="name"]', 'Wien Handel GmbH');
  await seite.selectOption(form + '[data-k="empfaengerTyp"]', 'eu');
  await seite.selectOption(form + '[data-k="land"]', 'AT');
  await seite.click(form + '[data-kspeichern]');
  assert.equal(await fehler(), 'Bei Reverse-Charge ist die USt-IdNr. des Kunden Pflicht.');
  await seite.fill(form + '[data-k="ustid"]', 'atu 123 456 78');
  await seite.click(form + '[data-kspeichern]');
  await seite.waitForFunction(() => document.querySelectorAll('#kundenListe tr').length === 2);

  const liste = await ls(seite, 'tarvelo-v1-kunden');
  assert.deepEqual(liste.map((k) => [k.name, k.empfaengerTyp, k.format, k.leitwegId, k.ustid, k.land]), [
    ['Stadt Köln', 'behoerde', 'xrechnung', '05315000-ABC1-34', '', 'DE'],
    ['Wien Handel GmbH', 'eu', 'zugferd', '', 'ATU12345678', 'AT'],
  ]);
  const zeilen = await seite.$$eval('#kundenListe tr', (tr) => tr.map((z) => [...z.cells].slice(0, 4).map((c) => c.textContent)));
  assert.deepEqual(zeilen, [
    ['Stadt Köln (DE)', 'Behörde / öffentlicher Auftraggeber', 'XRechnung', '05315000-ABC1-34'],
    ['Wien Handel GmbH (AT)', 'Unternehmen in der EU (Reverse-Charge)', 'ZUGFeRD', 'ATU12345678'],
  ]);
  assert.deepEqual(await seite.$$eval('#f_kunde option', (o) => o.map((x) => x.textContent)),
    ['– neu / manuell –', 'Stadt Köln · ', 'Wien Handel GmbH · ']);

  // Renaming through "Bearbeiten" updates the entry found under the old name.
  await seite.click('#kundenListe [data-kbearb="1"]');
  await seite.fill(form + '[data-k="name"]', 'Wien Handel AG');
  await seite.click(form + '[data-kspeichern]');
  await seite.waitForFunction(() => document.getElementById('kundenListe').textContent.includes('Wien Handel AG'));
  assert.deepEqual((await ls(seite, 'tarvelo-v1-kunden')).map((k) => k.name), ['Stadt Köln', 'Wien Handel AG']);

  // Deleting asks first; Escape keeps the customer.
  await seite.click('#kundenListe [data-kweg="0"]');
  await seite.waitForSelector('.kvxDialog');
  await seite.keyboard.press('Escape');
  assert.equal((await ls(seite, 'tarvelo-v1-kunden')).length, 2);
  await seite.click('#kundenListe [data-kweg="0"]');
  await okImDialog(seite, 'Kunden löschen?');
  assert.deepEqual((await ls(seite, 'tarvelo-v1-kunden')).map((k) => k.name), ['Wien Handel AG']);
  await seite.context().close();
});

test('a stored customer with format "pdf" shows and is used as ZUGFeRD after the next start', async () => {
  const seite = await neueSeite(browser);
  await seite.addInitScript(() => {
    if (!localStorage.getItem('tarvelo-v1-kunden')) {
      localStorage.setItem('tarvelo-v1-kunden', JSON.stringify([{ name: 'Alt Kunde', empfaengerTyp: 'inland', format: 'pdf', ort: 'Bonn' }]));
    }
  });
  await bereit(seite);
  await seite.click('#nav [data-t="kunden"]');
  assert.equal(await seite.textContent('#kundenListe tr td:nth-child(3)'), 'ZUGFeRD');
  await seite.click('#kundenListe [data-kbearb="0"]');
  assert.equal(await seite.inputValue('#kundeFormBox [data-k="format"]'), 'zugferd');
  await seite.context().close();
});

test('without local storage the page works from memory, warns, and keeps nothing over a reload', async () => {
  const seite = await neueSeite(browser);
  await seite.addInitScript(() => {
    Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('Zugriff verweigert', 'SecurityError'); } });
  });
  await bereit(seite);
  assert.equal(await seite.textContent('#startHinweis'), 'Dieser Browser erlaubt keinen lokalen Speicher. Bitte Chrome oder Edge verwenden.');
  await seite.click('#nav [data-t="einst"]');
  await seite.fill('#s_firma', 'Nur im Speicher GmbH');
  await seite.click('#nav [data-t="kunden"]');
  await seite.click('#nav [data-t="einst"]');
  assert.equal(await seite.inputValue('#s_firma'), 'Nur im Speicher GmbH');
  await seite.reload();
  await seite.waitForSelector('#zustimmung', { timeout: 5000 });
  assert.deepEqual(seite.fehler, []);
  await seite.context().close();
});

test('a backup saved in one profile restores master data, customers and template bytes in another', async () => {
  const vorlageBytes = Array.from({ length: 300 }, (_, i) => (i * 37) % 256);
  const a = await neueSeite(browser);
  await bereit(a);
  await a.evaluate(async (bytes) => {
    localStorage.setItem('tarvelo-v1-stamm', JSON.stringify({ firma: 'Sicher GmbH', iban: 'DE02120300000000202051' }));
    localStorage.setItem('tarvelo-v1-kunden', JSON.stringify([{ name: 'Kunde Eins', format: 'pdf' }]));
    localStorage.setItem('tarvelo-v1-buch', JSON.stringify([{ nr: 'R-7' }]));
    await new Promise((ok, fehl) => {
      const r = indexedDB.open('tarvelo-v1', 1);
      r.onupgradeneeded = () => r.result.createObjectStore('kv');
      r.onsuccess = () => {
        const tx = r.result.transaction('kv', 'readwrite');
        tx.objectStore('kv').put([{ id: 'v1', name: 'Meine Vorlage', tpl: new Uint8Array(bytes), profil: { x: 1 } }], 'vorlagen');
        tx.oncomplete = () => { r.result.close(); ok(); };
        tx.onerror = () => fehl(tx.error);
      };
    });
  }, vorlageBytes);
  await a.click('#nav [data-t="einst"]');
  const [download] = await Promise.all([a.waitForEvent('download'), a.click('#sichern')]);
  assert.match(download.suggestedFilename(), /^Tarvelo_Sicherung_\d{4}-\d{2}-\d{2}\.json$/);
  const datei = join(tmp, download.suggestedFilename());
  await download.saveAs(datei);
  const obj = JSON.parse(readFileSync(datei, 'utf8'));
  assert.equal(obj.app, 'tarvelo');
  assert.equal(obj.stamm.firma, 'Sicher GmbH');
  assert.deepEqual([...Buffer.from(obj.vorlagen[0].tpl, 'base64')], vorlageBytes);
  assert.equal('zustimmungen' in obj, false, 'the consent list is not part of a backup');
  await a.context().close();

  const b = await neueSeite(browser);
  await bereit(b);
  await b.click('#nav [data-t="einst"]');
  const fremd = join(tmp, 'fremd.json');
  writeFileSync(fremd, JSON.stringify({ app: 'tarvelo', typ: 'vorlage', version: 1 }));
  await b.setInputFiles('#einspielenDatei', fremd);
  await b.waitForFunction(() => document.getElementById('sicherungMsg').textContent !== '');
  assert.equal(await b.textContent('#sicherungMsg'), 'Einspielen fehlgeschlagen: Keine Sicherung dieses Werkzeugs.');

  await b.setInputFiles('#einspielenDatei', datei);
  await okImDialog(b, 'Sicherung einspielen? Aktuelle Daten werden ersetzt.');
  await b.waitForFunction(() => document.getElementById('sicherungMsg').textContent.startsWith('✓'));
  assert.equal(await b.inputValue('#s_firma'), 'Sicher GmbH');
  assert.deepEqual(await ls(b, 'tarvelo-v1-kunden'), [{ name: 'Kunde Eins', format: 'zugferd' }]);
  assert.deepEqual(await ls(b, 'tarvelo-v1-buch'), [{ nr: 'R-7' }]);
  const zurueck = await b.evaluate(() => new Promise((ok, fehl) => {
    const r = indexedDB.open('tarvelo-v1', 1);
    r.onsuccess = () => {
      const g = r.result.transaction('kv').objectStore('kv').get('vorlagen');
      g.onsuccess = () => { r.result.close(); ok(g.result.map((v) => [v.name, v.tpl instanceof Uint8Array, [...v.tpl]])); };
      g.onerror = () => fehl(g.error);
    };
  }));
  assert.deepEqual(zurueck, [['Meine Vorlage', true, vorlageBytes]]);
  await b.context().close();
});

test('deleting all local data removes every record and the database but keeps the language choice', async () => {
  const seite = await neueSeite(browser);
  await bereit(seite);
  await seite.evaluate(() => {
    localStorage.setItem('kvx-sprache', 'de');
    localStorage.setItem('tarvelo-v1-stamm', JSON.stringify({ firma: 'Weg GmbH' }));
    localStorage.setItem('fremd-schluessel', '1');
  });
  await seite.click('#nav [data-t="einst"]');
  await seite.click('#allesLoeschen');
  await okImDialog(seite, 'Wirklich ALLE lokalen Daten löschen (Firmendaten, Vorlagen, Kunden, Ausgangsbuch, Ordnerwahl)?\nVorher eine Sicherung speichern!'.replace('\n', ''));
  await seite.waitForSelector('#zustimmung', { timeout: 5000 });
  const rest = await seite.evaluate(() => Object.keys(localStorage).sort());
  assert.deepEqual(rest, ['fremd-schluessel', 'kvx-sprache']);
  const dbs = await seite.evaluate(async () => (await indexedDB.databases()).map((d) => d.name));
  assert.equal(dbs.includes('tarvelo-v1'), false);
  await seite.context().close();
});

test('the page\'s alert does not block and closes with Escape; the XRechnung link jumps to its setting', async () => {
  const seite = await neueSeite(browser);
  await bereit(seite);
  await seite.evaluate(() => { window.__r = 'offen'; alert('Hallo'); window.__r = 'weiter'; });
  assert.equal(await seite.evaluate(() => window.__r), 'weiter');
  await seite.waitForSelector('.kvxDialog');
  assert.equal(await seite.textContent('.kvxDialog .box > div'), 'Hallo');
  await seite.keyboard.press('Escape');
  await seite.waitForSelector('.kvxDialog', { state: 'detached' });

  await seite.evaluate(() => {
    const a = document.createElement('a');
    a.href = '#';
    a.id = 'xrLink';
    a.setAttribute('data-xr-einst', '');
    a.textContent = 'Einstellung';
    document.getElementById('t-umwandeln').appendChild(a);
  });
  await seite.click('#xrLink');
  assert.equal(await seite.getAttribute('#t-einst', 'class'), 'tab on');
  assert.equal(await seite.getAttribute('#nav [data-t="einst"]', 'class'), 'on');
  assert.match(await seite.getAttribute('#xrKarte', 'class'), /blink/);
  assert.equal(await seite.evaluate(() => document.activeElement.id), 'o_xrZusatz');
  await seite.context().close();
});

test('a save the browser refuses (storage full) is reported and kept in memory for the session', async () => {
  const seite = await neueSeite(browser);
  await seite.addInitScript(() => {
    const setzen = Storage.prototype.setItem;
    Storage.prototype.setItem = function (k, v) {
      if (k === 'tarvelo-v1-stamm') throw new DOMException('Das Kontingent ist erschöpft.', 'QuotaExceededError');
      return setzen.call(this, k, v);
    };
  });
  await bereit(seite);
  await seite.click('#nav [data-t="einst"]');
  await seite.fill('#s_firma', 'Voll GmbH');
  await seite.waitForSelector('#toast.an');
  assert.equal(await seite.textContent('#toast'), 'Speichern im Browser fehlgeschlagen: Das Kontingent ist erschöpft.');
  assert.match(await seite.textContent('#startHinweis'), /^Willkommen!/);
  // every later keystroke builds on the values held in memory: once all mandatory data are
  // typed, the welcome goes although nothing reached the browser's storage
  for (const [f, v] of [['strasse', 'Weg 1'], ['plz', '50667'], ['ort', 'Köln'], ['iban', 'DE02120300000000202051'], ['stnr', '214/5678/1234']]) {
    await seite.fill('#s_' + f, v);
  }
  assert.equal(await seite.textContent('#startHinweis'), '');
  assert.equal(await seite.evaluate(() => localStorage.getItem('tarvelo-v1-stamm')), null);
  await seite.context().close();
});

test('drops: a zone keeps its drop from the window and shows "over" while dragged; beside the zones the window swallows it', async () => {
  const seite = await neueSeite(browser);
  await bereit(seite);
  const ergebnis = await seite.evaluate(() => {
    const imFenster = [];
    window.addEventListener('drop', (e) => imFenster.push(e.target.id || e.target.tagName));
    // an empty list: the zone's callback is not called, so no invoice is started
    const ereignis = (art) => new DragEvent(art, { dataTransfer: new DataTransfer(), bubbles: true, cancelable: true });
    const r = {};
    for (const id of ['drop', 'vorlageDrop']) {
      const zone = document.getElementById(id);
      zone.dispatchEvent(ereignis('dragenter'));
      const over = zone.classList.contains('over');
      const verhindert = !zone.dispatchEvent(ereignis('drop'));
      r[id] = { over, danach: zone.classList.contains('over'), verhindert };
    }
    r.daneben = !document.getElementById('vandrelFuss').dispatchEvent(ereignis('drop'));
    r.imFenster = imFenster;
    return r;
  });
  assert.deepEqual(ergebnis, {
    drop: { over: true, danach: false, verhindert: true },
    vorlageDrop: { over: true, danach: false, verhindert: true },
    daneben: true,
    imFenster: ['vandrelFuss'],
  });
  assert.equal(await seite.textContent('#ergebnisse'), '');
  assert.deepEqual(seite.fehler, []);
  await seite.context().close();
});
