// The stand-alone edition opened from disk: no host, the user brings the PDF/A, results
// are downloaded (or written into a chosen folder, asking before anything is replaced).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { WURZEL } from './helfer/host.js';
import { starteBrowser, neueSeite } from './helfer/browser.js';
import { extractEmbedded } from '../src/core/index.js';
import { dokument, pdfaVon, hineinziehen, zustimmen, karte, buch } from './ablauf-hilfe.js';
import * as G from '../test/fixtures/generator.js';

const SEITE = pathToFileURL(join(WURZEL, 'build', 'Tarvelo.html')).href;
let browser;
let docx;
let pdf;
let zweite;
let ohneText;
let ablage;

before(async () => {
  browser = await starteBrowser();
  docx = await dokument('d02-handwerker-material-lohn');
  zweite = await dokument('d05-rabatt-spalte');
  // A PDF/A that carries no readable text, like a scan.
  const pdfs = pdfaVon([{ name: 'Bad Schmidt.docx', bytes: docx }, { name: 'Scan.docx', bytes: Buffer.from(await G.erzeuge({ inhalt: ['x'] }, 'docx')) }]);
  pdf = pdfs.get('Bad Schmidt.docx');
  ohneText = pdfs.get('Scan.docx');
  ablage = mkdtempSync(join(tmpdir(), 'tarvelo-downloads-'));
});

after(async () => {
  await browser?.close();
  rmSync(ablage, { recursive: true, force: true });
});

test('from disk: consent is kept in the browser, a .docx with its PDF/A becomes a download, a .doc is refused', async () => {
  const seite = await neueSeite(browser);
  try {
    await seite.goto(SEITE);
    await zustimmen(seite);
    const liste = await seite.evaluate(() => JSON.parse(localStorage.getItem('tarvelo-v1-zustimmungen') || '[]'));
    assert.equal(liste.length, 1);
    assert.equal(liste[0].haken, true);
    await seite.reload();
    await seite.waitForSelector('#dateiWahl', { state: 'attached' });
    await seite.waitForTimeout(300);
    assert.equal(await seite.$('#zustimmung'), null, 'no second question in the same browser');
    assert.equal(await seite.isHidden('#beenden'), true);

    const downloads = [];
    seite.on('download', (d) => downloads.push(d));
    await hineinziehen(seite, [{ name: 'Bad Schmidt.docx', bytes: docx }, { name: 'Bad Schmidt.pdf', bytes: pdf }]);
    const k = await karte(seite, 'Bad Schmidt.docx');
    assert.match(await k.textContent(), /Die PDF gehört zur Rechnungsdatei\./);
    await k.$eval('[data-erzeuge]', (b) => b.click());
    await k.waitForSelector('.erg .msg');
    const notizen = await k.$eval('.erg', (e) => e.textContent);
    // The result lands beside the user's own PDF/A in the download folder: it never takes its name.
    assert.match(notizen, /Bad Schmidt ZUGFeRD\.pdf – in den Download-Ordner geladen/);
    // The buyer is written "Herrn Klaus Schmidt": a private person, who never gets an additional
    // XRechnung, so the card asks for no e-mail address either.
    assert.match(notizen, /Klaus SchmidtPrivatperson/);
    assert.doesNotMatch(notizen, /XRechnung/);
    await seite.waitForTimeout(200);
    assert.deepEqual(downloads.map((d) => d.suggestedFilename()), ['Bad Schmidt ZUGFeRD.pdf']);
    const pfad = join(ablage, 'Bad Schmidt ZUGFeRD.pdf');
    await downloads[0].saveAs(pfad);
    const eingebettet = await extractEmbedded(new Uint8Array(readFileSync(pfad)));
    const b = await buch(seite);
    assert.equal(b.length, 1);
    assert.equal(eingebettet, b[0].xml);

    await hineinziehen(seite, [{ name: 'notizen.txt', bytes: Buffer.from('x') }, { name: 'bild.png', bytes: Buffer.from('x') }]);
    await seite.waitForSelector('#toast.an');
    assert.equal(await seite.textContent('#toast'), 'Ignoriert (nur .docx .doc .odt .rtf .xlsx .xls .ods und PDF): notizen.txt, bild.png');

    await hineinziehen(seite, [{ name: 'Alt.doc', bytes: Buffer.from('Nur ein Word-97-Dokument') }]);
    const alt = await karte(seite, 'Alt.doc');
    assert.match(await alt.textContent(), /✕ Die Formate \.doc, \.xls und \.rtf liest nur das Programm \(Tarvelo\.exe\)\. Alternativ in Word, Excel oder LibreOffice als \.docx, \.xlsx oder \.odt speichern\./);
    assert.equal(await alt.$('[data-erzeuge]'), null);

    // A PDF without text cannot be compared: the user confirms it before the button works.
    await hineinziehen(seite, [{ name: 'Zahnarzt.docx', bytes: zweite }, { name: 'Scan.pdf', bytes: ohneText }]);
    const scan = await karte(seite, 'Zahnarzt.docx');
    const st = await scan.textContent();
    assert.match(st, /! Aus der PDF ließ sich kein Text lesen\. Bitte selbst sicherstellen, dass sie zu dieser DOCX gehört\./);
    assert.match(st, /stimmen mit dem Dokument überein\.\s*Ich bestätige/, 'no claim that the PDF matched');
    assert.equal(await scan.$eval('[data-bestaetigt]', (x) => x.closest('label').textContent.trim()), 'Ich bestätige, dass die PDF genau zu dieser Rechnungsdatei gehört.');
    const gesperrt = () => scan.$eval('[data-erzeuge]', (x) => x.disabled);
    assert.equal(await gesperrt(), true);
    await scan.$eval('[data-bestaetigt]', (x) => x.click());
    assert.equal(await gesperrt(), false);
    await scan.$eval('[data-bestaetigt]', (x) => x.click());
    assert.equal(await gesperrt(), true, 'unticked again, locked again');
    await scan.$eval('[data-erzeuge]', (b) => b.click());
    await seite.waitForTimeout(200);
    assert.equal(await scan.$('.erg .msg'), null, 'a locked button stores nothing');
    await scan.$eval('[data-bestaetigt]', (x) => x.click());
    await scan.$eval('[data-erzeuge]', (b) => b.click());
    await scan.waitForSelector('.erg .bericht');
    assert.match(await scan.$eval('.erg', (e) => e.textContent), /Zahnarzt\.pdf – in den Download-Ordner geladen/);
    assert.deepEqual(seite.fehler, []);
  } finally {
    await seite.context().close();
  }
});

