// One cent off anywhere on a corpus invoice: the recomputation names both figures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import './umgebung.js';
import * as ER from '../../src/core/index.js';
import { oeffne, oeffneOdt, oeffneXlsx, oeffneOds } from '../../src/eng/index.js';
import { erkenne } from '../../src/eng/erkenne.js';
import { zuRechnung, nachrechnen, zerlegeAdresse } from '../../src/eng/bauen.js';
import { erzeuge } from '../fixtures/generator.js';
import { KORPUS } from '../fixtures/korpus.js';
import { KORPUS_ERKENNUNG } from '../fixtures/korpus-erkennung.js';

const OEFFNER = { docx: oeffne, odt: oeffneOdt, xlsx: oeffneXlsx, ods: oeffneOds };
const eintrag = (id) => [...KORPUS, ...KORPUS_ERKENNUNG].find((e) => e.id === id);
const erkannt = new Map();

// The recognition of a corpus invoice, once per entry; each case gets a fresh copy of its figures.
async function erkennung(id) {
  if (!erkannt.has(id)) {
    const e = eintrag(id);
    const dok = await OEFFNER[e.format](await erzeuge(e.desc, e.format));
    erkannt.set(id, erkenne(dok, {}, null));
  }
  const erk = erkannt.get(id);
  return { ...erk, warn: [], f: structuredClone({ ...erk.f, adrItems: [], zahltext: erk.f.zahltext && { text: erk.f.zahltext.text } }) };
}

async function rechneNach(id, aendern, typ = 'inland') {
  const erk = await erkennung(id);
  aendern(erk.f);
  const inv = zuRechnung(erk);
  inv.kunde = zerlegeAdresse(erk.f.adresse);
  return nachrechnen(inv, erk, typ);
}

const EUR = ER.fmtEUR;
const cent = (v) => ER.sum2([v, 0.01]);

test('the corpus invoices as printed recompute without a message', async () => {
  for (const id of ['d01-freiberufler-stunden', 'd02-handwerker-material-lohn', 'e05-steuerfrei-gemischt', 'e09-hotel-zwei-saetze', 'd05-rabatt-spalte']) {
    assert.deepEqual(await rechneNach(id, () => {}), [], id);
  }
});

test('one cent more in a position, the net total, a VAT line or the total', async () => {
  for (const id of ['d01-freiberufler-stunden', 'd02-handwerker-material-lohn', 'd17-artikelnummer-preis']) {
    const { f } = await erkennung(id);
    const p = f.pos[1];
    const preis = ER.fmtDE(p.preis, 2, 4) + ' €';
    const mengeText = String(p.menge).replace('.', ',');
    const summe = ER.sum2(f.pos.map((x) => x.netto));
    const faelle = [
      [(g) => { g.pos[1].netto = cent(p.netto); }, [
        `Position 2: ${mengeText} × ${preis} = ${EUR(p.netto)}, im Dokument steht ${EUR(cent(p.netto))}.`,
        `Summe der Positionen ${EUR(cent(summe))} ≠ Nettobetrag im Dokument ${EUR(f.netto.b.v)}.`,
      ]],
      [(g) => { g.netto.b.v = cent(g.netto.b.v); }, [`Summe der Positionen ${EUR(summe)} ≠ Nettobetrag im Dokument ${EUR(cent(f.netto.b.v))}.`]],
      // the label as printed, its own colon not doubled ("zzgl. 19 % MwSt.:")
      [(g) => { g.ust[0].b.v = cent(g.ust[0].b.v); }, [`${f.ust[0].label.replace(/\s*:$/, '')}: berechnet ${EUR(f.ust[0].b.v)}, im Dokument ${EUR(cent(f.ust[0].b.v))}.`]],
      [(g) => { g.brutto.b.v = cent(g.brutto.b.v); }, [`Gesamtbetrag: berechnet ${EUR(f.brutto.b.v)}, im Dokument ${EUR(cent(f.brutto.b.v))}.`]],
    ];
    for (const [aendern, meldungen] of faelle) assert.deepEqual(await rechneNach(id, aendern), meldungen, id);
  }
});

