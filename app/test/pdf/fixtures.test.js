// The fixture PDFs are what they claim to be, checked by the industry's tools: veraPDF with the
// PDF/A flavour each file declares, qpdf for the structure of the variants.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync, readdirSync, existsSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { fixturePdfs } from '../../../tools/fixture-pdfs.mjs';

const lauf = promisify(execFile);
const WURZEL = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const F = await fixturePdfs();

async function verapdfLib() {
  await lauf(join(WURZEL, 'tools/verapdf.sh'), ['installiere'], { timeout: 600000 });
  const version = process.env.VERAPDF_VERSION || readFileSync(join(WURZEL, 'tools/verapdf.sh'), 'utf8').match(/VERAPDF_VERSION:-([\d.]+)/)[1];
  const lib = join(process.env.VERAPDF_CACHE || join(WURZEL, '.cache/verapdf'), version, 'lib');
  assert.ok(existsSync(lib) && readdirSync(lib).length > 0, 'veraPDF fehlt in ' + lib);
  return lib;
}

test('veraPDF: the PDF/A fixtures pass as the flavour they declare, the plain PDF does not', { timeout: 300000 }, async () => {
  const lib = await verapdfLib();
  const dateien = [F.pdfA1a, F.pdfA1b, F.pdfA2b, F.objektStreams, F.normal];
  let ausgabe;
  try {
    ausgabe = (await lauf('java', ['-cp', lib + '/*', 'org.verapdf.apps.GreenfieldCliWrapper', '--format', 'text', ...dateien], { maxBuffer: 16 << 20, timeout: 300000 })).stdout;
  } catch (e) {
    ausgabe = e.stdout || '';
  }
  const ergebnis = Object.fromEntries(ausgabe.split('\n').filter((z) => /^(PASS|FAIL) /.test(z)).map((z) => { const [s, d, f] = z.split(' '); return [d, s + ' ' + f]; }));
  assert.deepEqual(ergebnis, {
    [F.pdfA1a]: 'PASS 1a', [F.pdfA1b]: 'PASS 1b', [F.pdfA2b]: 'PASS 2b', [F.objektStreams]: 'PASS 2b', [F.normal]: 'FAIL 1b',
  }, ausgabe);
});

test('qpdf: the variants are sound files of the intended kind', async () => {
  for (const name of ['normal', 'pdfA2b', 'objektStreams', 'inkrementell', 'zwanzigSeiten', 'nurBild', 'eigenesZip']) {
    const r = await lauf('qpdf', ['--check', F[name]]);
    assert.match(r.stdout, /No syntax or stream encoding errors/, name);
  }
  const verschl = await lauf('qpdf', ['--show-encryption', F.verschluesselt]);
  assert.match(verschl.stdout, /User password = \n|R = 6/);
  await assert.rejects(lauf('qpdf', ['--check', F.falscheLaenge]), (e) => e.code === 3 && /recovered stream length/.test(e.stderr + e.stdout));
  const ink = readFileSync(F.inkrementell, 'latin1');
  assert.equal(ink.match(/startxref/g).length, 2, 'two sections');
  assert.match(readFileSync(F.objektStreams, 'latin1'), /\/Type\s*\/ObjStm/);
  assert.match((await lauf('pdfinfo', [F.zwanzigSeiten])).stdout, /Pages:\s+20\n/);
});
