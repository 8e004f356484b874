import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawnSync } from 'node:child_process';
import { zip, unzip, crc32, zipVerzeichnis, utf8, bytes } from '../../src/core/index.js';
import { deflateRaw } from '../../src/core/kompression.js';

const WANN = new Date(2026, 2, 14, 10, 30, 42);

function dv(u) { return new DataView(u.buffer, u.byteOffset, u.byteLength); }
function endeOffset(u) {
  for (let p = u.length - 22; p >= 0; p--) if (dv(u).getUint32(p, true) === 0x06054b50) return p;
  return -1;
}
function zentralOffset(u) { return dv(u).getUint32(endeOffset(u) + 16, true); }

test('crc32 is the ZIP CRC', () => {
  for (const [text, crc] of [['123456789', 0xcbf43926], ['', 0], ['a', 0xe8b7be43], ['Grüße', crc32(bytes('Grüße'))]]) {
    assert.equal(crc32(bytes(text)), crc, text);
  }
  assert.equal(crc32(new Uint8Array(1000).fill(255)), crc32(Array(1000).fill(255)));
});

test('zip and unzip round trip keeps names, data and order; other tools accept the container', async () => {
  const binaer = new Uint8Array(70000);
  for (let i = 0; i < binaer.length; i++) binaer[i] = (i * 7919) % 256;
  const members = [
    { name: 'mimetype', data: bytes('application/vnd.oasis.opendocument.text'), store: true },
    { name: 'word/document.xml', data: bytes('<w:document>' + 'Rechnung 4711 '.repeat(500) + '</w:document>') },
    { name: 'leer.txt', data: new Uint8Array(0) },
    { name: 'Bilder/Größe äöü.bin', data: binaer },
    { name: 'Ordner/', data: new Uint8Array(0), store: true },
  ];
  const z = await zip(members, WANN);
  const zurueck = await unzip(z);
  assert.deepEqual(zurueck.map((m) => m.name), members.map((m) => m.name));
  zurueck.forEach((m, i) => assert.deepEqual(m.data, members[i].data, m.name));

  // The deflated member really is compressed, the stored one is not.
  const verz = zipVerzeichnis(z);
  assert.deepEqual(verz.map((e) => e.methode), [0, 8, 8, 8, 0]);
  assert.ok(verz[1].komprimiert < verz[1].groesse / 10);

  // Info-ZIP, an independent reader, verifies every CRC and sees method and time stamp.
  const dir = mkdtempSync(join(tmpdir(), 'zip-'));
  try {
    writeFileSync(join(dir, 'a.zip'), z);
    const t = spawnSync('unzip', ['-tq', join(dir, 'a.zip')], { encoding: 'utf8' });
    assert.equal(t.status, 0, t.stdout + t.stderr);
    const info = spawnSync('zipinfo', ['-T', join(dir, 'a.zip')], { encoding: 'utf8' }).stdout.split('\n').filter((l) => /^[-d]/.test(l));
    assert.deepEqual(info.map((l) => l.match(/ (stor|defN) (\d{8}\.\d{6}) /).slice(1).join(' ')),
      ['stor 20260314.103042', 'defN 20260314.103042', 'defN 20260314.103042', 'defN 20260314.103042', 'stor 20260314.103042']);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('"mimetype" written first and stored sits at offset 0', async () => {
  const z = await zip([
    { name: 'mimetype', data: bytes('application/vnd.oasis.opendocument.spreadsheet'), store: true },
    { name: 'content.xml', data: bytes('<office:document-content/>') },
  ], WANN);
  assert.equal(dv(z).getUint32(0, true), 0x04034b50);
  assert.equal(dv(z).getUint16(8, true), 0, 'method');
  assert.equal(dv(z).getUint16(28, true), 0, 'extra field length');
  assert.equal(utf8(z.subarray(30, 38)), 'mimetype');
  assert.equal(utf8(z.subarray(38, 38 + 46)), 'application/vnd.oasis.opendocument.spreadsheet');
  assert.equal(zipVerzeichnis(z)[0].lokal, 0);
});

test('an archive comment of 100 bytes (and of the longest length) does not hide the end record', async () => {
  const z = await zip([{ name: 'word/document.xml', data: bytes('<w:document/>') }], WANN);
  for (const laenge of [100, 65535]) {
    const mit = new Uint8Array(z.length + laenge);
    mit.set(z);
    mit.fill(0x41, z.length);
    dv(mit).setUint16(z.length - 2, laenge, true);
    const m = await unzip(mit);
    assert.equal(utf8(m[0].data), '<w:document/>');
  }
});

test('members with a trailing data descriptor read through the central directory sizes', async () => {
  const z = await zip([{ name: 'a.xml', data: bytes('<a>Daten</a>') }, { name: 'b.xml', data: bytes('<b/>') }], WANN);
  const v = dv(z);
  // Local header: flag 8, CRC and sizes zero, as streaming writers leave them.
  v.setUint16(6, 0x0808, true);
  for (const p of [14, 18, 22]) v.setUint32(p, 0, true);
  const m = await unzip(z);
  assert.deepEqual(m.map((x) => utf8(x.data)), ['<a>Daten</a>', '<b/>']);
});

test('a method other than stored or deflated is refused with its number', async () => {
  const z = await zip([{ name: 'word/document.xml', data: bytes('<w:document/>') }], WANN);
  dv(z).setUint16(zentralOffset(z) + 10, 12, true);
  await assert.rejects(unzip(z), { message: 'ZIP-Kompression 12 nicht unterstützt.' });
});

// Builds a raw deflate stream of `mb` megabytes of zeros from repeated non-final blocks,
// without ever holding the unpacked data.
async function nullenBombe(mb) {
  const zlib = await import('node:zlib');
  const block = zlib.deflateRawSync(Buffer.alloc(1024 * 1024), { finishFlush: zlib.constants.Z_FULL_FLUSH });
  const teile = [];
  for (let i = 0; i < mb; i++) teile.push(block);
  teile.push(Buffer.from([0x03, 0x00]));
  return new Uint8Array(Buffer.concat(teile));
}

test('damaged and hostile containers end in a German sentence', async () => {
  const gut = await zip([
    { name: 'word/document.xml', data: bytes('<w:document>' + 'x'.repeat(5000) + '</w:document>') },
    { name: 'word/styles.xml', data: bytes('<w:styles/>') },
  ], WANN);
  const kopie = () => gut.slice();
  const ende = endeOffset(gut);
  const zentral = zentralOffset(gut);
  const faelle = [
    ['leer', new Uint8Array(0), /^Keine gültige DOCX\/ZIP-Datei\.$/],
    ['kein Byte-Feld', 'PK', /^Keine gültige DOCX\/ZIP-Datei\.$/],
    ['abgeschnitten vor dem Verzeichnis', gut.subarray(0, 60), /^Keine gültige DOCX\/ZIP-Datei\.$/],
    ['abgeschnitten im Verzeichnis, Endsatz erhalten', (() => {
      const u = new Uint8Array(zentral + 10 + 22);
      u.set(gut.subarray(0, zentral + 10));
      u.set(gut.subarray(ende), zentral + 10);
      return u;
    })(), /^ZIP-Verzeichnis defekt\.$/],
    ['Verzeichnis hinter dem Dateiende', (() => { const u = kopie(); dv(u).setUint32(ende + 16, 0x7fffffff, true); return u; })(), /^ZIP-Verzeichnis defekt\.$/],
    ['mehr Einträge als vorhanden', (() => { const u = kopie(); dv(u).setUint16(ende + 10, 500, true); return u; })(), /^ZIP-Verzeichnis defekt\.$/],
    ['Namenslänge über das Ende', (() => { const u = kopie(); dv(u).setUint16(zentral + 28, 65535, true); return u; })(), /^ZIP-Verzeichnis defekt\.$/],
    ['Kopf hinter dem Dateiende', (() => { const u = kopie(); dv(u).setUint32(zentral + 42, 0xfffffff0, true); return u; })(), /^ZIP-Eintrag „word\/document\.xml“ ist beschädigt/],
    ['Kopf zeigt auf Unsinn', (() => { const u = kopie(); dv(u).setUint32(zentral + 42, 7, true); return u; })(), /^ZIP-Eintrag „word\/document\.xml“ ist beschädigt/],
    ['Extra-Länge im Kopf zu groß', (() => { const u = kopie(); dv(u).setUint16(28, 65535, true); return u; })(), /^ZIP-Eintrag „word\/document\.xml“ ist beschädigt/],
    ['komprimierte Größe zu groß', (() => { const u = kopie(); dv(u).setUint32(zentral + 20, 0x7ffffff0, true); return u; })(), /^ZIP-Eintrag „word\/document\.xml“ ist beschädigt/],
    ['Deflate-Daten zerstört', (() => { const u = kopie(); u.fill(0xff, 45, 70); return u; })(), /^ZIP-Eintrag „word\/document\.xml“ ist beschädigt und lässt sich nicht entpacken\.$/],
  ];
  for (const [fall, daten, meldung] of faelle) {
    await assert.rejects(unzip(daten), (f) => {
      assert.ok(!(f instanceof TypeError) && !(f instanceof RangeError), fall + ': ' + f);
      assert.match(f.message, meldung, fall);
      return true;
    }, fall);
  }
});

// A container whose members carry given raw deflate data and a declared size (which may lie).
function rohZip(members) {
  const teile = [];
  const zentral = [];
  let off = 0;
  for (const m of members) {
    const name = bytes(m.name);
    const kopf = new Uint8Array(30 + name.length);
    dv(kopf).setUint32(0, 0x04034b50, true);
    dv(kopf).setUint16(8, 8, true);
    dv(kopf).setUint16(26, name.length, true);
    kopf.set(name, 30);
    const cd = new Uint8Array(46 + name.length);
    dv(cd).setUint32(0, 0x02014b50, true);
    dv(cd).setUint16(10, 8, true);
    dv(cd).setUint32(20, m.roh.length, true);
    dv(cd).setUint32(24, m.groesse, true);
    dv(cd).setUint16(28, name.length, true);
    dv(cd).setUint32(42, off, true);
    cd.set(name, 46);
    teile.push(kopf, m.roh);
    zentral.push(cd);
    off += kopf.length + m.roh.length;
  }
  const cdLaenge = zentral.reduce((s, c) => s + c.length, 0);
  const ende = new Uint8Array(22);
  dv(ende).setUint32(0, 0x06054b50, true);
  dv(ende).setUint16(8, members.length, true);
  dv(ende).setUint16(10, members.length, true);
  dv(ende).setUint32(12, cdLaenge, true);
  dv(ende).setUint32(16, off, true);
  return new Uint8Array(Buffer.concat([...teile, ...zentral, ende]));
}

test('a ZIP bomb is stopped per member and in total; only the members asked for are inflated', async () => {
  const MB = 1024 * 1024;
  const gross = await nullenBombe(300);
  const mittel = await nullenBombe(50);
  const fastVoll = await nullenBombe(99);
  const klein = await deflateRaw(bytes('<w:document/>'));
  const faelle = [
    // The directory claims 1 byte: only the cap on the real output stops it.
    ['gelogene Größe', [{ name: 'xl/worksheets/sheet1.xml', roh: gross, groesse: 1 }], {},
      /^ZIP-Eintrag „xl\/worksheets\/sheet1\.xml“ ist entpackt größer als 100 MB – so groß ist keine Rechnung\.$/],
    // An honest huge size is refused before inflating anything.
    ['ehrliche Größe', [{ name: 'a.xml', roh: gross, groesse: 300 * MB }], {}, /^ZIP-Eintrag „a\.xml“ ist entpackt größer als 100 MB/],
    ['zusammen zu groß', ['a.xml', 'b.xml', 'c.xml'].map((name) => ({ name, roh: mittel, groesse: 1 })),
      { maxEintrag: 60 * MB, maxGesamt: 120 * MB }, /^Die ZIP-Datei ist entpackt größer als 120 MB – so groß ist keine Rechnung\.$/],
    // The default total cap: three members just under the member cap.
    ['zusammen über 250 MB', ['a.xml', 'b.xml', 'c.xml'].map((name) => ({ name, roh: fastVoll, groesse: 1 })), {},
      /^Die ZIP-Datei ist entpackt größer als 250 MB/],
  ];
  for (const [fall, members, opt, meldung] of faelle) {
    const start = Date.now();
    await assert.rejects(unzip(rohZip(members), opt), { message: meldung }, fall);
    assert.ok(Date.now() - start < 5000, fall + ' is stopped quickly');
  }
  // The bomb is never inflated when the caller reads only the other member.
  const start = Date.now();
  const gemischt = rohZip([{ name: 'bombe.xml', roh: gross, groesse: 1 }, { name: 'word/document.xml', roh: klein, groesse: 13 }]);
  const m = await unzip(gemischt, { nur: ['word/document.xml'] });
  assert.deepEqual(m.map((x) => [x.name, utf8(x.data)]), [['word/document.xml', '<w:document/>']]);
  assert.ok(Date.now() - start < 200);
});

test('"nur" reads the named members and skips damaged ones it was not asked for', async () => {
  const z = await zip([
    { name: 'word/document.xml', data: bytes('<w:document/>') },
    { name: 'word/media/bild.png', data: new Uint8Array(4000).fill(7) },
  ], WANN);
  const bild = zipVerzeichnis(z)[1];
  z.fill(0xff, bild.lokal + 30 + 'word/media/bild.png'.length, bild.lokal + 30 + 'word/media/bild.png'.length + bild.komprimiert);
  await assert.rejects(unzip(z), { message: /bild\.png“ ist beschädigt/ });
  for (const nur of [['word/document.xml'], (n) => n.endsWith('.xml')]) {
    const m = await unzip(z, { nur });
    assert.deepEqual(m.map((x) => x.name), ['word/document.xml']);
  }
});

test('a DOCX written by LibreOffice reads, and LibreOffice reads an ODT written by our zip', async () => {
  const { fixturePdfs } = await import('../../../tools/fixture-pdfs.mjs');
  const { readFileSync } = await import('node:fs');
  const f = await fixturePdfs();
  const m = await unzip(readFileSync(f.docx));
  const namen = m.map((x) => x.name);
  assert.ok(namen.includes('[Content_Types].xml') && namen.includes('word/document.xml'), namen.join(', '));
  const doc = utf8(m.find((x) => x.name === 'word/document.xml').data);
  assert.match(doc, /RE-2026-0042/);
  assert.match(doc, /Öztürk/);
  // The PDF that LibreOffice made from our own container carries its text.
  const text = spawnSync('pdftotext', [f.eigenesZip, '-'], { encoding: 'utf8' }).stdout;
  assert.match(text, /Rechnung RE-ZIP-7 über 99,95 €/);
});

test('damaged copies of a container (fixed seed) end in data or a German sentence', async () => {
  const gut = await zip([
    { name: 'mimetype', data: bytes('application/vnd.oasis.opendocument.text'), store: true },
    { name: 'content.xml', data: bytes('<office:document-content>' + 'Position 1, 19 % '.repeat(300) + '</office:document-content>') },
    { name: 'META-INF/manifest.xml', data: bytes('<manifest:manifest/>') },
  ], WANN);
  const zentral = zentralOffset(gut);
  let a = 4711;
  const zufall = (n) => { a = (Math.imul(a, 1103515245) + 12345) >>> 0; return (a >>> 8) % n; };
  const erlaubt = [/^Keine gültige DOCX\/ZIP-Datei\.$/, /^ZIP-Verzeichnis defekt\.$/, /^ZIP-Kompression \d+ nicht unterstützt\.$/,
    /^ZIP-Eintrag „[^“]*“ ist (beschädigt|entpackt größer als)/, /^Die ZIP-Datei ist entpackt größer als/];
  const schlecht = [];
  for (let i = 0; i < 300; i++) {
    let u = gut.slice();
    if (i % 3 === 0) u = u.subarray(0, zufall(u.length));
    else {
      // Most flips land in the central directory and end record, where offsets and sizes live.
      const von = i % 3 === 1 ? zentral : 0;
      for (let k = 0; k < 1 + zufall(3); k++) u[von + zufall(u.length - von)] = zufall(256);
    }
    try {
      await unzip(u);
    } catch (f) {
      if (f.constructor !== Error || !erlaubt.some((re) => re.test(f.message))) schlecht.push(i + ': ' + f);
    }
  }
  assert.deepEqual(schlecht, []);
});
