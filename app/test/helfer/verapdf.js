// Test helpers around the industry's tools: veraPDF (PDF/A-3B) and poppler's pdfdetach.
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { tmpdir } from 'node:os';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const lauf = promisify(execFile);
const WURZEL = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const SKRIPT = join(WURZEL, 'tools/verapdf.sh');

/**
 * Checks all files as PDF/A-3B in one veraPDF run. Gives a Map from each path (as passed)
 * to its list of failed rules (clause-test, e.g. "6.6.2.1-1"); an empty list means it passes.
 * Throws when veraPDF cannot be installed or its report cannot be read: a missing validator is a
 * failure, never a skip.
 */
export async function verapdfPruefe(dateien) {
  if (dateien.length === 0) throw new Error('verapdfPruefe: keine Dateien');
  // Quick when present; installs it for a test run started without `make test`.
  try {
    await lauf(SKRIPT, ['installiere'], { timeout: 600000 });
  } catch (e) {
    throw new Error('veraPDF fehlt und ließ sich nicht installieren: ' + (e.stderr || e.message));
  }
  let ausgabe;
  try {
    ausgabe = (await lauf(SKRIPT, ['pruefe', ...dateien], { maxBuffer: 64 << 20, timeout: 600000 })).stdout;
  } catch (e) {
    // Exit status 1 only says that some file failed; the lines tell which.
    if (e.code !== 1 || !e.stdout) throw new Error('veraPDF lief nicht: ' + (e.stderr || e.message));
    ausgabe = e.stdout;
  }
  const ergebnis = new Map();
  let ende = false;
  for (const zeile of ausgabe.split('\n')) {
    const teile = zeile.split('\t');
    if (teile[0] === 'OK') ergebnis.set(teile[1], []);
    else if (teile[0] === 'FEHLER') ergebnis.set(teile[1], (teile[2] || 'unbekannt').split(' '));
    else if (teile[0] === 'ENDE') ende = true;
  }
  if (!ende) throw new Error('veraPDF-Ausgabe unvollständig:\n' + ausgabe);
  for (const d of dateien) if (!ergebnis.has(d)) throw new Error('veraPDF hat ' + d + ' nicht geprüft');
  return ergebnis;
}

/** The bytes of the attachment "factur-x.xml", extracted by poppler's pdfdetach. */
export async function pdfdetachFacturX(pdfPfad) {
  const ordner = mkdtempSync(join(tmpdir(), 'pdfdetach-'));
  try {
    const ziel = join(ordner, 'factur-x.xml');
    await lauf('pdfdetach', ['-savefile', 'factur-x.xml', '-o', ziel, pdfPfad]);
    return readFileSync(ziel);
  } finally {
    rmSync(ordner, { recursive: true, force: true });
  }
}

/** The attachment names that pdfdetach lists. */
export async function pdfdetachListe(pdfPfad) {
  const { stdout } = await lauf('pdfdetach', ['-list', pdfPfad]);
  return stdout.split('\n').slice(1).map((z) => z.replace(/^\s*\d+:\s*/, '')).filter(Boolean);
}
