// One corpus invoice through the workflow's steps (sender, recognition, invoice record,
// recipient type, recomputation) and its comparison with the expected record. Shared by
// the corpus test and the recognition measurement (app/bench/messung.js), which runs the
// same steps with an older engine too; so the engine modules are passed in.
import assert from 'node:assert/strict';

// Complete master data of a test user; the sender found in the document is laid over it.
export const STAMM = {
  firma: 'Teststamm GmbH', strasse: 'Stammweg 1', plz: '99999', ort: 'Stammstadt', land: 'DE', kontakt: 'Tina Test',
  tel: '0300 000000', email: 'test@example.org', stnr: '11/111/11111', ustid: 'DE123456788', gf: '', hrb: '', amtsgericht: '',
  iban: 'DE02120300000000202051', bic: 'BYLADEM1001',
};

// The recipient type as the conversion workflow takes it from the document.
function empfaengerTyp(ER, f, kunde) {
  if (f.leitweg) return 'behoerde';
  if (f.igl || f.reverseCharge) return 'eu';
  if (f.empfaengerPerson) return 'privat';
  if (f.nichtSteuerbar && !f.kleinunternehmer && !f.befreiungsgrund) return 'drittland';
  if (kunde.land && kunde.land !== 'DE') return ER.EU.includes(kunde.land) ? 'eu' : 'drittland';
  return 'inland';
}

/**
 * motor: {ER, oeffner: {docx, odt, xlsx, ods}, erkenne, zuRechnung, nachrechnen, zerlegeAdresse, absender,
 * firmaUnklarText (absent in older engines)}.
 */
export async function verarbeite(motor, e, format, bytes) {
  const { ER } = motor;
  const dok = await motor.oeffner[format](bytes);
  if (e.blatt !== undefined) dok.blatt = e.blatt;
  const abs = motor.absender(dok, null);
  const stamm = { ...STAMM, ...abs };
  const erk = motor.erkenne(dok, stamm, null);
  const inv = motor.zuRechnung(erk);
  const f = erk.f;
  const kunde = motor.zerlegeAdresse(f.adresse ?? []);
  if (f.kundeUstid) kunde.ustid = f.kundeUstid;
  if (f.leitweg) kunde.leitwegId = f.leitweg.value;
  inv.kunde = kunde;
  const typ = empfaengerTyp(ER, f, kunde);
  // A letterhead whose name cannot be told from a tagline is refused, as in the workflow.
  const fehlerAbs = abs.firmaKandidaten && motor.firmaUnklarText ? [motor.firmaUnklarText(abs.firmaKandidaten)] : [];
  const fehler = [...fehlerAbs, ...(erk.err.length ? erk.err : motor.nachrechnen(inv, erk, typ))];
  inv.empfaengerTyp = typ;
  inv.format = ER.EMPF[typ].format;
  return { dok, abs, stamm, erk, inv, fehler, typ };
}

const LEER_WENN_FEHLT = ['kdnr', 'bestellnr', 'vertragsnr', 'bezugNr', 'bezugDatum', 'befreiungsgrund'];

/** Throws an AssertionError naming the first field that differs from the expectation `w`. */
export function vergleiche(name, w, r) {
  assert.ok(w, 'keine Erwartung für ' + name);
  const { inv } = r;
  assert.deepEqual(r.fehler, w.fehler ?? [], name + ': Meldungen');
  // a refusal expected with its messages alone
  if (!w.rechnung) return;
  const rw = w.rechnung;
  for (const k of ['typ', 'nr', 'datum', 'von', 'bis', 'faellig', 'empfaengerTyp']) assert.equal(inv[k], rw[k], `${name}: ${k}`);
  for (const k of LEER_WENN_FEHLT) assert.equal(inv[k], rw[k] ?? '', `${name}: ${k}`);
  assert.equal(inv.steuerfall, rw.steuerfall ?? null, name + ': steuerfall');
  assert.deepEqual(inv.positionen.map((p) => p.ust), rw.saetze, name + ': Steuersätze');
  assert.deepEqual(inv.zuab.map((z) => ({ zuschlag: z.zuschlag, betrag: z.betrag, prozent: z.prozent, grund: z.grund })), rw.zuab ?? [], name + ': zuab');
  assert.equal(inv.vorausbezahlt, rw.vorausbezahlt ?? 0, name + ': vorausbezahlt');
  assert.equal(inv.vorausText, rw.vorausText ?? '', name + ': vorausText');
  assert.deepEqual(inv.skonto, rw.skonto ?? [], name + ': skonto');
  // The way of payment: a transfer unless the invoice states a direct debit or that it is paid.
  assert.deepEqual([inv.zahlart, inv.lastschrift, inv.bezahlt], [rw.zahlart, rw.lastschrift, rw.bezahlt], name + ': Zahlungsart');
  if (w.kunde) assert.deepEqual(inv.kunde, { ...w.kunde, ...(inv.kunde.leitwegId ? { leitwegId: inv.kunde.leitwegId } : {}) }, name + ': Empfänger');
  if (w.absender) assert.deepEqual(r.abs, w.absender, name + ': Absender');
}

/**
 * "exakt" (as expected: the record, or the expected refusal), "abgelehnt" (refused although
 * an e-invoice was expected, or refused for another reason) or "falsch" (no refusal, but a
 * figure or field differs, or no refusal where one was expected), with the first difference.
 */
export function einordnen(name, w, r, pos) {
  try {
    vergleiche(name, w, r);
    if (pos && !r.fehler.length) {
      assert.deepEqual(r.inv.positionen.map((p) => p.nettoDoc), pos.map((p) => p.netto), name + ': Positionen');
    }
    return { klasse: 'exakt' };
  } catch (e) {
    if (!(e instanceof assert.AssertionError)) throw e;
    if (r.fehler.length) return { klasse: 'abgelehnt', grund: r.fehler.join(' ') };
    return { klasse: 'falsch', grund: e.message.split('\n')[0] };
  }
}
