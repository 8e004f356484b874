// The new-invoice form in the browser edition (the page opened from disk, no host): the
// filled .docx and, for a public authority, the XRechnung are downloaded; the document
// reads back as the invoice typed.
import '../test/eng/umgebung.js';
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import * as ER from '../src/core/index.js';
import * as ENG from '../src/eng/index.js';
import { WURZEL } from './helfer/host.js';
import { starteBrowser, neueSeite, zustimmen } from './helfer/browser.js';
import { ciiCheckOk } from '../test/helfer/ciicheck.js';
import { VERKAEUFER } from '../test/fixtures/korpus-hilfe.js';
import { dokument } from './ablauf-hilfe.js';

const SEITE = pathToFileURL(join(WURZEL, 'build', 'Tarvelo.html')).href;
const W = VERKAEUFER.weber;
const STAMM = { firma: W.firma, strasse: W.strasse, plz: W.plz, ort: W.ort, land: 'DE', ustid: W.ustid, stnr: W.stnr, iban: W.iban,
  kontakt: 'Jana Weber', tel: '030 1234567', email: 'jana@weber-it.example' };
let browser;
before(async () => { browser = await starteBrowser(); });
after(async () => { await browser?.close(); });

test('browser edition: a typed invoice for a public authority is downloaded as .docx and XRechnung, both the invoice typed', async () => {
  const seite = await neueSeite(browser);
  try {
    await seite.context().addInitScript((st) => { localStorage.setItem('tarvelo-v1-stamm', JSON.stringify(st)); }, STAMM);
    await seite.goto(SEITE);
    await zustimmen(seite);
    await seite.click('#nav [data-t="vorlagen"]');
    await seite.setInputFiles('#vorlageWahl', { name: 'Weber.docx', mimeType: 'application/octet-stream', buffer: await dokument('d01-freiberufler-stunden') });
    await seite.waitForSelector('#vorlageSpeichern');
    await seite.click('#vorlageSpeichern');
    await seite.waitForSelector('#gesetztePlatzhalter');

    await seite.click('#nav [data-t="erstellen"]');
    await seite.selectOption('#e_empfaengerTyp', 'behoerde');
    assert.equal(await seite.inputValue('#e_format'), 'xrechnung');
    assert.equal(await seite.isVisible('#e_k_leitwegId'), true);
    const felder = [['#e_nr', 'B-2027-1'], ['#e_k_name', 'Stadt Kiel'], ['#e_k_zusatz', 'Tiefbauamt'], ['#e_k_strasse', 'Fleethörn 9'], ['#e_k_plz', '24103'],
      ['#e_k_ort', 'Kiel'], ['#e_k_leitwegId', '01002-12345-67'], ['#e_k_email', 'rechnung@kiel.example'], ['#e_datum', '2027-03-01'], ['#e_faellig', '2027-03-31'],
      ['#e_von', '2027-02-01'], ['#e_bis', '2027-02-28']];
    for (const [sel, w] of felder) await seite.fill(sel, w);
    await seite.fill('[data-p="0"][data-f="menge"]', '12');
    await seite.fill('[data-p="0"][data-f="bezeichnung"]', 'Prüfung **Brücke Nord**\nmit Bericht');
    await seite.fill('[data-p="0"][data-f="preis"]', '98,50');
    await seite.waitForFunction(() => document.querySelector('#pruefBox')?.textContent.includes('✓ Pflichtangaben vollständig.'));
    const downloads = [];
    seite.on('download', (d) => downloads.push(d));
    await seite.click('#erzeugen');
    await seite.waitForFunction(() => /Das XML ist die Rechnung/.test(document.querySelector('#erzeugenErg')?.textContent ?? ''));
    await seite.waitForFunction(() => document.querySelectorAll('#erzeugenErg .msg.ok').length >= 2);
    assert.deepEqual(downloads.map((d) => d.suggestedFilename()).sort(), ['B-2027-1_Stadt.docx', 'B-2027-1_XRechnung.xml']);
    const datei = async (name) => readFileSync(await downloads.find((d) => d.suggestedFilename() === name).path());
    const xml = (await datei('B-2027-1_XRechnung.xml')).toString('utf8');
    assert.match(xml, /<ram:BuyerReference>01002-12345-67<\/ram:BuyerReference>/);
    assert.match(xml, /Prüfung Brücke Nord/);
    ciiCheckOk([{ name: 'xrechnung', xml, xrechnung: true }]);

    const dok = await ENG.oeffne(new Uint8Array(await datei('B-2027-1_Stadt.docx')));
    const r = ENG.erkenne(dok, STAMM, null);
    assert.deepEqual(r.err, []);
    const inv = ENG.zuRechnung(r);
    assert.equal(inv.nr, 'B-2027-1');
    assert.equal(r.f.leitweg?.value ?? r.items.find((it) => /Leitweg-ID: /.test(it.text))?.text.split(': ')[1], '01002-12345-67');
    assert.equal(ER.berechne({ ...inv, empfaengerTyp: 'behoerde', positionen: inv.positionen.map((p) => ({ ...p, ust: 19 })) }).brutto, 1406.58);
    assert.equal(inv.positionen[0].bezeichnung, 'Prüfung Brücke Nord\nmit Bericht');
    const b = await seite.evaluate(() => JSON.parse(localStorage.getItem('tarvelo-v1-buch')));
    assert.equal(b[0].status, 'XRechnung erstellt');
    assert.equal(b[0].xml, xml);
    const kunden = await seite.evaluate(() => JSON.parse(localStorage.getItem('tarvelo-v1-kunden')));
    assert.deepEqual(kunden.map((k) => [k.name, k.empfaengerTyp, k.format, k.leitwegId]), [['Stadt Kiel', 'behoerde', 'xrechnung', '01002-12345-67']]);
    assert.deepEqual(seite.fehler, []);
  } finally {
    await seite.context().close();
  }
});

