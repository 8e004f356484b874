// Templates, the new-invoice form and the outgoing book against the real host, real
// LibreOffice and real Chromium: learn a template from a dropped sample, type an invoice,
// find its .docx in INPUT, convert it to a valid ZUGFeRD PDF, move a template to a fresh
// page, and open the book's CSV in LibreOffice Calc.
import '../test/eng/umgebung.js';
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, writeFileSync, mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { execFileSync } from 'node:child_process';
import * as ER from '../src/core/index.js';
import { starteHost, WURZEL } from './helfer/host.js';
import { starteBrowser, neueSeite, zustimmen } from './helfer/browser.js';
import { verapdfPruefe, pdfdetachFacturX } from '../test/helfer/verapdf.js';
import { ciiCheckOk } from '../test/helfer/ciicheck.js';
import { VERKAEUFER } from '../test/fixtures/korpus-hilfe.js';
import { dokument, hineinziehen, karte, buch } from './ablauf-hilfe.js';
import { stapelRuhig } from './stapel-hilfe.js';

let browser;
let host;
let seite;
const W = VERKAEUFER.weber;
// The seller's master data: the form checks the new invoice against them.
const STAMM = { firma: W.firma, strasse: W.strasse, plz: W.plz, ort: W.ort, land: 'DE', ustid: W.ustid, stnr: W.stnr, iban: W.iban };

async function neuerTab(s) {
  await s.context().addInitScript((st) => {
    if (!localStorage.getItem('tarvelo-v1-stamm')) localStorage.setItem('tarvelo-v1-stamm', JSON.stringify(st));
  }, STAMM);
  await s.goto(host.basis);
  // the host keeps the consent: a second page may start without asking again
  await s.waitForSelector('#zustimmung, html[data-bereit]', { state: 'attached' });
  if (await s.$('#zustimmung')) await zustimmen(s);
  await s.waitForSelector('html[data-bereit]', { state: 'attached' });
  await s.waitForSelector('#beenden', { state: 'visible' });
}

before(async () => {
  browser = await starteBrowser();
  host = await starteHost({ env: { LANG: 'de_DE.UTF-8', LC_ALL: 'de_DE.UTF-8' } });
  seite = await neueSeite(browser);
  await seite.setViewportSize({ width: 1280, height: 1000 });
  await neuerTab(seite);
});

after(async () => {
  await seite?.context().close();
  await browser?.close();
  await host?.stop();
});

const tabWahl = (s, t) => s.click('#nav [data-t="' + t + '"]');
const text = (s, sel) => s.$eval(sel, (e) => e.textContent);

test('a dropped Word sample is recognised and stored as a template; the card names the placeholders set', async () => {
  await tabWahl(seite, 'erstellen');
  assert.equal(await seite.isVisible('#keineVorlage'), true, 'without a template the form is not offered');
  await tabWahl(seite, 'vorlagen');
  await seite.setInputFiles('#vorlageWahl', { name: 'Weber Rechnung.docx', mimeType: 'application/octet-stream', buffer: await dokument('d01-freiberufler-stunden') });
  await seite.waitForSelector('#lernKarte');
  const karte1 = await text(seite, '#lernKarte');
  assert.match(karte1, /Erkannt in „Weber Rechnung“/);
  assert.match(karte1, /Rechnungsnummer2026-0142/);
  assert.match(karte1, /3 Position\(en\)/);
  assert.match(karte1, /✓ Alles erkannt und nachgerechnet/);
  await seite.fill('#vorlageName', 'Weber Design');
  await seite.click('#vorlageSpeichern');
  await seite.waitForSelector('#gesetztePlatzhalter');
  const namen = (await text(seite, '#gesetztePlatzhalter')).split(', ');
  for (const n of ['NR', 'DATUM', 'VON', 'BIS', 'FAELLIG', 'ADR1', 'P_DESC', 'P_NETTO', 'SUM_NETTO', 'UST_L', 'UST_V', 'SUM_BRUTTO', 'HINWEISE']) assert.ok(namen.includes(n), n);
  const liste = await text(seite, '#vorlagenListe');
  assert.match(liste, /Weber Design/);
  assert.match(liste, /Word/);
});

