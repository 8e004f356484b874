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
import * as G from '../fixtures/generator.js';
import { KORPUS } from '../fixtures/korpus.js';
import { KORPUS_ERKENNUNG } from '../fixtures/korpus-erkennung.js';
import { ERWARTET } from '../fixtures/erwartet.js';
import { ciiCheckOk } from '../helfer/ciicheck.js';

// Complete master data of a test user; the sender found in the document is laid over it.
const STAMM = {
  firma: 'Teststamm GmbH', strasse: 'Stammweg 1', plz: '99999', ort: 'Stammstadt', land: 'DE', kontakt: 'Tina Test',
  tel: '0300 000000', email: 'test@example.org', stnr: '11/111/11111', ustid: 'DE123456788', gf: '', hrb: '', amtsgericht: '',
  iban: 'DE02120300000000202051', bic: 'BYLADEM1001',
};

const OEFFNER = { docx: oeffne, odt: oeffneOdt, xlsx: oeffneXlsx, ods: oeffneOds };

// The recipient type as the conversion workflow takes it from the document.
function empfaengerTyp(f, kunde) {
  if (f.leitweg) return 'behoerde';
  if (f.igl || f.reverseCharge) return 'eu';
  if (f.empfaengerPerson) return 'privat';
  if (f.nichtSteuerbar && !f.kleinunternehmer && !f.befreiungsgrund) return 'drittland';
  if (kunde.land && kunde.land !== 'DE') return ER.EU.includes(kunde.land) ? 'eu' : 'drittland';
  return 'inland';
}

async function verarbeite(e, format, bytes) {
  const dok = await OEFFNER[format](bytes);
  if (e.blatt !== undefined) dok.blatt = e.blatt;
  const abs = absender(dok, null);
  const stamm = { ...STAMM, ...abs };
  const erk = erkenne(dok, stamm, null);
  const inv = zuRechnung(erk);
  const f = erk.f;
  const kunde = zerlegeAdresse(f.adresse ?? []);
  if (f.kundeUstid) kunde.ustid = f.kundeUstid;
  if (f.leitweg) kunde.leitwegId = f.leitweg.value;
  inv.kunde = kunde;
  const typ = empfaengerTyp(f, kunde);
  // A letterhead whose name cannot be told from a tagline is refused, as in the workflow.
  const fehlerAbs = abs.firmaKandidaten ? [firmaUnklarText(abs.firmaKandidaten)] : [];
  const fehler = [...fehlerAbs, ...(erk.err.length ? erk.err : nachrechnen(inv, erk, typ))];
  inv.empfaengerTyp = typ;
  inv.format = ER.EMPF[typ].format;
  return { dok, abs, stamm, erk, inv, fehler, typ };
}

const LEER_WENN_FEHLT = ['kdnr', 'bestellnr', 'vertragsnr', 'bezugNr', 'bezugDatum', 'befreiungsgrund'];

function vergleiche(name, id, r) {
  const w = ERWARTET[id];
  assert.ok(w, 'keine Erwartung für ' + name);
  const { inv } = r;
  assert.deepEqual(r.fehler, w.fehler ?? [], name + ': Meldungen');
  const rw = w.rechnung;
  for (const k of ['typ', 'nr', 'datum', 'von', 'bis', 'faellig', 'empfaengerTyp']) assert.equal(inv[k], rw[k], `${name}: ${k}`);
  for (const k of LEER_WENN_FEHLT) assert.equal(inv[k], rw[k] ?? '', `${name}: ${k}`);
  assert.equal(inv.steuerfall, rw.steuerfall ?? null, name + ': steuerfall');
  assert.deepEqual(inv.positionen.map((p) => p.ust), rw.saetze, name + ': Steuersätze');
  assert.deepEqual(inv.zuab.map((z) => ({ zuschlag: z.zuschlag, betrag: z.betrag, prozent: z.prozent, grund: z.grund })), rw.zuab ?? [], name + ': zuab');
  assert.equal(inv.vorausbezahlt, rw.vorausbezahlt ?? 0, name + ': vorausbezahlt');
  assert.equal(inv.vorausText, rw.vorausText ?? '', name + ': vorausText');
  assert.deepEqual(inv.skonto, rw.skonto ?? [], name + ': skonto');
  assert.deepEqual(inv.kunde, { ...w.kunde, ...(inv.kunde.leitwegId ? { leitwegId: inv.kunde.leitwegId } : {}) }, name + ': Empfänger');
  assert.deepEqual(r.abs, w.absender, name + ': Absender');
}

const ALLE = [...KORPUS, ...KORPUS_ERKENNUNG];

test('every corpus invoice, also as LibreOffice wrote it: expected record, sender, recomputation, validation and a valid CII XML', async () => {
  const xml = [];
  for (const v of await fassungen(ALLE)) {
    const e = v.eintrag;
    const r = await verarbeite(e, v.format, v.bytes);
    vergleiche(v.name, e.id, r);
    // The positions the recomputation saw are those the document shows.
    const f = r.erk.f;
    assert.equal(r.inv.positionen.length, e.erwartet.pos.length, v.name + ': Zahl der Positionen');
    r.inv.positionen.forEach((p, i) => assert.equal(p.nettoDoc, e.erwartet.pos[i].netto, `${v.name}: Position ${i + 1}`));
    if (KORPUS_ERKENNUNG.includes(e)) {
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
