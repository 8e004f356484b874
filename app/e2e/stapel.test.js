// The batch INPUT → START → OUTPUT against the real host, real LibreOffice and real Chromium.
// One host for the file; the cases build on each other's folders.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, statSync, writeFileSync, rmSync, mkdtempSync, readdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { starteHost } from './helfer/host.js';
import { starteBrowser, neueSeite } from './helfer/browser.js';
import { verapdfPruefe, pdfdetachFacturX } from '../test/helfer/verapdf.js';
import { ciiCheckOk } from '../test/helfer/ciicheck.js';
import { KUNDEN } from '../test/fixtures/korpus-hilfe.js';
import { zustimmen, dokument } from './ablauf-hilfe.js';
import * as G from '../test/fixtures/generator.js';
import { rundungsMappe } from '../test/fixtures/runden.js';
import { unzip } from '../src/core/index.js';
import { eingangFuellen, namen, stapelRuhig, zeilen, BEREIT, ALT } from './stapel-hilfe.js';

let browser;
let host;
let seite;
let input;
let output;
let vorher;
let hostTmp;
const pdfAnfragen = [];

const MUELLER = {
  ...KUNDEN.mueller, land: 'DE', empfaengerTyp: 'inland', format: 'zugferd', leitwegId: '', ustid: '', email: 'einkauf@mueller-soehne.example',
};

before(async () => {
  browser = await starteBrowser();
  hostTmp = mkdtempSync(join(tmpdir(), 'tarvelo-stapel-tmp-'));
  host = await starteHost({ env: { LANG: 'de_DE.UTF-8', LC_ALL: 'de_DE.UTF-8', TMPDIR: hostTmp } });
  input = join(host.ablage, 'INPUT');
  output = join(host.ablage, 'OUTPUT');
  vorher = await eingangFuellen(input, output);
  seite = await neueSeite(browser);
  await seite.setViewportSize({ width: 1280, height: 1000 });
  await seite.context().addInitScript((k) => {
    if (!localStorage.getItem('tarvelo-v1-kunden')) localStorage.setItem('tarvelo-v1-kunden', JSON.stringify([k]));
  }, MUELLER);
  seite.on('request', (r) => { if (/\/api\/pdf\?/.test(r.url())) pdfAnfragen.push(r.url()); });
  await seite.goto(host.basis);
  await zustimmen(seite);
});

after(async () => {
  await seite?.context().close();
  await browser?.close();
  await host?.stop();
});

const FERTIG = [...BEREIT.map(([n]) => n), 'Mit PDF.docx'];
const stamm = (n) => n.replace(/\.[^.]+$/, '');

test('INPUT is listed with its pre-check: ready invoices, errors that stay, the open and the occupied file, the lone PDF and the unsupported file', async () => {
  await seite.waitForSelector('#stapel h2');
  assert.equal(await seite.textContent('#stapel h2'), 'INPUT → START → OUTPUT');
  assert.equal(await seite.textContent('#t-umwandeln .card:not(#ablage) h2'), 'Einzeln umwandeln: Rechnung hineinziehen');
  assert.match(await seite.textContent('#stapel p'), new RegExp('INPUT: ' + input.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + ' · OUTPUT: '));
  await stapelRuhig(seite);
  const z = await zeilen(seite);
  for (const n of FERTIG) assert.equal(z[n]?.status, '✓ bereit', n + ': ' + z[n]?.meld);
  assert.match(z['Mit PDF.docx'].text, /\+ Mit PDF\.pdf/);
  assert.equal(z['Cent daneben.docx'].status, '✕ bleibt in INPUT');
  assert.match(z['Cent daneben.docx'].meld, /✕ Gesamtbetrag: berechnet/);
  assert.equal(z['Ohne Nummer.docx'].status, '✕ bleibt in INPUT');
  assert.match(z['Offen.docx'].meld, /✕ Die Datei ist gerade in einem Office-Programm geöffnet\. Bitte dort schließen, dann wird sie verarbeitet\./);
  assert.match(z['Schon da.docx'].meld, /✕ In OUTPUT gibt es schon: Schon da\.pdf\. Es wird nichts überschrieben\. Schon verarbeitet\? Dann die Datei aus INPUT nehmen\./);
  assert.equal(z['Einzeln.pdf'], undefined, 'a PDF without a document is no row');
  assert.match(z['Müller Stunden.docx'].text, /2026-0142.*Müller.*ZUGFeRD-PDF/s);
  assert.equal(await seite.textContent('#stapelInfo'),
    '4 mit Fehler, bleiben in INPUT (nach dem Korrigieren automatisch neu geprüft) · PDF ohne Rechnungsdatei: Einzeln.pdf · Nicht unterstützt: notiz.txt');
  assert.equal(await seite.textContent('#stapelStart'), '▶ START (' + FERTIG.length + ' Rechnungen)');
  assert.equal(pdfAnfragen.length, 0, 'the pre-check makes no PDF');
});

