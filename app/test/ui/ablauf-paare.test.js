import { test } from 'node:test';
import assert from 'node:assert/strict';
import { basis, ordneZu, endung } from '../../src/ui/ablauf-paare.js';

const datei = (name) => ({ name });

test('basis: extension, copy counter and letter case do not count', () => {
  const faelle = [
    ['Rechnung 7.docx', 'rechnung 7'],
    ['Rechnung 7 (1).pdf', 'rechnung 7'],
    ['Rechnung 7(12).PDF', 'rechnung 7'],
    ['RE-2026-01.XLSX', 're-2026-01'],
    ['a.b.odt', 'a.b'],
    ['Kalkulation.xlsm', 'kalkulation'],
    ['alt.doc', 'alt'],
    ['Rechnung (Entwurf).docx', 'rechnung (entwurf)'],
    ['Rechnung (1) Kopie.pdf', 'rechnung (1) kopie'],
    ['notizen.txt', 'notizen.txt'],
  ];
  for (const [name, erwartet] of faelle) assert.equal(basis(name), erwartet, name);
  assert.equal(endung('A.DocX'), 'docx');
  assert.equal(endung('ohne'), '');
});

test('a document and a PDF pair by name, copy counter included; two lone files pair because they are the only two', () => {
  const liste = [];
  const r = ordneZu(liste, [datei('Rechnung 7 (1).pdf'), datei('Rechnung 7.docx')]);
  assert.equal(liste.length, 1);
  assert.equal(r.beruehrt.length, 1);
  assert.equal(liste[0].docx.name, 'Rechnung 7.docx');
  assert.equal(liste[0].pdf.name, 'Rechnung 7 (1).pdf');
  assert.match(liste[0].id, /^a[0-9a-z]{6}$/);

  const zwei = [];
  ordneZu(zwei, [datei('a.docx'), datei('b.pdf')]);
  assert.equal(zwei.length, 1);
  assert.deepEqual([zwei[0].docx.name, zwei[0].pdf.name], ['a.docx', 'b.pdf']);

  // With more files only names decide: the stray PDF gets a job of its own.
  const drei = [];
  ordneZu(drei, [datei('a.docx'), datei('c.docx'), datei('b.pdf')]);
  assert.equal(drei.length, 3);
  assert.equal(drei.find((a) => a.pdf).docx, null);
});

test('a PDF first, its document later completes the same job; a waiting job takes a PDF of another name', () => {
  const liste = [];
  ordneZu(liste, [datei('Rechnung 9.pdf')]);
  assert.equal(liste[0].docx, null);
  const r = ordneZu(liste, [datei('rechnung 9.docx')]);
  assert.equal(liste.length, 1);
  assert.equal(r.beruehrt[0], liste[0]);
  assert.equal(liste[0].docx.name, 'rechnung 9.docx');

  const warten = [];
  ordneZu(warten, [datei('x.docx')]);
  warten[0].warteAufPdf = true;
  ordneZu(warten, [datei('export.pdf')]);
  assert.equal(warten.length, 1);
  assert.equal(warten[0].pdf.name, 'export.pdf');
  // Not waiting (it had errors): the PDF starts a job of its own.
  ordneZu(warten, [datei('y.docx')]);
  ordneZu(warten, [datei('z.pdf')]);
  assert.equal(warten.length, 3);
});

test('a second drop replaces the document of an open job; a finished job takes no more files; other files are ignored', () => {
  const liste = [];
  ordneZu(liste, [datei('R1.docx')]);
  const erster = liste[0];
  ordneZu(liste, [datei('R1.odt')]);
  assert.equal(liste.length, 1);
  assert.equal(erster.docx.name, 'R1.odt');
  erster.fertig = true;
  const r = ordneZu(liste, [datei('R1.docx'), datei('notizen.txt'), datei('bild.png')]);
  assert.equal(liste.length, 2);
  assert.equal(liste[0].docx.name, 'R1.docx', 'the new job is put first');
  assert.notEqual(liste[0], erster);
  assert.deepEqual(r.ignoriert, ['notizen.txt', 'bild.png']);
});

test('the touched jobs come in the order they were touched, each once', () => {
  const liste = [];
  const r = ordneZu(liste, [datei('B.docx'), datei('A.docx'), datei('a.pdf'), datei('b (2).pdf')]);
  assert.deepEqual(r.beruehrt.map((a) => a.docx.name), ['B.docx', 'A.docx']);
  assert.deepEqual(r.beruehrt.map((a) => a.pdf.name), ['b (2).pdf', 'a.pdf']);
  assert.deepEqual(liste.map((a) => a.docx.name), ['A.docx', 'B.docx']);
});
