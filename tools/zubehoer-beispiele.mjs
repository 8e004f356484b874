// Writes the sample files carried as accessories into app/zubehoer/Beispiel/: a Word and an
// Excel invoice made by the fixture generator, their PDF/A by LibreOffice, the ZUGFeRD results
// made by the page's own workflow, and a sample backup. Run again only when the samples change:
//   node tools/zubehoer-beispiele.mjs
import '../app/test/eng/umgebung.js';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import * as G from '../app/test/fixtures/generator.js';
import { KORPUS } from '../app/test/fixtures/korpus.js';
import { VERKAEUFER, KUNDEN } from '../app/test/fixtures/korpus-hilfe.js';
import { verarbeite } from '../app/src/ui/ablauf-verarbeite.js';
import { bauErgebnis } from '../app/src/ui/ablauf-ergebnis.js';
import { save, load } from '../app/src/ui/speicher.js';
import { sicherungBauen } from '../app/src/ui/sicherung.js';

const WURZEL = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const ZIEL = join(WURZEL, 'app', 'zubehoer', 'Beispiel');
const ARBEIT = join(WURZEL, '.cache', 'zubehoer-beispiele');
const PROFIL = pathToFileURL(join(WURZEL, '.cache', 'soffice-zubehoer')).href;
const FILTER = 'pdf:writer_pdf_Export:' + JSON.stringify({ SelectPdfVersion: { type: 'long', value: '2' } });

// A corpus invoice under the sample's number; the description is plain data.
function umbenannt(id, alt, neu) {
  const e = KORPUS.find((k) => k.id === id);
  if (!e) throw new Error('kein Korpuseintrag ' + id);
  const text = JSON.stringify(e.desc);
  if (!text.includes(alt)) throw new Error(`${id}: Nummer ${alt} nicht gefunden`);
  return { format: e.format, desc: JSON.parse(text.split(alt).join(neu)) };
}

const BEISPIELE = [
  { stamm: 'Musterrechnung_2026-0042', ergebnis: 'Ergebnis_2026-0042_ZUGFeRD.pdf', ...umbenannt('d01-freiberufler-stunden', '2026-0142', '2026-0042') },
  { stamm: 'Musterrechnung_2026-0046', ergebnis: 'Ergebnis_2026-0046_aus_Excel_ZUGFeRD.pdf', ...umbenannt('x06-excel-kopfzeile', 'GW-26-044', '2026-0046') },
];

rmSync(ARBEIT, { recursive: true, force: true });
mkdirSync(ARBEIT, { recursive: true });
mkdirSync(ZIEL, { recursive: true });
save('stamm', { stnr: '12/345/67890' });
const datei = (name, b) => ({ name, arrayBuffer: async () => b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength) });

for (const b of BEISPIELE) {
  const name = `${b.stamm}.${b.format}`;
  const bytes = await G.erzeuge(b.desc, b.format);
  writeFileSync(join(ARBEIT, name), bytes);
  execFileSync('soffice', ['-env:UserInstallation=' + PROFIL, '--headless', '--norestore', '--nolockcheck',
    '--convert-to', FILTER, '--outdir', ARBEIT, join(ARBEIT, name)], { timeout: 180000, stdio: 'ignore' });
  const pdf = new Uint8Array(readFileSync(join(ARBEIT, b.stamm + '.pdf')));
  const a = { id: 'zub-' + b.stamm, docx: datei(name, bytes), pdf: datei(b.stamm + '.pdf', pdf) };
  const { err } = await verarbeite(a, { still: true });
  if (err.length) throw new Error(name + ': ' + err.join(' | '));
  const r = await bauErgebnis(a);
  const zugferd = r.dateien.find((f) => f.type === 'application/pdf');
  if (!zugferd) throw new Error('keine ZUGFeRD-PDF für ' + name);
  writeFileSync(join(ZIEL, name), bytes);
  writeFileSync(join(ZIEL, b.stamm + '.pdf'), pdf);
  writeFileSync(join(ZIEL, b.ergebnis), zugferd.data);
  console.log('✓', name, '→', b.ergebnis);
}

// A backup as a user's would look after these two invoices: master data, two customers, the book.
const v = VERKAEUFER.weber;
const sicherung = sicherungBauen({
  stamm: { firma: v.firma, strasse: v.strasse, plz: v.plz, ort: v.ort, land: 'DE', stnr: '12/345/67890' },
  design: {},
  kunden: [KUNDEN.mueller, KUNDEN.wolf].filter(Boolean),
  buch: load('buch', []),
  optionen: {},
  vorlagen: [],
});
writeFileSync(join(ZIEL, 'Beispiel-Sicherung_zum_Ausprobieren.json'), JSON.stringify(sicherung, null, 2) + '\n');
console.log('✓ Beispiel-Sicherung_zum_Ausprobieren.json');
