// The whole invoice corpus: every invoice recognised, built, recomputed, validated and
// written as CII XML, which the official checker must accept; the expected records are
// in fixtures/erwartet.js.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import './umgebung.js';
import * as ER from '../../src/core/index.js';
import { oeffne, oeffneOdt, oeffneXlsx, oeffneOds } from '../../src/eng/index.js';
import { erkenne } from '../../src/eng/erkenne.js';
import { zuRechnung, nachrechnen, zerlegeAdresse } from '../../src/eng/bauen.js';
import { absender, firmaUnklarText } from '../../src/eng/absender.js';
import { fassungen } from './korpus-hilfe.js';
import { verarbeite as verarbeiteMit, vergleiche as vergleicheMit, einordnen } from './korpus-lauf.js';
import * as G from '../fixtures/generator.js';
import { KORPUS } from '../fixtures/korpus.js';
import { KORPUS_ERKENNUNG } from '../fixtures/korpus-erkennung.js';
import { KORPUS_ZAHLUNG } from '../fixtures/korpus-zahlung.js';
import { ERWARTET } from '../fixtures/erwartet.js';
import { KORPUS_FORMEN, ERWARTET_FORMEN } from '../fixtures/korpus-formen.js';
import { KORPUS_NEU, ERWARTET_NEU } from '../fixtures/korpus-neu.js';
import { KORPUS_NEU2, ERWARTET_NEU2 } from '../fixtures/korpus-neu2.js';
import { ciiCheckOk } from '../helfer/ciicheck.js';

const MOTOR = {
  ER, erkenne, zuRechnung, nachrechnen, zerlegeAdresse, absender, firmaUnklarText,
  oeffner: { docx: oeffne, odt: oeffneOdt, xlsx: oeffneXlsx, ods: oeffneOds },
};
const verarbeite = (e, format, bytes) => verarbeiteMit(MOTOR, e, format, bytes);
const vergleiche = (name, id, r) => vergleicheMit(name, ERWARTET[id] ?? ERWARTET_FORMEN[id], r);

const ALLE = [...KORPUS, ...KORPUS_ERKENNUNG, ...KORPUS_FORMEN, ...KORPUS_ZAHLUNG];
// Refusals of the forms corpus are checked by their messages alone.
const nurMeldung = (e) => KORPUS_FORMEN.includes(e) && ERWARTET_FORMEN[e.id].fehler;

test('every corpus invoice, also as LibreOffice wrote it: expected record, sender, recomputation, validation and a valid CII XML', async () => {
  const xml = [];
  for (const v of await fassungen(ALLE)) {
    const e = v.eintrag;
    const r = await verarbeite(e, v.format, v.bytes);
    vergleiche(v.name, e.id, r);
    // The positions the recomputation saw are those the document shows.
    const f = r.erk.f;
    if (nurMeldung(e)) continue;
    assert.equal(r.inv.positionen.length, e.erwartet.pos.length, v.name + ': Zahl der Positionen');
    r.inv.positionen.forEach((p, i) => assert.equal(p.nettoDoc, e.erwartet.pos[i].netto, `${v.name}: Position ${i + 1}`));
    if (KORPUS_ERKENNUNG.includes(e) || KORPUS_ZAHLUNG.includes(e) || (KORPUS_FORMEN.includes(e) && e.erwartet.summen)) {
      assert.deepEqual(f.summen.map((x) => [x.art, x.b.v, x.art === 'ust' ? x.rate : null]),
        e.erwartet.summen.map((x) => [x.art, x.v, x.art === 'ust' ? x.rate : null]), v.name + ': Summenzeilen');
    }
    if (r.fehler.length) continue;
    const seller = { ...r.stamm };
    const p = ER.pruefe(r.inv, seller);
    assert.deepEqual(p.err, [], v.name + ': pruefe');
    // Every printed figure is the computed one, so the XML's totals are those of the document.
    const b = ER.berechne(r.inv);
    assert.equal(b.brutto, f.brutto.b.v, v.name + ': Gesamtbetrag');
    xml.push({ name: v.name, xml: ER.ciiXml(r.inv, seller), xrechnung: r.inv.format === 'xrechnung' });
  }
  // The direct-debit invoice is refused for that sentence alone: asking for a transfer
  // instead, its layout table and bare "Summe" convert like any other invoice.
  const d18 = KORPUS.find((e) => e.id === 'd18-layouttabelle-summe');
  const inhalt = d18.desc.inhalt.map((x) => (typeof x === 'string' && /Lastschrift/.test(x) ? 'Bitte überweisen Sie den Betrag bis zum 15.12.2026.' : x));
  const r = await verarbeite(d18, 'docx', await G.erzeuge({ ...d18.desc, inhalt }, 'docx'));
  assert.deepEqual(r.fehler, [], 'd18 mit Überweisung');
  assert.deepEqual([r.inv.faellig, r.inv.positionen.map((p) => p.ust)], ['2026-12-15', [19, 19, 19]]);
  assert.deepEqual(ER.pruefe(r.inv, r.stamm).err, []);
  xml.push({ name: 'd18 mit Überweisung', xml: ER.ciiXml(r.inv, r.stamm) });
  ciiCheckOk(xml);
});

test('layouts written after the rules: each read exactly or refused with a sentence, never wrong; every XML valid', async () => {
  const xml = [];
  for (const e of KORPUS_NEU) {
    const name = `${e.id} (${e.format})`;
    const r = await verarbeite(e, e.format, await G.erzeuge(e.desc, e.format));
    const k = einordnen(name, ERWARTET_NEU[e.id], r, e.erwartet.pos);
    assert.notEqual(k.klasse, 'falsch', `${name}: ${k.grund}`);
    if (k.klasse === 'abgelehnt') { assert.ok(r.fehler.every((m) => /\.$/.test(m.trim())), name); continue; }
    assert.deepEqual(ER.pruefe(r.inv, r.stamm).err, [], name + ': pruefe');
    xml.push({ name, xml: ER.ciiXml(r.inv, r.stamm) });
  }
  ciiCheckOk(xml);
});

test('a second set of layouts written after the rules, also as LibreOffice wrote them: read exactly or refused, never wrong; every XML valid', async () => {
  const xml = [];
  for (const v of await fassungen(KORPUS_NEU2)) {
    const e = v.eintrag;
    const r = await verarbeite(e, v.format, v.bytes);
    const k = einordnen(v.name, ERWARTET_NEU2[e.id], r, e.erwartet.pos);
    assert.notEqual(k.klasse, 'falsch', `${v.name}: ${k.grund}`);
    if (k.klasse === 'abgelehnt') { assert.ok(r.fehler.every((m) => /\.$/.test(m.trim())), v.name); continue; }
    assert.deepEqual(ER.pruefe(r.inv, r.stamm).err, [], v.name + ': pruefe');
    xml.push({ name: v.name, xml: ER.ciiXml(r.inv, r.stamm) });
  }
  ciiCheckOk(xml);
});