test('START clicked twice runs once: the ready invoices become valid e-invoices in OUTPUT, originals move with bytes and time, one report each and one run report', async () => {
  await seite.evaluate(() => { const b = document.getElementById('stapelStart'); b.click(); b.click(); });
  await seite.waitForSelector('#stapelBericht .msg', { timeout: 300000 });
  const meldung = await seite.textContent('#stapelBericht .msg');
  assert.match(meldung, /^✓ Prüfbericht dieses Laufs gespeichert: OUTPUT\\Prüfberichte\\Prüflauf \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.html öffnen$/);
  const berichte = namen(join(output, 'Prüfberichte'));
  const laeufe = berichte.filter((n) => n.startsWith('Prüflauf '));
  assert.equal(laeufe.length, 1, 'one run: ' + berichte.join(', '));
  assert.equal(pdfAnfragen.length, BEREIT.length, 'one PDF per converted invoice, none for the one with its own PDF/A');

  for (const n of FERTIG) {
    assert.ok(existsSync(join(output, stamm(n) + '.pdf')), n);
    assert.ok(berichte.includes(stamm(n) + ' - Prüfbericht.html'), n);
    const original = join(output, 'Originale', n);
    assert.deepEqual(readFileSync(original), vorher.get(n), 'bytes of ' + n);
    assert.equal(statSync(original).mtimeMs, ALT.getTime(), 'time of ' + n);
    assert.ok(!existsSync(join(input, n)), n + ' left INPUT');
  }
  assert.ok(existsSync(join(output, 'Originale', 'Mit PDF.pdf')), 'the PDF/A that was used moved with its document');
  for (const n of ['Cent daneben.docx', 'Ohne Nummer.docx', 'Offen.docx', 'Schon da.docx', 'Einzeln.pdf', 'notiz.txt']) {
    assert.deepEqual(readFileSync(join(input, n)), vorher.get(n), n + ' stays untouched in INPUT');
  }
  assert.equal(readFileSync(join(output, 'Schon da.pdf'), 'utf8'), 'alt', 'nothing overwritten');

  const lauf = readFileSync(join(output, 'Prüfberichte', laeufe[0]), 'utf8');
  for (const n of [...FERTIG, 'Cent daneben.docx', 'Ohne Nummer.docx', 'Offen.docx', 'Schon da.docx']) assert.ok(lauf.includes(n), n + ' in the run report');
  assert.match(lauf, /! Lauf: 8 von 12 Rechnungen verarbeitet, 4 bleiben in INPUT/);
  assert.match(lauf, /✕ nicht verarbeitet, bleibt in INPUT/);
  const einzel = readFileSync(join(output, 'Prüfberichte', 'Müller Stunden - Prüfbericht.html'), 'utf8');
  assert.match(einzel, /OUTPUT\\Originale\\Müller Stunden\.docx<\/span> – Original, aus INPUT verschoben/);
  assert.match(einzel, /OUTPUT\\Prüfberichte\\Müller Stunden - Prüfbericht\.html<\/span> – dieser Prüfbericht/);
  assert.match(await seite.textContent('#stapelBericht'), /Lauf: 8 von 12 Rechnungen verarbeitet/);
  assert.match(await seite.textContent('#ergebnisse'), /Müller Stunden\.docx · aus INPUT verarbeitet/);

  const pdfs = FERTIG.map((n) => join(output, stamm(n) + '.pdf'));
  const xml = [];
  for (const p of pdfs) xml.push({ name: p, xml: (await pdfdetachFacturX(p)).toString('utf8') });
  xml.push({ name: 'zusatz', xml: readFileSync(join(output, 'Müller Stunden.xml'), 'utf8'), xrechnung: true });
  ciiCheckOk(xml);
  const vera = await verapdfPruefe(pdfs);
  for (const p of pdfs) assert.deepEqual(vera.get(p), [], p);

  await stapelRuhig(seite);
  const z = await zeilen(seite);
  assert.deepEqual(Object.keys(z).sort(), ['Cent daneben.docx', 'Offen.docx', 'Ohne Nummer.docx', 'Schon da.docx'], 'done files left the list');
  assert.deepEqual(seite.fehler, []);
});

