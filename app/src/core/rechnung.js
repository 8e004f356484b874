// Calculation of an invoice record: lines, allowances and charges, tax groups
// and totals. The single source of every amount that the XML, the checks, the
// screen and the reports show; each amount is rounded to cents where it is formed.
import { parseDec, mulRound2, round2, sum2 } from './zahlen.js';
import { EMPF, catVon } from './tabellen.js';

// A rate as written in the record: null means "not yet assigned" and counts 0.
function satzVon(ust) {
  return ust == null ? 0 : parseDec(ust);
}

function betragVon(v) {
  const n = v == null ? NaN : parseDec(v);
  return Number.isFinite(n) ? n : NaN;
}

/** Turns the invoice record into lines, tax groups and totals; the record is not changed. */
export function berechne(inv) {
  const typ = inv?.empfaengerTyp;
  const empf = Object.hasOwn(EMPF, String(typ)) ? EMPF[typ] : null;
  if (!empf) throw new Error('Unbekannter Empfängertyp: ' + String(typ));
  const base = empf.cat;
  const cat = catVon(inv, base, 19);

  const lines = (inv.positionen ?? []).map((p, i) => {
    const menge = parseDec(p?.menge);
    const preis = parseDec(p?.preis);
    const lcat = catVon(inv, base, p?.ust);
    const rate = lcat === 'S' ? satzVon(p?.ust) : 0;
    const brutto = mulRound2(menge, preis);
    let rabatt = null;
    const rb = betragVon(p?.rabatt?.betrag);
    if (p?.rabatt && Number.isFinite(rb) && rb !== 0) {
      const pz = betragVon(p.rabatt.prozent);
      rabatt = { prozent: Number.isFinite(pz) ? pz : null, betrag: round2(rb), basis: brutto };
    }
    return {
      nr: i + 1,
      menge,
      preis,
      netto: rabatt ? sum2([brutto, -rabatt.betrag]) : brutto,
      rabatt,
      rate,
      cat: lcat,
      unit: p?.einheit ?? '',
      bez: p?.bezeichnung ?? '',
    };
  });

  // Document allowances and charges carry the first line's category.
  const zcat = lines.length ? lines[0].cat : cat;
  const zuab = [];
  for (const e of inv.zuab ?? []) {
    const b = betragVon(e?.betrag);
    if (!e || !Number.isFinite(b) || b === 0) continue;
    let rate = 0;
    if (zcat === 'S') {
      const eigen = betragVon(e.rate);
      rate = Number.isFinite(eigen) ? eigen : lines.length ? lines[0].rate : 0;
    }
    const pz = betragVon(e.prozent);
    const basis = betragVon(e.basis);
    zuab.push({
      zuschlag: e.zuschlag === true,
      betrag: round2(b),
      prozent: Number.isFinite(pz) ? pz : null,
      basis: Number.isFinite(basis) ? round2(basis) : null,
      grund: String(e.grund ?? ''),
      label: String(e.label ?? ''),
      rate,
      cat: zcat,
    });
  }

  // Tax groups by category and rate, in order of first appearance.
  const gruppen = new Map();
  const gruppe = (c, r) => {
    const key = c + '|' + r;
    let g = gruppen.get(key);
    if (!g) gruppen.set(key, (g = { cat: c, rate: r, teile: [] }));
    return g;
  };
  for (const l of lines) gruppe(l.cat, l.rate).teile.push(l.netto);
  for (const z of zuab) gruppe(z.cat, z.rate).teile.push(z.zuschlag ? z.betrag : -z.betrag);

  const steuer = [...gruppen.values()].map((g) => {
    const basis = sum2(g.teile);
    // One tax computation per group on its total, never per line.
    const betrag = g.cat === 'S' ? mulRound2(basis, g.rate / 100) : 0;
    return { cat: g.cat, rate: g.rate, basis, betrag };
  });
  steuer.sort((a, b) => b.rate - a.rate); // stable: equal rates keep their order

  const summePos = sum2(lines.map((l) => l.netto));
  const abzug = sum2(zuab.filter((z) => !z.zuschlag).map((z) => z.betrag));
  const zuschlag = sum2(zuab.filter((z) => z.zuschlag).map((z) => z.betrag));
  const netto = sum2([summePos, -abzug, zuschlag]);
  const ust = sum2(steuer.map((g) => g.betrag));
  const brutto = sum2([netto, ust]);
  const voraus = betragVon(inv.vorausbezahlt);
  const vorausbezahlt = Number.isFinite(voraus) ? round2(Math.abs(voraus)) : 0;
  // An invoice paid already (cash, card, online) leaves nothing to pay: what remained
  // after the prepayments is the amount paid at issue.
  const offen = sum2([brutto, -vorausbezahlt]);
  const bezahlt = inv.zahlart === 'bezahlt' ? offen : 0;
  const gezahlt = sum2([vorausbezahlt, bezahlt]);
  const zahlbetrag = sum2([brutto, -gezahlt]);
  const cats = [...new Set(steuer.map((g) => g.cat))];

  return { lines, steuer, summePos, abzug, zuschlag, netto, ust, brutto, vorausbezahlt, bezahlt, gezahlt, zahlbetrag, cat, cats, zuab };
}
