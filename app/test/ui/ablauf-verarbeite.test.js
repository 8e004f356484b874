// Processing one job without a host (browser edition): the checks against the document,
// the customer list, and the comparison of a dropped PDF with the document.
import '../eng/umgebung.js';
import { test, before, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import * as G from '../fixtures/generator.js';
import { KORPUS } from '../fixtures/korpus.js';
import { KORPUS_ERKENNUNG } from '../fixtures/korpus-erkennung.js';
import { KUNDEN as K } from '../fixtures/korpus-hilfe.js';
import { verarbeite, waehleProfil, oeffneDatei, pdfVergleich, betragsFormen, kundeUebernehmen } from '../../src/ui/ablauf-verarbeite.js';
import { ausRechnung } from '../../src/ui/stamm.js';
import { save } from '../../src/ui/speicher.js';
import { kundenSetzen, findeKunde } from '../../src/ui/kunden.js';
import { kompakt } from '../../src/eng/index.js';
import { fixturePdfs } from '../../../tools/fixture-pdfs.mjs';

const ALLE = [...KORPUS, ...KORPUS_ERKENNUNG];
const eintrag = (id) => ALLE.find((e) => e.id === id);
const bytes = async (id, aendern) => {
  const e = eintrag(id);
  return G.erzeuge(aendern ? aendern(structuredClone(e.desc)) : e.desc, e.format);
};
const datei = (name, b) => ({ name, arrayBuffer: async () => b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength) });
async function lauf(id, { name, pdf, aendern, opt = { still: true } } = {}) {
  const e = eintrag(id);
  const a = { id: 'atest01', docx: datei(name ?? e.id + '.' + e.format, await bytes(id, aendern)), pdf: pdf ?? null };
  const r = await verarbeite(a, opt);
  return { a, ...r };
}

let PDF;
before(async () => { PDF = await fixturePdfs(); });
beforeEach(() => { kundenSetzen([]); save('kunden', []); save('buch', []); save('stamm', {}); });

test('a document read for the first time: the buyer is taken over once the e-invoice is stored, never before; the job waits for its PDF', async () => {
  const vorschau = await lauf('d01-freiberufler-stunden', { opt: { still: true, vorschau: true } });
  assert.deepEqual(vorschau.err, []);
  assert.equal(findeKunde(K.mueller.name), null, 'a preview stores no customer');
  assert.equal(vorschau.a.warteAufPdf, true);

  const { a, err } = await lauf('d01-freiberufler-stunden');
  assert.deepEqual(err, []);
  assert.equal(findeKunde(K.mueller.name), null, 'read and checked, but not yet an e-invoice: no customer');
  assert.equal(kundeUebernehmen(a), true);
  assert.equal(a.kundeNeu, true);
  assert.equal(kundeUebernehmen(a), false, 'taken over once');
  const k = findeKunde(K.mueller.name);
  assert.deepEqual({ typ: k.empfaengerTyp, format: k.format, plz: k.plz, email: k.email }, { typ: 'inland', format: 'zugferd', plz: '60311', email: '' });
  assert.equal(a.inv.format, 'zugferd');
  assert.equal(a.inv.kunde.land, 'DE');
  assert.equal(a.stamm.firma, 'Weber IT-Beratung', 'the sender comes from the document');
  assert.equal(a.pdfU8, null);
});

test('a stored customer of another type is updated to what the document says', async () => {
  kundenSetzen([{ name: 'Alpenblick Marketing GmbH', ort: 'Wien', land: 'AT', empfaengerTyp: 'inland', format: 'zugferd', email: 'ap@alpenblick.example' }]);
  const { a, err } = await lauf('e01-eu-reverse-charge');
  assert.deepEqual(err, []);
  assert.equal(findeKunde('Alpenblick Marketing GmbH').empfaengerTyp, 'inland', 'unchanged until the e-invoice is stored');
  kundeUebernehmen(a);
  const k = findeKunde('Alpenblick Marketing GmbH');
  assert.deepEqual([k.empfaengerTyp, k.ustid, k.email], ['eu', 'ATU12345678', 'ap@alpenblick.example']);
  assert.equal(a.inv.kunde.email, 'ap@alpenblick.example');
  assert.equal(a.inv.kunde.land, 'AT');
  assert.equal(a.kundeNeu, undefined);
});

