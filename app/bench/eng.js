// Benchmark of document reading: open + model (sammle/xlsxModell) + notation + positions
// table and totals, per corpus invoice; and a 50 MB workbook with repeat bombs.
//   node app/bench/eng.js            all
//   node app/bench/eng.js --bombe F  read only the workbook F (the run above starts this in a child)
// Budgets: median under 30 ms per typical invoice; the large workbook under 2 s and 200 MB in
// the web view's engine (Chromium; the renderer's peak above its level before the file).
import '../test/eng/umgebung.js';
import { performance } from 'node:perf_hooks';
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync, mkdtempSync, rmSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as ENG from '../src/eng/index.js';
import * as G from '../test/fixtures/generator.js';
import { KORPUS } from '../test/fixtures/korpus.js';

const LESER = { docx: ENG.oeffne, odt: ENG.oeffneOdt, xlsx: ENG.oeffneXlsx, ods: ENG.oeffneOds };
const RUNDEN = Number(process.env.RUNDEN ?? 25);

async function einmal(bytes, format, blatt) {
  const dok = await LESER[format](bytes);
  const m = dok.typ === 'xlsx' ? ENG.xlsxModell(dok, blatt ?? 0) : ENG.sammle(dok);
  ENG.formateErkennen(m.items.map((i) => i.text).join('\n'));
  return ENG.leseTabelle(m, null);
}

const median = (z) => z.slice().sort((a, b) => a - b)[Math.floor(z.length / 2)];

// A 50 MB workbook as users have them: the invoice sheet, a data sheet of 5000 rows, rows and
// columns repeated to the end of the sheet every 100 rows, and 50 MB of pictures.
async function grosseMappe() {
  let zeilen = '';
  let s = 12345;
  const wort = () => { s = (s * 1103515245 + 12345) >>> 0; return s.toString(36); };
  for (let r = 0; r < 5000; r++) {
    zeilen += '<table:table-row>';
    for (let c = 0; c < 6; c++) zeilen += `<table:table-cell office:value-type="string"><text:p>${wort()} ${wort()}</text:p></table:table-cell>`;
    zeilen += '<table:table-cell table:number-columns-repeated="16378"/></table:table-row>';
    if (r % 100 === 0) zeilen += '<table:table-row table:number-rows-repeated="1048000"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>';
  }
  const rechnung = KORPUS.find((e) => e.format === 'ods');
  const teile = G.teile(rechnung.desc, 'ods');
  const content = teile.find((t) => t.name === 'content.xml');
  content.text = content.text.replace('</office:spreadsheet>', `<table:table table:name="Daten">${zeilen}</table:table></office:spreadsheet>`);
  const bild = new Uint8Array(50 * 1024 * 1024);
  for (let i = 0; i < bild.length; i += 4) { s = (s * 1103515245 + 12345) >>> 0; bild[i] = s & 255; bild[i + 1] = (s >> 8) & 255; bild[i + 2] = (s >> 16) & 255; bild[i + 3] = s >>> 24; }
  teile.push({ name: 'Pictures/foto.png', data: bild, store: true });
  return { bytes: await G.packe(teile), xmlGroesse: content.text.length };
}

async function bombe(pfad) {
  const bytes = readFileSync(pfad);
  const t0 = performance.now();
  let fehler = null;
  try { await einmal(bytes, 'ods', 0); } catch (f) { fehler = f.message; }
  const ms = performance.now() - t0;
  const mb = process.resourceUsage().maxRSS / 1024;
  console.log(JSON.stringify({ ms, mb, datei: bytes.length, fehler }));
}

const arg = process.argv.indexOf('--bombe');
if (arg > 0 && process.argv[arg + 1]) {
  await bombe(process.argv[arg + 1]);
} else {
  let ueber = false;
  console.log('Rechnung'.padEnd(40), 'Median ms');
  const alle = [];
  for (const e of KORPUS) {
    const bytes = await G.erzeuge(e.desc, e.format);
    for (let i = 0; i < 5; i++) await einmal(bytes, e.format, e.blatt);
    const zeiten = [];
    for (let i = 0; i < RUNDEN; i++) {
      const t0 = performance.now();
      await einmal(bytes, e.format, e.blatt);
      zeiten.push(performance.now() - t0);
    }
    const m = median(zeiten);
    alle.push(m);
    if (m >= 30) ueber = true;
    console.log(e.id.padEnd(40), m.toFixed(2), m < 30 ? '' : '  über 30 ms');
  }
  console.log('Median über alle'.padEnd(40), median(alle).toFixed(2), '(Budget 30 ms)');
  // the large workbook is read in a child process of its own, so its peak memory is the reader's
  const { bytes, xmlGroesse } = await grosseMappe();
  const ordner = mkdtempSync(join(tmpdir(), 'tarvelo-bench-'));
  const pfad = join(ordner, 'gross.ods');
  writeFileSync(pfad, bytes);
  const kind = spawnSync(process.execPath, [fileURLToPath(import.meta.url), '--bombe', pfad], { encoding: 'utf8' });
  rmSync(ordner, { recursive: true, force: true });
  if (kind.status !== 0) throw new Error('Messung der großen Mappe fehlgeschlagen: ' + kind.stderr);
  const b = { ...JSON.parse(kind.stdout.trim().split('\n').pop()), xml: xmlGroesse };
  // under node the DOM comes from xmldom, far heavier than the web view's: shown for comparison
  console.log(`Große Mappe (node, xmldom): Datei ${(b.datei / 1e6).toFixed(1)} MB, content.xml ${(b.xml / 1e6).toFixed(1)} MB: ${b.ms.toFixed(0)} ms, Prozess höchstens ${b.mb.toFixed(0)} MB${b.fehler ? ', Ergebnis: ' + b.fehler : ''}`);
  if (b.fehler) ueber = true;
  try {
    const c = await imBrowser(bytes);
    const ok = c.ms < 2000 && c.mb < 200 && !c.fehler;
    if (!ok || c.korpus >= 30) ueber = true;
    console.log(ok ? 'Große Mappe im Budget (2 s, 200 MB, gemessen in Chromium).' : '  Große Mappe über Budget (2 s, 200 MB)');
  } catch (f) {
    console.log('Chromium-Messung nicht möglich:', f.message);
    if (b.ms >= 2000 || b.mb >= 200) ueber = true;
  }
  process.exitCode = ueber ? 1 : 0;
}

