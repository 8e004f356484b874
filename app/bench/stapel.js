// Benchmark of the batch against the real host, real LibreOffice and real Chromium (not a test):
//  1. eight documents: eight separate soffice calls, the eight dropped together on the conversion
//     tab, and a START run over the same eight in INPUT: seconds per document and the ratio;
//  2. a START run over many invoices (corpus documents with new numbers), once converted by the
//     host and once with their own PDF/A beside them: invoices per minute, the page's own work per
//     invoice (the run's time less the time its requests to the host took), the page's heap.
//   unshare -n bash -c 'ip link set lo up; node app/bench/stapel.js [runden] [anzahl]'
import '../test/eng/umgebung.js';
import { performance } from 'node:perf_hooks';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import * as G from '../test/fixtures/generator.js';
import * as ENG from '../src/eng/index.js';
import { starteHost, WURZEL } from '../e2e/helfer/host.js';
import { chromium } from 'playwright-core';
import { chromiumPfad, neueSeite, zustimmen } from '../e2e/helfer/browser.js';
import { eintrag, pdfaVon, hineinziehen } from '../e2e/ablauf-hilfe.js';
import { BEREIT, stapelRuhig } from '../e2e/stapel-hilfe.js';

const RUNDEN = Number(process.argv[2]) || 3;
const ANZAHL = Number(process.argv[3]) || 100;
const ARBEIT = join(WURZEL, '.cache', 'bench-stapel');
const PROFIL = pathToFileURL(join(WURZEL, '.cache', 'soffice-bench-stapel')).href;
const UMGEBUNG = { LANG: 'de_DE.UTF-8', LC_ALL: 'de_DE.UTF-8' };
const IDS = [...BEREIT.map(([, id]) => id), 'd05-rabatt-spalte'];
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };
const s = (ms) => (ms / 1000).toFixed(2);

// A corpus document under a new invoice number, so that every invoice of a long run is its own.
async function mitNummer(id, i) {
  const e = eintrag(id);
  const roh = await G.erzeuge(e.desc, e.format);
  const dok = e.format === 'ods' ? await ENG.oeffneOds(roh) : e.format === 'xlsx' ? await ENG.oeffneXlsx(roh) : e.format === 'odt' ? await ENG.oeffneOdt(roh) : await ENG.oeffne(roh);
  const nr = ENG.erkenne(dok, {}, null).f.nr.value;
  if (i === 0) return { name: id + '.' + e.format, bytes: Buffer.from(roh) };
  const desc = JSON.parse(JSON.stringify(e.desc).split(nr).join(nr + '-' + i));
  return { name: id + ' ' + i + '.' + e.format, bytes: Buffer.from(await G.erzeuge(desc, e.format)) };
}

function einzelnSoffice(dokumente) {
  rmSync(ARBEIT, { recursive: true, force: true });
  mkdirSync(join(ARBEIT, 'ein'), { recursive: true });
  const zeiten = [];
  for (const d of dokumente) {
    const p = join(ARBEIT, 'ein', d.name);
    writeFileSync(p, d.bytes);
    const t0 = performance.now();
    execFileSync('soffice', ['-env:UserInstallation=' + PROFIL, '--headless', '--invisible', '--nologo', '--nodefault', '--nolockcheck',
      '--norestore', '--nofirststartwizard', '--convert-to', 'pdf', '--outdir', join(ARBEIT, 'aus'), p], { timeout: 300000, stdio: 'ignore' });
    zeiten.push(performance.now() - t0);
  }
  return zeiten.reduce((a, b) => a + b, 0) / dokumente.length;
}

// Every request of the page to the host, with its duration, and the page's heap now and then.
async function messSeite(host, browser) {
  const seite = await neueSeite(browser);
  await seite.addInitScript(() => {
    const fetch0 = window.fetch;
    window.__anfragen = [];
    window.fetch = async (...args) => {
      const t0 = performance.now();
      try { return await fetch0(...args); } finally { window.__anfragen.push({ pfad: String(args[0]), ms: performance.now() - t0 }); }
    };
  });
  await seite.goto(host.basis);
  await zustimmen(seite);
  return seite;
}

async function startLauf(seite, n) {
  await stapelRuhig(seite, 600000);
  // Timed from the click on a START that is ready for every invoice: the pre-check is not part of the run.
  await seite.waitForFunction((k) => document.getElementById('stapelStart').textContent.includes('(' + k + ' Rechnungen)'), n, { timeout: 600000 });
  await seite.evaluate(() => { window.__anfragen.length = 0; });
  const heap = [];
  const t0 = performance.now();
  await seite.click('#stapelStart');
  const uhr = setInterval(() => { seite.evaluate(() => { globalThis.gc?.(); return performance.memory?.usedJSHeapSize ?? 0; }).then((h) => heap.push(h)).catch(() => {}); }, 2000);
  await seite.waitForSelector('#stapelBericht .msg', { timeout: 1800000 });
  clearInterval(uhr);
  const ms = performance.now() - t0;
  const anfragen = await seite.evaluate(() => window.__anfragen);
  const fertig = await seite.evaluate(() => /Lauf: (\d+) von/.exec(document.getElementById('stapelBericht').textContent)?.[1]);
  return { ms, anfragen, heap, fertig: Number(fertig) };
}

