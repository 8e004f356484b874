// "tarvelo --stapel": the same INPUT as a START run in the window gives the same OUTPUT names
// and the same XML bytes, one line per invoice, a summary and the exit status.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { spawn } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { starteHost, mitPort, HOST_PROGRAMM } from './helfer/host.js';
import { starteBrowser, neueSeite } from './helfer/browser.js';
import { pdfdetachFacturX } from '../test/helfer/verapdf.js';
import { ciiCheckOk } from '../test/helfer/ciicheck.js';
import { zustimmen } from './ablauf-hilfe.js';
import { eingangFuellen, namen, stapelRuhig } from './stapel-hilfe.js';

const tmp = mkdtempSync(join(tmpdir(), 'tarvelo-kopflos-'));
const lad = join(tmp, 'lad');
const B = { input: join(tmp, 'B', 'INPUT'), output: join(tmp, 'B', 'OUTPUT') };
let A;
const UMGEBUNG = { LANG: 'de_DE.UTF-8', LC_ALL: 'de_DE.UTF-8', KARVO_SPRACHE: 'de' };

function tarvelo(args) {
  return new Promise((ok) => {
    const p = spawn(HOST_PROGRAMM, args, { env: { ...process.env, ...UMGEBUNG, LOCALAPPDATA: lad }, stdio: ['ignore', 'pipe', 'pipe'] });
    let aus = '';
    let fehler = '';
    p.stdout.on('data', (d) => { aus += d; });
    p.stderr.on('data', (d) => { fehler += d; });
    const uhr = setTimeout(() => p.kill('SIGKILL'), 300000);
    p.on('exit', (code) => { clearTimeout(uhr); ok({ code, aus, fehler }); });
  });
}

// The run report's name carries its start time; every other name must be the same.
const ohneLauf = (liste) => liste.filter((n) => !n.startsWith('Prüflauf '));

before(async () => {
  // The START run in the window first, with its own data folder whose consent the command reuses.
  const host = await starteHost({ localAppData: lad, env: UMGEBUNG });
  A = { input: join(host.ablage, 'INPUT'), output: join(host.ablage, 'OUTPUT') };
  await eingangFuellen(A.input, A.output);
  mkdirSync(B.output, { recursive: true });
  cpSync(A.input, B.input, { recursive: true, preserveTimestamps: true });
  cpSync(join(A.output, 'Schon da.pdf'), join(B.output, 'Schon da.pdf'));
  const browser = await starteBrowser();
  try {
    const seite = await neueSeite(browser);
    await seite.goto(host.basis);
    await zustimmen(seite);
    await stapelRuhig(seite);
    await seite.click('#stapelStart');
    await seite.waitForSelector('#stapelBericht .msg', { timeout: 300000 });
    A.namen = namen(A.output);
    A.berichte = ohneLauf(namen(join(A.output, 'Prüfberichte')));
    A.originale = namen(join(A.output, 'Originale'));
  } finally {
    await browser.close();
    await host.stop({ aufraeumen: false });
  }
});

after(() => rmSync(tmp, { recursive: true, force: true }));

test('--stapel on a copy of the same INPUT: same OUTPUT names and XML bytes, a line per invoice, the summary, exit status 1 for the faulty ones', async () => {
  const r = await mitPort(() => tarvelo(['--stapel', B.input, B.output]));
  assert.equal(r.code, 1, r.aus + r.fehler);
  assert.deepEqual(namen(B.output), A.namen);
  assert.deepEqual(ohneLauf(namen(join(B.output, 'Prüfberichte'))), A.berichte);
  assert.equal(namen(join(B.output, 'Prüfberichte')).filter((n) => n.startsWith('Prüflauf ')).length, 1);
  assert.deepEqual(namen(join(B.output, 'Originale')), A.originale);

  const pdfs = A.namen.filter((n) => n.endsWith('.pdf') && n !== 'Schon da.pdf');
  assert.ok(pdfs.length >= 8, pdfs.join(', '));
  const xml = [];
  for (const n of pdfs) {
    const a = await pdfdetachFacturX(join(A.output, n));
    const b = await pdfdetachFacturX(join(B.output, n));
    assert.deepEqual(b, a, 'the XML of ' + n);
    xml.push({ name: n, xml: b.toString('utf8') });
  }
  for (const n of A.namen.filter((x) => x.endsWith('.xml'))) {
    assert.deepEqual(readFileSync(join(B.output, n)), readFileSync(join(A.output, n)), n);
  }
  ciiCheckOk(xml);

  const zeilen = r.aus.trim().split('\n');
  const summe = zeilen.pop();
  assert.match(summe, /^Lauf: 8 von 12 Rechnungen verarbeitet, 4 bleiben in INPUT · Prüfbericht: OUTPUT\\Prüfberichte\\Prüflauf \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.html$/);
  assert.equal(zeilen.length, 12, r.aus);
  assert.ok(zeilen.includes('✓ Müller Stunden.docx → Müller Stunden.pdf'), r.aus);
  assert.ok(zeilen.some((z) => z.startsWith('– Offen.docx (nicht verarbeitet): Die Datei ist gerade in einem Office-Programm geöffnet.')), r.aus);
  assert.match(r.fehler, /\[1\/8\] /);
  assert.match(r.fehler, /\[8\/8\] /);
  assert.ok(existsSync(join(B.input, 'Cent daneben.docx')), 'the faulty ones stay');
});

test('--stapel with a folder that does not exist cannot run: exit status 2 and the reason', async () => {
  const r = await tarvelo(['--stapel', join(tmp, 'gibt es nicht'), B.output]);
  assert.equal(r.code, 2);
  assert.match(r.fehler, /Den Ordner „.*gibt es nicht“ gibt es nicht\./);
  assert.equal(r.aus, '');
});
