// ZIP bombs: a 2 to 4 MB office file whose parsed part inflates to gigabytes while the
// directory declares a few KB, and a small one whose parsed parts are each just under the
// cap for one part but together over the cap for all. Refused with the German sentence in under a second, and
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

const FAELLE = ['docx', 'docx-kopf', 'xlsx', 'xlsx-zeichnung', 'odt', 'ods', 'docx-viele'];

test('node: jede Bombe wird in unter einer Sekunde abgelehnt, der Prozess bleibt unter 300 MB', (t) => {
  for (const mb of [2048, 4000]) {
    for (const fall of FAELLE) {
      if (fall === 'docx-viele' && mb !== 2048) continue;
      const r = spawnSync(process.execPath, [KIND, String(mb), fall], { encoding: 'utf8', timeout: 60000 });
      assert.equal(r.status, 0, r.stderr);
      const { faelle: [f], spitzeMB } = JSON.parse(r.stdout);
      const meldung = fall === 'docx-viele' ? 'Die ZIP-Datei ist entpackt größer als 48 MB – so groß ist keine Rechnung.' : MELDUNG(f.teil);
      assert.equal(f.meldung, meldung, `${mb} MB ${fall}`);
      // The work itself in processor time: other tests and programs on the machine lengthen the
      // wall time of a child process, not the processor time it needs. The wall time only must
      // show no hang; the page is held to wall time below.
      assert.ok(f.cpuMs < GRENZE_MS, `${mb} MB ${fall}: ${f.cpuMs} ms Prozessorzeit`);
      assert.ok(f.ms < 3 * GRENZE_MS, `${mb} MB ${fall}: ${f.ms} ms`);
      assert.ok(spitzeMB < GRENZE_MB, `${mb} MB ${fall}: Spitze ${spitzeMB} MB`);
      t.diagnostic(`node, ${fall === 'docx-viele' ? 'vier Teile je 30 MB' : mb + ' MB'} ${fall}: ${f.ms} ms (Prozessor ${f.cpuMs} ms), Spitze ${spitzeMB} MB`);
    }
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
  const knapp = await G.nullenBombe(30);
  const bomben = {
    // document.xml inflates to 2 GB
    'einzeln.docx': G.teile({ inhalt: ['Rechnung Nr. 1'] }, 'docx').map((d) => (d.name === 'word/document.xml' ? { name: d.name, roh, groesse: 4096 } : d)),
    // three headers and a footer of 30 MB each: every one under the cap for a part, together over the cap for all
    'viele.docx': G.teile({ inhalt: ['Rechnung Nr. 1'], koepfe: [['1'], ['2'], ['3']], fuesse: [['4']] }, 'docx')
      .map((d) => (/^word\/(header|footer)\d\.xml$/.test(d.name) ? { name: d.name, roh: knapp, groesse: 4096 } : d)),
  };
  const dateien = Object.fromEntries(Object.entries(bomben).map(([n, teile]) => [n, Buffer.from(G.packeRoh(teile))]));
  const erwartet = {
    'einzeln.docx': MELDUNG('word/document.xml'),
    'viele.docx': 'Die ZIP-Datei ist entpackt größer als 48 MB – so groß ist keine Rechnung.',
  };
  // one browser per file: the renderer's peak is then that file's
  for (const [name, meldung] of Object.entries(erwartet)) {
    const browser = await starteBrowser();
    try {
      const seite = await neueSeite(browser);
      // the file comes in as the page gets a dropped file: bytes, not a text to decode
      await seite.route('http://tarvelo.test/**', (route) => (route.request().url().endsWith('.docx')
        ? route.fulfill({ body: dateien[name], contentType: 'application/octet-stream' })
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
        const m = await ENG.oeffne(bytes).then(() => null, (f) => f.message);
        return { meldung: m, ms: performance.now() - t0, groesse: bytes.length };
      });
      assert.equal(ergebnis.groesse, dateien[name].length);
      assert.equal(ergebnis.meldung, meldung, name);
      // the page's answer, as the user waits for it (about a fifth of the limit on an idle machine)
      assert.ok(ergebnis.ms < GRENZE_MS, `${name}: ${Math.round(ergebnis.ms)} ms`);
      const spitze = Math.max(...rendererSpitzen(renderer));
      assert.ok(spitze > 0 && spitze < GRENZE_MB, `${name}: Renderer-Spitze ${spitze} MB`);
      t.diagnostic(`Chromium, ${name}: ${Math.round(ergebnis.ms)} ms, Renderer-Spitze ${spitze} MB`);
      assert.deepEqual(seite.fehler, []);
    } finally {
      await browser.close();
    }
  }
});
