// Makes the fixture PDFs with real LibreOffice (and qpdf for the variants) into build/fixtures/pdf/.
// Tests call `await fixturePdfs()`; the work is skipped while sources and this script are unchanged.
//   node tools/fixture-pdfs.mjs          prints the paths (makes what is missing)
//   node tools/fixture-pdfs.mjs --gross  also the 5 MB PDF for the benchmark
import { mkdirSync, readFileSync, writeFileSync, existsSync, rmSync, renameSync, statSync } from 'node:fs';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { execFile } from 'node:child_process';
import { createHash } from 'node:crypto';
import { deflateSync } from 'node:zlib';
import { zip, crc32 } from '../app/src/core/zip.js';

const WURZEL = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const QUELLEN = join(WURZEL, 'app/test/fixtures/pdf');
const ZIEL = join(WURZEL, 'build/fixtures/pdf');
const PROFIL = join(WURZEL, '.cache/soffice-fixture-pdfs');
const SPERRE = ZIEL + '.sperre';

const DATEIEN = {
  normal: 'rechnung.pdf',
  pdfA1a: 'rechnung-a1a.pdf',
  pdfA1b: 'rechnung-a1b.pdf',
  pdfA2b: 'rechnung-a2b.pdf',
  zwanzigSeiten: 'zwanzig-seiten.pdf',
  nurBild: 'nur-bild.pdf',
  eigenesZip: 'eigenes-zip.pdf',
  docx: 'rechnung.docx',
  objektStreams: 'objekt-streams.pdf',
  inkrementell: 'inkrementell.pdf',
  verschluesselt: 'verschluesselt.pdf',
  falscheLaenge: 'falsche-laenge.pdf',
};

function lauf(programm, argumente, zeit = 180000) {
  return new Promise((ok, fehler) => {
    execFile(programm, argumente, { timeout: zeit, maxBuffer: 16 << 20 }, (f, stdout, stderr) => {
      // qpdf exits 3 for warnings only; the output is written then.
      if (f && !(programm === 'qpdf' && f.code === 3)) fehler(new Error(programm + ' ' + argumente.join(' ') + ': ' + (stderr || f.message)));
      else ok(stdout);
    });
  });
}

function pdfFilter(version) {
  const opt = { SelectPdfVersion: { type: 'long', value: String(version) } };
  return 'pdf:writer_pdf_Export:' + JSON.stringify(opt);
}