test('checks against the document: reverse-charge notes for an EU customer, an invoice number already converted', async () => {
  // The buyer is known as an EU company, but the invoice shows German VAT and no reverse-charge note.
  kundenSetzen([{ ...K.mueller, land: 'DE', empfaengerTyp: 'eu', format: 'zugferd', ustid: 'ATU99999999' }]);
  save('buch', [{ nr: '2026-0142', status: 'ZUGFeRD-PDF fertig', kunde: 'x' }]);
  const { err, warn } = await lauf('d01-freiberufler-stunden');
  assert.ok(err.includes('Reverse-Charge: Auf der Rechnung fehlt der Pflichthinweis „Steuerschuldnerschaft des Leistungsempfängers“ (§ 14a Abs. 5 UStG).'), err.join('\n'));
  assert.ok(err.includes('Reverse-Charge: Die USt-IdNr. des Kunden muss auf der Rechnung stehen (§ 14a Abs. 1 UStG).'));
  assert.ok(err.includes('Für diesen Empfängertyp darf keine Umsatzsteuer ausgewiesen sein (Reverse-Charge bzw. nicht steuerbar). Bitte Kundentyp oder Rechnung prüfen.'));
  assert.ok(warn.includes('Die Rechnungsnummer 2026-0142 wurde schon umgewandelt (ZUGFeRD-PDF fertig). Nur erneut erzeugen, wenn die alte Fassung nicht versendet wurde.'));
});

test('a .docx the new-invoice form made is no converted invoice: its book entry gives no warning', async () => {
  for (const [status, gewarnt] of [['DOCX erstellt – PDF fehlt', false], ['DOCX in INPUT – START fehlt', false], ['XRechnung erstellt', true]]) {
    save('buch', [{ nr: '2026-0142', status, kunde: 'x' }]);
    const { warn } = await lauf('d01-freiberufler-stunden');
    assert.equal(warn.some((w) => w.startsWith('Die Rechnungsnummer 2026-0142 wurde schon umgewandelt')), gewarnt, status);
  }
});

test('a company outside the EU gets the recommendation for the not-taxable note', async () => {
  const { warn, a } = await lauf('o20-odt-abschnitte-seitenvorlage');
  assert.equal(a.inv.empfaengerTyp, 'drittland');
  assert.ok(warn.includes('Empfehlung: Hinweis „Nicht im Inland steuerbare Leistung“ auf die Rechnung schreiben.'));
});

test('own company data missing from document and settings are named; recognition errors end processing', async () => {
  const { err, a } = await lauf('s22-ods-lfdnr');
  assert.equal(err[0], 'In der Rechnung fehlt eine deiner eigenen Firmenangaben: USt-IdNr. oder Steuernummer. Bitte in die Rechnung schreiben (z. B. in die Fußzeile) oder einmalig unter „Einstellungen“ hinterlegen.');
  // Stored settings fill the gap.
  save('stamm', { stnr: '12/345/67890' });
  assert.deepEqual((await lauf('s22-ods-lfdnr')).err, []);
  assert.ok(a.inv);

  const ohne = await lauf('d01-freiberufler-stunden', { aendern: (d) => { d.inhalt = d.inhalt.filter((b) => !(b.tabelle)); return d; } });
  assert.deepEqual(ohne.err, ['Keine Positionstabelle erkannt. Erwartet wird eine Tabelle mit Kopfzeile, z. B. „Menge | Bezeichnung | Preis | Betrag“.']);
  assert.equal(ohne.a.inv, null);
});

test('a workbook whose amounts are off adds the rounding tip; formulas without stored results are refused', async () => {
  const { err, warn } = await lauf('x06-excel-kopfzeile', {
    aendern: (d) => {
      const zeile = d.blaetter[0].zeilen.find((z) => Array.isArray(z) && z[6] === 'Rechnungsbetrag');
      zeile[7] = { ...zeile[7], v: zeile[7].v + 0.01 };
      return d;
    },
  });
  assert.equal(err.length, 1);
  assert.match(err[0], /^Gesamtbetrag: berechnet 671,52 €, im Dokument 671,53 €\.$/);
  assert.ok(warn.some((w) => w.startsWith('Tipp: Die Beträge werden oft ungerundet weitergerechnet')));
  assert.ok(!warn.some((w) => w.startsWith('Tipp:') && w.includes('Korrigierte Kopie')), 'the tip points to no button the card does not show');

  const ohneWert = await lauf('x06-excel-kopfzeile', {
    aendern: (d) => {
      const zeile = d.blaetter[0].zeilen.find((z) => Array.isArray(z) && z[6] === 'Nettobetrag');
      zeile[7] = { ...zeile[7], ohneWert: true };
      return d;
    },
  });
  assert.deepEqual(ohneWert.err, ['Die Excel-Datei enthält Formeln ohne gespeicherte Ergebnisse. Bitte die Datei einmal in Excel öffnen und speichern.']);
});

