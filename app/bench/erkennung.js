// Benchmark: recognition, building, recomputation and sender details per corpus invoice,
// and the growth with the number of positions (30, 100, 300).
//   node app/bench/erkennung.js
// The documents are opened once; only the recognition work is timed.
import '../test/eng/umgebung.js';
import { performance } from 'node:perf_hooks';
import { oeffne, oeffneOdt, oeffneXlsx, oeffneOds } from '../src/eng/index.js';
import { erkenne } from '../src/eng/erkenne.js';
import { zuRechnung, nachrechnen, zerlegeAdresse } from '../src/eng/bauen.js';
import { absender } from '../src/eng/absender.js';
import { erzeuge } from '../test/fixtures/generator.js';
import { KORPUS } from '../test/fixtures/korpus.js';
import { KORPUS_ERKENNUNG } from '../test/fixtures/korpus-erkennung.js';
import { KORPUS_FORMEN } from '../test/fixtures/korpus-formen.js';
import { KORPUS_NEU } from '../test/fixtures/korpus-neu.js';
import { KORPUS_NEU2 } from '../test/fixtures/korpus-neu2.js';
import { rechne, eur, geld, menge, VERKAEUFER as V, KUNDEN as K, briefkopf, fusszeile, absenderzeile, adressZeilenDE } from '../test/fixtures/korpus-hilfe.js';

const OEFFNER = { docx: oeffne, odt: oeffneOdt, xlsx: oeffneXlsx, ods: oeffneOds };
const RUNDEN = Number(process.env.RUNDEN ?? 15);

function lauf(dok) {
  const abs = absender(dok, null);
  const erk = erkenne(dok, abs, null);
  const inv = zuRechnung(erk);
  inv.kunde = zerlegeAdresse(erk.f.adresse ?? []);
  return nachrechnen(inv, erk, 'inland');
}

function median(dok) {
  lauf(dok);
  const zeiten = [];
  for (let k = 0; k < RUNDEN; k++) {
    const t = performance.now();
    lauf(dok);
    zeiten.push(performance.now() - t);
  }
  zeiten.sort((a, b) => a - b);
  return zeiten[Math.floor(zeiten.length / 2)];
}

// A Word invoice with n positions at 19 %, the sums after the table; with `irrefuehrend` the
// quantity column is headed "Std. gesamt", so the columns are assigned by their arithmetic.
function grosseRechnung(n, irrefuehrend = false) {
  const r = rechne(Array.from({ length: n }, (_, i) => ({ bez: `Artikel ${i + 1}, Ausführung ${i % 7}`, menge: 1 + (i % 9), preis: 3.5 + (i % 40) * 1.25, rate: 19 })));
  return {
    kopf: briefkopf(V.kraemer),
    fuss: fusszeile(V.kraemer),
    inhalt: [
      { box: [absenderzeile(V.kraemer), ...adressZeilenDE(K.becker)] },
      'Rechnung Nr. GR-2026-1', 'Datum: 10.12.2026', 'Lieferdatum: 09.12.2026',
      { tabelle: [['Pos.', 'Bezeichnung', irrefuehrend ? 'Std. gesamt' : 'Menge', 'Einzelpreis', irrefuehrend ? 'Betrag' : 'Gesamt'],
        ...r.zeilen.map((z, i) => [String(i + 1), z.bez, menge(z.menge), geld(z.preis), geld(z.netto)])] },
      `Nettobetrag ${eur(r.netto)}`, `zzgl. 19 % MwSt. ${eur(r.ust[0].betrag)}`, `Gesamtbetrag ${eur(r.brutto)}`,
      'Zahlbar innerhalb von 14 Tagen ohne Abzug.',
    ],
  };
}

const zeilen = [];
const alle = [];
for (const e of [...KORPUS, ...KORPUS_ERKENNUNG, ...KORPUS_FORMEN, ...KORPUS_NEU, ...KORPUS_NEU2]) {
  const dok = await OEFFNER[e.format](await erzeuge(e.desc, e.format));
  if (e.blatt !== undefined) dok.blatt = e.blatt;
  const ms = median(dok);
  alle.push(ms);
  zeilen.push(`${e.id.padEnd(36)} ${ms.toFixed(2).padStart(8)} ms`);
}
alle.sort((a, b) => a - b);
console.log('erkenne + zuRechnung + nachrechnen + absender, Median je Rechnung:');
console.log(zeilen.join('\n'));
console.log(`Korpus: Median ${alle[Math.floor(alle.length / 2)].toFixed(2)} ms, größter Wert ${alle[alle.length - 1].toFixed(2)} ms (Budget 50 ms)`);
for (const irrefuehrend of [false, true]) {
console.log(irrefuehrend ? '\nWachstum, Spalten nach ihrer Rechnung zugeordnet („Std. gesamt“ über der Menge):' : '\nWachstum mit der Zahl der Positionen:');
let vorher = null;
for (const n of [30, 100, 300]) {
  const dok = await oeffne(await erzeuge(grosseRechnung(n, irrefuehrend), 'docx'));
  const fehler = lauf(dok);
  if (fehler.length) throw new Error(`${n} Positionen: ${fehler.join(' ')}`);
  const ms = median(dok);
  console.log(`${String(n).padStart(4)} Positionen ${ms.toFixed(2).padStart(8)} ms  ${(ms / n).toFixed(3)} ms je Position${vorher ? `  (×${(ms / vorher.ms).toFixed(1)} bei ×${(n / vorher.n).toFixed(1)} Positionen)` : ''}`);
  vorher = { n, ms };
}
}
