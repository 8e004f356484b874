// A refused invoice opens with one verdict and one next step; a letter is told it is no
// invoice; results never take the name of a dropped file in the browser edition; English
// messages carry English figures.
import '../eng/umgebung.js';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as G from '../fixtures/generator.js';
import * as ENG from '../../src/eng/index.js';
import { naechsterSchritt, keineRechnung, ALLE_SCHRITTE, SCHRITT_SONST } from '../../src/ui/ablauf-urteil.js';
import { ergebnisNamen } from '../../src/ui/ablauf-ergebnis.js';
import { verarbeite, firmenLuecke } from '../../src/ui/ablauf-verarbeite.js';
import { uebersetzer, englischeNotation } from '../../src/i18n/uebersetzen.js';
import { EN } from '../../src/i18n/woerterbuch.js';
import { save } from '../../src/ui/speicher.js';

const datei = (name, b) => ({ name, arrayBuffer: async () => b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength) });

test('the next step follows the first cause that makes the others moot', () => {
  const faelle = [
    [['Gesamtbetrag: berechnet 592,00 €, im Dokument 592,01 €.'], 'Bitte die Beträge in der Rechnung berichtigen'],
    [['Position 2: 32 × 95,00 € = 3.040,00 €, im Dokument steht 3.040,01 €.', 'Summe der Positionen 1,00 € ≠ Nettobetrag im Dokument 2,00 €.'], 'Bitte die Beträge in der Rechnung berichtigen'],
    [['Gesamtbetrag: berechnet 1,00 €, im Dokument 2,00 €.', firmenLuecke(['IBAN'])], 'Bitte deine Firmenangaben in die Rechnung schreiben oder unter „Einstellungen“ hinterlegen'],
    [['Das Rechnungsdatum „05.12.2026“ steht nicht in der von LibreOffice erzeugten PDF. Vermutlich …'], 'Bitte das Datum in der Rechnung fest eintragen'],
    [['Die Arbeitsmappe hat 2 sichtbare Blätter. LibreOffice würde alle Blätter in die PDF übernehmen.'], 'Bitte das Rechnungsblatt allein in einer Datei speichern'],
    [['PDF über LibreOffice: soffice lief zu lange.'], 'Bitte die PDF selbst als PDF/A speichern und mit gleichem Namen dazulegen'],
    [['Behörde: gültige Leitweg-ID fehlt (z. B. 03-A1234567-12, vom Auftraggeber).'], 'Bitte die Leitweg-ID des Auftraggebers in die Rechnung schreiben'],
    [['„Brief.docx“ sieht nicht nach einer Rechnung aus: …', 'Empfängeranschrift nicht erkannt.'], 'Bitte die Rechnung selbst nehmen (mit Rechnungsnummer, Positionen und Gesamtbetrag)'],
    [['Firmenname nicht eindeutig: Im Briefkopf stehen „Lehmann Gärten“ und „Meisterhafte Gartenpflege“ …'], 'Bitte deinen Firmennamen unter „Einstellungen“ eintragen oder in der Rechnung eindeutig schreiben'],
    [['Etwas ganz anderes.'], SCHRITT_SONST],
  ];
  for (const [err, schritt] of faelle) assert.equal(naechsterSchritt(err), schritt, err[0]);
});

test('every step and the verdict around it read as English sentences', () => {
  const { tr } = uebersetzer(EN, true);
  for (const s of ALLE_SCHRITTE) {
    const en = tr(s + ', dann die Datei erneut hierher ziehen.');
    assert.match(en, /^Please .+, then drag the file here again\.$/, s);
    assert.doesNotMatch(en, /Bitte|dann|Rechnung /, en);
  }
  assert.equal(tr('Keine E-Rechnung erstellt.'), 'No e-invoice created.');
});