test('final invoice: one cent off in the amount due, and the total printed after the prepayments', async () => {
  const id = 'e02-bau-schlussrechnung';
  const { f } = await erkennung(id);
  const voraus = ER.sum2(f.vor.map((v) => Math.abs(v.b.v)));
  assert.deepEqual(await rechneNach(id, (g) => { g.rest.b.v = cent(g.rest.b.v); }),
    [`${f.rest.label}: ${EUR(f.brutto.b.v)} − bereits gezahlt ${EUR(voraus)} = ${EUR(f.rest.b.v)}, im Dokument ${EUR(cent(f.rest.b.v))}.`]);
  assert.deepEqual(await rechneNach(id, (g) => { g.brutto.b.v = g.rest.b.v; }), [
    `Gesamtbetrag: berechnet ${EUR(f.brutto.b.v)}, im Dokument ${EUR(f.rest.b.v)}. Für Schlussrechnungen gilt: erst den vollen Rechnungsbetrag (netto + Umsatzsteuer) ausweisen, dann die bereits gezahlten Abschläge brutto abziehen.`,
  ]);
});

test('missing rate, an assignment that no longer fits, a discount the amount does not contain', async () => {
  assert.deepEqual(await rechneNach('d01-freiberufler-stunden', (g) => { g.ust = []; }),
    ['Kein Umsatzsteuersatz gefunden (z. B. „MwSt. 19 %“ im Summenblock oder eine Spalte „USt“).']);
  assert.deepEqual(await rechneNach('e09-hotel-zwei-saetze', (g) => { g.ust[0].b.v = cent(g.ust[0].b.v); }),
    ['Mehrere Steuersätze: Die Zuordnung zu den Positionen ist nicht eindeutig. Bitte in der Bezeichnung den Satz angeben, z. B. „(7 %)“.']);
  assert.deepEqual(await rechneNach('e05-steuerfrei-gemischt', (g) => { g.ust[0].b.v = cent(g.ust[0].b.v); }),
    ['Steuerfreie und steuerpflichtige Positionen: Die Zuordnung ist nicht eindeutig. Bitte bei den steuerfreien Positionen „steuerfrei“ in die Bezeichnung schreiben oder eine Spalte „USt“ mit 0 % bzw. dem Steuersatz anlegen.']);
  const { f } = await erkennung('d05-rabatt-spalte');
  const k = f.pos.findIndex((p) => p.rabattTxt);
  const p = f.pos[k];
  const basis = ER.mulRound2(p.menge, p.preis);
  const fehler = await rechneNach('d05-rabatt-spalte', (g) => { g.pos[k].netto = basis; });
  assert.equal(fehler[0], `Position ${k + 1}: In der Spalte Rabatt steht „${p.rabattTxt}“, der Gesamtpreis der Position (${EUR(basis)}) enthält den Rabatt aber nicht. Entweder den Rabatt im Gesamtpreis abziehen (Formel anpassen) oder die Rabatt-Angabe entfernen.`);
});

test('a small business showing VAT, and an EU customer with VAT on the invoice', async () => {
  assert.deepEqual(await rechneNach('e04-kleinunternehmer', (g) => {
    g.ust = [{ label: 'MwSt. 19 %', b: { v: 119.7 }, rate: 19, art: 'ust' }];
  }), ['Kleinunternehmer (§ 19 UStG): Auf der Rechnung darf keine Umsatzsteuer ausgewiesen sein. Sonst wird sie trotzdem geschuldet (§ 14c UStG).']);
  assert.deepEqual(await rechneNach('d01-freiberufler-stunden', () => {}, 'eu'),
    ['Für diesen Empfängertyp darf keine Umsatzsteuer ausgewiesen sein (Reverse-Charge bzw. nicht steuerbar). Bitte Kundentyp oder Rechnung prüfen.']);
});
