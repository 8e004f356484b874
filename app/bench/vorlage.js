// Benchmark of templates: learning a template from a corpus sample, and filling it with
// 10 and with 200 positions (the whole call: open, compute, fill, write back, zip).
//   node app/bench/vorlage.js
// Budget: filling stays linear in the positions and under 100 ms for 200 positions, measured
// in Chromium with the platform's own XML parser and serializer (the web view's engine); the
// node figures (DOM from xmldom, many times heavier) are shown for comparison.
import '../test/eng/umgebung.js';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import * as ENG from '../src/eng/index.js';
import * as G from '../test/fixtures/generator.js';
import { KORPUS } from '../test/fixtures/korpus.js';

const RUNDEN = Number(process.env.RUNDEN ?? 15);
const median = (z) => z.slice().sort((a, b) => a - b)[Math.floor(z.length / 2)];
const STAMM = { firma: 'Bench GmbH', strasse: 'Weg 1', plz: '10115', ort: 'Berlin', land: 'DE', stnr: '11/111/11111', iban: 'DE02120300000000202051' };

function rechnung(n) {
  return {
    typ: '380', nr: 'B-' + n, datum: '2027-01-15', faellig: '2027-01-29', von: '2027-01-01', bis: '2027-01-14', kdnr: 'K-1',
    empfaengerTyp: 'inland', format: 'zugferd', hinweise: 'Danke.',
    kunde: { name: 'Kunde AG', strasse: 'Allee 5', plz: '80331', ort: 'München', land: 'DE' },
    positionen: Array.from({ length: n }, (_, k) => ({ menge: String(1 + (k % 7)), einheit: 'Std.', bezeichnung: 'Leistung ' + (k + 1), preis: String(40 + k), ust: k % 3 ? 19 : 7 })),
  };
}

async function messe(fn) {
  const zeiten = [];
  for (let k = 0; k < RUNDEN; k++) { const t0 = performance.now(); await fn(); zeiten.push(performance.now() - t0); }
  return median(zeiten);
}

const MUSTER = ['d01-freiberufler-stunden', 'd02-handwerker-material-lohn', 'd03-englisch-item'];

// One sample: learning, filling with 10 and with 200 positions; medians in ms.
async function messeMuster(ENGx, muster, rechnungVon, messen) {
  const lernen = await messen(() => ENGx.vorlageErzeugen(muster, STAMM, {}));
  const { tpl, profil } = await ENGx.vorlageErzeugen(muster, STAMM, {});
  const f = {};
  for (const n of [10, 50, 100, 200]) {
    const inv = rechnungVon(n);
    f[n] = await messen(() => ENGx.befuelle(tpl, profil, inv, STAMM));
  }
  return { lernen, f10: f[10], f50: f[50], f100: f[100], f200: f[200] };
}

async function imBrowser(muster) {
  const { build } = await import('esbuild');
  const { starteBrowser } = await import('../e2e/helfer/browser.js');
  const skript = (await build({ entryPoints: [fileURLToPath(new URL('../src/eng/index.js', import.meta.url))], bundle: true, format: 'iife', globalName: 'ENG', write: false })).outputFiles[0].text;
  const browser = await starteBrowser();
  try {
    const seite = await (await browser.newContext()).newPage();
    await seite.route('http://messung.invalid/**', (r) => r.fulfill(new URL(r.request().url()).pathname === '/eng.js'
      ? { body: skript, contentType: 'text/javascript' } : { body: '<!doctype html><meta charset="utf-8"><title>Messung</title>', contentType: 'text/html' }));
    await seite.goto('http://messung.invalid/');
    await seite.addScriptTag({ url: 'http://messung.invalid/eng.js' });
    const aus = [];
    for (const [id, bytes] of muster) {
      const r = await seite.evaluate(async ({ b64, stamm, runden, rechnungQuelle, messeQuelle }) => {
        const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        const rechnungVon = new Function('return ' + rechnungQuelle)();
        const messeMuster = new Function('STAMM', 'return ' + messeQuelle)(stamm);
        const messen = async (fn) => {
          const z = [];
          for (let k = 0; k < runden; k++) { const t0 = performance.now(); await fn(); z.push(performance.now() - t0); }
          return z.sort((a, b) => a - b)[Math.floor(z.length / 2)];
        };
        return messeMuster(ENG, bytes, rechnungVon, messen);
      }, { b64: Buffer.from(bytes).toString('base64'), stamm: STAMM, runden: RUNDEN, rechnungQuelle: rechnung.toString(), messeQuelle: messeMuster.toString() });
      aus.push({ id, ...r });
    }
    return aus;
  } finally {
    await browser.close();
  }
}

// per position between 10 and 100, and between 100 and 200: about equal when filling is linear
const zeile = (id, r) => ({
  id, lernenMs: +r.lernen.toFixed(1), f10: +r.f10.toFixed(1), f50: +r.f50.toFixed(1), f100: +r.f100.toFixed(1), f200: +r.f200.toFixed(1),
  msJePos10bis100: +((r.f100 - r.f10) / 90).toFixed(3), msJePos100bis200: +((r.f200 - r.f100) / 100).toFixed(3),
});
const muster = [];
for (const id of MUSTER) muster.push([id, await G.erzeuge(KORPUS.find((e) => e.id === id).desc, 'docx')]);
const knoten = [];
for (const [id, bytes] of muster) knoten.push(zeile(id, await messeMuster(ENG, bytes, rechnung, messe)));
console.log('node (DOM aus xmldom, nur zum Vergleich):');
console.table(knoten);
const chromium = (await imBrowser(muster)).map((r) => zeile(r.id, r));
console.log('Chromium (Maßstab):');
console.table(chromium);
// linear: the second half costs per position at most twice the average over the whole range (timing noise allowed)
const schlecht = chromium.filter((a) => a.f200 >= 100 || a.msJePos100bis200 > 2 * Math.max((a.f200 - a.f10) / 190, 0.05));
console.log(schlecht.length ? 'ÜBER DEM BUDGET: ' + schlecht.map((a) => a.id).join(', ') : 'Budget eingehalten: 200 Positionen unter 100 ms, linear (Chromium).');
process.exitCode = schlecht.length ? 1 : 0;
