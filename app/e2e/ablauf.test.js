// The whole road of an invoice in program mode: real host, real LibreOffice, real Chromium.
// One host for the whole file; the cases build on each other's outgoing book.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { execFileSync } from 'node:child_process';
import { starteHost, WURZEL } from './helfer/host.js';
import { starteBrowser, neueSeite } from './helfer/browser.js';
import { verapdfPruefe, pdfdetachFacturX } from '../test/helfer/verapdf.js';
import { ciiCheckOk } from '../test/helfer/ciicheck.js';
import { KUNDEN } from '../test/fixtures/korpus-hilfe.js';
import { dokument, eintrag, pdfaVon, loWandle, hineinziehen, zustimmen, karte, erzeugen, buch } from './ablauf-hilfe.js';

let browser;
let host;
let seite;
let output;
const pdfAnfragen = [];
const ARTEFAKTE = join(WURZEL, 'build', 'e2e');

// The buyer of d01 is known with an e-mail address, so its additional XRechnung is complete.
const MUELLER = {
  ...KUNDEN.mueller, land: 'DE', empfaengerTyp: 'inland', format: 'zugferd', leitwegId: '', ustid: '', email: 'einkauf@mueller-soehne.example',
};

before(async () => {
  browser = await starteBrowser();
  // LibreOffice prints dates and amounts in the locale it runs in; the users are German.
  host = await starteHost({ env: { LANG: 'de_DE.UTF-8', LC_ALL: 'de_DE.UTF-8' } });
  output = join(host.ablage, 'OUTPUT');
  seite = await neueSeite(browser);
  await seite.setViewportSize({ width: 1280, height: 1000 });
  await seite.context().addInitScript((k) => {
    if (!localStorage.getItem('tarvelo-v1-kunden')) localStorage.setItem('tarvelo-v1-kunden', JSON.stringify([k]));
  }, MUELLER);
  seite.on('request', (r) => { if (/\/api\/(pdf|lesekopie)/.test(r.url())) pdfAnfragen.push(r.url()); });
  await seite.goto(host.basis);
  await zustimmen(seite);
  await seite.waitForSelector('#beenden', { state: 'visible' });
});

after(async () => {
  await seite?.context().close();
  await browser?.close();
  await host?.stop();
});

const gespeichert = [];