// Where a run's time went: each kind of request to the host, and the rest (the page's own work).
function anteile(lauf) {
  const art = (p) => (/api\/pdf\/vorab/.test(p) ? 'vorab' : /api\/pdf\?/.test(p) ? 'pdf' : (/api\/[a-z]+(\/[a-z]+)?/.exec(p) ?? ['sonst'])[0].replace('api/', ''));
  const summe = {};
  for (const a of lauf.anfragen) summe[art(a.pfad)] = (summe[art(a.pfad)] ?? 0) + a.ms;
  const host = Object.values(summe).reduce((x, y) => x + y, 0);
  return Object.entries({ ...summe, seite: lauf.ms - host }).map(([k, v]) => k + ' ' + s(v)).join(', ');
}

async function mitHost(fn) {
  const host = await starteHost({ env: UMGEBUNG });
  // The heap is read after a collection, so what it shows is what the page keeps.
  const browser = await chromium.launch({
    executablePath: chromiumPfad(), headless: true,
    args: ['--disable-gpu', '--no-first-run', '--js-flags=--expose-gc', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  });
  try {
    return await fn(host, browser);
  } finally {
    await browser.close();
    await host.stop();
  }
}

// ---------------------------------------------------------------- 1. eight documents
const acht = [];
for (const id of IDS) acht.push(await mitNummer(id, 0));
const zeilen = { einzeln: [], gezogen: [], start: [] };
for (let r = 0; r < RUNDEN; r++) {
  zeilen.einzeln.push(einzelnSoffice(acht));
  await mitHost(async (host, browser) => {
    const seite = await messSeite(host, browser);
    // Dropped together: until every card has settled.
    const t0 = performance.now();
    await hineinziehen(seite, acht);
    await seite.waitForFunction((n) => {
      const k = [...document.querySelectorAll('#ergebnisse .auftrag')];
      return k.length >= n && k.every((el) => el.querySelector('.msg') && !el.textContent.includes('⏳'));
    }, acht.length, { timeout: 300000 });
    zeilen.gezogen.push((performance.now() - t0) / acht.length);
    const input = join(host.ablage, 'INPUT');
    mkdirSync(input, { recursive: true });
    for (const d of acht) writeFileSync(join(input, d.name), d.bytes);
    const lauf = await startLauf(seite, acht.length);
    if (lauf.fertig !== acht.length) throw new Error('START hat nur ' + lauf.fertig + ' von ' + acht.length + ' verarbeitet.');
    zeilen.start.push(lauf.ms / acht.length);
    zeilen.teile = anteile(lauf);
  });
}
const einzeln = median(zeilen.einzeln);
console.log('8 Dokumente, Median aus ' + RUNDEN + ' Runden, Sekunden je Dokument:');
console.log('  8 einzelne soffice-Aufrufe   ' + s(einzeln));
console.log('  8 zusammen hineingezogen     ' + s(median(zeilen.gezogen)) + '  (Verhältnis ' + (median(zeilen.gezogen) / einzeln).toFixed(2) + ', bis die Karten fertig sind)');
console.log('  START über dieselben 8        ' + s(median(zeilen.start)) + '  (Verhältnis ' + (median(zeilen.start) / einzeln).toFixed(2) + ', alles abgelegt mit Berichten)');
console.log('  Anteile des letzten START (s): ' + zeilen.teile);

// ---------------------------------------------------------------- 2. a long run
const viele = [];
for (let i = 0; i < ANZAHL; i++) viele.push(await mitNummer(IDS[i % IDS.length], Math.floor(i / IDS.length) + 1));
const pdfs = pdfaVon(viele);
for (const mitPdf of [false, true]) {
  await mitHost(async (host, browser) => {
    const input = join(host.ablage, 'INPUT');
    mkdirSync(input, { recursive: true });
    for (const d of viele) {
      writeFileSync(join(input, d.name), d.bytes);
      if (mitPdf) writeFileSync(join(input, d.name.replace(/\.[^.]+$/, '.pdf')), pdfs.get(d.name));
    }
    const seite = await messSeite(host, browser);
    const lauf = await startLauf(seite, viele.length);
    const host_ms = lauf.anfragen.reduce((a, x) => a + x.ms, 0);
    const pdf_ms = lauf.anfragen.filter((x) => /api\/pdf\?/.test(x.pfad)).reduce((a, x) => a + x.ms, 0);
    const mb = (b) => (b / 1048576).toFixed(1);
    const h = lauf.heap.filter((x) => x > 0);
    console.log(`\nSTART über ${ANZAHL} Rechnungen ${mitPdf ? 'mit beigelegter PDF/A' : 'mit Umwandlung durch den Host'}: ${lauf.fertig} fertig`);
    console.log(`  ${(lauf.fertig / (lauf.ms / 60000)).toFixed(1)} Rechnungen/min (${s(lauf.ms)} s), davon Umwandlung ${s(pdf_ms)} s`);
    console.log(`  Arbeit der Seite ${((lauf.ms - host_ms) / lauf.fertig).toFixed(0)} ms je Rechnung (Laufzeit ohne die Anfragen an den Host)`);
    if (h.length) console.log(`  Heap der Seite: erst ${mb(h[0])} MB, Ende ${mb(h[h.length - 1])} MB, höchstens ${mb(Math.max(...h))} MB (${h.length} Proben)`);
    console.log(`  OUTPUT: ${readdirSync(join(host.ablage, 'OUTPUT')).length} Einträge`);
  });
}
