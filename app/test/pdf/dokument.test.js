import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { PdfDoc, dget, ser, latin1, decodeTextString } from '../../src/core/index.js';
import { fixturePdfs } from '../../../tools/fixture-pdfs.mjs';
import { baue, seite, zlib } from './baue-pdf.js';

const F = await fixturePdfs();
const lade = (b) => new PdfDoc(b).load();
const datei = (name) => new Uint8Array(readFileSync(F[name]));

async function alleObjekte(pdf) {
  const aus = new Map();
  for (const n of pdf.xref.keys()) {
    const o = await pdf.getObject(n);
    let daten = null;
    if (o.stream !== null) {
      // Images may be JPEG (DCTDecode), which only the viewer decodes.
      try { daten = await pdf.streamData(o.val, o.stream); } catch (f) { assert.match(f.message, /^PDF-Filter DCTDecode wird nicht unterstützt\.$/); }
    }
    aus.set(n, { ...o, daten });
  }
  return aus;
}

async function ersteSeiteInhalt(pdf) {
  const cat = await pdf.resolve(dget(pdf.trailer, 'Root'));
  let knoten = await pdf.resolve(dget(cat, 'Pages'));
  while (dget(knoten, 'Kids')) knoten = await pdf.resolve((await pdf.resolve(dget(knoten, 'Kids'))).v[0]);
  const c = dget(knoten, 'Contents');
  const o = await pdf.getObject(c.n);
  return latin1(await pdf.streamData(o.val, o.stream));
}

test('LibreOffice PDFs load: classic table, every object parses and every stream decodes', async () => {
  for (const name of ['normal', 'pdfA1b', 'pdfA2b', 'zwanzigSeiten', 'nurBild']) {
    const pdf = await lade(datei(name));
    assert.equal(pdf.xrefArt, 'table', name);
    assert.equal(pdf.startxref, +latin1(datei(name)).match(/startxref\s+(\d+)\s+%%EOF\s*$/)[1], name);
    const alle = await alleObjekte(pdf);
    assert.ok(alle.size > 8, name);
    const cat = await pdf.resolve(dget(pdf.trailer, 'Root'));
    assert.equal(dget(cat, 'Type').v, 'Catalog', name);
    assert.match(await ersteSeiteInhalt(pdf), /\bBT\b[\s\S]*\bET\b|\bDo\b/, name);
  }
});

test('object streams and a cross-reference stream (qpdf) give the same document as the table file', async () => {
  const tab = await lade(datei('pdfA2b'));
  const stm = await lade(datei('objektStreams'));
  assert.equal(stm.xrefArt, 'stream');
  assert.ok([...stm.xref.values()].some((e) => e.typ === 2), 'objects live in object streams');
  const alle = await alleObjekte(stm);
  for (const [n, o] of alle) if (stm.xref.get(n).typ === 2) assert.equal(o.gen, 0);
  assert.equal(await ersteSeiteInhalt(stm), await ersteSeiteInhalt(tab));
  const catTab = await tab.resolve(dget(tab.trailer, 'Root'));
  const catStm = await stm.resolve(dget(stm.trailer, 'Root'));
  assert.deepEqual(catStm.v.map((e) => e[0]).sort(), catTab.v.map((e) => e[0]).sort());
});

test('an incremental update wins over the older section and adds its own objects', async () => {
  const alt = await lade(datei('normal'));
  const neu = await lade(datei('inkrementell'));
  const infoNr = dget(neu.trailer, 'Info').n;
  assert.equal(decodeTextString(dget((await neu.getObject(infoNr)).val, 'Title')), 'Rechnung RE-2026-0042 korrigiert');
  assert.equal(decodeTextString(dget((await alt.getObject(infoNr)).val, 'Title')), 'Rechnung RE-2026-0042');
  const nurNeu = dget(neu.trailer, 'Size').v - 1;
  assert.equal(ser((await neu.getObject(nurNeu)).val), '(nur im Nachtrag)');
  assert.ok(dget(neu.trailer, 'Prev'), 'the newest trailer is the document trailer');
  assert.equal(await ersteSeiteInhalt(neu), await ersteSeiteInhalt(alt));
});