test('faulty files become ready after they are fixed in place; closing the office program clears the open flag', async () => {
  writeFileSync(join(input, 'Cent daneben.docx'), await dokument('d12-summentabelle-kopf-fuss'));
  rmSync(join(input, '~$Offen.docx'));
  await seite.waitForFunction(() => {
    const rows = [...document.querySelectorAll('#stapelTabelle tr[data-stapel]')];
    const st = (n) => rows.find((r) => r.textContent.includes(n))?.querySelector('.badge').textContent;
    return st('Cent daneben.docx') === '✓ bereit' && st('Offen.docx') === '✓ bereit';
  }, null, { timeout: 30000 });
  assert.equal(await seite.textContent('#stapelStart'), '▶ START (2 Rechnungen)');
});

test('an open error-report panel in the batch table holds the listing; closing it lists again', async () => {
  await seite.evaluate(() => [...document.querySelectorAll('#stapelTabelle tr.stapelMeld [data-fb]')]
    .find((k) => k.closest('tr').previousElementSibling.textContent.includes('Ohne Nummer.docx')).click());
  await seite.waitForSelector('#stapelTabelle .fbPanel');
  writeFileSync(join(input, 'Neu waehrend Panel.docx'), await dokument('d11-einheit-in-menge'));
  await new Promise((r) => setTimeout(r, 9000));
  assert.ok(!(await seite.textContent('#stapelTabelle')).includes('Neu waehrend Panel.docx'), 'no listing while the panel is open');
  assert.ok(await seite.$('#stapelTabelle .fbPanel'), 'the panel stays');
  await seite.click('#stapelTabelle [data-fbweg]');
  await seite.waitForFunction(() => document.getElementById('stapelTabelle').textContent.includes('Neu waehrend Panel.docx'), null, { timeout: 15000 });
  rmSync(join(input, 'Neu waehrend Panel.docx'));
});

test('a workbook a cent off offers the corrected copy in the batch table; it lands in OUTPUT\\Vorlagen with the changed cells', async () => {
  writeFileSync(join(input, 'Runden.xlsx'), Buffer.from(await G.erzeuge(rundungsMappe(false), 'xlsx')));
  await seite.waitForFunction(() => {
    const tr = [...document.querySelectorAll('#stapelTabelle tr[data-stapel]')].find((r) => r.textContent.includes('Runden.xlsx'));
    return tr && tr.nextElementSibling?.querySelector('[data-korr]');
  }, null, { timeout: 30000 });
  const z = await zeilen(seite);
  assert.equal(z['Runden.xlsx'].status, '✕ bleibt in INPUT');
  await seite.evaluate(() => [...document.querySelectorAll('#stapelTabelle [data-korr]')].find((k) => k.closest('tr').previousElementSibling.textContent.includes('Runden.xlsx')).click());
  await seite.waitForFunction(() => document.getElementById('stapelTabelle').textContent.includes('Korrigierte Kopie gespeichert'), null, { timeout: 30000 });
  const meld = (await zeilen(seite))['Runden.xlsx'].meld;
  assert.ok(meld.includes('✓ Korrigierte Kopie gespeichert: OUTPUT\\Vorlagen\\Runden - mit RUNDEN.xlsx Geändert: D9, D10, D12 (jetzt mit RUNDEN auf 2 Stellen). Dein Original ist unverändert. Bitte die Kopie in LibreOffice öffnen, die Beträge prüfen und speichern; sie rechnet dabei neu. Ab dann diese Datei als Vorlage verwenden. Für diese Rechnung: die gespeicherte Kopie nach INPUT legen und das Original aus INPUT nehmen.'), meld);
  const kopie = readFileSync(join(output, 'Vorlagen', 'Runden - mit RUNDEN.xlsx'));
  const blatt = (await unzip(kopie)).find((e) => e.name === 'xl/worksheets/sheet1.xml');
  assert.match(new TextDecoder().decode(blatt.data), /<f>ROUND\(B9\*C9,2\)<\/f>/);
  rmSync(join(input, 'Runden.xlsx'));
});

