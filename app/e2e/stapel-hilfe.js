// Shared steps of the batch browser tests: an INPUT folder with corpus invoices of all four
// formats and the cases that must stay behind, and waiting for the batch card to settle.
import { mkdirSync, writeFileSync, utimesSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { dokument, eintrag, pdfaVon } from './ablauf-hilfe.js';

const de = (n) => new Intl.NumberFormat('de-DE', { minimumFractionDigits: 2 }).format(n) + ' €';

/** d01 with its printed total one cent off: the recomputation refuses it. */
export async function centDaneben() {
  const brutto = eintrag('d01-freiberufler-stunden').erwartet.summen.find((s) => s.art === 'brutto').v;
  return dokument('d01-freiberufler-stunden', (d) => {
    for (const b of d.inhalt) if (b?.p?.[0]?.t?.startsWith?.('Rechnungsbetrag')) b.p[0].t = 'Rechnungsbetrag\t' + de(brutto + 0.01);
    return d;
  });
}

/** d02 without its invoice number line: recognition refuses it. */
export async function ohneNummer() {
  return dokument('d02-handwerker-material-lohn', (d) => {
    d.inhalt = d.inhalt.filter((b) => !/^Rechnung Nr\./.test(b?.p?.[0]?.t ?? ''));
    return d;
  });
}

// Ready invoices of all four formats: [file name, corpus id].
export const BEREIT = [
  ['Müller Stunden.docx', 'd01-freiberufler-stunden'],
  ['Handwerker Bad.docx', 'd02-handwerker-material-lohn'],
  ['Kopfzeile.xlsx', 'x06-excel-kopfzeile'],
  ['Rahmen.odt', 'o08-odt-rahmen'],
  ['Kaffee.ods', 's10-ods-kaffee'],
  ['Abschlag.docx', 'd09-schlussrechnung-abschlaege'],
  ['Einheit.docx', 'd11-einheit-in-menge'],
];

export const ALT = new Date('2026-11-03T08:15:00Z');

/**
 * Fills INPUT (and OUTPUT for the occupied name): seven ready invoices, one .docx with its own
 * PDF/A beside it, two with errors, one open in an office program (a lock file), one whose result
 * name exists in OUTPUT, a PDF without a document and an unsupported file. Every file gets the
 * same old modification time, so a moved original can be told by its time.
 */
export async function eingangFuellen(input, output) {
  mkdirSync(input, { recursive: true });
  mkdirSync(output, { recursive: true });
  const dateien = [];
  for (const [name, id] of BEREIT) dateien.push([name, await dokument(id)]);
  const mitPdf = await dokument('d05-rabatt-spalte');
  dateien.push(['Mit PDF.docx', mitPdf]);
  dateien.push(['Mit PDF.pdf', pdfaVon([{ name: 'Mit PDF.docx', bytes: mitPdf }]).get('Mit PDF.docx')]);
  dateien.push(['Cent daneben.docx', await centDaneben()]);
  dateien.push(['Ohne Nummer.docx', await ohneNummer()]);
  dateien.push(['Offen.docx', await dokument('d03-englisch-item')]);
  dateien.push(['~$Offen.docx', Buffer.from('gesperrt')]);
  dateien.push(['Schon da.docx', await dokument('d04-mwst-spalte-zwei-saetze')]);
  dateien.push(['Einzeln.pdf', Buffer.from('%PDF-1.4\n%%EOF\n')]);
  dateien.push(['notiz.txt', Buffer.from('Bitte Rechnungen prüfen')]);
  for (const [name, bytes] of dateien) {
    writeFileSync(join(input, name), bytes);
    utimesSync(join(input, name), ALT, ALT);
  }
  writeFileSync(join(output, 'Schon da.pdf'), 'alt');
  return new Map(dateien);
}

/** Names in a folder, hidden ones left out, sorted. */
export const namen = (ordner) => {
  try { return readdirSync(ordner).filter((n) => !n.startsWith('.')).sort(); } catch { return []; }
};

/** Waits until the batch table shows no entry being checked and START is not busy. */
export async function stapelRuhig(seite, ms = 120000) {
  await seite.waitForFunction(() => {
    const t = document.getElementById('stapelTabelle');
    const k = document.getElementById('stapelStart');
    return t && k && !t.textContent.includes('wird geprüft …') && !k.textContent.includes('⏳') && t.textContent.trim() !== '';
  }, null, { timeout: ms });
}

/** The batch table's rows: file name → {status, text}. */
export function zeilen(seite) {
  return seite.evaluate(() => {
    const aus = {};
    for (const tr of document.querySelectorAll('#stapelTabelle tr[data-stapel]')) {
      const name = tr.querySelector('td span[data-notr]').textContent;
      const meld = tr.nextElementSibling?.classList.contains('stapelMeld') ? tr.nextElementSibling.textContent : '';
      aus[name] = { status: tr.querySelector('.badge').textContent, text: tr.textContent, meld };
    }
    return aus;
  });
}

/** The embedded XML of every ZUGFeRD PDF and the XRechnung files of an OUTPUT folder. */
export function xmlDateien(output) {
  return namen(output).filter((n) => n.endsWith('.xml')).map((n) => ({ name: n, xml: readFileSync(join(output, n), 'utf8') }));
}