test('wrong Length entries (too large, too small) are repaired through "endstream"', async () => {
  const gut = await alleObjekte(await lade(datei('normal')));
  const falsch = await alleObjekte(await lade(datei('falscheLaenge')));
  let verglichen = 0;
  for (const [n, o] of gut) {
    if (o.daten === null) continue;
    assert.deepEqual(falsch.get(n).daten, o.daten, 'object ' + n);
    verglichen++;
  }
  assert.ok(verglichen >= 2);
  // Hand-made: direct and indirect lengths that are wrong, point to themselves or to nothing.
  const faelle = [
    ['<</Length 2>>', 'ABCDEFGH'],
    ['<</Length 999>>', 'ABCDEFGH'],
    ['<</Length -4>>', 'ABCDEFGH'],
    ['<</Length 8 0 R>>', 'ABCDEFGH'],
    ['<</Length 5 0 R>>', 'ABCDEFGH'],
    ['<</Length 77 0 R>>', 'ABCDEFGH'],
    ['<</Length (acht)>>', 'ABC\r\nDEF\r\n'],
  ];
  for (const [body, daten] of faelle) {
    const pdf = await lade(baue([{ n: 1, body: '<</Type/Catalog>>' }, { n: 5, body, stream: daten }, { n: 8, body: '3' }], { laenge: false, trailer: '/Root 1 0 R' }));
    const o = await pdf.getObject(5);
    assert.equal(latin1(await pdf.streamData(o.val, o.stream)), daten.replace(/[\r\n]+$/, ''), body);
  }
  // A Length kept in an object stream is read from there, not guessed: the data hold the word
  // "endstream" and end in a line break, both of which the repair would cut off.
  const imStm = await lade(baue([{ n: 1, body: '<</Type/Catalog>>' }, { n: 5, body: '<</Length 6 0 R>>', stream: 'A endstream B\r\n' }, { n: 6, body: '15' }],
    { art: 'stream', objStm: [1, 6], trailer: '/Root 1 0 R' }));
  const o5 = await imStm.getObject(5);
  assert.equal(latin1(await imStm.streamData(o5.val, o5.stream)), 'A endstream B\r\n');
  const ohneEnde = new PdfDoc(new Uint8Array(Buffer.from('%PDF-1.4\n1 0 obj <</Length 3>> stream\nABCDEF')));
  assert.throws(() => ohneEnde.rawStream(ohneEnde.parseIndirectAt(9).val, ohneEnde.parseIndirectAt(9).stream), { message: /^PDF: Ein Stream bei Position \d+ hat kein Ende \(endstream\)\.$/ });
});

test('a hybrid file finds objects that only its cross-reference stream lists; the table has precedence', async () => {
  // The stream part: objects 1-4, object 6 inside object stream 7, cross-reference stream 8.
  const teil = baue([
    { n: 1, body: '<</Type/Catalog/Pages 2 0 R>>' },
    { n: 2, body: '<</Type/Pages/Kids[]/Count 0>>' },
    { n: 4, body: '(alt)' },
    { n: 6, body: '<</NurImStream true>>' },
  ], { art: 'stream', objStm: [6], trailer: '/Root 1 0 R' });
  let text = latin1(teil);
  const stmOffset = +text.match(/startxref\n(\d+)/)[1];
  text = text.slice(0, text.lastIndexOf('startxref'));
  const neu4 = text.length;
  text += '4 0 obj\n(neu)\nendobj\n';
  const off = (n) => String(text.indexOf('\n' + n + ' 0 obj') + 1).padStart(10, '0');
  const tabelle = text.length;
  text += 'xref\n0 7\n0000000000 65535 f\r\n' + off(1) + ' 00000 n\r\n' + off(2) + ' 00000 n\r\n0000000000 00001 f\r\n' +
    String(neu4).padStart(10, '0') + ' 00000 n\r\n0000000000 00001 f\r\n0000000000 00001 f\r\n' +
    'trailer\n<</Size 9/Root 1 0 R/XRefStm ' + stmOffset + '>>\nstartxref\n' + tabelle + '\n%%EOF\n';
  const pdf = await lade(new Uint8Array(Buffer.from(text, 'latin1')));
  assert.equal(pdf.xrefArt, 'table');
  assert.equal(ser((await pdf.getObject(6)).val), '<</NurImStream true>>');
  assert.equal(ser((await pdf.getObject(4)).val), '(neu)');
  assert.equal(dget((await pdf.getObject(1)).val, 'Type').v, 'Catalog');
});