test('a plain letter is answered as no invoice; a real invoice missing one thing is not', async () => {
  save('stamm', {});
  const brief = await G.erzeuge({ inhalt: ['Weber IT-Beratung · Lindenstraße 12 · 10115 Berlin', 'Sehr geehrte Damen und Herren,',
    'vielen Dank für das freundliche Gespräch am Dienstag. Anbei wie besprochen unsere Unterlagen.', 'Mit freundlichen Grüßen', 'Anna Weber'] }, 'docx');
  const { err } = await verarbeite({ id: 'aurt1', docx: datei('Anschreiben.docx', brief), pdf: null }, { still: true });
  assert.deepEqual(err.filter((t) => !t.startsWith('In der Rechnung fehl')), ['„Anschreiben.docx“ sieht nicht nach einer Rechnung aus: Rechnungsnummer, Positionen und Gesamtbetrag wurden nicht gefunden. Ein Brief oder Angebot wird nicht umgewandelt.']);
  const ohneTabelle = ['Keine Positionstabelle erkannt. Erwartet …'];
  assert.equal(keineRechnung(ohneTabelle, 'x.docx', 'Rechnung Nr. 7\nBeratung 200,00 €\nGesamtbetrag 238,00 €'), null, 'an invoice whose table is not found is a faulty invoice, not a letter');
  assert.equal(keineRechnung(ohneTabelle, 'x.docx', 'Invoice 7 for consulting'), null);
  assert.ok(keineRechnung(ohneTabelle, 'x.docx', 'Sehr geehrte Frau Weber,\nanbei die Unterlagen.'));
});

test('an unreadable file is named with its kind and what to do; the reader\'s text follows as the reason', async () => {
  save('stamm', {});
  const kaputt = (await G.erzeuge({ inhalt: ['Rechnung'] }, 'docx')).subarray(0, 300);
  const { err } = await verarbeite({ id: 'aurt2', docx: datei('Rechnung 7.docx', kaputt), pdf: null }, { still: true });
  assert.equal(err.length, 1);
  assert.match(err[0], /^„Rechnung 7\.docx“ lässt sich nicht als Word-Dokument öffnen\. Grund: .+ Bitte die Datei im Office-Programm öffnen, neu speichern und erneut hierher ziehen\.$/);
  assert.equal(naechsterSchritt(err), 'Bitte die Datei im Office-Programm öffnen und neu speichern');
});

test('a dropped PDF that cannot be read is named, with the reader\'s reason and what to do', async () => {
  save('stamm', {});
  const e = (await import('../fixtures/korpus.js')).KORPUS.find((x) => x.id === 'd01-freiberufler-stunden');
  const docx = await G.erzeuge(e.desc, 'docx');
  const a = { id: 'aurt3', docx: datei('RE 1.docx', docx), pdf: datei('RE 1.pdf', new TextEncoder().encode('%PDF-1.7 kaputt')) };
  const { err } = await verarbeite(a, { still: true });
  const pdf = err.find((t) => t.includes('RE 1.pdf'));
  assert.match(pdf, /^„RE 1\.pdf“ lässt sich nicht als PDF lesen\. Grund: .+ Bitte die PDF neu als PDF\/A speichern und erneut hierher ziehen\.$/);
  assert.doesNotMatch(pdf, /Grund: PDF:/);
  assert.equal(naechsterSchritt([pdf]), 'Bitte die PDF neu als PDF/A speichern');
  const { tr } = uebersetzer(EN, true);
  assert.match(tr(pdf), /^“RE 1\.pdf” cannot be read as a PDF\. Reason: .+ Please save the PDF again as PDF\/A and drag it here again\.$/);
});

