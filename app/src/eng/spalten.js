// Columns of a positions table by what their numbers do: a column whose values times
// another's give a third's to the cent on every row is quantity × price = amount.
// The header words propose, the arithmetic checks; where they contradict, the numbers
// decide only when they fit every row, otherwise the table is refused naming the column.
import * as ER from '../core/index.js';
import { zahl, betraege } from './notation.js';

// A duration "1:30" (hours and minutes) is 1.5 hours.
const DAUER_RE = /^(\d{1,3}):([0-5]\d)(?:\s*(?:h|std\.?|stunden|hrs?\.?))?$/i;
export function dauer(text) {
  const m = DAUER_RE.exec(String(text ?? '').trim());
  if (!m) return NaN;
  return Math.round((Number(m[1]) + Number(m[2]) / 60) * 10000) / 10000;
}

// "2,5 Std.", "3 Stk": the number before a unit.
const MIT_EINHEIT_RE = /^(-?\d[\d.,]*)\s*\p{L}[\p{L}.²³]*$/u;

/** A cell's text as a number: plain, a duration, or a number followed by its unit; else NaN. */
export function zellZahl(text) {
  const t = String(text ?? '').trim();
  if (!t) return NaN;
  const z = zahl(t);
  if (!Number.isNaN(z)) return z;
  const d = dauer(t);
  if (!Number.isNaN(d)) return d;
  const m = MIT_EINHEIT_RE.exec(t);
  return m ? zahl(m[1]) : NaN;
}

/** Does a row's cell hold a figure (a number, an amount or a duration)? Header rows hold none. */
export function hatZahl(text) {
  const t = String(text ?? '').trim();
  return t !== '' && (!Number.isNaN(zellZahl(t)) || betraege(t).length > 0);
}

const MAX_SPALTEN = 10;

function passt(q, p, n) {
  if (Math.abs(q * p - n) > 0.011) return false;
  try { return ER.mulRound2(q, p) === ER.round2(n); } catch { return false; }
}

// Two decimals or a currency sign: the look of a price, not of a quantity.
const GELD_RE = /(?:[.,]\d{2}(?!\d)|€|EUR)/;

const ROLLE = Object.freeze({ menge: 'die Menge', preis: 'den Einzelpreis', netto: 'den Betrag der Position', '': 'etwas anderes' });
export const E_SPALTE = (kopf, wort, zahlen, zeile) =>
  `Spalte „${kopf}“: Die Überschrift nennt ${ROLLE[wort]}, die Zahlen sprechen für ${ROLLE[zahlen]}, aber Menge × Preis = Betrag geht in Zeile ${zeile} der Tabelle nicht auf. Bitte Spaltenüberschriften und Beträge prüfen.`;

/**
 * Column roles from the rows below a header. `map` holds the roles the words gave (field →
 * column); `zeilen` the rows below, each {ri, texte} with a text per column; `kopfTexte` the
 * captions. Returns {map} (kept, completed or corrected), {fehler} when words and numbers
 * contradict without the numbers fitting every row, or null when the numbers say nothing.
 */
