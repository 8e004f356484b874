// The printed net after a discount line, read from a document and recomputed: a cent
// off is refused, also when the line says only "Nettobetrag".
import { test } from 'node:test';
import assert from 'node:assert/strict';
import './umgebung.js';
import * as G from '../fixtures/generator.js';
import { oeffne, oeffneXlsx } from '../../src/eng/index.js';
import { erkenne } from '../../src/eng/erkenne.js';
import { zuRechnung, nachrechnen } from '../../src/eng/bauen.js';
import { uebersetzer } from '../../src/i18n/uebersetzen.js';
import { EN } from '../../src/i18n/woerterbuch.js';

const { trText } = uebersetzer(EN, true);

const kopf = ['Sommer & Partner GmbH · Hafenstraße 3 · 24103 Kiel', 'Kunde AG', 'Domplatz 2', '50667 Köln', 'Rechnung Nr. 2026-1', 'Datum: 01.12.2026', 'Leistungsdatum: 01.12.2026'];
const text = (zeilen) => ({ inhalt: [...kopf, { tabelle: [['Menge', 'Bezeichnung', 'Einzelpreis', 'Gesamt'], ['1', 'Beratung', '1.000,00 €', '1.000,00 €']] }, ...zeilen] });
const blatt = (zeilen) => ({ blaetter: [{ zeilen: [...kopf.map((z) => [z]), [], ['Menge', 'Bezeichnung', 'Einzelpreis', 'Gesamt'], [1, 'Beratung', { v: 1000, fmt: '#,##0.00 €' }, { v: 1000, fmt: '#,##0.00 €' }], [],
  ...zeilen.map((z) => { const [l, b] = z.split(': '); return [null, null, l, b]; })] }] });

async function fehler(format, zeilen) {
  const dok = format === 'docx' ? await oeffne(await G.erzeuge(text(zeilen), 'docx')) : await oeffneXlsx(await G.erzeuge(blatt(zeilen), 'xlsx'));
  const erk = erkenne(dok, {}, null);
  return erk.err.length ? erk.err : nachrechnen(zuRechnung(erk), erk, 'inland');
}

test('Nettobetrag unter einer Rabattzeile: ein Cent daneben wird abgelehnt', async () => {
  const zeilen = (netto) => ['Zwischensumme: 1.000,00 €', 'Rabatt 10 %: -100,00 €', `Nettobetrag: ${netto} €`, 'MwSt. 19 %: 171,00 €', 'Gesamtbetrag: 1.071,00 €'];
  for (const format of ['docx', 'xlsx']) {
    assert.deepEqual(await fehler(format, zeilen('900,00')), [], format);
    for (const netto of ['900,01', '899,99']) {
      const f = await fehler(format, zeilen(netto));
      assert.equal(f.length, 1, `${format} ${netto}: ${f.join(' | ')}`);
      assert.match(f[0], new RegExp(`berechnet 900,00 € \\(Positionen 1\\.000,00 € − 100,00 €\\), im Dokument ${netto} €\\.$`), format);
      // the label's own colon is not doubled by the message's, in German and in English
      assert.equal(f[0], `Nettobetrag: berechnet 900,00 € (Positionen 1.000,00 € − 100,00 €), im Dokument ${netto} €.`, format);
      assert.equal(trText(f[0]), `“Nettobetrag”: computed €900.00 (line items €1,000.00 − €100.00), in the document €${netto.replace(',', '.')}.`, format);
    }
  }
});

test('a tax line a cent off is named by its label without a doubled colon', async () => {
  const zeilen = ['Nettobetrag: 1.000,00 €', 'zzgl. 19 % USt: 190,01 €', 'Gesamtbetrag: 1.190,01 €'];
  for (const format of ['docx', 'xlsx']) {
    const f = await fehler(format, zeilen);
    assert.equal(f[0], 'zzgl. 19 % USt: berechnet 190,00 €, im Dokument 190,01 €.', format);
    assert.equal(trText(f[0]), '“zzgl. 19 % USt”: computed €190.00, in the document €190.01.', format);
  }
});