test('old formats need the program; a workbook with a cover sheet is read on the invoice sheet', async () => {
  const alt = { id: 'a', docx: datei('Alt.rtf', new Uint8Array([123, 92, 114, 116, 102])) };
  assert.deepEqual((await verarbeite(alt, { still: true })).err,
    ['Die Formate .doc, .xls und .rtf liest nur das Programm (Tarvelo.exe). Alternativ in Word, Excel oder LibreOffice als .docx, .xlsx oder .odt speichern.']);

  const dok = await oeffneDatei(await bytes('x07-excel-deckblatt'), 'x.xlsx');
  const { r } = waehleProfil(dok, ausRechnung(dok), []);
  assert.deepEqual(r.err, []);
  assert.equal(dok.blatt, 1);
  assert.equal(r.f.nr.value, 'BB-2026-1031');
});

test('a template whose footer fingerprint matches is used', async () => {
  const dok = await oeffneDatei(await bytes('d01-freiberufler-stunden'), 'x.docx');
  const ohne = waehleProfil(dok, ausRechnung(dok), []);
  const fp = kompakt(ohne.r.f.footerText).slice(0, 300);
  assert.ok(fp.length > 20);
  const vorlage = { id: 'v1', name: 'Weber', profil: { fingerprint: fp } };
  const mit = waehleProfil(dok, ausRechnung(dok), [{ id: 'v0', name: 'andere', profil: { fingerprint: 'xyz' } }, vorlage]);
  assert.equal(mit.vorlage, vorlage);
  assert.deepEqual(mit.r.err, []);
});

test('a dropped PDF: not PDF/A, another invoice, or without text', async () => {
  const normal = new Uint8Array(readFileSync(PDF.normal));
  const fremd = new Uint8Array(readFileSync(PDF.pdfA2b));
  const bild = new Uint8Array(readFileSync(PDF.nurBild));
  const a = await lauf('d01-freiberufler-stunden', { pdf: datei('x.pdf', normal) });
  assert.deepEqual(a.err, [
    'Die PDF ist keine PDF/A. In Word beim Speichern als PDF unter „Optionen“ den Haken „PDF/A-kompatibel“ setzen.',
    'Die PDF passt nicht zur Rechnungsdatei: Rechnungsnummer 2026-0142 und Gesamtbetrag 5.662,91 € nicht in der PDF gefunden.',
  ]);
  const b = await lauf('d01-freiberufler-stunden', { pdf: datei('x.pdf', fremd) });
  assert.deepEqual(b.err, ['Die PDF passt nicht zur Rechnungsdatei: Rechnungsnummer 2026-0142 und Gesamtbetrag 5.662,91 € nicht in der PDF gefunden.']);
  assert.equal(b.a.pdfOk, null);
  const c = await lauf('d01-freiberufler-stunden', { pdf: datei('x.pdf', bild) });
  assert.equal(c.a.pdfOk, 'unbekannt');
  assert.ok(c.warn.includes('Aus der PDF ließ sich kein Text lesen. Bitte selbst sicherstellen, dass sie zu dieser DOCX gehört.'));
  const kaputt = await lauf('d01-freiberufler-stunden', { pdf: datei('x.pdf', new TextEncoder().encode('%PDF-1.7 kaputt')) });
  assert.equal(kaputt.err.length, 1);
  assert.match(kaputt.err[0], /^„x\.pdf“ lässt sich nicht als PDF lesen\. Grund: .+ Bitte die PDF neu als PDF\/A speichern und erneut hierher ziehen\.$/);
});

test('the total is found in any of its four written forms; number and total are checked separately', () => {
  assert.deepEqual(betragsFormen(1234.56), ['1.234,56', '1,234.56', '1234,56', '1234.56']);
  assert.deepEqual(betragsFormen(99.5), ['99,50', '99.50']);
  const faelle = [
    ['Rechnung RE-7 Summe 1234.56 EUR netto und mehr Text', true, true],
    ['Rechnung RE-7 Gesamt: 1 . 2 3 4 , 5 6 € und etwas Text', true, true],
    ['Invoice RE‑7 total €1,234.56 with more text here', true, true],
    ['Rechnung RE-8 Gesamt 1.234,56 € und genug Text dazu', false, true],
    ['Rechnung RE-7 Gesamt 1.234,55 € und genug Text dazu', true, false],
  ];
  for (const [text, nr, betrag] of faelle) {
    const v = pdfVergleich(text, 'RE-7', 1234.56);
    assert.deepEqual([v.lesbar, v.nrOk, v.betragOk], [true, nr, betrag], text);
  }
  assert.equal(pdfVergleich('  kurz  1234,56 ', 'RE-7', 1234.56).lesbar, false);
});

