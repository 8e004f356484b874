// Where a text is printed decides whether recognition reads it: a text box in the page's
// footer is footer text, as much as a footer paragraph; the same text in the body is read.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import './umgebung.js';
import { oeffne } from '../../src/eng/index.js';
import { erkenne } from '../../src/eng/erkenne.js';
import { ortVon, imFuss, amRand } from '../../src/eng/modell.js';
import { erzeuge } from '../fixtures/generator.js';

const KOPF = ['Kunde AG', 'Hafenweg 5', '20095 Hamburg', '', 'Rechnung Nr. 2026-0042', 'Datum: 05.12.2026', 'Leistungsdatum: 28.11.2026'];
const TABELLE = { tabelle: [['Menge', 'Bezeichnung', 'Preis', 'Betrag'], ['2', 'Beratung', '950,00', '1.900,00']] };
const NETTO_UST = ['Nettobetrag 1.900,00 €', 'MwSt. 19 % 361,00 €'];
const SUMMEN = [...NETTO_UST, 'Gesamtbetrag 2.261,00 €'];

const FAELLE = [
  // [what, body before the text, the text, what the recognition makes of it]
  ['order number', SUMMEN, 'Bestellnummer: 4500123', (e) => e.f.bestellnr?.value ?? null, '4500123'],
  ['due date', SUMMEN, 'Zahlbar bis 30.12.2026.', (e) => e.f.faellig?.iso ?? null, '2026-12-30'],
  ['total', NETTO_UST, 'Gesamtbetrag 2.261,00 €', (e) => e.f.brutto?.b.v ?? null, 2261],
  ['exemption reason', SUMMEN, 'Steuerfrei nach § 4 Nr. 14 UStG.', (e) => e.f.befreiungsgrund || null, 'Steuerfrei nach § 4 Nr. 14 UStG.'],
];

test('a text box in the footer is footer text; the same text in the body is read', async () => {
  for (const [was, davor, text, lies, wert] of FAELLE) {
    const orte = [
      ['body', { inhalt: [...KOPF, TABELLE, ...davor, text] }, wert],
      ['footer paragraph', { inhalt: [...KOPF, TABELLE, ...davor], fuss: [text] }, null],
      ['footer text box', { inhalt: [...KOPF, TABELLE, ...davor], fuss: ['Muster GmbH', { box: [text], opt: { breite: 5400000, hoehe: 500000 } }] }, null],
    ];
    for (const [ort, desc, soll] of orte) {
      const e = erkenne(await oeffne(await erzeuge(desc, 'docx')), {}, null);
      assert.deepEqual(lies(e), soll, `${was}, ${ort}`);
      if (ort === 'footer text box') {
        const it = e.items.find((x) => x.text === text);
        assert.deepEqual([it.cont, ortVon(it)], ['tb', 'footer'], was);
      }
    }
  }
});

test('items without a role are placed by how their text is held', () => {
  const faelle = [
    [{ cont: 'footer' }, 'footer', true, true],
    [{ cont: 'header' }, 'header', false, true],
    [{ cont: 'tb' }, 'box', false, false],
    [{ cont: 'body' }, 'body', false, false],
    [{ cont: 'xls' }, 'body', false, false],
    [{ cont: 'tb', rolle: 'footer' }, 'footer', true, true],
    [{ cont: 'tb', rolle: 'header' }, 'header', false, true],
    [{ cont: 'xls', rolle: 'body' }, 'body', false, false],
  ];
  for (const [it, ort, fuss, rand] of faelle) assert.deepEqual([ortVon(it), imFuss(it), amRand(it)], [ort, fuss, rand], JSON.stringify(it));
});
