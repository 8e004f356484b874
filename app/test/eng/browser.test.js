// The readers in real Chromium: the platform's DOMParser (no xmldom), its parser-error
// document, and the same corpus results as under node.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { build } from 'esbuild';
import { fileURLToPath } from 'node:url';
import * as G from '../fixtures/generator.js';
import { KORPUS } from '../fixtures/korpus.js';
import { starteBrowser, neueSeite } from '../../e2e/helfer/browser.js';

const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const b64 = (u) => Buffer.from(u).toString('base64');

async function bundle() {
  const r = await build({
    entryPoints: [fileURLToPath(new URL('../../src/eng/index.js', import.meta.url))],
    bundle: true, format: 'iife', globalName: 'ENG', write: false, target: 'es2022',
  });
  return r.outputFiles[0].text;
}

// Runs in the page: open, model, notation, table; or the German error.
function lesenImBrowser({ daten, format, blatt }) {
  const bytes = Uint8Array.from(atob(daten), (c) => c.charCodeAt(0));
  const leser = { docx: ENG.oeffne, odt: ENG.oeffneOdt, xlsx: ENG.oeffneXlsx, ods: ENG.oeffneOds }[format];
  return leser(bytes).then((dok) => {
    const m = dok.typ === 'xlsx' ? ENG.xlsxModell(dok, blatt) : ENG.sammle(dok);
    const formate = ENG.formateErkennen(m.items.map((i) => i.text).join('\n'));
    const r = ENG.leseTabelle(m, null);
    return {
      zf: formate.zf,
      map: r && r.tabelle.map,
      pos: r ? r.f.pos.map((p) => [p.menge, p.einheit, p.bez, p.preis, p.netto, p.rate]) : [],
      summen: r ? r.f.summen.map((s) => [s.art, s.b.v]) : [],
    };
  }, (f) => ({ fehler: f.constructor.name + ': ' + f.message }));
}

test('Chromium liest den Korpus wie node und meldet kaputtes XML deutsch', async (t) => {
  const skript = await bundle();
  const browser = await starteBrowser();
  try {
    const seite = await neueSeite(browser);
    await seite.setContent('<!doctype html><meta charset="utf-8"><title>Lesen</title>');
    await seite.addScriptTag({ content: skript });
    for (const e of KORPUS) {
      await t.test(e.id, async () => {
        const daten = b64(await G.erzeuge(e.desc, e.format));
        const r = await seite.evaluate(lesenImBrowser, { daten, format: e.format, blatt: e.blatt ?? 0 });
        assert.equal(r.fehler, undefined);
        assert.equal(r.zf, e.erwartet.zf ?? 'de');
        if (e.erwartet.map) assert.deepEqual(r.map, e.erwartet.map);
        assert.deepEqual(r.pos, e.erwartet.pos.map((p) => [p.menge, p.einheit, p.bez, p.preis, p.netto, p.rate]));
        assert.deepEqual(r.summen, e.erwartet.summen.map((s) => [s.art, s.v]));
      });
    }
    const kaputt = [
      [`<w:document xmlns:w="${W}"><w:body><w:p></w:body>`, 'Error: Die Datei ist beschädigt: „word/document.xml“ ist kein gültiges XML.'],
      [`<!DOCTYPE w:document [<!ENTITY a "x">]><w:document xmlns:w="${W}"><w:body/></w:document>`,
        'Error: Die Datei wird nicht gelesen: „word/document.xml“ enthält eine DOCTYPE-Deklaration mit Entitäten.'],
      [`<w:document xmlns:w="${W}"><w:body>${'<w:sdt><w:sdtContent>'.repeat(10000)}${'</w:sdtContent></w:sdt>'.repeat(10000)}</w:body></w:document>`, /^Error: Die Datei ist beschädigt: „word\/document.xml“ ist (zu tief verschachtelt|kein gültiges XML)\.$/],
    ];
    for (const [xml, meldung] of kaputt) {
      const daten = b64(await G.packe([{ name: 'word/document.xml', text: xml }]));
      const r = await seite.evaluate(lesenImBrowser, { daten, format: 'docx', blatt: 0 });
      if (typeof meldung === 'string') assert.equal(r.fehler, meldung); else assert.match(r.fehler, meldung);
    }
    // editing in place and writing back with the browser's serializer
    const daten = b64(await G.erzeuge({ inhalt: [{ p: ['Nr. 20', { t: '26-00', b: true }, '42 vom'] }] }, 'docx'));
    const xml = await seite.evaluate(async (d) => {
      const dok = await ENG.oeffne(Uint8Array.from(atob(d), (c) => c.charCodeAt(0)));
      const it = ENG.sammle(dok).items[0];
      ENG.setRange(it.p, 4, 13, '{{nr}}');
      ENG.appendRun(it.p, ' (Kopie)');
      return new XMLSerializer().serializeToString(dok.parts['word/document.xml']);
    }, daten);
    assert.match(xml, /<w:t xml:space="preserve">Nr. \{\{nr\}\}<\/w:t>/);
    assert.match(xml, /<w:r><w:t xml:space="preserve"> \(Kopie\)<\/w:t><\/w:r><\/w:p>/);
    assert.doesNotMatch(xml, /<w:t xmlns:w=/);
    assert.deepEqual(seite.fehler, []);
  } finally {
    await browser.close();
  }
});

test('Chromium liest Druckkopf, Druckfuß, Textfelder und Rahmen mit ihrer Rolle wie node', async () => {
  await import('./umgebung.js');
  const ENG = await import('../../src/eng/index.js');
  const { KORPUS_RAND } = await import('../fixtures/korpus-rand.js');
  const skript = await bundle();
  const browser = await starteBrowser();
  try {
    const seite = await neueSeite(browser);
    await seite.setContent('<!doctype html><meta charset="utf-8"><title>Lesen</title>');
    await seite.addScriptTag({ content: skript });
    const leser = { docx: ENG.oeffne, odt: ENG.oeffneOdt, xlsx: ENG.oeffneXlsx, ods: ENG.oeffneOds };
    for (const e of KORPUS_RAND) {
      for (const format of [e.format, ...(e.format === 'xlsx' ? ['ods'] : e.format === 'ods' ? ['xlsx'] : [])]) {
        const bytes = await G.erzeuge(e.desc, format);
        const r = await seite.evaluate(({ daten, format: f }) => {
          const b = Uint8Array.from(atob(daten), (c) => c.charCodeAt(0));
          const l = { docx: ENG.oeffne, odt: ENG.oeffneOdt, xlsx: ENG.oeffneXlsx, ods: ENG.oeffneOds }[f];
          return l(b).then((dok) => (dok.typ === 'xlsx' ? ENG.xlsxModell(dok) : ENG.sammle(dok)).items.map((it) => [it.cont, it.rolle, it.box ?? '', it.text]),
            (x) => ({ fehler: x.message }));
        }, { daten: b64(bytes), format });
        const dok = await leser[format](bytes);
        const inNode = (dok.typ === 'xlsx' ? ENG.xlsxModell(dok) : ENG.sammle(dok)).items.map((it) => [it.cont, it.rolle, it.box ?? '', it.text]);
        assert.deepEqual(r, inNode, `${e.id} (${format})`);
        assert.ok(inNode.some((it) => it[1] !== 'body' && /IBAN/.test(it[3])), `${e.id} (${format}): IBAN außerhalb des Textkörpers`);
      }
    }
    assert.deepEqual(seite.fehler, []);
  } finally {
    await browser.close();
  }
});