// The same in Chromium, with the platform's own XML parser: time in the page, peak memory of
// the page's renderer process (VmHWM).
async function imBrowser(gross) {
  const { build } = await import('esbuild');
  const { starteBrowser } = await import('../e2e/helfer/browser.js');
  const skript = (await build({ entryPoints: [fileURLToPath(new URL('../src/eng/index.js', import.meta.url))], bundle: true, format: 'iife', globalName: 'ENG', write: false })).outputFiles[0].text;
  const browser = await starteBrowser();
  try {
    const seite = await (await browser.newContext()).newPage();
    const dateien = new Map([['/', { body: '<!doctype html><meta charset="utf-8"><title>Messung</title>', contentType: 'text/html' }],
      ['/eng.js', { body: skript, contentType: 'text/javascript' }], ['/gross.ods', { body: Buffer.from(gross), contentType: 'application/octet-stream' }]]);
    for (const e of KORPUS) dateien.set('/' + e.id, { body: Buffer.from(await G.erzeuge(e.desc, e.format)), contentType: 'application/octet-stream' });
    await seite.route('http://messung.invalid/**', (r) => r.fulfill(dateien.get(new URL(r.request().url()).pathname) ?? { status: 404 }));
    await seite.goto('http://messung.invalid/');
    await seite.addScriptTag({ url: 'http://messung.invalid/eng.js' });
    const renderer = () => {
      const kinder = new Map();
      for (const pid of readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
        try { kinder.set(pid, readFileSync(`/proc/${pid}/cmdline`, 'utf8')); } catch { /* gone */ }
      }
      return [...kinder].filter(([, c]) => c.includes('--type=renderer')).map(([pid]) => pid);
    };
    const spitze = () => Math.max(0, ...renderer().map((pid) => {
      try { return Number(/VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024; } catch { return 0; }
    }));
    const lies = (args) => seite.evaluate(async ({ name, format, blatt, runden }) => {
      const b = new Uint8Array(await (await fetch('/' + name)).arrayBuffer());
      const leser = { docx: ENG.oeffne, odt: ENG.oeffneOdt, xlsx: ENG.oeffneXlsx, ods: ENG.oeffneOds }[format];
      const zeiten = [];
      let fehler = null;
      for (let i = 0; i < runden; i++) {
        const t0 = performance.now();
        try {
          const dok = await leser(b);
          const m = dok.typ === 'xlsx' ? ENG.xlsxModell(dok, blatt) : ENG.sammle(dok);
          ENG.formateErkennen(m.items.map((x) => x.text).join('\n'));
          ENG.leseTabelle(m, null);
        } catch (f) { fehler = f.message; }
        zeiten.push(performance.now() - t0);
      }
      zeiten.sort((x, y) => x - y);
      return { ms: zeiten[Math.floor(zeiten.length / 2)], fehler };
    }, args);
    const med = [];
    for (const e of KORPUS) med.push((await lies({ name: e.id, format: e.format, blatt: e.blatt ?? 0, runden: 15 })).ms);
    console.log('Chromium: Median über den Korpus', median(med).toFixed(2), 'ms');
    const vorher = spitze();
    const g = await lies({ name: 'gross.ods', format: 'ods', blatt: 0, runden: 1 });
    const nachher = spitze();
    console.log(`Chromium: große Mappe ${g.ms.toFixed(0)} ms, Renderer-Spitze ${nachher.toFixed(0)} MB, davon ${(nachher - vorher).toFixed(0)} MB für Laden und Lesen der Datei${g.fehler ? ', Ergebnis: ' + g.fehler : ''}`);
    return { ms: g.ms, mb: nachher - vorher, fehler: g.fehler, korpus: median(med) };
  } finally {
    await browser.close();
  }
}
