// The texts the host serves and embeds: encoding, line ends and the terms version.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const TEXTE = resolve(dirname(fileURLToPath(import.meta.url)), '../../texte');
const roh = (n) => readFileSync(join(TEXTE, n));

test('terms and readmes are UTF-8 with a byte-order mark and CR LF line ends only', () => {
  for (const name of ['LIZENZ.txt', 'LIZENZ-EN.txt', 'LIESMICH.txt', 'README.txt']) {
    const b = roh(name);
    assert.deepEqual([...b.subarray(0, 3)], [0xef, 0xbb, 0xbf], name + ': byte-order mark');
    const t = new TextDecoder('utf-8', { fatal: true }).decode(b.subarray(3));
    assert.doesNotMatch(t, /\r(?!\n)|(?<!\r)\n/, name + ': a lone CR or LF');
    assert.ok(t.endsWith('\r\n'), name + ': ends with a line end');
    assert.ok(!t.includes('\uFEFF'), name + ': a second mark');
  }
});

test('both terms texts carry a line with "Version 2.0.1", and that is the first version the pattern finds', () => {
  for (const name of ['LIZENZ.txt', 'LIZENZ-EN.txt']) {
    const t = roh(name).toString('utf8').replace(/^\uFEFF/, '').replace(/\r\n/g, '\n');
    assert.ok(t.split('\n').some((z) => z.includes('Version 2.0.1')), name);
    assert.equal(/Version (\d+(?:\.\d+)*)/.exec(t)[1], '2.0.1', name);
  }
});

test('each manual is one UTF-8 HTML page with the 16 numbered chapters in order', () => {
  for (const name of ['Anleitung.html', 'Anleitung-en.html']) {
    const t = new TextDecoder('utf-8', { fatal: true }).decode(roh(name));
    assert.match(t, /^<!DOCTYPE html>/, name);
    assert.match(t, /<meta charset="utf-8">/, name);
    const kapitel = [...t.matchAll(/<h2 id="k(\d+)">(\d+)\. /g)].map((m) => [Number(m[1]), Number(m[2])]);
    assert.deepEqual(kapitel, Array.from({ length: 16 }, (_, i) => [i + 1, i + 1]), name);
  }
});