// One soffice call converts many files; the profile folder is ours and reused.
async function soffice(ziel, filter, dateien) {
  mkdirSync(ziel, { recursive: true });
  await lauf('soffice', ['-env:UserInstallation=' + pathToFileURL(PROFIL).href, '--headless', '--norestore',
    '--convert-to', filter, '--outdir', ziel, ...dateien]);
  for (const d of dateien) {
    const name = d.replace(/^.*\//, '').replace(/\.[^.]+$/, '') + '.' + filter.replace(/:.*/, '');
    if (!existsSync(join(ziel, name))) throw new Error('LibreOffice hat ' + name + ' nicht geschrieben.');
  }
}

const NS = 'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" ' +
  'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" ' +
  'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" ' +
  'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" ' +
  'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" ' +
  'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"';

function fodt(automatisch, inhalt) {
  return '<?xml version="1.0" encoding="UTF-8"?>\n<office:document ' + NS +
    ' office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">\n' +
    '<office:automatic-styles>' + automatisch + '</office:automatic-styles>\n' +
    '<office:body><office:text>\n' + inhalt + '</office:text></office:body></office:document>\n';
}

function zwanzigSeiten() {
  const seiten = [];
  for (let s = 1; s <= 20; s++) {
    const zeilen = [`<text:p text:style-name="${s > 1 ? 'Umbruch' : 'Standard'}">Rechnung RE-2026-0${100 + s} – Seite ${s} von 20</text:p>`];
    for (let z = 1; z <= 30; z++) {
      const betrag = ((s * 37 + z * 11) % 900 + 10) + ',' + String((s * z) % 100).padStart(2, '0');
      zeilen.push(`<text:p>Position ${s}.${z}: Wartung Anlage Nr. ${s * 100 + z}, Menge ${z} Stück, Betrag ${betrag} €</text:p>`);
    }
    seiten.push(zeilen.join('\n'));
  }
  return fodt('<style:style style:name="Umbruch" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style>',
    seiten.join('\n') + '\n');
}

// A PNG without any text in it, so the PDF made from it has pages but no extractable text.
function png(breite, hoehe, pixel) {
  const roh = Buffer.alloc((breite * 3 + 1) * hoehe);
  for (let y = 0; y < hoehe; y++) {
    for (let x = 0; x < breite; x++) roh.set(pixel(x, y), y * (breite * 3 + 1) + 1 + x * 3);
  }
  const stueck = (typ, daten) => {
    const kopf = Buffer.alloc(8);
    kopf.writeUInt32BE(daten.length, 0);
    kopf.write(typ, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([kopf.subarray(4), daten])), 0);
    return Buffer.concat([kopf, daten, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(breite, 0);
  ihdr.writeUInt32BE(hoehe, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), stueck('IHDR', ihdr),
    stueck('IDAT', deflateSync(roh)), stueck('IEND', Buffer.alloc(0))]);
}

function bildDokument(bild, breiteCm, hoeheCm) {
  return fodt('', '<text:p><draw:frame draw:name="Scan" text:anchor-type="as-char" svg:width="' + breiteCm + 'cm" svg:height="' + hoeheCm + 'cm">' +
    '<draw:image><office:binary-data>' + bild.toString('base64') + '</office:binary-data></draw:image></draw:frame></text:p>\n');
}

function nurBild() {
  return bildDokument(png(300, 420, (x, y) => [200 + ((x >> 3) & 31), 190 + ((y >> 4) & 15), (x * y) & 63]), 15, 21);
}

// An ODT written by our own ZIP writer: LibreOffice converting it proves that office programs read it.
async function eigenesZipOdt() {
  const inhalt = '<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content ' + NS + ' office:version="1.3">' +
    '<office:body><office:text><text:p>Mit eigenem ZIP geschrieben: Rechnung RE-ZIP-7 über 99,95 €</text:p></office:text></office:body></office:document-content>';
  const manifest = '<?xml version="1.0" encoding="UTF-8"?>\n<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">' +
    '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>' +
    '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>';
  return zip([
    { name: 'mimetype', data: 'application/vnd.oasis.opendocument.text', store: true },
    { name: 'content.xml', data: inhalt },
    { name: 'META-INF/manifest.xml', data: manifest },
  ], new Date(2026, 2, 14, 12, 0, 0));
}

// An incremental update as editors append it: a new Info object and a table section linked by Prev.
function inkrementell(basis) {
  const text = basis.toString('latin1');
  const trailer = text.slice(text.lastIndexOf('trailer'));
  const wert = (re) => { const m = trailer.match(re); if (!m) throw new Error('Trailer ohne ' + re); return m[1]; };
  const size = +wert(/\/Size (\d+)/);
  const root = wert(/\/Root (\d+ \d+ R)/);
  const info = +wert(/\/Info (\d+) 0 R/);
  const id = wert(/\/ID\s*(\[[^\]]*\])/);
  const prev = +wert(/startxref\s+(\d+)/);
  const neu = size;
  let anhang = '\n';
  const offInfo = basis.length + anhang.length;
  anhang += info + ' 0 obj\n<</Title (Rechnung RE-2026-0042 korrigiert)/Producer (Nachtrag)>>\nendobj\n';
  const offNeu = basis.length + anhang.length;
  anhang += neu + ' 0 obj\n(nur im Nachtrag)\nendobj\n';
  const offXref = basis.length + anhang.length;
  const zeile = (o) => String(o).padStart(10, '0') + ' 00000 n\r\n';
  anhang += 'xref\n' + info + ' 1\n' + zeile(offInfo) + neu + ' 1\n' + zeile(offNeu) +
    'trailer\n<</Size ' + (neu + 1) + '/Root ' + root + '/Info ' + info + ' 0 R/ID ' + id + '/Prev ' + prev + '>>\nstartxref\n' + offXref + '\n%%EOF\n';
  return Buffer.concat([basis, Buffer.from(anhang, 'latin1')]);
}

