// The INPUT/OUTPUT folder settings in program mode against the real host.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { starteHost } from './helfer/host.js';
import { starteBrowser, neueSeite, zustimmen } from './helfer/browser.js';

let browser;
before(async () => { browser = await starteBrowser(); });
after(async () => { await browser?.close(); });

/** Marks the page, so that the new page after its own reload can be told from it. */
const markieren = (seite) => seite.evaluate(() => { window.__alteSeite = true; });

/** The success line, read in the same step that sees it: the page reloads 700 ms later. */
const erfolg = async (seite) => (await seite.waitForFunction(() => {
  const t = document.getElementById('opMeld')?.textContent || '';
  return t.startsWith('✓') ? t : false;
})).jsonValue();

/** Waits until the page has reloaded itself and shows the folder settings again. */
async function neuGeladen(seite) {
  await seite.waitForFunction(() => !window.__alteSeite && document.documentElement.dataset.bereit === '1'
    && document.getElementById('ordnerProg') !== null);
  await seite.click('#nav [data-t="einst"]');
}

async function dialog(seite, text, knopf = 'OK') {
  await seite.waitForSelector('.kvxDialog');
  assert.equal(await seite.$eval('.kvxDialog .box > div', (d) => d.innerText), text);
  await seite.click('.kvxDialog button:has-text("' + knopf + '")');
  // the next question may follow at once: wait only until this one is gone
  await seite.waitForFunction((t) => ![...document.querySelectorAll('.kvxDialog .box > div')].some((d) => d.innerText === t), text);
}

test('a new OUTPUT folder is checked, created after two questions, and reset to the default again', async () => {
  const host = await starteHost();
  try {
    const seite = await neueSeite(browser);
    await seite.goto(host.basis);
    await zustimmen(seite);
    await seite.waitForSelector('#ordnerProg', { state: 'attached' });
    await seite.click('#nav [data-t="einst"]');
    const stdIn = join(host.ablage, 'INPUT');
    const stdOut = join(host.ablage, 'OUTPUT');
    assert.equal(await seite.inputValue('#op_input'), stdIn);
    assert.equal(await seite.inputValue('#op_output'), stdOut);
    assert.equal(await seite.textContent('[data-op="output"] .badge'), 'Standard (neben dem Programm)');
    assert.equal(await seite.$('[data-op="output"] [data-opstandard]'), null, 'no reset for a default folder');
    assert.equal(await seite.textContent('#ordnerHinweis'), 'Auch einzeln hineingezogene Rechnungen landen in OUTPUT (' + stdOut + '). Es wird nie etwas überschrieben.');

    await seite.fill('#op_output', '   ');
    await seite.click('[data-op="output"] [data-opuebernehmen]');
    assert.equal(await seite.textContent('#opMeld'), '✕ Bitte einen Ordner angeben.');

    // OUTPUT inside INPUT is refused by the host
    await seite.fill('#op_output', join(stdIn, 'drin'));
    await seite.click('[data-op="output"] [data-opuebernehmen]');
    await seite.waitForFunction(() => document.getElementById('opMeld').textContent.startsWith('✕'));
    assert.equal(await seite.textContent('#opMeld'), '✕ INPUT und OUTPUT müssen zwei getrennte Ordner sein und dürfen nicht ineinander liegen.');

    // a missing folder: refusing the first question puts the field back
    const neu = join(host.tmp, 'woanders', 'Ergebnisse');
    await seite.fill('#op_output', neu);
    await seite.click('[data-op="output"] [data-opuebernehmen]');
    await dialog(seite, 'Den Ordner gibt es noch nicht:\n' + neu + '\n\nSoll er angelegt werden?', 'Abbrechen');
    assert.equal(await seite.inputValue('#op_output'), stdOut);
    assert.equal(await seite.textContent('#opMeld'), '');
    assert.equal(existsSync(neu), false);

    await seite.fill('#op_output', neu);
    await seite.click('[data-op="output"] [data-opuebernehmen]');
    await dialog(seite, 'Den Ordner gibt es noch nicht:\n' + neu + '\n\nSoll er angelegt werden?');
    await markieren(seite);
    await dialog(seite, 'OUTPUT-Ordner ändern?\n\nNeu: ' + neu + '\nBisher: ' + stdOut + '\n\nDateien im bisherigen Ordner bleiben dort, es wird nichts verschoben.');
    assert.equal(await erfolg(seite), '✓ Gespeichert. Die Liste wird neu geladen …');
    await neuGeladen(seite);
    assert.equal(await seite.inputValue('#op_output'), neu);
    assert.equal(await seite.textContent('[data-op="output"] .badge'), 'selbst gewählt');
    assert.equal(existsSync(neu), true, 'created by the host');
    assert.equal(JSON.parse(readFileSync(join(host.daten, 'ordner.json'), 'utf8')).output, neu);

    await seite.click('[data-op="output"] [data-opstandard]');
    await markieren(seite);
    await dialog(seite, 'OUTPUT-Ordner auf den Standard zurücksetzen (neben dem Programm)?\n\nDateien im bisherigen Ordner bleiben dort, es wird nichts verschoben.');
    assert.equal(await erfolg(seite), '✓ Zurückgesetzt. Die Liste wird neu geladen …');
    await neuGeladen(seite);
    assert.equal(await seite.inputValue('#op_output'), stdOut);
    assert.match(host.log(), /Ordnerwahl OUTPUT: zurück auf Standard/);
    assert.deepEqual(seite.fehler, []);
    await seite.context().close();
  } finally {
    await host.stop();
  }
});