test('a .docx alone: the host makes the PDF, one click stores a validated ZUGFeRD PDF and the additional XRechnung, a second click changes nothing', async () => {
  const name = 'Rechnung Müller.docx';
  await hineinziehen(seite, [{ name, bytes: await dokument('d01-freiberufler-stunden') }]);
  const k = await karte(seite, name);
  const text = await k.textContent();
  assert.match(text, /✓ Rechnung gelesen und nachgerechnet: Positionen, Summen und Steuer stimmen mit dem Dokument überein\. Die PDF hat LibreOffice erzeugt, Rechnungsnummer, Datum und Betrag stimmen überein\./);
  assert.match(text, /Rechnung 2026-0142/);
  assert.match(text, /\+ PDF aus LibreOffice/);
  assert.match(text, /Absender aus der Rechnung: Weber IT-Beratung, Lindenstraße 12, 10115 Berlin, USt-IdNr\. DE\d{9}, Steuernummer 21\/815\/08150, IBAN DE\d\d( \d{4}){4} \d\d/);
  assert.equal(pdfAnfragen.length, 1);
  assert.match(pdfAnfragen[0], /api\/pdf\?typ=docx$/);

  const notizen = await erzeugen(k);
  assert.match(notizen, /Rechnung Müller\.pdf – gespeichert in OUTPUT/);
  assert.match(notizen, /Rechnung Müller\.xml – gespeichert in OUTPUT/);
  const bericht = await k.$eval('.erg', (e) => e.textContent);
  assert.match(bericht, /✓ Zusammenfassung: Die E-Rechnung passt/);
  assert.match(bericht, /PDF\/A-3B mit eingebettetem XML/);
  assert.match(bericht, /XRechnung 3\.0 zusätzlich gespeichert, Käuferreferenz: Kundennummer K-1007/);
  assert.equal(await k.$('[data-erzeuge]'), null, 'the button is gone');
  assert.ok(await k.$('.erg [data-xr-einst]'), 'the link to switch the additional XRechnung off');
  assert.deepEqual(readdirSync(output).filter((n) => !n.startsWith('.')).sort().filter((n) => /Müller/.test(n)), ['Rechnung Müller.pdf', 'Rechnung Müller.xml']);

  const b = await buch(seite);
  assert.equal(b.length, 1);
  assert.equal(b[0].nr, '2026-0142');
  assert.equal(b[0].status, 'ZUGFeRD-PDF fertig, XRechnung zusätzlich');
  assert.equal(b[0].format, 'zugferd');
  assert.equal(b[0].kunde, KUNDEN.mueller.name);
  const eingebettet = (await pdfdetachFacturX(join(output, 'Rechnung Müller.pdf'))).toString('utf8');
  assert.equal(eingebettet, b[0].xml, 'the embedded XML is the one in the book');
  gespeichert.push(join(output, 'Rechnung Müller.pdf'));
  ciiCheckOk([
    { name: 'eingebettet', xml: eingebettet },
    { name: 'xrechnung', xml: readFileSync(join(output, 'Rechnung Müller.xml'), 'utf8'), xrechnung: true },
  ]);

  // The same document again: a new job, warned about, refused by the host, nothing recorded.
  await hineinziehen(seite, [{ name, bytes: await dokument('d01-freiberufler-stunden') }]);
  await seite.waitForFunction(() => document.querySelectorAll('#ergebnisse .auftrag').length === 2);
  const k2 = (await seite.$$('#ergebnisse .auftrag'))[0];
  await seite.waitForFunction((el) => !el.textContent.includes('⏳') && el.querySelector('[data-erzeuge]'), k2, { timeout: 120000 });
  assert.match(await k2.textContent(), /! Die Rechnungsnummer 2026-0142 wurde schon umgewandelt \(ZUGFeRD-PDF fertig, XRechnung zusätzlich\)\./);
  const zweite = await erzeugen(k2);
  assert.match(zweite, /„Rechnung Müller\.pdf“ gibt es im OUTPUT-Ordner schon\. Es wird nichts überschrieben\./);
  assert.match(zweite, /Nichts geändert\./);
  assert.equal(await k2.$eval('[data-erzeuge]', (x) => x.disabled), false, 'the button may be pressed again');
  const b2 = await buch(seite);
  assert.deepEqual(b2, b, 'the book is unchanged');
});

test('an .odt, an .ods and an .xlsx convert; a workbook with a cover sheet is read on its second sheet, and LibreOffice prints that sheet alone', async () => {
  const odt = 'Rahmen.odt';
  const ods = 'Kaffee.ods';
  const xlsx = 'Kopfzeile.xlsx';
  const deckblatt = 'Mit Deckblatt.xlsx';
  pdfAnfragen.length = 0;
  await hineinziehen(seite, [
    { name: odt, bytes: await dokument('o08-odt-rahmen') },
    { name: ods, bytes: await dokument('s10-ods-kaffee') },
    { name: xlsx, bytes: await dokument('x06-excel-kopfzeile') },
    { name: deckblatt, bytes: await dokument('m01-mappe-deckblatt') },
  ]);
  for (const n of [odt, ods, xlsx]) {
    const k = await karte(seite, n);
    assert.match(await k.textContent(), /✓ Rechnung gelesen und nachgerechnet/, n);
    assert.match(await erzeugen(k), new RegExp(n.replace(/\..*$/, '') + '\\.pdf – gespeichert in OUTPUT'), n);
    gespeichert.push(join(output, n.replace(/\..*$/, '.pdf')));
  }
  const blatt = eintrag('m01-mappe-deckblatt').desc.blaetter[1].name;
  const k = await karte(seite, deckblatt);
  assert.ok(pdfAnfragen.some((u) => u.endsWith('typ=xlsx&blatt=' + encodeURIComponent(blatt))), pdfAnfragen.join('\n'));
  // The invoice number comes from the second sheet, and the PDF holds that sheet alone.
  assert.match(await k.textContent(), /✓ Rechnung gelesen und nachgerechnet/);
  assert.match(await erzeugen(k), /Mit Deckblatt\.pdf – gespeichert in OUTPUT/);
  const pdf = join(output, 'Mit Deckblatt.pdf');
  gespeichert.push(pdf);
  assert.match(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }), /Pages:\s+1\n/);
  const text = execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' });
  assert.match(text, /BB-2026-1130/);
  assert.doesNotMatch(text, /Projektmappe Neubau Lagerhalle Nord/);
});

