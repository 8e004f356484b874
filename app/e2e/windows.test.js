// Tarvelo.exe, cross-built for Windows, under Wine in a fresh prefix: the dry run, the host's
// start, page, consent, filing without overwriting, unsafe names, the end; the own window
// without a WebView2 runtime falls back with its log line; and the Windows unit tests.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir, userInfo } from 'node:os';
import { join } from 'node:path';
import { starteHost, WURZEL } from './helfer/host.js';

const EXE = join(WURZEL, 'build-win', 'Tarvelo.exe');
const TESTS = join(WURZEL, 'build-win', 'tarvelo_tests_win.exe');
let prefix;
let wineEnv;

// A path of this machine as Wine's programs see it (drive Z: is the root).
const winPfad = (p) => 'Z:' + p.replace(/\//g, '\\');
const datenOrdner = () => join(prefix, 'drive_c', 'users', userInfo().username, 'AppData', 'Local', 'Tarvelo');

before(() => {
  if (!existsSync(EXE) || !existsSync(TESTS)) throw new Error('build-win fehlt: zuerst "make windows" ausführen.');
  prefix = mkdtempSync(join(tmpdir(), 'tarvelo-wine-'));
  wineEnv = { ...process.env, WINEPREFIX: prefix, WINEDEBUG: '-all', WINEDLLOVERRIDES: 'mscoree,mshtml=' };
  // The prefix is made once; every later start takes seconds less.
  execFileSync('wineboot', ['-i'], { env: wineEnv, stdio: 'ignore', timeout: 180000 });
});

after(() => {
  spawnSync('wineserver', ['-k'], { env: wineEnv, stdio: 'ignore', timeout: 30000 });
  if (prefix) rmSync(prefix, { recursive: true, force: true });
});

const wineHost = (env = {}) => starteHost({
  befehl: ['wine', EXE], datenOrdner: datenOrdner(), pfadFuer: winPfad, startFrist: 90000,
  env: { WINEPREFIX: prefix, WINEDEBUG: '-all', WINEDLLOVERRIDES: 'mscoree,mshtml=', ...env },
});

test('the dry run prints its three lines with the data folder under Wine’s LOCALAPPDATA', () => {
  const r = spawnSync('wine', [EXE, '--trocken'], { env: wineEnv, encoding: 'utf8', timeout: 120000 });
  assert.equal(r.status, 0, r.stderr);
  const zeilen = r.stdout.replace(/\r/g, '').trim().split('\n');
  assert.equal(zeilen.length, 3, r.stdout);
  assert.match(zeilen[0], /^Daten: +C:\\users\\[^\\]+\\AppData\\Local\\Tarvelo$/);
  assert.match(zeilen[1], /^Browser:/);
  assert.match(zeilen[2], /^Aufruf: +--app=http:\/\/127\.0\.0\.1:47019\/<token>\/ /);
});

test('the host serves, asks for consent, files without overwriting, refuses unsafe names and ends on request', async () => {
  const host = await wineHost();
  try {
    assert.ok(existsSync(join(host.daten, 'sitzung.txt')));
    const seite = await host.anfrage('');
    assert.equal(seite.status, 200);
    assert.ok(seite.text.includes("connect-src 'self'"));
    const eigen = { Origin: 'http://127.0.0.1:47019', 'Content-Type': 'application/json' };
    const b = (await host.anfrage('api/bedingungen', { headers: eigen })).json();
    const ja = await host.anfrage('api/zustimmung', { method: 'POST', headers: eigen, body: JSON.stringify({ haken: true, hash: b.hash, sprache: 'de' }) });
    assert.equal(ja.status, 200, ja.text);

    const ablegen = (name, inhalt) => host.anfrage('api/ausgang?name=' + encodeURIComponent(name),
      { method: 'POST', headers: { ...eigen, 'Content-Type': 'application/octet-stream' }, body: inhalt });
    const erst = await ablegen('Rückgabe 1.pdf', '%PDF-1.7 erste');
    assert.equal(erst.status, 200, erst.text);
    const zweit = await ablegen('Rückgabe 1.pdf', '%PDF-1.7 zweite');
    assert.equal(zweit.status, 409, zweit.text);
    const output = join(host.ablage, 'OUTPUT');
    assert.deepEqual(readdirSync(output).filter((n) => n.endsWith('.pdf')), ['Rückgabe 1.pdf']);
    assert.equal(readFileSync(join(output, 'Rückgabe 1.pdf'), 'utf8'), '%PDF-1.7 erste');
    for (const name of ['CON.pdf', 'lpt1.pdf', 'a:b.pdf', '..\\x.pdf']) {
      const r = await ablegen(name, 'x');
      assert.equal(r.status, 400, name + ': ' + r.text);
    }
    const ende = await host.anfrage('api/ende', { method: 'POST', headers: eigen });
    assert.equal(ende.status, 204);
    const { code } = await Promise.race([host.beendet, new Promise((r) => setTimeout(() => r({ code: 'läuft noch' }), 20000))]);
    assert.equal(code, 0);
    assert.match(host.log(), /Beendet/);
  } finally {
    await host.stop();
  }
});

test('without a WebView2 runtime the own window gives way to the browser window, with its log line', async () => {
  const host = await wineHost({ KARVO_KEIN_BROWSER: '' });
  try {
    const bis = Date.now() + 30000;
    while (!/Eigenes Fenster nicht möglich/.test(host.log()) && Date.now() < bis) await new Promise((r) => setTimeout(r, 200));
    assert.match(host.log(), /Eigenes Fenster nicht möglich: WebView2-Laufzeit nicht gefunden – Edge-Fenster wird verwendet/);
    assert.equal((await host.anfrage('api/ende', { method: 'POST', headers: { Origin: 'http://127.0.0.1:47019' } })).status, 204);
    const { code } = await Promise.race([host.beendet, new Promise((r) => setTimeout(() => r({ code: 'läuft noch' }), 20000))]);
    assert.equal(code, 0);
  } finally {
    await host.stop();
  }
});

test('the Windows unit tests: filing, processes and the COM marshalling', () => {
  const r = spawnSync('wine', [TESTS, '--gtest_brief=1'], { env: wineEnv, encoding: 'utf8', timeout: 300000, maxBuffer: 16 << 20 });
  assert.equal(r.status, 0, (r.stdout + r.stderr).slice(-4000));
  assert.match(r.stdout, /\[ {2}PASSED {2}\] \d+ tests?\./);
});

test('the release ZIP holds the program, the readmes, the terms, the manuals and the samples', () => {
  const ziel = join(mkdtempSync(join(tmpdir(), 'tarvelo-release-')), 'Tarvelo.zip');
  try {
    execFileSync(process.execPath, [join(WURZEL, 'tools', 'release.mjs'), ziel], { stdio: 'ignore' });
    const liste = execFileSync('unzip', ['-Z1', ziel], { encoding: 'utf8' }).trim().split('\n');
    for (const n of ['Tarvelo/Tarvelo.exe', 'Tarvelo/LIESMICH.txt', 'Tarvelo/README.txt', 'Tarvelo/LIZENZ.txt', 'Tarvelo/LIZENZ-EN.txt',
      'Tarvelo/Anleitung.html', 'Tarvelo/Beispiel/Musterrechnung_2026-0042.docx', 'Tarvelo/Beispiel/Musterrechnung_2026-0046.xlsx'])
      assert.ok(liste.includes(n), n + ' fehlt: ' + liste.join(', '));
    const exe = execFileSync('unzip', ['-p', ziel, 'Tarvelo/Tarvelo.exe'], { maxBuffer: 64 << 20 });
    assert.ok(exe.equals(readFileSync(EXE)), 'the packed program is the built one');
  } finally {
    rmSync(join(ziel, '..'), { recursive: true, force: true });
  }
});