test('in program mode a backup is stored in OUTPUT like a result, never over an existing one', async () => {
  const host = await starteHost();
  try {
    const seite = await neueSeite(browser);
    await seite.goto(host.basis);
    await zustimmen(seite);
    await seite.evaluate(() => localStorage.setItem('tarvelo-v1-stamm', JSON.stringify({ firma: 'Ablage GmbH' })));
    await seite.click('#nav [data-t="einst"]');
    await seite.click('#sichern');
    await seite.waitForSelector('#toast.an');
    const { readdirSync } = await import('node:fs');
    const namen = readdirSync(join(host.ablage, 'OUTPUT')).filter((n) => n.startsWith('Tarvelo_Sicherung_'));
    assert.equal(namen.length, 1);
    assert.match(namen[0], /^Tarvelo_Sicherung_\d{4}-\d{2}-\d{2}\.json$/);
    const obj = JSON.parse(readFileSync(join(host.ablage, 'OUTPUT', namen[0]), 'utf8'));
    assert.equal(obj.stamm.firma, 'Ablage GmbH');

    // the same day again: the host refuses to overwrite and the page says so
    await seite.evaluate(() => document.getElementById('toast').classList.remove('an'));
    await seite.click('#sichern');
    await seite.waitForSelector('#toast.an');
    assert.match(await seite.textContent('#toast'), /gibt es im OUTPUT-Ordner schon\. Es wird nichts überschrieben\./);
    assert.equal(JSON.parse(readFileSync(join(host.ablage, 'OUTPUT', namen[0]), 'utf8')).stamm.firma, 'Ablage GmbH');
    await seite.context().close();
  } finally {
    await host.stop();
  }
});

test('"Ordner wählen …" opens the folder dialog: a cancel changes nothing, a chosen folder is asked about before it is taken', async () => {
  // The system's folder dialog (zenity on Linux) played by a script: it notes how it was
  // called and answers what the test put into its answer file ("abbruch" cancels).
  const bin = mkdtempSync(join(tmpdir(), 'tarvelo-e2e-zenity-'));
  const antwort = join(bin, 'antwort');
  const aufruf = join(bin, 'aufruf');
  writeFileSync(join(bin, 'zenity'), '#!/bin/sh\nprintf \'%s\\n\' "$@" > \'' + aufruf + '\'\nsleep 0.3\n'
    + 'read -r a < \'' + antwort + '\'\n[ "$a" = abbruch ] && exit 1\nprintf \'%s\\n\' "$a"\n', { mode: 0o755 });
  writeFileSync(antwort, 'abbruch\n');
  const host = await starteHost({ env: { PATH: bin + ':' + process.env.PATH } });
  try {
    const seite = await neueSeite(browser);
    await seite.goto(host.basis);
    await zustimmen(seite);
    await seite.waitForSelector('#ordnerProg', { state: 'attached' });
    await seite.click('#nav [data-t="einst"]');
    const stdIn = join(host.ablage, 'INPUT');
    const meldung = () => seite.textContent('#opMeld');

    await seite.click('[data-op="input"] [data-opwahl]');
    const offen = await (await seite.waitForFunction(() => {
      const m = document.getElementById('opMeld').textContent;
      return m.startsWith('⏳') ? m : false;
    })).jsonValue();
    assert.equal(offen, '⏳ Der Windows-Ordnerdialog ist geöffnet (eventuell hinter diesem Fenster). Dort kannst du auch einen neuen Ordner anlegen.');
    await seite.waitForFunction(() => document.getElementById('opMeld').textContent === '');
    assert.equal(await seite.inputValue('#op_input'), stdIn, 'cancelled: the field keeps the folder');
    assert.deepEqual(readFileSync(aufruf, 'utf8').split('\n'),
      ['--file-selection', '--directory', '--title=Ordner für INPUT wählen (auch Netzlaufwerk)', '']);

    const gewaehlt = join(host.tmp, 'Eingang');
    mkdirSync(gewaehlt);
    writeFileSync(antwort, gewaehlt + '\n');
    await seite.click('[data-op="input"] [data-opwahl]');
    const frage = 'INPUT-Ordner ändern?\n\nNeu: ' + gewaehlt + '\nBisher: ' + stdIn + '\n\nDateien im bisherigen Ordner bleiben dort, es wird nichts verschoben.';
    await seite.waitForSelector('.kvxDialog');
    assert.equal(await seite.inputValue('#op_input'), gewaehlt, 'the chosen folder stands in the field while the page asks');
    await dialog(seite, frage, 'Abbrechen');
    assert.equal(await seite.inputValue('#op_input'), stdIn, 'refused: the field is put back');
    assert.equal(await meldung(), '');
    assert.equal(existsSync(join(host.daten, 'ordner.json')), false, 'nothing was saved');
    assert.deepEqual(seite.fehler, []);
    await seite.context().close();
  } finally {
    await host.stop();
    rmSync(bin, { recursive: true, force: true });
  }
});