export function spaltenRechnen(zeilen, map, kopfTexte) {
  const frei = new Set(['menge', 'preis', 'netto']);
  const belegt = new Map();
  // a "unit" column that holds only numbers ("Units" over 25) may be the quantity
  const nurZahlen = (c) => zeilen.every((z) => !String(z.texte[c] ?? '').trim() || !Number.isNaN(zahl(z.texte[c])))
    && zeilen.some((z) => String(z.texte[c] ?? '').trim());
  for (const [feld, c] of Object.entries(map)) if (!frei.has(feld) && !(feld === 'einheit' && nurZahlen(c))) belegt.set(c, feld);
  const breite = Math.max(0, ...zeilen.map((z) => z.texte.length));
  const werte = zeilen.map((z) => z.texte.map((t) => zellZahl(t)));
  // Rows with a discount in their own column are no test of quantity × price.
  const pruefbar = zeilen.map((z) => !('rabatt' in map) || !String(z.texte[map.rabatt] ?? '').trim());
  const spalten = [];
  const zahlZeilen = new Map();
  for (let c = 0; c < breite; c++) {
    if (belegt.has(c)) continue;
    const n = werte.filter((w) => Number.isFinite(w[c])).length;
    if (n >= 1) { spalten.push(c); zahlZeilen.set(c, n); }
  }
  // A wide sheet: the columns the words name and those with the most figures, so that the
  // search stays small (cubic in the columns, linear in the rows).
  if (spalten.length > MAX_SPALTEN) {
    const genannt = new Set([map.menge, map.preis, map.netto].filter((c) => c !== undefined));
    const wahl = [...spalten].sort((a, b) => (genannt.has(b) - genannt.has(a)) || (zahlZeilen.get(b) - zahlZeilen.get(a))).slice(0, MAX_SPALTEN);
    spalten.splice(0, spalten.length, ...wahl.sort((a, b) => a - b));
  }
  // every product column n with every pair {a, b}: rows with all three numbers, rows that fit
  const kandidaten = [];
  for (const n of spalten) {
    for (let i = 0; i < spalten.length; i++) {
      for (let j = i + 1; j < spalten.length; j++) {
        const a = spalten[i], b = spalten[j];
        if (a === n || b === n) continue;
        let mit = 0, gut = 0, erste = -1;
        werte.forEach((w, k) => {
          if (!pruefbar[k] || !Number.isFinite(w[a]) || !Number.isFinite(w[b]) || !Number.isFinite(w[n])) return;
          mit++;
          if (passt(w[a], w[b], w[n])) gut++;
          else if (erste < 0) erste = zeilen[k].ri;
        });
        if (mit) kandidaten.push({ a, b, n, mit, gut, erste });
      }
    }
  }
  if (!kandidaten.length) return null;
  const worte = { menge: map.menge, preis: map.preis, netto: map.netto };
  const rollen = (k) => rollenVon(k, worte, zeilen, kopfTexte);
  const stimmt = (r) => ['menge', 'preis', 'netto'].every((f) => worte[f] === undefined || worte[f] === r[f])
    && !['menge', 'preis', 'netto'].some((f) => worte[f] !== undefined && worte[f] !== r[f] && Object.values(r).includes(worte[f]));
  const wortKand = worte.menge !== undefined && worte.preis !== undefined && worte.netto !== undefined
    ? kandidaten.find((k) => k.n === worte.netto && [k.a, k.b].includes(worte.menge) && [k.a, k.b].includes(worte.preis)) : null;
  if (wortKand && wortKand.gut === wortKand.mit) return { map };
  const gutW = wortKand ? wortKand.gut : 0;
  const voll = kandidaten.filter((k) => k.gut === k.mit);
  // which full fit: the one the words agree with, then the most rows, then the rightmost amount
  const wahl = (liste) => liste.map((k) => ({ k, r: rollen(k) }))
    .sort((x, y) => (stimmt(y.r) - stimmt(x.r)) || (y.k.mit - x.k.mit) || (y.k.n - x.k.n))[0];
  if (voll.length) {
    const { k, r } = wahl(voll);
    if (stimmt(r) || k.gut > gutW) return { map: neueKarte(map, r) };
  }
  // No full fit: numbers that point elsewhere than the words in more rows than the words fit
  // (at least two) are a contradiction; refused, naming the column.
  const fast = kandidaten.filter((k) => k.gut >= 2 && k.gut < k.mit && k.gut > gutW);
  if (fast.length) {
    const meiste = Math.max(...fast.map((k) => k.gut));
    const { k, r } = wahl(fast.filter((x) => x.gut === meiste));
    if (!stimmt(r)) {
      const spalte = ['netto', 'menge', 'preis'].map((f) => worte[f]).find((c) => c !== undefined && Object.entries(r).some(([f, x]) => x === c && worte[f] !== c))
        ?? ['netto', 'menge', 'preis'].map((f) => r[f]).find((c) => !Object.values(worte).includes(c));
      const wortRolle = Object.entries(worte).find(([, c]) => c === spalte)?.[0];
      const zahlRolle = Object.entries(r).find(([, c]) => c === spalte)?.[0];
      const kopf = String(kopfTexte[spalte] ?? '').trim() || `Nr. ${spalte + 1}`;
      return { fehler: E_SPALTE(kopf, wortRolle ?? '', zahlRolle, k.erste + 1) };
    }
  }
  return null;
}

// Which of the two factors is the quantity: the words, a duration, the look of money, the left one.
function rollenVon(k, worte, zeilen, kopfTexte) {
  let { a, b } = k;
  const nurGeld = (c) => zeilen.every((z) => !String(z.texte[c] ?? '').trim() || GELD_RE.test(z.texte[c]));
  const istDauer = (c) => zeilen.some((z) => !Number.isNaN(dauer(z.texte[c])));
  const tausch = worte.menge === b || worte.preis === a
    || (worte.menge !== a && worte.preis !== b && (
      (istDauer(b) && !istDauer(a)) || (!istDauer(a) && nurGeld(a) && !nurGeld(b)) || /preis|price|satz|rate/i.test(kopfTexte[a] ?? '')));
  if (tausch) [a, b] = [b, a];
  return { menge: a, preis: b, netto: k.n };
}

function neueKarte(map, r) {
  const aus = {};
  for (const [feld, c] of Object.entries(map)) {
    if (feld === 'menge' || feld === 'preis' || feld === 'netto') continue;
    if (c === r.menge || c === r.preis || c === r.netto) continue;
    aus[feld] = c;
  }
  return { ...aus, ...r };
}