// Two content streams get a wrong Length of the same width (offsets stay valid): one too large, one too small.
function falscheLaenge(basis) {
  const text = basis.toString('latin1');
  const laengen = [...text.matchAll(/\/Length (\d+) 0 R/g)].map((m) => +m[1]);
  let geaendert = 0;
  let aus = text;
  for (const n of laengen) {
    const m = aus.match(new RegExp('(?:^|[\\r\\n])' + n + ' 0 obj[\\r\\n\\s]*(\\d+)[\\r\\n\\s]*endobj'));
    if (!m || m[1].length < 2) continue;
    const alt = m[1];
    const neu = geaendert === 0 ? '9'.repeat(alt.length) : '1' + '0'.repeat(alt.length - 1);
    if (neu === alt) continue;
    const p = m.index + m[0].indexOf(alt, m[0].indexOf('obj'));
    aus = aus.slice(0, p) + neu + aus.slice(p + alt.length);
    if (++geaendert === 2) break;
  }
  if (geaendert < 2) throw new Error('keine zwei Längen zum Verfälschen gefunden');
  return Buffer.from(aus, 'latin1');
}

// LibreOffice writes PDF/A-1 always as level A (tagged). Level A includes every rule of level B,
// so declaring B in the XMP (same length, no offset moves) gives a true PDF/A-1B.
function alsA1b(basis) {
  const text = basis.toString('latin1');
  const neu = text.replace('<pdfaid:conformance>A</pdfaid:conformance>', '<pdfaid:conformance>B</pdfaid:conformance>');
  if (neu === text) throw new Error('PDF/A-1: Konformitätsstufe im XMP nicht gefunden');
  return Buffer.from(neu, 'latin1');
}

function stempel(extra) {
  const h = createHash('sha256');
  h.update(readFileSync(fileURLToPath(import.meta.url)));
  h.update(readFileSync(join(QUELLEN, 'rechnung.fodt')));
  h.update(readFileSync(join(WURZEL, 'app/src/core/zip.js')));
  h.update(extra);
  return h.digest('hex');
}

function pfade(dateien) {
  return Object.fromEntries(Object.entries(dateien).map(([k, v]) => [k, join(ZIEL, v)]));
}

function aktuell(stempelDatei, wert, dateien) {
  try {
    return readFileSync(stempelDatei, 'utf8') === wert && Object.values(dateien).every((d) => existsSync(join(ZIEL, d)));
  } catch { return false; }
}

function halterLebt() {
  try {
    process.kill(+readFileSync(join(SPERRE, 'pid'), 'utf8'), 0);
    return true;
  } catch (f) {
    // No pid file yet: the holder has only just created the lock.
    return f.code === 'ENOENT' || f.code === 'EPERM';
  }
}

// Test files run in parallel processes: one makes the fixtures, the others wait for it.
async function gesperrt(arbeit) {
  mkdirSync(dirname(SPERRE), { recursive: true });
  const bis = Date.now() + 600000;
  for (;;) {
    try {
      mkdirSync(SPERRE);
      writeFileSync(join(SPERRE, 'pid'), String(process.pid));
      break;
    } catch (f) {
      if (f.code !== 'EEXIST') throw f;
      // A holder that died (or a very old lock) leaves it behind: take it over.
      if (!halterLebt() || Date.now() - statSync(SPERRE, { throwIfNoEntry: false })?.mtimeMs > 300000) rmSync(SPERRE, { recursive: true, force: true });
      if (Date.now() > bis) throw new Error('Sperre ' + SPERRE + ' wird nicht frei.');
      await new Promise((r) => setTimeout(r, 200));
    }
  }
  try { return await arbeit(); } finally { rmSync(SPERRE, { recursive: true, force: true }); }
}

