// Shared steps of the conversion browser tests: corpus documents, PDF/A files made by real
// LibreOffice, consent, dropping files and waiting for a card to settle.
import { mkdirSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { execFileSync } from 'node:child_process';
import * as G from '../test/fixtures/generator.js';
import { KORPUS } from '../test/fixtures/korpus.js';
import { KORPUS_ZAHLUNG } from '../test/fixtures/korpus-zahlung.js';
import { WURZEL } from './helfer/host.js';

export const eintrag = (id) => {
  const e = [...KORPUS, ...KORPUS_ZAHLUNG].find((x) => x.id === id);
  if (!e) throw new Error('Korpus-Eintrag fehlt: ' + id);
  return e;
};

/** The bytes of a corpus entry (or of a changed description) in its format. */
export async function dokument(id, aendern) {
  const e = eintrag(id);
  const desc = aendern ? aendern(structuredClone(e.desc)) : e.desc;
  return Buffer.from(await G.erzeuge(desc, e.format));
}

const PROFIL = join(WURZEL, '.cache', 'soffice-e2e-ablauf');

/** Files LibreOffice writes from the documents in one call: [{name, bytes}] → Map name → bytes. */
export function loWandle(dateien, filter, endung) {
  const arbeit = join(WURZEL, '.cache', 'e2e-ablauf-' + process.pid);
  rmSync(arbeit, { recursive: true, force: true });
  mkdirSync(join(arbeit, 'ein'), { recursive: true });
  const pfade = dateien.map((d) => {
    const p = join(arbeit, 'ein', d.name);
    writeFileSync(p, d.bytes);
    return p;
  });
  execFileSync('soffice', ['-env:UserInstallation=' + pathToFileURL(PROFIL).href, '--headless', '--norestore', '--nolockcheck',
    '--convert-to', filter, '--outdir', join(arbeit, 'aus'), ...pfade], { timeout: 180000, stdio: 'ignore' });
  const aus = new Map();
  for (const d of dateien) {
    const p = join(arbeit, 'aus', d.name.replace(/\.[^.]+$/, '') + '.' + endung);
    if (!existsSync(p)) throw new Error('LibreOffice hat aus ' + d.name + ' keine .' + endung + ' geschrieben.');
    aus.set(d.name, readFileSync(p));
  }
  rmSync(arbeit, { recursive: true, force: true });
  return aus;
}

/** PDF/A-2b files of the documents, all in one LibreOffice call. */
export const pdfaVon = (dateien) => loWandle(dateien,
  'pdf:writer_pdf_Export:' + JSON.stringify({ SelectPdfVersion: { type: 'long', value: '2' } }), 'pdf');

const MIME = {
  docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  xlsx: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
  odt: 'application/vnd.oasis.opendocument.text',
  ods: 'application/vnd.oasis.opendocument.spreadsheet',
  pdf: 'application/pdf',
};

/** Drops files into the conversion tab's picker: [{name, bytes}]. */
export async function hineinziehen(seite, dateien) {
  await seite.setInputFiles('#dateiWahl', dateien.map((d) => ({
    name: d.name, mimeType: MIME[d.name.replace(/^.*\./, '').toLowerCase()] || 'application/octet-stream', buffer: d.bytes,
  })));
}

/** Accepts the terms in the consent dialog. */
export { zustimmen } from './helfer/browser.js';

/** The card of the job whose document has this name, once it shows no progress any more. */
export async function karte(seite, name, ms = 120000) {
  await seite.waitForFunction((n) => {
    const k = [...document.querySelectorAll('#ergebnisse .auftrag')].find((el) => el.querySelector('h2')?.textContent.includes(n));
    return k && !k.textContent.includes('⏳');
  }, name, { timeout: ms });
  const k = await seite.evaluateHandle((n) => [...document.querySelectorAll('#ergebnisse .auftrag')]
    .find((el) => el.querySelector('h2')?.textContent.includes(n)), name);
  return k.asElement();
}

/** Clicks the card's button and waits until the storing notes are shown. */
export async function erzeugen(k) {
  await k.$eval('[data-erzeuge]', (b) => b.click());
  await k.waitForSelector('.erg .msg', { timeout: 60000 });
  return k.$eval('.erg', (e) => e.textContent);
}

export const buch = (seite) => seite.evaluate(() => JSON.parse(localStorage.getItem('tarvelo-v1-buch') || '[]'));