test('amounts off by a cent give the exact error and no button; a dropped PDF/A pairs by name with a copy counter and is used instead of the host', async () => {
  const e = eintrag('d01-freiberufler-stunden');
  const brutto = e.erwartet.summen.find((s) => s.art === 'brutto').v;
  const de = (n) => new Intl.NumberFormat('de-DE', { minimumFractionDigits: 2 }).format(n) + ' €';
  const falsch = await dokument('d01-freiberufler-stunden', (d) => {
    for (const b of d.inhalt) if (b?.p?.[0]?.t?.startsWith?.('Rechnungsbetrag')) b.p[0].t = 'Rechnungsbetrag\t' + de(brutto + 0.01);
    return d;
  });
  pdfAnfragen.length = 0;
  await hineinziehen(seite, [{ name: 'Cent daneben.docx', bytes: falsch }]);
  const k = await karte(seite, 'Cent daneben.docx');
  const text = await k.textContent();
  assert.ok(text.includes('✕ Gesamtbetrag: berechnet ' + de(brutto) + ', im Dokument ' + de(brutto + 0.01) + '.'), text);
  assert.equal(await k.$('[data-erzeuge]'), null);
  assert.equal(pdfAnfragen.length, 0, 'no PDF is made for an invoice with errors');

  const docx = await dokument('d05-rabatt-spalte');
  const pdf = pdfaVon([{ name: 'Rechnung 7.docx', bytes: docx }]).get('Rechnung 7.docx');
  await hineinziehen(seite, [{ name: 'Rechnung 7 (1).pdf', bytes: pdf }, { name: 'Rechnung 7.docx', bytes: docx }]);
  const k2 = await karte(seite, 'Rechnung 7.docx');
  const t2 = await k2.textContent();
  assert.match(t2, /Rechnung 7\.docx \+ Rechnung 7 \(1\)\.pdf/);
  assert.match(t2, /Die PDF gehört zur Rechnungsdatei\./);
  assert.match(t2, /nach Rabatt/);
  assert.equal(pdfAnfragen.length, 0, 'the dropped PDF/A is used, the host makes none');
  assert.match(await erzeugen(k2), /Rechnung 7\.pdf – gespeichert in OUTPUT/);
  assert.match(await k2.$eval('.erg', (x) => x.textContent), /Beigelegte PDF gehört zur Rechnung/);
  gespeichert.push(join(output, 'Rechnung 7.pdf'));

  mkdirSync(ARTEFAKTE, { recursive: true });
  await seite.evaluate(() => window.scrollTo(0, 0));
  // Tall enough for the tab with the whole finished card at the top.
  await seite.setViewportSize({ width: 1280, height: 2300 });
  await seite.screenshot({ path: join(ARTEFAKTE, 'umwandeln-fertige-karte.png') });
  await seite.setViewportSize({ width: 1280, height: 1000 });
  assert.ok(existsSync(join(ARTEFAKTE, 'umwandeln-fertige-karte.png')));
});

