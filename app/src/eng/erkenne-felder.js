// Header fields found by label: the label patterns, where a value stands beside its
// label (same paragraph, cell to the right, cell below, next paragraph) and which
// candidates are accepted as a value.
import { datumAus } from './notation.js';
import { imFuss } from './modell.js';

const BUCHST = 'A-Za-zÄÖÜäöüß';
// Between the parts of a label: blanks, dots and hyphens in any mix ("Re.-Nr.", "Kd - Nr").
const T = '[\\s.\\-]*';

// Invoice number: (a) word + nummer/nr/no/…, (b) title word + Nr/No, (c) "Inv. No".
// A letter right after the short form would make it another word ("Rechnung November").
export const NR_RE = new RegExp(
  '(?:(?:Rechnungs?|Beleg|Gutschrifts?|Korrektur|Storno|Invoice|Credit\\s*note|Bill)\\s*(?:-\\s*)?(?:(?:nummer|nr\\.?|no\\.?|number|ID)(?![a-zäöü])|#))' +
  // the short forms: "Re.-Nr.", "RG-NR", "Rechn.-Nr.", "Inv.-No."
  `|(?:(?<![${BUCHST}])(?:Re|Rg|Rech|Rechn|Rchg|Inv)${T}(?:Nr|No|Nummer|Number)\\.?(?![a-zäöü]))` +
  `|(?:(?<![${BUCHST}])(?:Rechnungs?|Invoice)${T}-${T}(?:nummer|nr\\.?|no\\.?|number)(?![a-zäöü]))` +
  '|(?:(?:Rechnung|Gutschrift|Rechnungskorrektur|Stornorechnung|Invoice|Credit\\s*note)\\s+(?:(?:Nr\\.?|No\\.?)(?![a-zäöü])|#))' +
  `|(?:(?<![${BUCHST}0-9])Inv\\.?\\s*(?:No\\.?(?![a-zäöü])|#))`, 'i');
// Bare "Rechnung: 123" / "Invoice: 123" when nothing else names the number.
export const NR_KURZ_RE = new RegExp(`(?<![${BUCHST}])(?:Rechnung|Invoice|Beleg)\\s*:`, 'i');
// A title line "Rechnung 2026/1203": the word at the start, then the number.
export const NR_TITEL_RE = /^\s*(?:Rechnung|Invoice|Gutschrift|Rechnungskorrektur|Stornorechnung|Credit\s*note)(?=\s+\S*\d)/i;
// Spreadsheets: a cell that holds only the word.
export const NR_ZELLE_RE = /^\s*(?:Rechnung|Beleg|Invoice|Re\.?)\s*:?\s*$/i;

// A bare "Date"/"Datum" after another date's word ("Due Date", "Order Date",
// "Liefer-Datum") is not the invoice date.
const ANDERES_DATUM = '(?<!(?:due|delivery|service|order|shipping|ship|shipment|dispatch|supply|payment|performance|start|end|offer|quote|expiry|expiration|posting)\\s*-?\\s*)'
  + '(?<!(?:liefer|lieferschein|leistungs|bestell|auftrags|fälligkeits|zahlungs|versand|angebots|eingangs|ausführungs|buchungs)(?:\\s*-\\s*|\\s+))'
  // Any other compound with a hyphen ("Lieferschein-Datum", "Storno-Datum") dates
  // something else too; only "Rechnungs-Datum" and "Beleg-Datum" are the invoice's.
  + '(?<!(?<![A-Za-zÄÖÜäöüß])(?!(?:Rechnungs?|Beleg|Invoice)\\s*-)[A-Za-zÄÖÜäöüß]+\\s*-\\s*)';
// Nor is "Datum der Lieferung", "Datum Ihrer Bestellung" or "Date of delivery": a bare
// date word followed by what it dates (unless that is the invoice).
const DATUM_VON_ETWAS = '(?!\\s+(?:der|des|ihrer|ihres|unserer|unseres|of|from)\\s+(?!rechnung|invoice))';
export const DATUM_LABEL_RE = new RegExp(
  `(?<![A-Za-zÄÖÜäöü])(?:Rechnungs${T}datum|Beleg${T}datum|(?:Re|Rg|Rech|Rechn)${T}-${T}Datum|Invoice${T}date|Inv${T}date|Date\\s*of\\s*issue|Date\\s*of\\s*invoice|Issue${T}date|Billing${T}date|${ANDERES_DATUM}(?:Datum|Date)${DATUM_VON_ETWAS})(?![A-Za-zäöü])`, 'i');