test('own bank account and tax ids against the document: missing IBAN, neither id printed', async () => {
  const KEINE_IBAN = 'Keine IBAN in der Rechnung gefunden. Ins XML kommt die IBAN aus deinen Firmendaten.';
  const WEDER = 'Weder deine USt-IdNr. noch deine Steuernummer stehen auf der Rechnung (Pflichtangabe nach § 14 Abs. 4 Nr. 2 UStG).';
  const ohneZeile = (muster) => (d) => { d.fuss = d.fuss.filter((z) => !muster.test(z)); return d; };
  const STAMM = { iban: 'DE02120300000000202051', ustid: 'DE123456789', stnr: '12/345/67890' };
  const faelle = [
    ['as printed', null, {}, []],
    ['no IBAN printed, one stored', ohneZeile(/IBAN/), { iban: STAMM.iban }, [KEINE_IBAN]],
    ['no tax id printed, both stored', ohneZeile(/Steuernummer/), { ustid: STAMM.ustid, stnr: STAMM.stnr }, [WEDER]],
    ['no tax id printed, only a tax number stored', ohneZeile(/Steuernummer/), { stnr: STAMM.stnr }, []],
  ];
  for (const [fall, aendern, stamm, erwartet] of faelle) {
    save('stamm', stamm);
    const { err, warn, a } = await lauf('d01-freiberufler-stunden', { aendern });
    assert.deepEqual(err, [], fall);
    assert.deepEqual(warn.filter((w) => w === KEINE_IBAN || w === WEDER), erwartet, fall);
    if (aendern && stamm.iban) assert.equal(a.stamm.iban, STAMM.iban, 'the stored IBAN goes into the XML');
  }
});

test('a job processed again with another document keeps nothing of the first one', async () => {
  const { a } = await lauf('d01-freiberufler-stunden');
  assert.equal(a.inv.nr, '2026-0142');
  const ohneTabelle = await bytes('d01-freiberufler-stunden', (d) => { d.inhalt = d.inhalt.filter((b) => !b.tabelle); return d; });
  a.docx = datei('d01-freiberufler-stunden.docx', ohneTabelle);
  const { err } = await verarbeite(a, { still: true });
  assert.equal(err.length, 1);
  // The card draws facts and positions from these: they must not be those of the first document.
  assert.deepEqual([a.inv, a.r.f.pos?.length ?? 0, a.pdfU8, a.warteAufPdf], [null, 0, null, false]);

  a.docx = datei('Alt.xls', new Uint8Array([1, 2, 3]));
  await verarbeite(a, { still: true });
  assert.deepEqual([a.inv, a.r, a.stamm, a.dok], [null, null, null, null], 'a document that cannot be opened leaves nothing either');
});

test('the seller and the buyer as the document shows them: a tagline refused naming both, a salutation typed as a person', async () => {
  const unklar = await lauf('a04-slogan-unklar');
  const satz = 'Firmenname nicht eindeutig: Im Briefkopf stehen „Lehmann Gärten“ und „Meisterhafte Gartenpflege“';
  assert.ok(unklar.err.some((e) => e.startsWith(satz)), unklar.err.join('\n'));
  // The missing-data sentence does not send the user looking for a name that is printed.
  assert.ok(!unklar.err.some((e) => /^In der Rechnung fehl.* Firmenangabe/.test(e)), unklar.err.join('\n'));
  // The settings' name decides only by naming one of the two lines.
  save('stamm', { firma: 'Lehmann Gärten' });
  const bestaetigt = await lauf('a04-slogan-unklar');
  assert.ok(!bestaetigt.err.some((e) => e.startsWith('Firmenname')), bestaetigt.err.join('\n'));
  assert.equal(bestaetigt.a.stamm.firma, 'Lehmann Gärten');
  save('stamm', { firma: 'Lehmann GmbH' });
  assert.ok((await lauf('a04-slogan-unklar')).err.some((e) => e.startsWith(satz)));

  save('stamm', {});
  const person = await lauf('a02-slogan-unter-name');
  assert.deepEqual(person.err, []);
  assert.equal(person.a.stamm.firma, 'Gartenbau Lehmann');
  assert.equal(person.a.inv.empfaengerTyp, 'privat');
  // taken over as a customer once the e-invoice is stored
  kundeUebernehmen(person.a);
  assert.equal(findeKunde('Dr. Ilse Krüger').empfaengerTyp, 'privat');
  const firma = await lauf('a06-letterhead-ohne-kontakt-englisch');
  assert.deepEqual([firma.err, firma.a.inv.empfaengerTyp, firma.a.inv.kunde.name, firma.a.stamm.firma], [[], 'inland', 'Northwind Media GmbH', 'Kessler Tontechnik']);
});