async function baue() {
  const tmp = join(ZIEL, '.neu');
  rmSync(tmp, { recursive: true, force: true });
  mkdirSync(tmp, { recursive: true });
  const quelle = join(tmp, 'quelle');
  mkdirSync(quelle);
  const rechnung = join(QUELLEN, 'rechnung.fodt');
  writeFileSync(join(quelle, 'zwanzig-seiten.fodt'), zwanzigSeiten());
  writeFileSync(join(quelle, 'nur-bild.fodt'), nurBild());
  writeFileSync(join(quelle, 'eigenes-zip.odt'), await eigenesZipOdt());
  await soffice(tmp, 'pdf', [rechnung, join(quelle, 'zwanzig-seiten.fodt'), join(quelle, 'nur-bild.fodt'), join(quelle, 'eigenes-zip.odt')]);
  await soffice(join(tmp, 'a1'), pdfFilter(1), [rechnung]);
  await soffice(join(tmp, 'a2'), pdfFilter(2), [rechnung]);
  await soffice(tmp, 'docx:MS Word 2007 XML', [rechnung]);
  renameSync(join(tmp, 'a1/rechnung.pdf'), join(tmp, DATEIEN.pdfA1a));
  writeFileSync(join(tmp, DATEIEN.pdfA1b), alsA1b(readFileSync(join(tmp, DATEIEN.pdfA1a))));
  renameSync(join(tmp, 'a2/rechnung.pdf'), join(tmp, DATEIEN.pdfA2b));
  // PDF/A wants an end-of-line before every "endstream"; without it the copy would no longer be a PDF/A.
  await lauf('qpdf', ['--object-streams=generate', '--newline-before-endstream', join(tmp, DATEIEN.pdfA2b), join(tmp, DATEIEN.objektStreams)]);
  await lauf('qpdf', ['--encrypt', '', 'besitzer', '256', '--', join(tmp, DATEIEN.normal), join(tmp, DATEIEN.verschluesselt)]);
  writeFileSync(join(tmp, DATEIEN.inkrementell), inkrementell(readFileSync(join(tmp, DATEIEN.normal))));
  writeFileSync(join(tmp, DATEIEN.falscheLaenge), falscheLaenge(readFileSync(join(tmp, DATEIEN.normal))));
  for (const d of Object.values(DATEIEN)) renameSync(join(tmp, d), join(ZIEL, d));
  rmSync(tmp, { recursive: true, force: true });
}

/** Makes the fixture PDFs where missing or stale; returns their paths by name. */
export async function fixturePdfs() {
  const wert = stempel('basis');
  const datei = join(ZIEL, '.stempel');
  if (aktuell(datei, wert, DATEIEN)) return pfade(DATEIEN);
  await gesperrt(async () => {
    if (aktuell(datei, wert, DATEIEN)) return;
    mkdirSync(ZIEL, { recursive: true });
    rmSync(datei, { force: true });
    await baue();
    writeFileSync(datei, wert);
  });
  return pfade(DATEIEN);
}

/** The large office PDF of the benchmark (about 5 MB: a scan-like image with an invoice line). */
export async function grossePdf() {
  const name = { gross: 'gross.pdf' };
  const wert = stempel('gross');
  const datei = join(ZIEL, '.stempel-gross');
  if (aktuell(datei, wert, name)) return join(ZIEL, name.gross);
  await gesperrt(async () => {
    if (aktuell(datei, wert, name)) return;
    const tmp = join(ZIEL, '.neu-gross');
    rmSync(tmp, { recursive: true, force: true });
    mkdirSync(tmp, { recursive: true });
    let z = 12345;
    const zufall = () => { z = (Math.imul(z, 1103515245) + 12345) & 0x7fffffff; return z >> 16; };
    const doc = bildDokument(png(1400, 1300, () => [zufall() & 255, zufall() & 255, zufall() & 255]), 17, 16)
      .replace('</office:text>', '<text:p>Rechnung RE-2026-0500 Gesamtbetrag 5.000,00 €</text:p></office:text>');
    writeFileSync(join(tmp, 'gross.fodt'), doc);
    await soffice(tmp, 'pdf:writer_pdf_Export:' + JSON.stringify({ SelectPdfVersion: { type: 'long', value: '2' }, UseLosslessCompression: { type: 'boolean', value: 'true' } }), [join(tmp, 'gross.fodt')]);
    renameSync(join(tmp, 'gross.pdf'), join(ZIEL, name.gross));
    rmSync(tmp, { recursive: true, force: true });
    writeFileSync(datei, wert);
  });
  return join(ZIEL, name.gross);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const p = await fixturePdfs();
  if (process.argv.includes('--gross')) p.gross = await grossePdf();
  for (const [k, v] of Object.entries(p)) console.log(k.padEnd(16) + v);
}
