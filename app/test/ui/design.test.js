import { test } from 'node:test';
import assert from 'node:assert/strict';
import { farben, logoFehler, LOGO_GRENZE } from '../../src/ui/design.js';

test('farben derives the dark shade (× 0.75) and the light tint (+ 88 % of the way to white), rounded', () => {
  const faelle = [
    ['#876943', '#876943', '#654f32', '#f1ede8'],
    ['#000000', '#000000', '#000000', '#e0e0e0'],
    ['#FFFFFF', '#ffffff', '#bfbfbf', '#ffffff'],
    // 2 × 0.75 = 1.5 rounds up, 190.5 rounds up; 1 + 223.52 and 254 + 0.88 round up
    ['#0201fe', '#0201fe', '#0201bf', '#e1e1ff'],
  ];
  for (const [ein, acc, accD, accL] of faelle) assert.deepEqual(farben(ein), { acc, accD, accL }, ein);
});

test('farben falls back to the standard accent for a value that is no six-digit colour', () => {
  for (const ein of [undefined, '', '#87694', 'rot', '#87694z']) {
    assert.deepEqual(farben(ein), { acc: '#876943', accD: '#654f32', accL: '#f1ede8' }, String(ein));
  }
});

test('a logo of 400,000 bytes is accepted, one byte more is refused; only PNG, JPEG and SVG', () => {
  assert.equal(LOGO_GRENZE, 400000);
  const faelle = [
    [{ name: 'logo.png', type: 'image/png', size: 400000 }, ''],
    [{ name: 'logo.png', type: 'image/png', size: 400001 }, 'Bitte ein Logo unter 400 KB wählen.'],
    [{ name: 'logo.jpg', type: 'image/jpeg', size: 10 }, ''],
    [{ name: 'logo.svg', type: '', size: 10 }, ''],
    [{ name: 'logo.gif', type: 'image/gif', size: 10 }, 'Bitte ein Logo als PNG, JPEG oder SVG wählen.'],
  ];
  for (const [datei, erwartet] of faelle) assert.equal(logoFehler(datei), erwartet, JSON.stringify(datei));
});