test('an invoice typed in the form: checked as typed, its .docx lands in INPUT, START makes a valid ZUGFeRD PDF and a book entry', async () => {
  await tabWahl(seite, 'erstellen');
  await seite.waitForSelector('#formularBox', { state: 'visible' });
  await seite.fill('#e_nr', 'NEU-2027-0007');
  await seite.fill('#e_k_name', '');
  // a missing customer name is named beside its field, and nothing can be created yet
  await seite.waitForSelector('.feldMeldung[data-zu="e_k_name"]');
  assert.match(await text(seite, '.feldMeldung[data-zu="e_k_name"]'), /Name des Empfängers fehlt/);
  assert.equal(await seite.isDisabled('#erzeugen'), true);

  await seite.fill('#e_k_name', 'Bergmann & Söhne GmbH');
  await seite.fill('#e_k_strasse', 'Am Hafen 7');
  await seite.fill('#e_k_plz', '20457');
  await seite.fill('#e_k_ort', 'Hamburg');
  await seite.fill('#e_datum', '2027-01-15');
  await seite.fill('#e_faellig', '2027-01-29');
  await seite.fill('#e_von', '2027-01-04');
  await seite.fill('#e_bis', '2027-01-12');
  await seite.fill('#e_skontoProzent', '2');
  await seite.fill('#e_skontoTage', '10');
  await seite.fill('#e_hinweise', 'Vielen Dank für die gute Zusammenarbeit.');
  const posten = [['3', 'Std.', 'Beratung Lagerlogistik', '120', '19'], ['2,5', 'Stk.', 'Fachbuch Lagerhaltung', '39,90', '7'], ['1', 'Pausch.', 'Reisekosten Hamburg', '85,50', '19']];
  for (let i = 0; i < posten.length; i++) {
    if (i) await seite.click('#posNeu');
    const [m, e, b, p, u] = posten[i];
    await seite.fill(`[data-p="${i}"][data-f="menge"]`, m);
    await seite.selectOption(`[data-p="${i}"][data-f="einheit"]`, e);
    await seite.fill(`[data-p="${i}"][data-f="bezeichnung"]`, b);
    await seite.fill(`[data-p="${i}"][data-f="preis"]`, p);
    await seite.selectOption(`[data-p="${i}"][data-f="ust"]`, u);
  }
  assert.match(await text(seite, '#pruefBox'), /✓ Pflichtangaben vollständig\./);
  const summen = await text(seite, '#summenBox');
  assert.match(summen, /Gesamtbetrag636,88 €/); // net 360 + 99,75 + 85,50; tax 19 % of 445,50 = 84,65 and 7 % of 99,75 = 6,98
  assert.equal(await seite.isDisabled('#erzeugen'), false);
  await seite.click('#erzeugen');
  await seite.waitForSelector('#erzeugenErg .msg');
  assert.match(await text(seite, '#erzeugenErg'), /NEU-2027-0007_Bergmann\.docx – gespeichert in INPUT/);
  assert.match(await text(seite, '#erzeugenErg'), /Die Rechnung liegt jetzt im Ordner INPUT/);
  const pfad = join(host.ablage, 'INPUT', 'NEU-2027-0007_Bergmann.docx');
  assert.ok(existsSync(pfad));
  let b = await buch(seite);
  assert.equal(b[0].nr, 'NEU-2027-0007');
  assert.equal(b[0].status, 'DOCX in INPUT – START fehlt');
  assert.equal(b[0].brutto, 636.88);

  // START converts the created file like any other invoice in INPUT
  await tabWahl(seite, 'umwandeln');
  await seite.click('#stapelAktualisieren');
  await stapelRuhig(seite);
  const zeile = await seite.$eval('#stapelTabelle', (t) => t.textContent);
  assert.match(zeile, /NEU-2027-0007_Bergmann\.docx/);
  assert.match(await seite.textContent('#stapelStart'), /▶ START \(1 Rechnung\)/);
  await seite.click('#stapelStart');
  await seite.waitForSelector('#stapelBericht .msg', { timeout: 300000 });
  assert.match(await seite.textContent('#stapelBericht .msg'), /^✓ Prüfbericht dieses Laufs gespeichert/);
  assert.ok(!existsSync(pfad), 'the original left INPUT');
  assert.ok(existsSync(join(host.ablage, 'OUTPUT', 'Originale', 'NEU-2027-0007_Bergmann.docx')));
  const pdf = join(host.ablage, 'OUTPUT', 'NEU-2027-0007_Bergmann.pdf');
  const v = await verapdfPruefe([pdf]);
  assert.deepEqual(v.get(pdf), []);
  const xml = (await pdfdetachFacturX(pdf)).toString('utf8');
  ciiCheckOk([{ name: 'formular', xml }]);
  assert.match(xml, /NEU-2027-0007/);
  assert.match(xml, /<ram:GrandTotalAmount>636\.88<\/ram:GrandTotalAmount>/);
  assert.match(xml, /#SKONTO#TAGE=10#PROZENT=2\.00#/);
  b = await buch(seite);
  assert.equal(b.filter((e) => e.nr === 'NEU-2027-0007').length, 1);
  assert.equal(b[0].status, 'ZUGFeRD-PDF fertig');
  assert.equal(b[0].xml, xml);

  // the book shows it and opens its stored check report
  await tabWahl(seite, 'buch');
  await seite.waitForSelector('#buchTabelle tr[data-nr="NEU-2027-0007"] [data-bericht]');
  await seite.click('#buchTabelle tr[data-nr="NEU-2027-0007"] [data-bericht]');
  await seite.waitForSelector('#berichtAnsicht');
  const bericht = await seite.$eval('#berichtAnsicht .box > div:last-child', (d) => d.shadowRoot.textContent);
  assert.match(bericht, /Prüfbericht NEU-2027-0007/);
  assert.match(bericht, /636,88 €/);
  await seite.keyboard.press('Escape');
  assert.equal(await seite.$('#berichtAnsicht'), null);
});

test('the book filters by period, customer and status and totals the shown rows', async () => {
  await tabWahl(seite, 'buch');
  // a second, older entry of another customer, not yet converted
  await seite.evaluate(() => {
    const b = JSON.parse(localStorage.getItem('tarvelo-v1-buch'));
    b.push({ nr: 'ALT-1', typ: '381', datum: '2026-11-03', kunde: 'Kiosk "Am Eck"', brutto: -1234.5, format: 'zugferd', status: 'DOCX erstellt – PDF fehlt', xml: null, erstellt: '2026-11-03T09:00:00.000Z' });
    localStorage.setItem('tarvelo-v1-buch', JSON.stringify(b));
  });
  await seite.fill('#b_kunde', '');
  const summe = () => text(seite, '#buchSumme');
  const faelle = [
    [{}, ['NEU-2027-0007', 'ALT-1'], '-597,62 €'],
    [{ b_kunde: 'bergmann' }, ['NEU-2027-0007'], '636,88 €'],
    [{ b_von: '2026-11-01', b_bis: '2026-11-30' }, ['ALT-1'], '-1.234,50 €'],
    [{ b_status: 'offen' }, ['ALT-1'], '-1.234,50 €'],
  ];
  for (const [filter, nummern, betrag] of faelle) {
    for (const id of ['b_von', 'b_bis', 'b_kunde']) await seite.fill('#' + id, filter[id] ?? '');
    await seite.selectOption('#b_status', filter.b_status ?? '');
    assert.deepEqual(await seite.$$eval('#buchTabelle tbody tr', (z) => z.map((t) => t.dataset.nr)), nummern, JSON.stringify(filter));
    assert.equal(await summe(), betrag, JSON.stringify(filter));
  }
  for (const id of ['b_von', 'b_bis', 'b_kunde']) await seite.fill('#' + id, '');
  await seite.selectOption('#b_status', '');
});

test('learning corrected by hand: a label the sample uses, then "Neu erkennen"; the learnt profile lets a later invoice convert; a spreadsheet sample becomes a recognition profile', async () => {
  const vorgang = (nr) => dokument('d01-freiberufler-stunden', (d) => {
    d.inhalt = d.inhalt.map((b) => (b === 'Rechnungsnummer: 2026-0142' ? 'Vorgang ' + nr : b));
    return d;
  });
  // a later invoice of that layout is refused while no template knows the label
  await tabWahl(seite, 'umwandeln');
  await hineinziehen(seite, [{ name: 'Vorgang 2026-0150.docx', bytes: await vorgang('2026-0150') }]);
  assert.match(await (await karte(seite, 'Vorgang 2026-0150.docx')).textContent(), /Rechnungsnummer nicht gefunden/);

  await tabWahl(seite, 'vorlagen');
  const beleg = await vorgang('2026-0142');
  await seite.setInputFiles('#vorlageWahl', { name: 'Vorgang.docx', mimeType: 'application/octet-stream', buffer: beleg });
  await seite.waitForFunction(() => /Vorgang/.test(document.querySelector('#lernKarte h2')?.textContent ?? ''));
  assert.match(await text(seite, '#lernKarte'), /Rechnungsnummer nicht gefunden/);
  assert.equal(await seite.$('#vorlageSpeichern'), null, 'nothing to save while something is missing');
  await seite.fill('#lernKarte [data-label="nr"]', 'Vorgang');
  await seite.click('#lernKarte [data-neu-erkennen]');
  await seite.waitForSelector('#vorlageSpeichern');
  assert.match(await text(seite, '#lernKarte'), /Rechnungsnummer2026-0142/);
  assert.equal(await seite.inputValue('#lernKarte [data-label="nr"]'), 'Vorgang', 'the learnt label stays in its field');
  // a column mapped to "(ignorieren)" stays out of the positions table on the next recognition
  await seite.selectOption('#lernKarte select[data-spalte="pos"]', '-');
  await seite.click('#lernKarte [data-neu-erkennen]');
  await seite.waitForSelector('#vorlageSpeichern');
  assert.equal(await seite.inputValue('#lernKarte select[data-spalte="pos"]'), '-');
  // saving under an existing name asks first; declining keeps the old template
  const vorher = await seite.evaluate(() => new Promise((ok) => {
    const r = indexedDB.open('tarvelo-v1', 1);
    r.onsuccess = () => { const g = r.result.transaction('kv').objectStore('kv').get('vorlagen'); g.onsuccess = () => ok(g.result); };
  }));
  await seite.fill('#vorlageName', 'Weber Design');
  await seite.click('#vorlageSpeichern');
  await seite.waitForSelector('.kvxDialog');
  assert.equal(await seite.textContent('.kvxDialog .box > div'), 'Vorlage „Weber Design“ ersetzen?');
  await seite.click('.kvxDialog button:has-text("Abbrechen")');
  const nachher = await seite.evaluate(() => new Promise((ok) => {
    const r = indexedDB.open('tarvelo-v1', 1);
    r.onsuccess = () => { const g = r.result.transaction('kv').objectStore('kv').get('vorlagen'); g.onsuccess = () => ok(g.result); };
  }));
  assert.deepEqual(nachher.map((v) => [v.id, v.name]), vorher.map((v) => [v.id, v.name]));
  await seite.fill('#vorlageName', 'Vorgang');
  await seite.click('#vorlageSpeichern');
  await seite.waitForSelector('#gesetztePlatzhalter');
  // the same later invoice now converts with the learnt template (it shares its design with "Weber Design")
  await tabWahl(seite, 'umwandeln');
  await hineinziehen(seite, [{ name: 'Vorgang 2026-0150.docx', bytes: await vorgang('2026-0150') }]);
  await seite.waitForFunction(() => [...document.querySelectorAll('#ergebnisse .auftrag')].some((k) => /Vorlage „Vorgang“/.test(k.textContent) && !k.textContent.includes('⏳')), null, { timeout: 120000 });
  const spaeter = await (await karte(seite, 'Vorgang 2026-0150.docx')).textContent();
  assert.match(spaeter, /✓ Rechnung gelesen und nachgerechnet/);
  assert.match(spaeter, /Rechnung 2026-0150/);
  await tabWahl(seite, 'vorlagen');

  // the test document is filled with the sample's own data and goes to OUTPUT, never to INPUT
  await seite.click('#vorlagenListe tr:has-text("Weber Design") [data-test]');
  await seite.waitForFunction(() => /Testdokument_Weber_Design\.docx/.test(document.querySelector('#toast')?.textContent ?? ''));
  const test = join(host.ablage, 'OUTPUT', 'Testdokument_Weber_Design.docx');
  assert.ok(existsSync(test));
  assert.ok(!existsSync(join(host.ablage, 'INPUT', 'Testdokument_Weber_Design.docx')));
  const { oeffne, sammle } = await import('../src/eng/index.js');
  assert.ok(sammle(await oeffne(new Uint8Array(readFileSync(test)))).items.some((it) => it.text === 'Rechnungsnummer: 2026-0142'));

  await seite.setInputFiles('#vorlageWahl', { name: 'Kaffee.ods', mimeType: 'application/octet-stream', buffer: await dokument('s10-ods-kaffee') });
  await seite.waitForFunction(() => /Kaffee/.test(document.querySelector('#lernKarte h2')?.textContent ?? ''));
  assert.match(await text(seite, '#lernKarte'), /Excel-Vorlagen dienen zum zuverlässigen Erkennen beim Umwandeln/);
  await seite.click('#vorlageSpeichern');
  await seite.waitForFunction(() => /Excel-Vorlage „Kaffee“ gespeichert/.test(document.querySelector('#lernErg')?.textContent ?? ''));
  const zeile = seite.locator('#vorlagenListe tr', { hasText: 'Kaffee' });
  assert.match(await zeile.textContent(), /Tabelle/);
  assert.equal(await zeile.locator('[data-test]').count(), 0, 'no test document for a spreadsheet profile');
  const profil = await seite.evaluate(() => new Promise((ok) => {
    const r = indexedDB.open('tarvelo-v1', 1);
    r.onsuccess = () => { const g = r.result.transaction('kv').objectStore('kv').get('vorlagen'); g.onsuccess = () => ok(g.result.find((v) => v.name === 'Kaffee')); };
  }));
  assert.equal(profil.tpl, null);
  assert.equal(profil.profil.excel, true);
});

test('the form: recipient type EU allows only 0 %, and the typed state survives a reload', async () => {
  await tabWahl(seite, 'erstellen');
  await seite.fill('#e_k_name', 'Lumière SARL');
  await seite.selectOption('#e_empfaengerTyp', 'eu');
  assert.equal(await seite.inputValue('#e_format'), 'zugferd');
  assert.equal(await seite.isDisabled('[data-zeile="0"] select[aria-label="USt"]'), true);
  assert.equal(await seite.textContent('[data-zeile="0"] select[aria-label="USt"]'), '0 %');
  assert.equal(await seite.isVisible('#e_k_ustid'), true);
  await seite.reload();
  await seite.waitForSelector('html[data-bereit]', { state: 'attached' });
  await tabWahl(seite, 'erstellen');
  assert.equal(await seite.inputValue('#e_k_name'), 'Lumière SARL');
  assert.equal(await seite.inputValue('#e_empfaengerTyp'), 'eu');
  assert.equal(await seite.inputValue('[data-p="2"][data-f="bezeichnung"]'), 'Reisekosten Hamburg');
  await seite.selectOption('#e_empfaengerTyp', 'inland');
  await seite.fill('#e_k_name', 'Bergmann & Söhne GmbH');
});

// ---------------------------------------------------------------- the CSV in LibreOffice Calc

// The cells of the first sheet of an .ods: [[{typ, wert, text}]] (repeated cells written out).
async function odsZellen(bytes) {
  const inhalt = ER.utf8((await ER.unzip(new Uint8Array(bytes))).find((f) => f.name === 'content.xml').data);
  const zeilen = [];
  for (const z of inhalt.matchAll(/<table:table-row[^>]*>([\s\S]*?)<\/table:table-row>/g)) {
    const zellen = [];
    for (const c of z[1].matchAll(/<table:table-cell([^>]*?)(?:\/>|>([\s\S]*?)<\/table:table-cell>)/g)) {
      const attr = (n) => new RegExp(n + '="([^"]*)"').exec(c[1])?.[1];
      const wdh = Number(attr('table:number-columns-repeated') ?? 1);
      const t = (c[2] ?? '').replace(/<[^>]+>/g, '').replace(/&quot;/g, '"').replace(/&amp;/g, '&').replace(/&lt;/g, '<').replace(/&gt;/g, '>');
      for (let k = 0; k < Math.min(wdh, 20); k++) zellen.push({ typ: attr('office:value-type') ?? '', wert: attr('office:value'), text: t });
    }
    while (zellen.length && !zellen[zellen.length - 1].text) zellen.pop();
    if (zellen.length) zeilen.push(zellen);
  }
  return zeilen;
}

test('the book\'s CSV opened by LibreOffice Calc has the columns and the amounts to the cent', async () => {
  await tabWahl(seite, 'buch');
  await seite.click('#buchCsv');
  let name = '';
  await seite.waitForFunction(() => /Ausgangsbuch_.*\.csv/.test(document.querySelector('#toast')?.textContent ?? ''));
  name = readdirSync(join(host.ablage, 'OUTPUT')).find((n) => /^Ausgangsbuch_\d{4}-\d{2}-\d{2}\.csv$/.test(n));
  assert.ok(name, 'the CSV is in OUTPUT');
  const csv = readFileSync(join(host.ablage, 'OUTPUT', name));
  assert.deepEqual([...csv.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'UTF-8 with byte-order mark');

  const arbeit = join(WURZEL, '.cache', 'e2e-vorlage-' + process.pid);
  rmSync(arbeit, { recursive: true, force: true });
  mkdirSync(arbeit, { recursive: true });
  writeFileSync(join(arbeit, 'buch.csv'), csv);
  try {
    // as German Calc opens it: separator ";", text in double quotes, UTF-8, German number recognition
    execFileSync('soffice', ['-env:UserInstallation=' + pathToFileURL(join(WURZEL, '.cache', 'soffice-e2e-vorlage')).href, '--headless', '--norestore',
      '--infilter=CSV:59,34,76,1,,1031', '--convert-to', 'ods', '--outdir', arbeit, join(arbeit, 'buch.csv')], { timeout: 180000, stdio: 'ignore' });
    const zeilen = await odsZellen(readFileSync(join(arbeit, 'buch.ods')));
    assert.deepEqual(zeilen[0].map((z) => z.text), ['Nr', 'Art', 'Datum', 'Empfänger', 'Brutto', 'Format', 'Status', 'Erstellt']);
    const b = await buch(seite);
    assert.equal(zeilen.length, 1 + b.length);
    b.forEach((e, k) => {
      const z = zeilen[k + 1];
      assert.equal(z[0].text, e.nr);
      assert.equal(z[1].text, e.typ === '381' ? 'Korrektur' : 'Rechnung');
      assert.equal(z[3].text, e.kunde);
      assert.equal(z[4].typ, 'float', 'the amount is a number in Calc: ' + z[4].text);
      assert.equal(Math.round(Number(z[4].wert) * 100), Math.round(e.brutto * 100), e.nr);
      assert.equal(z[6].text, e.status);
    });
  } finally {
    rmSync(arbeit, { recursive: true, force: true });
  }
});

// ---------------------------------------------------------------- a template file on a fresh page

test('a template exported to a .kvv file and imported on a fresh page fills new invoices the same way', async () => {
  await tabWahl(seite, 'vorlagen');
  await seite.click('#vorlagenListe tr:has-text("Weber Design") [data-export]');
  await seite.waitForFunction(() => /Vorlage_Weber_Design\.kvv/.test(document.querySelector('#toast')?.textContent ?? ''));
  const kvv = readFileSync(join(host.ablage, 'OUTPUT', 'Vorlagen', 'Vorlage_Weber_Design.kvv'));
  const obj = JSON.parse(kvv.toString('utf8'));
  assert.equal(obj.app, 'tarvelo');
  assert.equal(obj.typ, 'vorlage');

  const frisch = await neueSeite(browser);
  try {
    await neuerTab(frisch);
    await tabWahl(frisch, 'vorlagen');
    // a file of another kind is refused before anything is stored
    await frisch.setInputFiles('#vorlageImportDatei', { name: 'falsch.kvv', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify({ app: 'tarvelo', typ: 'sicherung' })) });
    await frisch.waitForSelector('#vorlagenMsg .msg.err');
    assert.equal(await text(frisch, '#vorlagenMsg'), 'Import fehlgeschlagen: Keine Vorlagen-Datei dieses Werkzeugs.');
    const kaputt = { ...obj, tpl: Buffer.from('kein zip').toString('base64') };
    await frisch.setInputFiles('#vorlageImportDatei', { name: 'kaputt.kvv', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(kaputt)) });
    await frisch.waitForFunction(() => document.querySelector('#vorlagenMsg')?.textContent !== 'Import fehlgeschlagen: Keine Vorlagen-Datei dieses Werkzeugs.');
    assert.match(await text(frisch, '#vorlagenMsg'), /^Import fehlgeschlagen: /);
    assert.match(await text(frisch, '#vorlagenListe'), /Noch keine Vorlagen/);

    await frisch.setInputFiles('#vorlageImportDatei', { name: 'Vorlage_Weber_Design.kvv', mimeType: 'application/json', buffer: kvv });
    await frisch.waitForFunction(() => document.querySelector('#vorlagenMsg')?.textContent === '✓ Vorlage importiert.');
    assert.match(await text(frisch, '#vorlagenListe'), /Weber Design/);
    await tabWahl(frisch, 'erstellen');
    assert.equal(await frisch.isVisible('#formularBox'), true);

    // both pages fill the same invoice into the same document
    const fuellen = (s) => s.evaluate(async () => {
      const v = (await new Promise((ok) => { const r = indexedDB.open('tarvelo-v1', 1); r.onsuccess = () => ok(r.result); }))
        .transaction('kv').objectStore('kv').get('vorlagen');
      const liste = await new Promise((ok) => { v.onsuccess = () => ok(v.result); });
      const t = liste[0];
      const inv = { typ: '380', nr: 'X-1', datum: '2027-02-01', faellig: '2027-02-15', von: '2027-01-01', bis: '2027-01-31', empfaengerTyp: 'inland',
        kunde: { name: 'Probe AG', strasse: 'Weg 1', plz: '10115', ort: 'Berlin', land: 'DE' },
        positionen: [{ menge: '2', einheit: 'Std.', bezeichnung: 'Probe', preis: '50', ust: 19 }] };
      const bytes = await window.ENG.befuelle(t.tpl, t.profil, inv, {});
      const teile = await window.ER.unzip(bytes);
      return teile.map((f) => f.name + ':' + window.ER.utf8(f.data)).join('\n');
    });
    assert.equal(await fuellen(frisch), await fuellen(seite));
  } finally {
    await frisch.context().close();
  }
});
