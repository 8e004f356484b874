// The page build: one file, the markers the host replaces, the embedded terms copies.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const WURZEL = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const CSP = "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data: blob:; connect-src 'none'; form-action 'none'; base-uri 'none'";
let html;
let zweites;

before(() => {
  const d = mkdtempSync(join(tmpdir(), 'tarvelo-seite-'));
  try {
    for (const n of ['a.html', 'b.html']) execFileSync(process.execPath, [join(WURZEL, 'tools/baue-seite.mjs'), join(d, n)], { stdio: 'pipe' });
    html = readFileSync(join(d, 'a.html'), 'utf8');
    zweites = readFileSync(join(d, 'b.html'), 'utf8');
  } finally {
    rmSync(d, { recursive: true, force: true });
  }
});

const zaehle = (t, s) => t.split(s).length - 1;

test('the build is deterministic and inlines exactly one script bundle', () => {
  assert.equal(html, zweites);
  assert.equal(zaehle(html, '<!--SKRIPT-->'), 0);
  // the language marker's small script plus the bundle
  assert.equal(zaehle(html, '</script>'), 2);
});

test('the policy and the language marker stand in the head, first, for the host to replace', () => {
  const kopf = html.slice(0, html.indexOf('</head>'));
  assert.ok(kopf.includes('<meta http-equiv="Content-Security-Policy" content="' + CSP + '">'));
  assert.equal(zaehle(html, "connect-src 'none'"), 1);
  assert.equal(zaehle(html, "/*SYS_SPRACHE*/''"), 1);
  assert.ok(kopf.includes("var KVX_SYS = /*SYS_SPRACHE*/'';"));
  assert.ok(kopf.includes('<meta name="referrer" content="no-referrer">'));
  assert.match(kopf, /<link rel="icon" type="image\/png" href="data:image\/png;base64,/);
});

test('the page carries both terms texts as the host normalises them (line feeds, no mark)', () => {
  for (const name of ['LIZENZ.txt', 'LIZENZ-EN.txt']) {
    const t = readFileSync(join(WURZEL, 'app/texte', name), 'utf8').replace(/^\uFEFF/, '').replace(/\r\n/g, '\n');
    assert.ok(html.includes(JSON.stringify(t)), name);
  }
});

test('the static frame holds the eight tabs with their sections', () => {
  const tabs = [...html.matchAll(/<button type="button" data-t="([a-z]+)"/g)].map((m) => m[1]);
  assert.deepEqual(tabs, ['umwandeln', 'erstellen', 'vorlagen', 'buch', 'kunden', 'einst', 'feedback', 'hilfe']);
  for (const t of tabs) assert.ok(html.includes('<section class="tab' + (t === 'umwandeln' ? ' on' : '') + '" id="t-' + t + '">'), t);
  for (const id of ['kopf', 'hdrLogo', 'hdrName', 'sprachSw', 'minimieren', 'beenden', 'nav', 'startHinweis', 'toast', 'vandrelFuss',
    'zubehoer', 'ueber', 'ueberLogo', 'umwSchritte', 'dropTitel', 'dropHint', 'officeHinweis', 'o_xrZusatz', 'd_sprache',
    'd_spracheInfo', 'zustWeg', 'fbGo', 'zubMsg']) {
    assert.equal(zaehle(html, ' id="' + id + '"'), 1, id);
  }
});
