// Packs the ZIP a Windows user downloads: Tarvelo.exe with the readmes, the terms of use,
// the manuals and the sample invoices, all in one folder "Tarvelo".
//   node tools/release.mjs [ZIEL.zip]     (default build-win/Tarvelo-<version>-Windows.zip)
import { readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { zip } from '../app/src/core/zip.js';

const WURZEL = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const VERSION = JSON.parse(readFileSync(join(WURZEL, 'package.json'), 'utf8')).version;
const EXE = join(WURZEL, 'build-win', 'Tarvelo.exe');
const ziel = process.argv[2] || join(WURZEL, 'build-win', `Tarvelo-${VERSION}-Windows.zip`);

let exe;
try {
  exe = readFileSync(EXE);
} catch {
  console.error('build-win/Tarvelo.exe fehlt: zuerst "make windows" ausführen.');
  process.exit(1);
}
const texte = join(WURZEL, 'app', 'texte');
const beispiel = join(WURZEL, 'app', 'zubehoer', 'Beispiel');
const eintraege = [{ name: 'Tarvelo/Tarvelo.exe', data: exe }];
for (const n of ['LIESMICH.txt', 'README.txt', 'LIZENZ.txt', 'LIZENZ-EN.txt', 'Anleitung.html', 'Anleitung-en.html'])
  eintraege.push({ name: 'Tarvelo/' + n, data: readFileSync(join(texte, n)) });
for (const n of readdirSync(beispiel).sort())
  if (statSync(join(beispiel, n)).isFile()) eintraege.push({ name: 'Tarvelo/Beispiel/' + n, data: readFileSync(join(beispiel, n)) });
writeFileSync(ziel, await zip(eintraege, statSync(EXE).mtime));
console.log(ziel);
