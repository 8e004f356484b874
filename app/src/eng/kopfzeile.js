// The header row of the positions table: captions read by their words, anywhere in any
// table, the columns checked (and where the words are unknown or misleading, assigned) by
// what their numbers do.
import { kompakt } from './modell.js';
import { zahl } from './notation.js';
import { spaltenRechnen, hatZahl } from './spalten.js';
import { istEinheit } from './bauen.js';

const STARKE_BEZ = /bezeichnung|beschreibung|leistung|artikel|tätigkeit|description|services?|details|particulars/i;
const ITEM = /^item\s*(?:no\.?|nr\.?|#|number)?$/i;
// Plain caption words, any case, with or without dots and hyphens ("Anz.", "Qty.", "E-Preis").
const MUSTER = [
  ['pos', (t) => /^(?:pos\.?|position|nr\.?|lfd\.?\s*nr\.?|#)$/i.test(t)],
  ['netto', (t) => /gesamt|betrag|summe|netto|total|amount|extended|positionswert|endpreis/i.test(t) || /^(?:gp|g\.?\s*-?\s*preis|wert|ext\.?\s*price)$/i.test(t)],
  ['preis', (t) => /preis|satz|price|rate|honorar|unit\s*cost|einzelpr/i.test(t) || /^(?:ep|e\.?\s*-?\s*p\.?|à|je|pro\s*(?:stk\.?|stück|einheit|std\.?|stunde)|cost|fee|each|per\s*unit)$/i.test(t)],
  ['ust', (t) => /mwst|ust|steuer|vat|tax/i.test(t)],
  ['menge', (t) => /menge|anzahl|anz|qty|quantity|stunden|stück|stückzahl|aufwand/i.test(t) || /std\.?$/i.test(t)
    || /^(?:h|hour|hours|hrs\.?|days|tage|stk\.?|stck\.?|pcs\.?|pieces|dauer|zeit|arbeitszeit|no\.?\s*of\s*units|units?\s*sold)$/i.test(t)],
  ['einheit', (t) => /^(?:einheit|me|unit|units|uom|eh)$/i.test(t)],
  ['bez', (t) => /bezeichnung|beschreibung|leistung|artikel|text|tätigkeit|description|item|position|service|services|details|particulars|produkt|product|gegenstand|arbeiten/i.test(t)
    || /^(?:bez\.?|beschr\.?|ware|waren|material|work|task|activity|was)$/i.test(t)],
  ['rabatt', (t) => /rabatt|nachlass|discount/i.test(t)],
];

export const zellText = (cell, sep = ' ') => cell.paras.map((p) => p.text).join(sep).trim();

/** Column map of one candidate row: field → column index. */
export function kopfZuordnung(row, profil) {
  const map = {};
  const texte = row.cells.map((c) => zellText(c));
  const spalten = profil && profil.spalten ? profil.spalten : null;
  // an article-number column beside a real description column is not the description
  const artikelNr = (t) => /^art(?:ikel)?[\s.-]*(?:nr|nummer|no)?\.?$/i.test(t) && texte.some((u) => /bezeichnung|beschreibung|leistung|description/i.test(u));
  texte.forEach((t, ci) => {
    if (!t) return;
    if (spalten && Object.prototype.hasOwnProperty.call(spalten, kompakt(t))) {
      const feld = spalten[kompakt(t)];
      if (feld !== '-' && MUSTER.some(([f]) => f === feld) && !(feld in map)) map[feld] = ci;
      return;
    }
    if (ITEM.test(t) && !('pos' in map) && texte.some((u, j) => j !== ci && STARKE_BEZ.test(u))) { map.pos = ci; return; }
    if (artikelNr(t)) return;
    for (const [feld, passt] of MUSTER) {
      if (!(feld in map) && passt(t)) { map[feld] = ci; return; }
    }
  });
  // "Preis" beside "Einzelpreis" is the line amount
  if ('preis' in map && !('netto' in map) && /einzel|^ep$/i.test(texte[map.preis])) {
    const ci = texte.findIndex((t, k) => k > map.preis && /^preis\s*(?:€|eur|\(€\)|\(eur\))?$/i.test(t) && !Object.values(map).includes(k));
    if (ci >= 0) map.netto = ci;
  }
  return map;
}

// Column groups of a header: in a sheet a caption spans the empty columns after it.
function gruppen(tab, kopfZeile) {
  const n = Math.max(kopfZeile.cells.length, ...tab.rows.map((r) => r.cells.length));
  if (tab.cont !== 'xls') return Array.from({ length: n }, (_, c) => [c, c]);
  const starts = [];
  kopfZeile.cells.forEach((c, ci) => { if (zellText(c)) starts.push(ci); });
  return starts.map((c, k) => [c, k + 1 < starts.length ? starts[k + 1] - 1 : n - 1]);
}

// The rows below a header as texts per column group (group start → text).
const MAX_ZEILEN = 600;
function zeilenUnter(tab, ri, gr) {
  const aus = [];
  for (let r = ri + 1; r < tab.rows.length && r <= ri + MAX_ZEILEN; r++) {
    const row = tab.rows[r];
    const texte = [];
    for (const [c, bis] of gr) texte[c] = feldText(row, [c, bis]).text;
    aus.push({ ri: r, texte });
  }
  return aus;
}

// A header row holds captions, no figures, and at least two of them.
function kopfKandidat(row) {
  const texte = row.cells.map((c) => zellText(c)).filter(Boolean);
  return texte.length >= 2 && !texte.some((t) => hatZahl(t));
}

// The next non-empty row holds three or more figures: positions may follow.
function zahlenDarunter(tab, ri) {
  for (let r = ri + 1; r < tab.rows.length; r++) {
    const texte = tab.rows[r].cells.map((c) => zellText(c)).filter(Boolean);
    if (texte.length) return texte.filter((t) => hatZahl(t)).length >= 3;
  }
  return false;
}

// Without a description caption: the column of the longest texts that are no figures.
function bezAusText(zeilen, map) {
  const belegt = new Set(Object.values(map));
  const laenge = new Map();
  for (const z of zeilen) {
    z.texte.forEach((t, c) => {
      if (t === undefined || belegt.has(c) || !t || hatZahl(t)) return;
      laenge.set(c, (laenge.get(c) ?? 0) + t.length);
    });
  }
  let best = -1, max = 0;
  for (const [c, l] of laenge) if (l > max) { best = c; max = l; }
  return best;
}

const qualifiziert = (map) => 'bez' in map && 'netto' in map && Object.keys(map).length >= 3;

// "5 Std.", "1 Tag" in every row of a column without caption words: the quantity.
const MIT_EINHEIT = /^(-?\d[\d.,]*)\s*(\S.*)$/;
function mengeMitEinheit(zeilen, map) {
  const belegt = new Set(Object.values(map));
  const spalten = new Set(zeilen.flatMap((z) => z.texte.map((_, c) => c)));
  for (const c of spalten) {
    if (belegt.has(c)) continue;
    const texte = zeilen.map((z) => z.texte[c]).filter((t) => t);
    if (texte.length && texte.every((t) => { const m = MIT_EINHEIT.exec(t); return m && !Number.isNaN(zahl(m[1])) && istEinheit(m[2]); })) return c;
  }
  return -1;
}

// A description and one money column ("Leistung | Zeitraum | Betrag", "Leistung | Umfang | Preis"):
// too few captions to be sure; a positions table only when its amounts add up to the printed net.
function nurSummenKarte(map, zeilen) {
  const geld = ['netto', 'preis'].filter((f) => f in map);
  if (!('bez' in map) || geld.length !== 1) return null;
  const aus = { ...map };
  if (geld[0] === 'preis') { aus.netto = aus.preis; delete aus.preis; }
  if (!zeilen.some((z) => !Number.isNaN(zahl(z.texte[aus.netto] ?? '')))) return null;
  const m = 'menge' in aus ? -1 : mengeMitEinheit(zeilen, aus);
  if (m >= 0) aus.menge = m;
  return aus;
}

// Rows checked by their numbers alone (no caption words), at most this many per document.
const MAX_RECHNEN = 6;

/**
 * The positions table's header: any row of any table whose captions name the columns,
 * the columns checked (and, where the words are unknown or misleading, assigned) by
 * their arithmetic. {ti, kopf, map, fehler?}, {…, nurSumme} for a table that counts only
 * when its amounts add up to the printed net, or null.
 */
export function findeKopf(tables, profil) {
  let best = null, ersatz = null, gerechnet = 0;
  for (const tab of tables) {
    for (let ri = 0; ri < tab.rows.length; ri++) {
      const row = tab.rows[ri];
      if (!kopfKandidat(row)) continue;
      let map = kopfZuordnung(row, profil);
      const nachWorten = qualifiziert(map);
      const zweiSpalten = !ersatz && 'bez' in map && ('netto' in map || 'preis' in map);
      if (!nachWorten && !zweiSpalten && (gerechnet >= MAX_RECHNEN || !zahlenDarunter(tab, ri))) continue;
      if (!nachWorten) gerechnet++;
      const zeilen = zeilenUnter(tab, ri, gruppen(tab, row));
      const kopfTexte = row.cells.map((c) => zellText(c));
      const z = spaltenRechnen(zeilen, map, kopfTexte);
      let fehler = null;
      if (z?.fehler) fehler = z.fehler;
      else if (z?.map) map = z.map;
      if (!('bez' in map) && 'netto' in map && (z?.map || !nachWorten)) {
        const c = bezAusText(zeilen, map);
        if (c >= 0) map = { ...map, bez: c };
      }
      if (!qualifiziert(map)) {
        const nur = !fehler && !ersatz ? nurSummenKarte(map, zeilen) : null;
        if (nur) ersatz = { ti: tab.ti, kopf: ri, map: nur, nurSumme: true };
        continue;
      }
      const anzahl = Object.keys(map).length + (nachWorten ? 0.5 : 0);
      if (!best || anzahl > best.anzahl) best = { ti: tab.ti, kopf: ri, map, anzahl, fehler };
    }
  }
  if (!best) return ersatz;
  return { ti: best.ti, kopf: best.kopf, map: best.map, ...(best.fehler ? { fehler: best.fehler } : {}) };
}

/** A field's text in a row: the first non-empty cell of its span (cell paragraphs joined by line breaks). */
export function feldText(row, span) {
  if (!span) return { text: '', c: -1, cell: null };
  for (let c = span[0]; c <= span[1] && c < row.cells.length; c++) {
    const t = zellText(row.cells[c], '\n');
    if (t) return { text: t, c, cell: row.cells[c] };
  }
  return { text: '', c: span[0], cell: row.cells[span[0]] ?? null };
}