test('browser edition: a result never takes the name of a file the user dropped; program mode keeps the names', () => {
  const faelle = [
    [{ docx: { name: 'RE 7.docx' }, pdf: { name: 'RE 7.pdf' } }, false, ['RE 7 ZUGFeRD.pdf', 'RE 7.xml']],
    [{ docx: { name: 'RE 7.docx' }, pdf: { name: 're 7.PDF' } }, false, ['RE 7 ZUGFeRD.pdf', 'RE 7.xml']],
    [{ docx: { name: 'RE 7.docx' }, pdf: { name: 'RE 7 (1).pdf' } }, false, ['RE 7.pdf', 'RE 7.xml']],
    [{ docx: { name: 'RE 7.docx' }, pdf: null }, false, ['RE 7.pdf', 'RE 7.xml']],
    [{ docx: { name: 'RE 7.docx' }, pdf: { name: 'RE 7.pdf' } }, true, ['RE 7.pdf', 'RE 7.xml']],
  ];
  for (const [a, programm, [pdf, xml]] of faelle) {
    const n = ergebnisNamen(a, programm);
    assert.deepEqual([n.pdf, n.xml], [pdf, xml], JSON.stringify(a) + ' ' + programm);
  }
});

test('English messages: amounts, numbers and dates in English notation, the document\'s quoted text as printed', () => {
  const faelle = [
    ['592,00 €', '€592.00'], ['-1.234,56 €', '-€1,234.56'], ['19,5 %', '19.5 %'], ['800.000 €', '€800,000'], ['05.12.2026', 'Dec 5, 2026'],
    ['2026-0142', '2026-0142'], ['R-1.234', 'R-1.234'], ['Nr. RE2026/1.234', 'Nr. RE2026/1.234'], ['(12,50 €)', '(€12.50)'], ['1,234.56', '1,234.56'], ['DE89 3704 0044', 'DE89 3704 0044'], ['32.13.2026', '32.13.2026'],
  ];
  for (const [de, en] of faelle) assert.equal(englischeNotation(de), en, de);
  const { tr } = uebersetzer(EN, true);
  assert.equal(tr('Gesamtbetrag: berechnet 592,00 €, im Dokument 592,01 €.'), 'Total amount: computed €592.00, in the document €592.01.');
  const datum = tr('Das Rechnungsdatum „05.12.2026“ steht nicht in der von LibreOffice erzeugten PDF. Vermutlich berechnet ein Datumsfeld das Datum beim Öffnen neu (LibreOffice). Bitte das Datum in der Rechnung fest eintragen.');
  assert.match(datum, /05\.12\.2026/, 'the date as the document printed it');
  assert.doesNotMatch(datum, /Dec 5/);
  // a label of the document stays as printed, in quotes, so the user finds it there
  assert.equal(tr('Zwischensumme: berechnet 1.910,60 €, im Dokument 1.910,61 €.'), '“Zwischensumme”: computed €1,910.60, in the document €1,910.61.');
});

test('the status names the program that will convert: the installed one, the suite of the file first', async () => {
  const { PRG, programmName } = await import('../../src/ui/programm.js');
  const alt = { ...PRG };
  const faelle = [
    [{ da: true, lo: true }, 'a.docx', 'LibreOffice'],
    [{ da: true, lo: true }, 'a.xlsx', 'LibreOffice'],
    [{ da: true, word: true, lo: true }, 'a.docx', 'Word'],
    [{ da: true, word: true, lo: true }, 'a.xlsx', 'LibreOffice'],
    [{ da: true, excel: true, aoo: true }, 'a.ods', 'OpenOffice'],
    [{ da: true, word: true }, 'a.odt', 'Word'],
    [{ da: false }, 'a.docx', 'Word'],
    [{ da: false }, 'a.ods', 'LibreOffice/OpenOffice'],
  ];
  try {
    for (const [prg, name, erwartet] of faelle) {
      Object.assign(PRG, { da: false, word: false, excel: false, lo: false, aoo: false }, prg);
      assert.equal(programmName({ docx: { name } }), erwartet, JSON.stringify(prg) + ' ' + name);
    }
    assert.equal(programmName({ docx: { name: 'a.docx' }, motorName: 'LibreOffice 7.6' }), 'LibreOffice 7.6', 'the host\'s name wins');
  } finally {
    Object.assign(PRG, alt);
  }
});