export const KDNR_RE = new RegExp(
  `(?:Kunden${T}(?:nummer|nr\\.?))|(?:(?<![${BUCHST}])(?:Kd|Knd|Kdn)${T}(?:Nr|Nummer)\\.?)|` +
  `(?:(?:Customer|Client|Account|Cust)${T}(?:no\\.?|number|ID|#)(?![a-z]))`, 'i');

export const BESTELL_RE = new RegExp(
  '(?:(?:(?:Ihre\\s+)?Bestell(?:ung|nummer|nr\\.?|-Nr\\.?))|(?:Auftrags?(?:nummer|nr\\.?))|' +
  '(?:Purchase\\s*order(?:\\s*(?:no\\.?|number))?)|' +
  `(?:(?<![${BUCHST}])PO\\s*(?:no\\.?|number|#))|` +
  '(?:(?:Your\\s+)?Order\\s*(?:no\\.?|number|ref(?:erence)?)))' +
  // "bestellung@baeckerei.de" is a mail address, no label.
  '(?![\\w.+-]*@)', 'i');

export const VERTRAG_RE = /(?:Vertrags?(?:nummer|nr\.?))|Rahmenvertrag/i;
export const LEITWEG_LABEL_RE = /(?:Leitweg\s*(?:-\s*)?ID)|(?:Buyer\s*reference)/i;