test('in English the learning card, the form\'s messages and the book speak English; the created document keeps the template\'s German', async () => {
  const seite = await neueSeite(browser, { locale: 'en-US' });
  try {
    await seite.context().addInitScript((st) => { localStorage.setItem('tarvelo-v1-stamm', JSON.stringify(st)); localStorage.setItem('kvx-sprache', 'en'); }, STAMM);
    await seite.goto(SEITE);
    await zustimmen(seite);
    await seite.click('#nav [data-t="vorlagen"]');
    await seite.setInputFiles('#vorlageWahl', { name: 'Weber.docx', mimeType: 'application/octet-stream', buffer: await dokument('d01-freiberufler-stunden') });
    await seite.waitForSelector('#vorlageSpeichern');
    const karte = await seite.textContent('#lernKarte');
    assert.match(karte, /Recognised in “Weber”/);
    assert.match(karte, /✓ Everything recognised and recalculated\. The amounts match the document\./);
    assert.match(karte, /3 item\(s\)/);
    await seite.click('#vorlageSpeichern');
    await seite.waitForSelector('#gesetztePlatzhalter');
    assert.match(await seite.textContent('#lernErg'), /✓ Template “Weber” saved\./);
    await seite.click('#nav [data-t="erstellen"]');
    await seite.fill('#e_k_name', '');
    await seite.waitForSelector('.feldMeldung[data-zu="e_k_name"]');
    const meldung = await seite.textContent('.feldMeldung[data-zu="e_k_name"]');
    assert.doesNotMatch(meldung, /Empfänger|fehlt/, meldung);
    assert.equal(await seite.textContent('#erzeugen'), 'Create invoice (DOCX)');
    await seite.click('#nav [data-t="buch"]');
    assert.equal(await seite.textContent('#buchListe'), 'No invoices yet.');
    assert.deepEqual(seite.fehler, []);
  } finally {
    await seite.context().close();
  }
});