// The same page served by a plain web server (no host behind it), so that the browser
// grants a folder of its own file system to stand in for the folder the user chose.
test('a chosen folder that already holds the PDF: the page asks, a refusal stores and records nothing, consent replaces the file', async () => {
  const html = readFileSync(join(WURZEL, 'build', 'Tarvelo.html'));
  const server = createServer((req, res) => {
    if (req.url === '/Tarvelo.html') { res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }); res.end(html); } else { res.writeHead(404); res.end(); }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const seite = await neueSeite(browser);
  try {
    await seite.goto('http://127.0.0.1:' + server.address().port + '/Tarvelo.html');
    await zustimmen(seite);
    await seite.evaluate(async () => {
      const ordner = await navigator.storage.getDirectory();
      const w = await (await ordner.getFileHandle('Bad Schmidt.pdf', { create: true })).createWritable();
      await w.write('alte Fassung');
      await w.close();
      await new Promise((ok, fehl) => {
        const r = indexedDB.open('tarvelo-v1', 1);
        r.onupgradeneeded = () => r.result.createObjectStore('kv');
        r.onsuccess = () => {
          const tx = r.result.transaction('kv', 'readwrite');
          tx.objectStore('kv').put(ordner, 'ordner');
          tx.oncomplete = () => { r.result.close(); ok(); };
          tx.onerror = () => fehl(tx.error);
        };
        r.onerror = () => fehl(r.error);
      });
    });
    await seite.reload();
    await seite.waitForFunction(() => document.getElementById('ordnerZeile')?.textContent.startsWith('Aktiv:'));
    // The PDF first: the card asks for the document, which then completes the same job.
    await hineinziehen(seite, [{ name: 'Bad Schmidt (2).pdf', bytes: pdf }]);
    await seite.waitForFunction(() => document.querySelector('#ergebnisse .auftrag')?.textContent.includes('Die PDF ist da.'));
    assert.match(await seite.textContent('#ergebnisse .auftrag'), /Bad Schmidt \(2\)\.pdfDie PDF ist da\. Jetzt noch die passende DOCX bzw\. XLSX dazuziehen\. Aus ihr liest das Werkzeug die Rechnungsdaten\./);
    await hineinziehen(seite, [{ name: 'Bad Schmidt.docx', bytes: docx }]);
    const k = await karte(seite, 'Bad Schmidt.docx');
    assert.equal(await seite.$$eval('#ergebnisse .auftrag', (l) => l.length), 1, 'one job, one card');
    assert.match(await k.textContent(), /Bad Schmidt\.docx \+ Bad Schmidt \(2\)\.pdf/);
    const inhalt = () => seite.evaluate(async () => {
      const f = await (await (await navigator.storage.getDirectory()).getFileHandle('Bad Schmidt.pdf')).getFile();
      return (await f.text()).slice(0, 12);
    });

    await k.$eval('[data-erzeuge]', (b) => b.click());
    await seite.waitForSelector('.kvxDialog');
    assert.match(await seite.textContent('.kvxDialog'), /gibt es „Bad Schmidt\.pdf“ schon\.Überschreiben\? Eine bereits versendete Rechnung darf nicht ersetzt werden \(GoBD\)\./);
    await seite.keyboard.press('Escape');
    await k.waitForSelector('.erg .msg');
    const nein = await k.$eval('.erg', (e) => e.textContent);
    assert.match(nein, /Bad Schmidt\.pdf – nicht gespeichert \(Datei existiert bereits\)/);
    assert.match(nein, /Nichts geändert\./);
    assert.equal(await inhalt(), 'alte Fassung');
    assert.deepEqual(await buch(seite), []);

    await k.$eval('[data-erzeuge]', (b) => b.click());
    await seite.waitForSelector('.kvxDialog');
    await seite.click('.kvxDialog .btn:not(.sec)');
    await k.waitForSelector('.erg .bericht');
    assert.match(await k.$eval('.erg', (e) => e.textContent), /Bad Schmidt\.pdf – gespeichert in „/);
    assert.equal((await inhalt()).slice(0, 5), '%PDF-');
    assert.equal((await buch(seite)).length, 1);
    assert.deepEqual(seite.fehler, []);
  } finally {
    await seite.context().close();
    server.close();
  }
});