// A learnt label: its text literally, any run of white space matching any (or none).
export function gelerntesLabel(text) {
  const teile = String(text ?? '').trim().split(/\s+/).filter(Boolean)
    .map((w) => w.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'));
  if (!teile.length) return null;
  return new RegExp(teile.join('\\s*'), 'i');
}

// Acceptance of a candidate by kind; gives the value and its place inside the candidate.
export function annehmen(art, kand) {
  const t = String(kand ?? '');
  if (art === 'nr') {
    const m = /^\S+/.exec(t);
    if (!m) return null;
    // A sentence end or list comma after the number is not part of it.
    let w = m[0];
    while (w && '.,;:'.includes(w[w.length - 1])) w = w.slice(0, -1);
    if (!/\d/.test(w) || !/^[\p{L}\d][\p{L}\d\-/._]{0,34}$/u.test(w)) return null;
    return { value: w, off: 0, len: w.length };
  }
  if (art === 'datum') {
    const d = datumAus(t);
    if (!d) return null;
    if (d.idx === 0) return { value: d.raw, off: 0, len: d.len };
    return { value: t, off: 0, len: t.length };
  }
  if (!t || t.length > 60) return null;
  return { value: t, off: 0, len: t.length };
}

// The part of a text that can hold a value: leading marks removed, cut at a tab or a
// run of two or more blanks, trimmed. Returns the text and its start offset.
function kandidat(text, start, fuehrend) {
  const rest = text.slice(start);
  const lead = fuehrend.exec(rest);
  const s = start + (lead ? lead[0].length : 0);
  let t = text.slice(s);
  const cut = /\t| {2,}/.exec(t);
  if (cut) t = t.slice(0, cut.index);
  const trimmed = t.trimEnd();
  const lt = trimmed.length - trimmed.replace(/^\s+/, '').length;
  return { text: trimmed.slice(lt), s: s + lt };
}

const FUEHREND_GLEICH = /^[\s:.#\t]*/;
const FUEHREND_NAECHST = /^[\s:\t]*/;

function gefunden(it, s, a) {
  return { value: a.value, it, s: s + a.off, e: s + a.off + a.len };
}

function ausZelle(item, art) {
  const roh = item.text;
  const lt = roh.length - roh.replace(/^\s+/, '').length;
  const t = roh.trim();
  if (art === 'datum') {
    const d = datumAus(t);
    if (d) return { value: d.raw, it: item, s: lt + d.idx, e: lt + d.idx + d.len };
    return null;
  }
  const a = annehmen(art, t);
  return a ? gefunden(item, lt, a) : null;
}

function zeileVon(tables, it) {
  const tab = tables[it.ti];
  return tab && tab.rows[it.ri];
}

function ersterText(zelle) {
  return zelle ? zelle.paras.find((p) => p.text.trim() !== '') : undefined;
}

// The non-empty lines of a cell, each with its paragraph and its place there.
function zeilenDerZelle(cell) {
  const aus = [];
  for (const p of cell?.paras ?? []) {
    let s = 0;
    for (const text of p.text.split('\n')) {
      if (text.trim()) aus.push({ p, s, text });
      s += text.length + 1;
    }
  }
  return aus;
}

function ausZeile(z, art) {
  const lt = z.text.length - z.text.trimStart().length;
  const t = z.text.trim();
  if (art === 'datum') {
    const d = datumAus(t);
    return d ? { value: d.raw, it: z.p, s: z.s + lt + d.idx, e: z.s + lt + d.idx + d.len } : null;
  }
  const a = annehmen(art, t);
  return a ? gefunden(z.p, z.s + lt, a) : null;
}

// Labels stacked in one cell ("Invoice No. / Invoice Date / Delivery Date") beside their values
// stacked in the next: line by line, and only when both cells hold as many lines.
function rechts(it, tables, art, stelle = null) {
  const zeile = zeileVon(tables, it);
  if (!zeile) return null;
  const links = stelle === null ? [] : zeilenDerZelle(zeile.cells[it.ci]);
  for (let c = it.ci + 1; c < zeile.cells.length; c++) {
    const p = ersterText(zeile.cells[c]);
    if (!p) continue;
    if (links.length > 1) {
      const k = links.findIndex((z) => z.p === it && stelle >= z.s && stelle < z.s + z.text.length);
      const werte = zeilenDerZelle(zeile.cells[c]);
      return k >= 0 && werte.length === links.length ? ausZeile(werte[k], art) : null;
    }
    return ausZelle(p, art);
  }
  return null;
}

function unten(it, tables, art) {
  const tab = tables[it.ti];
  if (!tab) return null;
  for (let r = it.ri + 1; r <= it.ri + 4 && r < tab.rows.length; r++) {
    const p = ersterText(tab.rows[r].cells[it.ci]);
    if (p) return ausZelle(p, art);
  }
  return null;
}

const zellTexte = (zeile) => zeile.cells.map((c) => c.paras.map((p) => p.text).join(' ').trim());

// A spreadsheet row of captions: three or more short texts without digits.
function beschriftungsZeile(it, tables) {
  const zeile = zeileVon(tables, it);
  if (!zeile) return false;
  const texte = zellTexte(zeile).filter(Boolean);
  return texte.length >= 3 && texte.every((t) => !/\d/.test(t) && t.length <= 40);
}

// A Word table of captions over their values ("Rechnungsnummer | Kundennummer | Datum"
// with the figures in the row below): two or more captions, and digits below.
function wortBeschriftung(it, tables) {
  const tab = tables[it.ti];
  const zeile = tab && tab.rows[it.ri];
  const naechste = tab && tab.rows[it.ri + 1];
  if (!zeile || !naechste) return false;
  const texte = zellTexte(zeile).filter(Boolean);
  return texte.length >= 2 && texte.every((t) => !/\d/.test(t) && t.length <= 40) && zellTexte(naechste).some((t) => /\d/.test(t));
}

/** Where the value of a label stands; the first place with an accepted value wins. */
export function wertNachLabel(it, m, items, tables, art) {
  const ende = m.index + m[0].length;
  const gleich = kandidat(it.text, ende, FUEHREND_GLEICH);
  const a = annehmen(art, gleich.text);
  if (a) return gefunden(it, gleich.s, a);
  const inZelle = it.ti !== undefined && it.ti !== null;
  if (it.cont === 'xls') {
    if (!inZelle) return null;
    if (beschriftungsZeile(it, tables)) return unten(it, tables, art) ?? rechts(it, tables, art, m.index);
    return rechts(it, tables, art, m.index) ?? unten(it, tables, art);
  }
  if (inZelle) {
    if (wortBeschriftung(it, tables)) return unten(it, tables, art);
    const r = rechts(it, tables, art, m.index);
    if (r) return r;
  }
  // Text with digits after the label belongs to the label ("Leistungszeitraum 11/2026"):
  // the next paragraph is then another field, not this one's value.
  if (/\d/.test(gleich.text)) return null;
  for (let k = it.i + 1; k <= it.i + 2 && k < items.length; k++) {
    const n = items[k];
    if (n.text.trim() === '') continue;
    if (n.cont !== it.cont || (n.box ?? null) !== (it.box ?? null)) continue;
    // Below a label in a table cell only its own cell continues it; a paragraph after
    // the table is another field ("Bestellnummer" with an empty value cell).
    if (inZelle && !(n.ti === it.ti && n.ri === it.ri && n.ci === it.ci)) return null;
    const kd = kandidat(n.text, 0, FUEHREND_NAECHST);
    const an = annehmen(art, kd.text);
    return an ? gefunden(n, kd.s, an) : null;
  }
  return null;
}

/** First item (footers skipped, up to an optional index limit) whose label yields a value. */
export function findeFeld(items, tables, art, re, limit, pruefen) {
  for (const it of items) {
    if (imFuss(it)) continue;
    if (limit !== undefined && limit !== null && it.i > limit) continue;
    const m = re.exec(it.text);
    if (!m) continue;
    const v = wertNachLabel(it, m, items, tables, art);
    if (v && (!pruefen || pruefen(v))) return { ...v, label: m[0] };
  }
  return null;
}