test('Prev chains that loop back end without error', async () => {
  const objekte = [{ n: 1, body: '<</Type/Catalog>>' }, { n: 2, body: '(zwei)' }];
  // Points to itself.
  let t = latin1(baue(objekte, { trailer: '/Root 1 0 R/Prev 0000000000' }));
  const eigen = t.match(/startxref\n(\d+)/)[1];
  t = t.replace('/Prev 0000000000', '/Prev ' + eigen.padStart(10, '0'));
  assert.equal(ser((await (await lade(Buffer.from(t, 'latin1'))).getObject(2)).val), '(zwei)');
  // Two sections pointing at each other.
  const basis = latin1(baue(objekte, { trailer: '/Root 1 0 R/Prev 0000000000' }));
  const update = latin1(baue([{ n: 2, body: '(neu)' }], { basis: Buffer.from(basis, 'latin1'), trailer: '/Root 1 0 R' }));
  const neuStart = update.match(/startxref\n(\d+)\n%%EOF\n$/)[1];
  const kreis = update.replace('/Prev 0000000000', '/Prev ' + neuStart.padStart(10, '0'));
  const pdf = await lade(Buffer.from(kreis, 'latin1'));
  assert.equal(ser((await pdf.getObject(2)).val), '(neu)');
  assert.equal(dget((await pdf.getObject(1)).val, 'Type').v, 'Catalog');
});

test('cross-reference streams: predictor 12 with Columns 5, wrong index in the object stream', async () => {
  const pdf = await lade(seite('BT (x) Tj ET', { opt: { art: 'stream', praediktor: true } }));
  assert.equal(pdf.xrefArt, 'stream');
  assert.equal(ser((await pdf.getObject(2)).val), '<</Type /Pages /Kids [3 0 R] /Count 1>>');
  assert.equal(await ersteSeiteInhalt(pdf), 'BT (x) Tj ET');
  const falsch = await lade(seite('BT (y) Tj ET', { opt: { art: 'stream', objStm: [1, 2, 3], indexFalsch: true } }));
  assert.deepEqual([...falsch.xref.values()].filter((e) => e.typ === 2).map((e) => e.idx), [99, 98, 97]);
  assert.equal(await ersteSeiteInhalt(falsch), 'BT (y) Tj ET');
});

test('missing and free objects are null; references are followed, cycles end in null', async () => {
  const pdf = await lade(baue([
    { n: 1, body: '<</Type/Catalog>>' }, { n: 2, body: '3 0 R' }, { n: 3, body: '(ziel)' },
    { n: 4, body: '5 0 R' }, { n: 5, body: '4 0 R' },
  ], { trailer: '/Root 1 0 R', eintraege: { 6: { typ: 0 } } }));
  for (const n of [6, 42, 0]) assert.deepEqual(await pdf.getObject(n), { val: { t: 'null' }, gen: 0, stream: null });
  assert.equal(ser(await pdf.resolve({ t: 'ref', n: 2, g: 0 })), '(ziel)');
  assert.equal((await pdf.resolve({ t: 'ref', n: 4, g: 0 })).t, 'null');
  assert.equal(ser(await pdf.resolve({ t: 'num', v: 1, raw: '1' })), '1');
  assert.equal(pdf.nummernBis(), 7);
});

test('a wrong offset in the table is repaired by finding the object in the file', async () => {
  const b = baue([{ n: 1, body: '<</Type/Catalog>>' }, { n: 2, body: '(zwei)' }, { n: 3, body: '(drei)' }],
    { trailer: '/Root 1 0 R', eintraege: { 2: { typ: 1, offset: 9, gen: 0 }, 3: { typ: 1, offset: 999999, gen: 0 } } });
  const pdf = await lade(b);
  assert.equal(ser((await pdf.getObject(2)).val), '(zwei)');
  assert.equal(ser((await pdf.getObject(3)).val), '(drei)');
  const o = pdf.parseIndirectAt(latin1(b).indexOf('3 0 obj'));
  assert.deepEqual([o.num, o.gen, ser(o.val), o.stream], [3, 0, '(drei)', null]);
});

