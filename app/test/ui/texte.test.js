// The texts the host serves and embeds: encoding, line ends and the terms version.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { bilderEinbetten, textFuerAusgabe } from '../../../tools/bilder.mjs';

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

test('each manual is one UTF-8 HTML page whose numbered chapters run from 1 in order, each listed in the contents under its own title, the same chapters in both languages', () => {
  const ids = [];
  for (const name of ['Anleitung.html', 'Anleitung-en.html']) {
    const t = new TextDecoder('utf-8', { fatal: true }).decode(roh(name));
    assert.match(t, /^<!DOCTYPE html>/, name);
    assert.match(t, /<meta charset="utf-8">/, name);
    const kapitel = [...t.matchAll(/<h2 id="k(\d+)">(\d+)\. ([^<]+)<\/h2>/g)].map((m) => [Number(m[1]), Number(m[2]), m[3]]);
    assert.ok(kapitel.length > 0, name);
    assert.deepEqual(kapitel.map(([id, nr]) => [id, nr]), kapitel.map((_, i) => [i + 1, i + 1]), name);
    const inhalt = [...t.matchAll(/<li><a href="#k(\d+)">([^<]+)<\/a><\/li>/g)].map((m) => [Number(m[1]), m[2]]);
    assert.deepEqual(inhalt, kapitel.map(([id, , titel]) => [id, titel]), name + ': contents');
    ids.push(kapitel.map(([id]) => id));
  }
  assert.deepEqual(ids[0], ids[1]);
});

const BILDER = join(TEXTE, 'bilder');
const bilderIn = (name) => [...roh(name).toString('utf8').matchAll(/<img\b([^>]*)>/g)].map((m) => ({
  src: /\ssrc="([^"]*)"/.exec(m[1])?.[1], alt: /\salt="([^"]*)"/.exec(m[1])?.[1],
}));

test('every picture a manual shows is a PNG of its own language in bilder/ with a description, and every picture there is shown', () => {
  const gezeigt = new Set();
  for (const [name, sprache] of [['Anleitung.html', 'de'], ['Anleitung-en.html', 'en']]) {
    const bilder = bilderIn(name);
    assert.ok(bilder.length > 0, name);
    for (const { src, alt } of bilder) {
      const m = /^bilder\/([a-z0-9-]+)-(de|en)\.png$/.exec(src);
      assert.ok(m, `${name}: ${src}`);
      assert.equal(m[2], sprache, `${name}: ${src} is a picture of the other language`);
      assert.ok(alt && alt.trim().length > 10, `${name}: ${src} without a description`);
      const b = readFileSync(join(BILDER, src.slice('bilder/'.length)));
      assert.deepEqual([...b.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], src);
      gezeigt.add(src.slice('bilder/'.length));
    }
  }
  assert.deepEqual(readdirSync(BILDER).filter((n) => !gezeigt.has(n)), [], 'pictures no manual shows');
});

test('as it leaves the repository a manual carries every picture inline; a missing picture stops the build', () => {
  for (const name of ['Anleitung.html', 'Anleitung-en.html']) {
    const aus = textFuerAusgabe(TEXTE, name).toString('utf8');
    assert.doesNotMatch(aus, /src="bilder\//, name);
    const inline = [...aus.matchAll(/<img\b[^>]*\ssrc="data:image\/png;base64,([A-Za-z0-9+/=]+)"/g)].map((m) => m[1]);
    assert.equal(inline.length, bilderIn(name).length, name);
    const erstes = bilderIn(name)[0].src.slice('bilder/'.length);
    assert.equal(inline[0], readFileSync(join(BILDER, erstes)).toString('base64'), name + ': the picture byte for byte');
    // Everything but the pictures stays as it is.
    assert.equal(aus.replace(/data:image\/png;base64,[A-Za-z0-9+/=]+/g, 'X'), roh(name).toString('utf8').replace(/bilder\/[a-z0-9-]+\.png/g, 'X'), name);
  }
  for (const name of ['LIZENZ.txt', 'LIZENZ-EN.txt', 'LIESMICH.txt', 'README.txt']) assert.ok(textFuerAusgabe(TEXTE, name).equals(roh(name)), name + ' byte for byte');
  assert.throws(() => bilderEinbetten('<img src="bilder/gibt-es-nicht-de.png" alt="x">', TEXTE, 'Test'), /bilder\/gibt-es-nicht-de\.png fehlt/);
});