test('in English the card shows amounts, prices, quantities and units in English form; names stay as written', async () => {
  const seite = await neueSeite(browser, { locale: 'en-GB' });
  try {
    await seite.addInitScript(() => localStorage.setItem('kvx-sprache', 'en'));
    await seite.goto(SEITE);
    await zustimmen(seite);
    await hineinziehen(seite, [{ name: 'Bad Schmidt.docx', bytes: docx }, { name: 'Bad Schmidt.pdf', bytes: pdf }]);
    const k = await karte(seite, 'Bad Schmidt.docx');
    const zeilen = await k.$$eval('table.posTab tbody tr', (l) => l.map((z) => [...z.cells].map((c) => c.textContent)));
    assert.deepEqual(zeilen.find((z) => z[2] === 'Monteurstunde'), ['4.5', 'h', 'Monteurstunde', '€68.00', '19 %', '€306.00']);
    assert.deepEqual(zeilen.find((z) => z[2] === 'Kupferrohr 15 mm').slice(0, 2), ['6.5', 'm']);
    assert.match(await k.$eval('table.summen', (t) => t.textContent), /€[\d,]+\.\d\d/);
    assert.equal(await seite.textContent('#nav [data-t="umwandeln"]'), 'Convert');
    // The sender's ids carry their English names; the values stay as printed.
    const absender = await k.$eval('p.absender', (p) => p.textContent);
    assert.match(absender, /VAT ID DE\d{9}/);
    assert.doesNotMatch(absender, /USt-IdNr\.|Steuernummer/);
    assert.deepEqual(seite.fehler, []);
  } finally {
    await seite.context().close();
  }
});