test('filters: FlateDecode decodes, other filters fail only when the stream is read', async () => {
  const pdf = await lade(seite('q Q', { extra: [
    { n: 5, body: '<</Filter/DCTDecode/Subtype/Image>>', stream: '\xff\xd8\xff\xe0JFIF' },
    { n: 6, body: '<</Filter[/FlateDecode]>>', stream: zlib('Hallo Welt') },
    { n: 7, body: '<</Filter[/FlateDecode/ASCIIHexDecode]>>', stream: zlib('48') },
    { n: 8, body: '<</Filter 9 0 R>>', stream: zlib('indirekt') },
    { n: 9, body: '/FlateDecode' },
  ] }));
  const lies = async (n) => { const o = await pdf.getObject(n); return latin1(await pdf.streamData(o.val, o.stream)); };
  await assert.rejects(lies(5), { message: 'PDF-Filter DCTDecode wird nicht unterstützt.' });
  assert.equal(latin1(pdf.rawStream((await pdf.getObject(5)).val, (await pdf.getObject(5)).stream)), '\xff\xd8\xff\xe0JFIF');
  assert.equal(await lies(6), 'Hallo Welt');
  await assert.rejects(lies(7), { message: 'PDF-Filter ASCIIHexDecode wird nicht unterstützt.' });
  assert.equal(await lies(8), 'indirekt');
});

test('loading refuses what is not a readable PDF, in German', async () => {
  const gut = latin1(seite('q Q'));
  const faelle = [
    ['leer', '', 'Das ist keine PDF-Datei.'],
    ['HTML', '<html>%PDF-1.4</html>', 'Das ist keine PDF-Datei.'],
    ['ohne startxref', gut.replace('startxref', 'startxxxx'), 'PDF ohne Querverweistabelle (startxref).'],
    ['startxref ohne Zahl', gut.replace(/startxref\n\d+/, 'startxref\nabc'), 'PDF ohne Querverweistabelle (startxref).'],
    ['startxref ins Leere', gut.replace(/startxref\n\d+/, 'startxref\n99999999'), 'PDF: Objekt erwartet bei 99999999'],
    ['Zeile kaputt', gut.replace(/ 00000 n\r\n/, ' 0000x n\r\n'), 'PDF: Querverweistabelle fehlerhaft.'],
    ['Anzahl keine Zahl', gut.replace('xref\n0 1', 'xref\n0 eins'), 'PDF: Querverweistabelle fehlerhaft.'],
    ['Zeilen über das Ende', gut.replace('xref\n0 1\n', 'xref\n0 999999999\n'), 'PDF: Querverweistabelle fehlerhaft.'],
    ['Trailer kein Wörterbuch', gut.replace(/trailer\n<</, 'trailer\n[<<').replace(/>>\nstartxref/, '>>]\nstartxref'), 'PDF: Querverweistabelle fehlerhaft.'],
    ['verschlüsselt', gut.replace('/Root 1 0 R', '/Root 1 0 R/Encrypt 9 0 R'), 'Die PDF ist verschlüsselt – bitte ohne Kennwort/Schutz exportieren.'],
    ['verschlüsselt, ältere Abschnitte kaputt', gut.replace('/Root 1 0 R', '/Root 1 0 R/Encrypt 9 0 R/Prev 3'), 'Die PDF ist verschlüsselt – bitte ohne Kennwort/Schutz exportieren.'],
  ];
  const stm = latin1(seite('q Q', { opt: { art: 'stream' } }));
  faelle.push(['kein XRef-Typ', stm.replace('/Type/XRef', '/Type/XRaf'), 'PDF: Querverweis-Stream erwartet.']);
  faelle.push(['XRef ohne Stream', stm.replace(/startxref\n\d+/, 'startxref\n' + stm.indexOf('1 0 obj')), 'PDF: Querverweis-Stream erwartet.']);
  faelle.push(['W falsch', stm.replace('/W[1 4 2]', '/W[1 9 2]'), 'PDF: Querverweis-Stream fehlerhaft.']);
  faelle.push(['W fehlt', stm.replace('/W[1 4 2]', '/V[1 4 2]'), 'PDF: Querverweis-Stream fehlerhaft.']);
  faelle.push(['Index negativ', stm.replace('/Type/XRef', '/Type/XRef/Index[-5 3]'), 'PDF: Querverweis-Stream fehlerhaft.']);
  for (const [fall, text, meldung] of faelle) {
    await assert.rejects(lade(new Uint8Array(Buffer.from(text, 'latin1'))), { message: meldung }, fall);
  }
  await assert.rejects(lade(datei('verschluesselt')), { message: 'Die PDF ist verschlüsselt – bitte ohne Kennwort/Schutz exportieren.' });
});
