// Builds the single page: bundles app/src/main.js into one IIFE script and inlines it
// into app/page.html. Usage: node tools/baue-seite.mjs [OUT]   (default build/Tarvelo.html)
//
// The page also carries the two terms texts for the stand-alone edition; they come from
// app/texte/ through the virtual module "tarvelo:bedingungen", normalised the way the host
// hashes them (line feeds, no byte-order mark), so both sides compute the same hash.
import { build } from 'esbuild';
import { readFileSync, writeFileSync, mkdirSync, renameSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const wurzel = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const ziel = resolve(process.argv[2] || join(wurzel, 'build', 'Tarvelo.html'));

const MARKE_SKRIPT = '<!--SKRIPT-->';
const MARKE_SPRACHE = "/*SYS_SPRACHE*/''";
const CSP_ZEILE = "connect-src 'none'";

function normalisiereText(roh) {
  let t = roh.replace(/\r\n/g, '\n');
  if (t.charCodeAt(0) === 0xfeff) t = t.slice(1);
  return t;
}

const bedingungen = {
  name: 'bedingungen',
  setup(b) {
    b.onResolve({ filter: /^tarvelo:bedingungen$/ }, (a) => ({ path: a.path, namespace: 'tarvelo' }));
    b.onLoad({ filter: /.*/, namespace: 'tarvelo' }, () => {
      const de = normalisiereText(readFileSync(join(wurzel, 'app/texte/LIZENZ.txt'), 'utf8'));
      const en = normalisiereText(readFileSync(join(wurzel, 'app/texte/LIZENZ-EN.txt'), 'utf8'));
      // The manuals travel in the page too: the browser edition opened from disk has nothing beside it.
      const anleitung = (n) => normalisiereText(readFileSync(join(wurzel, 'app/texte', n), 'utf8'));
      return {
        contents: `export const LIZENZ_DE = ${JSON.stringify(de)};\nexport const LIZENZ_EN = ${JSON.stringify(en)};\n`
          + `export const ANLEITUNG_DE = ${JSON.stringify(anleitung('Anleitung.html'))};\n`
          + `export const ANLEITUNG_EN = ${JSON.stringify(anleitung('Anleitung-en.html'))};\n`,
        loader: 'js',
        watchFiles: ['LIZENZ.txt', 'LIZENZ-EN.txt', 'Anleitung.html', 'Anleitung-en.html'].map((n) => join(wurzel, 'app/texte', n)),
      };
    });
  },
};

function fehler(text) {
  console.error('baue-seite: ' + text);
  process.exit(1);
}

const ergebnis = await build({
  entryPoints: [join(wurzel, 'app/src/main.js')],
  bundle: true,
  format: 'iife',
  platform: 'browser',
  target: 'es2022',
  charset: 'utf8',
  legalComments: 'none',
  minify: false,
  write: false,
  logLevel: 'warning',
  plugins: [bedingungen],
});
const skript = ergebnis.outputFiles[0].text;

// The script is inlined: a closing script tag inside it would end the element early.
if (/<\/script/i.test(skript)) fehler('das Skript enthält "</script" und kann nicht eingebettet werden');
// The host replaces the first occurrence of both markers; they must stay in the page's head.
if (skript.includes(MARKE_SPRACHE) || skript.includes(CSP_ZEILE)) fehler('das Skript enthält eine Ersetzungsmarke des Hosts');

const seite = readFileSync(join(wurzel, 'app/page.html'), 'utf8');
const teile = seite.split(MARKE_SKRIPT);
if (teile.length !== 2) fehler('app/page.html muss die Marke ' + MARKE_SKRIPT + ' genau einmal enthalten');
if (!seite.includes(MARKE_SPRACHE)) fehler('app/page.html enthält die Sprachmarke nicht');
if (!seite.includes(CSP_ZEILE)) fehler('app/page.html enthält die Inhaltsrichtlinie nicht');
const html = teile[0] + '<script>\n' + skript + '</script>' + teile[1];

mkdirSync(dirname(ziel), { recursive: true });
const tmp = ziel + '.' + process.pid + '.tmp';
writeFileSync(tmp, html);
renameSync(tmp, ziel);
console.log('baue-seite: ' + ziel + ' (' + Buffer.byteLength(html) + ' Bytes)');
