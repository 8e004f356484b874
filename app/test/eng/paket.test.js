import { test } from 'node:test';
import assert from 'node:assert/strict';
import './umgebung.js';
import * as G from '../fixtures/generator.js';
import * as ENG from '../../src/eng/index.js';
import * as ER from '../../src/core/index.js';
import { pruefeDeutsch } from './fehlerart.js';

const MB = 1024 * 1024;
const RECHNUNG = {
  text: { inhalt: ['Rechnung Nr. 2026-0042', { tabelle: [['Bezeichnung', 'Menge', 'Betrag'], ['Beratung', '2', '200,00 €']] }] },
  blatt: { blaetter: [{ zeilen: [['Rechnung Nr. 2026-0042'], ['Bezeichnung', 'Menge', 'Betrag'], ['Beratung', 2, { v: 200, fmt: '#,##0.00 €' }]] }] },
};
const FORMATE = [
  ['docx', ENG.oeffne, RECHNUNG.text, 'word/media/bild1.png'],
  ['odt', ENG.oeffneOdt, RECHNUNG.text, 'Pictures/bild1.png'],
  ['xlsx', ENG.oeffneXlsx, RECHNUNG.blatt, 'xl/media/bild1.png'],
  ['ods', ENG.oeffneOds, RECHNUNG.blatt, 'Pictures/bild1.png'],
];
const modell = (dok) => (dok.typ === 'xlsx' ? ENG.xlsxModell(dok) : ENG.sammle(dok));
const belegt = () => { const m = process.memoryUsage(); return m.arrayBuffers + m.heapUsed; };

test('ein nie gelesenes Bomben-Mitglied kostet beim Öffnen weder Zeit noch Speicher', async () => {
  // below the member cap (the old whole-package unpack inflated it) and far above it
  const mittel = await G.nullenBombe(90);
  const riesig = await G.nullenBombe(1024);
  for (const [format, leser, desc, bildName] of FORMATE) {
    const bytes = G.packeRoh([
      ...G.teile(desc, format),
      { name: bildName, roh: mittel, groesse: 90 * MB },
      { name: bildName.replace('bild1', 'bild2'), roh: riesig, groesse: 1024 * MB },
    ]);
    const vorher = belegt();
    const t0 = Date.now();
    const dok = await leser(bytes);
    const text = modell(dok).items.map((i) => i.text).join('\n');
    const dauer = Date.now() - t0;
    const zuwachs = belegt() - vorher;
    assert.match(text, /Rechnung Nr\. 2026-0042/, format);
    assert.ok(dauer < 1000, `${format}: ${dauer} ms`);
    assert.ok(zuwachs < 40 * MB, `${format}: ${Math.round(zuwachs / MB)} MB`);
    const bild = dok.files.find((f) => f.name === bildName);
    assert.ok(bild && !bild.geladen, `${format}: das Bild steht im Paket, ungelesen`);
  }
});

test('erst beim Zurückschreiben wird entpackt, mit den Grenzen der ZIP-Datei', async () => {
  const riesig = await G.nullenBombe(1024);
  const bytes = G.packeRoh([...G.teile(RECHNUNG.text, 'docx'), { name: 'word/media/bild1.png', roh: riesig, groesse: 1024 * MB }]);
  const dok = await ENG.oeffne(bytes);
  const t0 = Date.now();
  const f = await ENG.entpackeAlle(dok).then(() => null, (e) => e);
  assert.ok(f, 'die Bombe wird beim Zurückschreiben nicht ganz entpackt');
  pruefeDeutsch(f, 'Zurückschreiben');
  assert.equal(f.message, 'ZIP-Eintrag „word/media/bild1.png“ ist entpackt größer als 100 MB – so groß ist keine Rechnung.');
  assert.ok(Date.now() - t0 < 5000);
  // the member stays unread: its bytes are refused, never handed out as empty
  const bild = dok.files.find((e) => e.name === 'word/media/bild1.png');
  assert.throws(() => bild.data, { message: 'Der ZIP-Eintrag „word/media/bild1.png“ wurde nicht entpackt.' });
});

test('die Obergrenze für alles Entpackte gilt über mehrere Lesevorgänge desselben Pakets', async () => {
  const zwei = await G.nullenBombe(2);
  const bytes = G.packeRoh(['a', 'b', 'c'].map((n) => ({ name: n + '.bin', roh: zwei, groesse: 2 * MB })));
  const alt = ER.ZIP_GRENZEN.gesamt;
  ER.ZIP_GRENZEN.gesamt = 5 * MB;
  try {
    const paket = ENG.oeffnePaket(bytes);
    assert.equal((await paket.daten('a.bin')).length, 2 * MB);
    assert.equal((await paket.daten('a.bin')).length, 2 * MB, 'ein zweites Lesen entpackt nicht noch einmal');
    assert.equal((await paket.daten('b.bin')).length, 2 * MB);
    await assert.rejects(paket.daten('c.bin'), /^Error: Die ZIP-Datei ist entpackt größer als/);
    assert.equal(await paket.daten('fehlt.bin'), null);
  } finally {
    ER.ZIP_GRENZEN.gesamt = alt;
  }
});

test('zurückgeschrieben ergibt das Paket dieselben Mitglieder, Byte für Byte', async () => {
  for (const [format, leser, desc] of FORMATE) {
    const mitglieder = [...G.teile(desc, format), { name: 'docProps/thumbnail.jpeg', data: Uint8Array.from({ length: 3000 }, (_, i) => i % 253) }];
    const bytes = await G.packe(mitglieder);
    const dok = await leser(bytes);
    const files = await ENG.entpackeAlle(dok);
    assert.deepEqual(files.map((f) => f.name), mitglieder.map((m) => m.name), format);
    for (const [k, m] of mitglieder.entries()) assert.deepEqual(files[k].data, m.data ?? ER.bytes(m.text), `${format}: ${m.name}`);
    // what a writer does with the handle: replace a member, pack the rest as read
    const neu = await ER.zip(files.map((f) => ({ name: f.name, data: f.data, store: f.name === 'mimetype' })));
    const wieder = await leser(neu);
    assert.deepEqual(modell(wieder).items.map((i) => i.text), modell(dok).items.map((i) => i.text), format);
  }
});

test('eine bearbeitete Word-Datei: geänderter Absatz zurück ins Paket, alles andere wie gelesen', async () => {
  const bild = Uint8Array.from({ length: 4000 }, (_, i) => (i * 31) % 256);
  const bytes = await G.packe([...G.teile(RECHNUNG.text, 'docx'), { name: 'word/media/logo.png', data: bild }]);
  const dok = await ENG.oeffne(bytes);
  const absatz = ENG.sammle(dok).items.find((i) => i.text.startsWith('Rechnung Nr.'));
  ENG.setText(absatz.p, 'Rechnung Nr. 2026-0043');
  const files = await ENG.entpackeAlle(dok);
  const neu = await ER.zip(files.map((f) => ({
    name: f.name,
    data: dok.parts[f.name] ? ER.bytes(new XMLSerializer().serializeToString(dok.parts[f.name])) : f.data,
  })));
  const wieder = await ENG.oeffne(neu);
  assert.ok(ENG.sammle(wieder).items.some((i) => i.text === 'Rechnung Nr. 2026-0043'));
  assert.deepEqual(await wieder.paket.daten('word/media/logo.png'), bild);
});