test('"Stopp" ends the run after the current invoice and still writes the run report', async () => {
  for (const [n, id] of [['S1.docx', 'd02-handwerker-material-lohn'], ['S2.docx', 'd09-schlussrechnung-abschlaege'], ['S3.docx', 'd11-einheit-in-menge']]) {
    writeFileSync(join(input, n), await dokument(id));
  }
  await seite.waitForFunction(() => /wird geprüft/.test(document.getElementById('stapelTabelle').textContent), null, { timeout: 10000 }).catch(() => {});
  await stapelRuhig(seite);
  const z = await zeilen(seite);
  for (const n of ['S1.docx', 'S2.docx', 'S3.docx']) assert.equal(z[n]?.status, '✓ bereit', n + ': ' + z[n]?.meld);
  assert.equal(await seite.textContent('#stapelStart'), '▶ START (5 Rechnungen)');
  const vorherBerichte = namen(join(output, 'Prüfberichte')).filter((n) => n.startsWith('Prüflauf ')).length;
  // Each PDF reaches the page only after a second, so the click on "Stopp" lands in the first invoice.
  await seite.route(/\/api\/pdf\?/, async (r) => { await new Promise((ok) => setTimeout(ok, 1500)); await r.continue(); });
  await seite.evaluate(() => { document.getElementById('stapelBericht').innerHTML = ''; });
  await seite.click('#stapelStart');
  await seite.waitForFunction(() => /1 von 5: Cent daneben\.docx/.test(document.getElementById('stapelFortschritt').textContent), null, { timeout: 10000 });
  assert.match(await seite.textContent('#stapelFortschritt'), /bisher 0:0\d/);
  await seite.click('#stapelFortschritt [data-stopp]');
  await seite.waitForSelector('#stapelBericht .msg', { timeout: 120000 });
  await seite.waitForFunction(() => !document.getElementById('stapelStart').textContent.includes('läuft'), null, { timeout: 120000 });
  await seite.unroute(/\/api\/pdf\?/);
  const laeufe = namen(join(output, 'Prüfberichte')).filter((n) => n.startsWith('Prüflauf '));
  assert.equal(laeufe.length, vorherBerichte + 1, 'the stopped run has its report: ' + laeufe.join(', '));
  const text = await seite.textContent('#stapelBericht');
  assert.match(text, /Lauf: 1 von 7 Rechnungen verarbeitet, 6 bleiben in INPUT/, "one done; the four not reached and the two faulty stay");
  assert.match(text, /Der Lauf wurde mit „Stopp“ angehalten/);
  for (const n of ['S1.docx', 'S2.docx', 'S3.docx']) assert.ok(existsSync(join(input, n)), n + ' stays in INPUT');
});

test('after the end no soffice of this host runs and no temporary folder is left', async () => {
  const daten = host.daten;
  await host.stop({ aufraeumen: false });
  const laufend = () => {
    try { return execFileSync('pgrep', ['-af', daten], { encoding: 'utf8' }).trim(); } catch { return ''; }
  };
  for (let i = 0; i < 50 && laufend(); i++) await new Promise((r) => setTimeout(r, 100));
  assert.equal(laufend(), '', 'no soffice with this data folder');
  assert.deepEqual(readdirSync(hostTmp).filter((n) => n.startsWith('kvx-')), []);
  rmSync(host.tmp, { recursive: true, force: true });
  rmSync(hostTmp, { recursive: true, force: true });
});
