// ZIP bombs: a 2 to 4 MB office file whose parsed part inflates to gigabytes while the
// directory declares a few KB. Refused with the German sentence in under a second, and
// the memory of the process (node) or of the page (Chromium's renderer) stays under 300 MB.
// The bombs are made by the test, never kept as files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import * as G from '../fixtures/generator.js';
import { starteBrowser, neueSeite } from '../../e2e/helfer/browser.js';

const KIND = fileURLToPath(new URL('./bombe-kind.js', import.meta.url));
const MELDUNG = (teil) => `ZIP-Eintrag „${teil}“ ist entpackt größer als 32 MB – so groß ist keine Rechnung.`;
const GRENZE_MB = 300;
const GRENZE_MS = 1000;

test('node: jede Bombe wird in unter einer Sekunde abgelehnt, der Prozess bleibt unter 300 MB', (t) => {
  for (const mb of [2048, 4000]) {
    const r = spawnSync(process.execPath, [KIND, String(mb)], { encoding: 'utf8', timeout: 60000 });
    assert.equal(r.status, 0, r.stderr);
    const aus = JSON.parse(r.stdout);
    for (const f of aus.faelle) {
      assert.equal(f.meldung, MELDUNG(f.teil), `${mb} MB ${f.fall}`);
      assert.ok(f.ms < GRENZE_MS, `${mb} MB ${f.fall}: ${f.ms} ms`);
    }
    assert.ok(aus.spitzeMB < GRENZE_MB, `${mb} MB: Spitze ${aus.spitzeMB} MB`);
    t.diagnostic(`node, ${mb} MB: ${aus.faelle.map((f) => `${f.fall} ${f.ms} ms`).join(', ')}; Spitze ${aus.spitzeMB} MB`);
  }
});

// Peak resident memory (VmHWM) of the browser's renderer processes, in MB.
function rendererSpitzen(pids) {
  return pids.map((pid) => {
    try { return Math.round(Number(/VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024); } catch { return 0; }
  });
}

test('Chromium: die Seite lehnt die Bombe in unter einer Sekunde ab und bleibt unter 300 MB', async (t) => {
  const r = await build({
    entryPoints: [fileURLToPath(new URL('../../src/eng/index.js', import.meta.url))],
    bundle: true, format: 'iife', globalName: 'ENG', write: false, target: 'es2022',
  });
  const roh = await G.nullenBombe(2048);
  const teile = G.teile({ inhalt: ['Rechnung Nr. 1'] }, 'docx').map((d) => (d.name === 'word/document.xml' ? { name: d.name, roh, groesse: 4096 } : d));
  const bombe = Buffer.from(G.packeRoh(teile));
  const browser = await starteBrowser();
  try {
    const seite = await neueSeite(browser);
    // the file comes in as the page gets a dropped file: bytes, not a text to decode
    await seite.route('http://tarvelo.test/**', (route) => (route.request().url().endsWith('.docx')
      ? route.fulfill({ body: bombe, contentType: 'application/octet-stream' })
      : route.fulfill({ body: '<!doctype html><meta charset="utf-8"><title>Bombe</title>', contentType: 'text/html' })));
    await seite.goto('http://tarvelo.test/');
    await seite.addScriptTag({ content: r.outputFiles[0].text });
    const cdp = await browser.newBrowserCDPSession();
    const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
    const renderer = processInfo.filter((p) => p.type === 'renderer').map((p) => p.id);
    assert.ok(renderer.length > 0, 'kein Renderer gefunden');
    const ergebnis = await seite.evaluate(async () => {
      const bytes = new Uint8Array(await (await fetch('/rechnung.docx')).arrayBuffer());
      const t0 = performance.now();
      const meldung = await ENG.oeffne(bytes).then(() => null, (f) => f.message);
      return { meldung, ms: performance.now() - t0, groesse: bytes.length };
    });
    assert.equal(ergebnis.groesse, bombe.length);
    assert.equal(ergebnis.meldung, MELDUNG('word/document.xml'));
    assert.ok(ergebnis.ms < GRENZE_MS, `${Math.round(ergebnis.ms)} ms`);
    const spitze = Math.max(...rendererSpitzen(renderer));
    t.diagnostic(`Chromium: ${Math.round(ergebnis.ms)} ms, Renderer-Spitze ${spitze} MB`);
    assert.ok(spitze > 0 && spitze < GRENZE_MB, `Renderer-Spitze ${spitze} MB`);
    assert.deepEqual(seite.fehler, []);
  } finally {
    await browser.close();
  }
});