test('a Word 97 document: the host makes a reading copy for the page and the PDF from the original', async () => {
  const doc = loWandle([{ name: 'Bad.docx', bytes: await dokument('d02-handwerker-material-lohn') }], 'doc:MS Word 97', 'doc').get('Bad.docx');
  pdfAnfragen.length = 0;
  await hineinziehen(seite, [{ name: 'Bad Schmidt.doc', bytes: doc }]);
  const k = await karte(seite, 'Bad Schmidt.doc');
  assert.match(await k.textContent(), /Rechnung R-26-0815.*✓ Rechnung gelesen und nachgerechnet/s);
  assert.deepEqual(pdfAnfragen.map((u) => u.replace(/^.*\/api\//, '')), ['lesekopie?typ=doc', 'pdf?typ=doc']);
  assert.match(await erzeugen(k), /Bad Schmidt\.pdf – gespeichert in OUTPUT/);
  gespeichert.push(join(output, 'Bad Schmidt.pdf'));
});

test('an invoice to an authority with a Leitweg-ID becomes an XRechnung for the portal and a ZUGFeRD PDF beside it', async () => {
  const name = 'Stadt Musterstadt.docx';
  await hineinziehen(seite, [{ name, bytes: await dokument('d21-personentage-anzahlung') }]);
  const k = await karte(seite, name);
  assert.equal(await k.$eval('[data-erzeuge]', (b) => b.textContent), 'XRechnung und ZUGFeRD-PDF erzeugen und speichern');
  const notizen = await erzeugen(k);
  assert.ok(notizen.indexOf('Stadt Musterstadt.xml – gespeichert in OUTPUT') < notizen.indexOf('Stadt Musterstadt.pdf – gespeichert in OUTPUT'), notizen);
  assert.match(notizen, /Das XML ist die Rechnung\. Reiche es über das Portal des Auftraggebers ein\./);
  assert.match(notizen, /✓ XRechnung 3\.0 mit Leitweg-ID \S+/);
  const xr = readFileSync(join(output, 'Stadt Musterstadt.xml'), 'utf8');
  const eingebettet = (await pdfdetachFacturX(join(output, 'Stadt Musterstadt.pdf'))).toString('utf8');
  const eintrag0 = (await buch(seite))[0];
  assert.equal(eintrag0.status, 'XRechnung + ZUGFeRD-PDF erstellt');
  assert.equal(eintrag0.xml, xr, 'the book keeps the XRechnung');
  assert.match(xr, /xrechnung_3\.0/);
  assert.doesNotMatch(eingebettet, /xrechnung/, 'the PDF carries the EN 16931 XML');
  ciiCheckOk([{ name: 'portal', xml: xr, xrechnung: true }, { name: 'pdf', xml: eingebettet }]);
  gespeichert.push(join(output, 'Stadt Musterstadt.pdf'));
});

test('a date field that the office program renews when printing is refused with the date message', async () => {
  const mitFeld = await dokument('d01-freiberufler-stunden', (d) => {
    const i = d.inhalt.indexOf('Rechnungsdatum: 05.12.2026');
    d.inhalt[i] = { p: ['Rechnungsdatum: ', { feld: ' DATE \\@ "dd.MM.yyyy" ', wert: '05.12.2026' }] };
    return d;
  });
  await hineinziehen(seite, [{ name: 'Datumsfeld.docx', bytes: mitFeld }]);
  const k = await karte(seite, 'Datumsfeld.docx');
  assert.match(await k.textContent(), /✕ Das Rechnungsdatum „05\.12\.2026“ steht nicht in der von LibreOffice erzeugten PDF\. Vermutlich berechnet ein Datumsfeld das Datum beim Öffnen neu \(LibreOffice\)\. Bitte das Datum in der Rechnung fest eintragen\./);
  assert.equal(await k.$('[data-erzeuge]'), null);
});

test('every stored ZUGFeRD PDF passes veraPDF as PDF/A-3B', async () => {
  assert.ok(gespeichert.length >= 6, gespeichert.join(', '));
  const ergebnis = await verapdfPruefe(gespeichert);
  for (const p of gespeichert) assert.deepEqual(ergebnis.get(p), [], p);
  assert.deepEqual(seite.fehler, []);
  writeFileSync(join(ARTEFAKTE, 'umwandeln-ausgabe.txt'), readdirSync(output).join('\n') + '\n');
});
