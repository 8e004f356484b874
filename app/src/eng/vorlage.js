// Templates from the user's own finished Word invoice: the values that change from
// invoice to invoice become placeholders ("{{NR}}", "{{P_DESC}}", …), everything else of
// the design stays as it is, and the profile records how the sample writes numbers,
// dates, units and totals. Parts without a placeholder keep their bytes.
import * as ER from '../core/index.js';
import { NS, kinder, kind, ist, alsStrikt } from './xml.js';
import { oeffne } from './docx.js';
import { entpackeAlle } from './paket.js';
import { kompakt, setRange, setText } from './modell.js';
import { erkenne } from './erkenne.js';
import { datumAus, betraege, letzterBetrag, ZF, DF } from './notation.js';

const W = NS.w;
export const PLATZHALTER_RE = /\{\{([A-Z0-9_]+)\}\}/g;
const POS_FELDER = [['pos', 'P_POS'], ['menge', 'P_MENGE'], ['einheit', 'P_EINHEIT'], ['bez', 'P_DESC'],
  ['preis', 'P_PREIS'], ['ust', 'P_UST'], ['netto', 'P_NETTO']];

const ph = (name) => '{{' + name + '}}';

/** {pre, suf} around the last amount of a cell text; without one an empty prefix and " €". */
export function formatVon(text) {
  const t = String(text ?? '');
  const b = letzterBetrag(t);
  if (!b) return { pre: '', suf: ' €' };
  const n = t.indexOf(b.num, b.idx);
  // the blank between currency and number is kept as written ("€ 12,00" and "€12.00" both stay)
  return { pre: t.slice(0, n).trimStart(), suf: t.slice(n + b.num.length) };
}

/** Digits after the first decimal separator of the document's notation; 0 when none. */
export function nachkomma(text, zf = ZF) {
  const t = String(text ?? '');
  const k = t.indexOf(zf === 'en' ? '.' : ',');
  if (k < 0) return 0;
  return /^\d*/.exec(t.slice(k + 1))[0].length;
}

/** Where a date stands inside a found value: the value's offsets narrowed to the date itself. */
function datumStelle(v) {
  if (!v?.it || v.s === undefined) return null;
  const t = v.it.text.slice(v.s, v.e ?? v.it.text.length);
  const d = datumAus(t);
  if (!d) return null;
  return { it: v.it, s: v.s + d.idx, e: v.s + d.idx + d.len, stil: d.stil };
}

/** Where an amount of a sum line stands in its value paragraph: the whole match with its currency. */
function betragStelle(linie) {
  const vp = linie.vp;
  const passend = betraege(vp.text).filter((x) => x.num === linie.b.num);
  const b = passend[passend.length - 1];
  if (!b) return null;
  const n = vp.text.indexOf(b.num, b.idx);
  const zwischen = vp.text.slice(n + b.num.length, b.idx + b.len);
  const vorn = vp.text.slice(b.idx, n);
  return { it: vp, s: b.idx, e: b.idx + b.len, pre: b.pre ? b.pre + (/\s$/.test(vorn) ? ' ' : '') : '', suf: b.suf ? (/^\s/.test(zwischen) ? ' ' : '') + b.suf : '' };
}

// A paragraph leaves the document; the last one of a table cell only loses its text (a cell needs one).
function entferneAbsatz(it) {
  const p = it.p;
  if (!p.parentNode) return;
  const geschwister = kinder(p.parentNode).filter((k) => ist(k, W, 'p'));
  if (ist(p.parentNode, W, 'tc') && geschwister.length <= 1) { setText(p, ''); return; }
  p.parentNode.removeChild(p);
}

// A sum line leaves: its table row when it stands in a row of its own, else its paragraphs.
function entferneLinie(linie, tables, behalten) {
  const lp = linie.lp;
  if (lp.ti !== undefined && lp.ti !== null) {
    const row = tables[lp.ti].rows[lp.ri];
    if (!behalten.has(row.el) && row.el.parentNode) { row.el.parentNode.removeChild(row.el); return; }
    if (behalten.has(row.el)) return;
  }
  entferneAbsatz(lp);
  if (linie.vp !== lp) entferneAbsatz(linie.vp);
}

const feldArt = (r) => {
  for (const k of kinder(r)) if (ist(k, W, 'fldChar')) return k.getAttributeNS(W, 'fldCharType') || k.getAttribute('w:fldCharType');
  return null;
};

// A placeholder written into the result of a field (a DATE field, a document property) would be
// replaced by Word's own value when the field updates on opening: the field becomes plain text.
function ohneFeld(p, name) {
  const t = Array.from(p.getElementsByTagNameNS(W, 't')).find((x) => x.textContent.includes(ph(name)));
  if (!t) return;
  for (let n = t.parentNode; n && n !== p; n = n.parentNode) {
    if (ist(n, W, 'fldSimple')) {
      while (n.firstChild) n.parentNode.insertBefore(n.firstChild, n);
      n.parentNode.removeChild(n);
      break;
    }
  }
  const laeufe = Array.from(p.getElementsByTagNameNS(W, 'r'));
  const i = laeufe.findIndex((r) => r.contains ? r.contains(t) : t.parentNode === r || t.parentNode?.parentNode === r);
  if (i < 0) return;
  let tiefe = 0, trenn = -1, anfang = -1, ende = -1;
  for (let k = i - 1; k >= 0 && anfang < 0; k--) {
    const art = feldArt(laeufe[k]);
    if (art === 'end') tiefe++;
    else if (art === 'separate' && tiefe === 0 && trenn < 0) trenn = k;
    else if (art === 'begin') { if (tiefe === 0) anfang = k; else tiefe--; }
  }
  tiefe = 0;
  for (let k = i + 1; k < laeufe.length && ende < 0; k++) {
    const art = feldArt(laeufe[k]);
    if (art === 'begin') tiefe++;
    else if (art === 'end') { if (tiefe === 0) ende = k; else tiefe--; }
  }
  if (anfang < 0 || trenn < 0 || ende < 0) return;
  for (const r of [...laeufe.slice(anfang, trenn + 1), laeufe[ende]]) r.parentNode?.removeChild(r);
}

function ohneFallback(doc) {
  for (const f of Array.from(doc.getElementsByTagNameNS(NS.mc, 'Fallback'))) f.parentNode?.removeChild(f);
}

// The note paragraph: paragraph properties of the source, run properties of its first run with text, never bold.
function hinweisAbsatz(quelle) {
  const doc = quelle.ownerDocument;
  const p = doc.createElementNS(W, 'w:p');
  const ppr = kind(quelle, W, 'pPr');
  if (ppr) p.appendChild(ppr.cloneNode(true));
  const r = doc.createElementNS(W, 'w:r');
  const lauf = Array.from(quelle.getElementsByTagNameNS(W, 'r')).find((x) => Array.from(x.getElementsByTagNameNS(W, 't')).some((t) => t.textContent));
  const rpr = lauf ? kind(lauf, W, 'rPr') : null;
  if (rpr) {
    const kopie = rpr.cloneNode(true);
    for (const k of kinder(kopie)) if (k.namespaceURI === W && (k.localName === 'b' || k.localName === 'bCs')) kopie.removeChild(k);
    r.appendChild(kopie);
  }
  const t = doc.createElementNS(W, 'w:t');
  t.setAttributeNS(NS.xml, 'xml:space', 'preserve');
  t.appendChild(doc.createTextNode(ph('HINWEISE')));
  r.appendChild(t);
  p.appendChild(r);
  return p;
}

/** Writes the edited parts back and zips the package; untouched parts keep their bytes. */
export async function paketSchreiben(dok, geaendert) {
  const files = await entpackeAlle(dok);
  const ser = new XMLSerializer();
  for (const f of files) {
    if (!geaendert.has(f.name)) continue;
    const text = ser.serializeToString(dok.parts[f.name]);
    // a Strict document was read under the transitional names: it is written back in its own vocabulary
    f.data = dok.strikt ? alsStrikt(text) : text;
  }
  return ER.zip(files.map((f) => ({ name: f.name, data: f.data })));
}

// The service period: a range, a single date, a whole month (its own placeholder) or a clause (none).
function zeitraum(f, fmt, setze) {
  if (!f.von) return;
  if (f.von.monat) {
    // kept as written, every invoice would name the sample's month
    fmt.zeitraum = 'monat';
    const t = f.von.it.text.slice(f.von.s, f.von.e);
    const m = /(\d{1,2}\s*\/\s*\d{4}|[A-Za-zÄÖÜäöüé]{3,9}\.?\s+\d{4})$/.exec(t);
    if (m) {
      fmt.monatStil = m[1].includes('/') ? 'zahl' : fmt.zf === 'en' ? 'en' : 'de';
      setze({ it: f.von.it, s: f.von.s + m.index, e: f.von.e }, 'MONAT');
    }
    return;
  }
  fmt.zeitraum = f.von.einzeln ? 'einzeln' : 'bereich';
  if (f.von.stil) fmt.zeitStil = f.von.stil;
  if (f.von.ausKlausel) { fmt.zeitKlausel = true; return; }
  const von = f.von.einzeln ? datumStelle(f.von) : f.von;
  if (von?.stil) fmt.zeitStil = von.stil;
  setze(von, 'VON');
  if (!f.von.einzeln) setze(f.bis, 'BIS');
}

// Every collected place, per paragraph from the last offset to the first, so earlier offsets stay valid.
function ersetzeStellen(stellen, markiere) {
  const proAbsatz = new Map();
  for (const st of stellen) proAbsatz.set(st.it.p, [...(proAbsatz.get(st.it.p) ?? []), st]);
  for (const [p, liste] of proAbsatz) {
    liste.sort((a, b) => b.s - a.s);
    let grenze = Infinity;
    for (const st of liste) {
      if (st.e > grenze) continue; // overlapping finds: the later one stands
      setRange(p, st.s, st.e, ph(st.name));
      ohneFeld(p, st.name);
      grenze = st.s;
    }
    markiere(p);
  }
}

// The address paragraphs become ADR1 … ADRn (or one ADR1 when the address is one paragraph with breaks).
function anschrift(adr, fmt, markiere) {
  if (adr.length === 1 && adr[0].text.includes('\n')) {
    setText(adr[0].p, ph('ADR1'));
    fmt.adrUmbruch = true;
    fmt.adrSlots = 1;
  } else {
    adr.forEach((it, k) => setText(it.p, ph('ADR' + (k + 1))));
    fmt.adrSlots = adr.length;
  }
  for (const it of adr) markiere(it.p);
}

// The first position's row keeps one placeholder per mapped cell; the other position rows leave.
function positionsMuster(res, fmt, markiere) {
  const { f, tables } = res;
  const tab = tables[res.tabelle.ti];
  const map = res.tabelle.map;
  const p0 = f.pos[0];
  const row0 = tab.rows[p0.ri];
  fmt.betrag = formatVon(p0.nettoTxt);
  fmt.preis = formatVon(p0.preisTxt || p0.nettoTxt);
  fmt.mengeNK = nachkomma(p0.mengeTxt, fmt.zf);
  fmt.preisNK = Math.max(2, nachkomma(p0.preisTxt, fmt.zf));
  fmt.einheitInMenge = !('einheit' in map) && /\p{L}/u.test(p0.mengeTxt ?? '');
  const zelleSetzen = (ci, name) => {
    const cell = row0.cells[ci];
    if (!cell || !cell.paras.length) return;
    const ziel = cell.paras.find((it) => it.text.trim() !== '') ?? cell.paras[0];
    setText(ziel.p, name ? ph(name) : '');
    if (name) ohneFeld(ziel.p, name); // a cell formula ("=B2*C2") would be computed again from the sample's figures
    for (const it of cell.paras) if (it !== ziel && it.p.parentNode) it.p.parentNode.removeChild(it.p);
  };
  for (const [feld, name] of POS_FELDER) if (feld in map) zelleSetzen(map[feld], name);
  // a discount column has no placeholder: the sample's discount must not stand in every invoice
  if ('rabatt' in map) zelleSetzen(map.rabatt, '');
  for (const p of f.pos.slice(1)) tab.rows[p.ri].el.parentNode?.removeChild(tab.rows[p.ri].el);
  markiere(tab.el);
  return row0;
}

// The notes' place: after the payment terms, else after the total's label, else after the table.
function hinweisPlatz(f, tab, row0, markiere) {
  const frei = (it) => it && (it.ti === undefined || it.ti === null) && it.p.parentNode;
  const anker = frei(f.zahltext) ? f.zahltext : frei(f.brutto?.lp) ? f.brutto.lp : null;
  const quelle = anker ?? (f.zahltext?.p?.parentNode ? f.zahltext : null) ?? (f.anrede?.p?.parentNode ? f.anrede : null);
  const hin = hinweisAbsatz(quelle ? quelle.p : row0.cells[0].paras[0]?.p ?? tab.el);
  const nach = anker ? anker.p : tab.el;
  nach.parentNode.insertBefore(hin, nach.nextSibling);
  markiere(nach);
}

/** Sample .docx → {tpl, profil, res}; fails with the recognition's errors joined by blanks. */
export async function vorlageErzeugen(bytes, stamm, profil) {
  const dok = await oeffne(bytes);
  const res = erkenne(dok, stamm ?? {}, profil && Object.keys(profil).length ? profil : null);
  if (res.err.length) throw new Error(res.err.join(' '));
  const { f, tables } = res;
  const tab = tables[res.tabelle.ti];
  const teilVon = new Map(Object.entries(dok.parts).map(([n, d]) => [d, n]));
  const geaendert = new Set();
  const markiere = (el) => { const n = teilVon.get(el.ownerDocument); if (n) geaendert.add(n); };
  const fmt = { zf: res.formate?.zf ?? ZF ?? 'de', df: res.formate?.df ?? DF ?? 'dmy' };

  // single values and totals, collected first: they may share a paragraph
  const stellen = [];
  const setze = (st, name) => { if (st && st.it && st.s !== undefined && st.e > st.s) stellen.push({ ...st, name }); };
  setze(f.nr, 'NR');
  setze(f.kdnr, 'KDNR');
  const datum = datumStelle(f.datum);
  if (datum) { setze(datum, 'DATUM'); fmt.datum = datum.stil; }
  zeitraum(f, fmt, setze);
  if (f.faellig?.it) { setze(f.faellig, 'FAELLIG'); fmt.faellig = f.faellig.stil; }
  else if (Number.isFinite(f.faelligTage)) fmt.zielTage = f.faelligTage;
  if (f.bestellnr?.it && f.bestellnr.it.ti !== res.tabelle.ti) { setze(f.bestellnr, 'BESTELLNR'); fmt.hatBestellnr = true; }
  if (f.leitweg?.it) { setze(f.leitweg, 'LEITWEG'); fmt.hatLeitweg = true; }
  const summe = (linie, name) => {
    const st = linie ? betragStelle(linie) : null;
    if (st) setze(st, name);
    return st;
  };
  const brutto = summe(f.brutto, 'SUM_BRUTTO');
  const netto = summe(f.netto, 'SUM_NETTO');
  const ton = brutto ?? netto;
  fmt.summe = ton ? { pre: ton.pre, suf: ton.suf } : { pre: '', suf: ' €' };
  const ust0 = f.ust?.[0];
  let ustLabelGanz = null;
  if (ust0) {
    fmt.ustLabel = ust0.label;
    summe(ust0, 'UST_V');
    const k = ust0.lp === ust0.vp ? ust0.lp.text.indexOf(ust0.label) : -1;
    if (k >= 0) setze({ it: ust0.lp, s: k, e: k + ust0.label.length }, 'UST_L');
    else ustLabelGanz = ust0.lp;
  }
  ersetzeStellen(stellen, markiere);
  if (ustLabelGanz) { setText(ustLabelGanz.p, ph('UST_L')); markiere(ustLabelGanz.p); }

  // Further VAT lines and the lines without a placeholder (discounts, surcharges,
  // prepayments, amount due) leave the template: kept, they would print the sample's figures.
  const behalten = new Set();
  for (const l of [f.netto, f.brutto, ust0]) if (l?.lp?.ti !== undefined && l?.lp?.ti !== null) behalten.add(tables[l.lp.ti].rows[l.lp.ri].el);
  const weg = [...(f.ust ?? []).slice(1), ...(f.zuab ?? []), ...(f.vor ?? []), ...(f.rest ? [f.rest] : []), ...(f.nettoNach ? [f.nettoNach] : [])];
  for (const l of weg) { markiere(l.lp.p); entferneLinie(l, tables, behalten); }

  anschrift(f.adrItems ?? [], fmt, markiere);
  const row0 = positionsMuster(res, fmt, markiere);
  hinweisPlatz(f, tab, row0, markiere);
  // alternate content of the edited parts would still show the sample's values
  for (const n of geaendert) ohneFallback(dok.parts[n]);

  const kopfZeile = tab.rows[res.tabelle.kopf];
  const neu = {
    ...(profil ?? {}),
    fmt,
    fingerprint: kompakt(f.footerText ?? '').slice(0, 300),
    spaltenKopf: kopfZeile.cells.map((c) => c.paras.map((it) => it.text).join(' ').trim()),
    map: { ...res.tabelle.map },
    adresse: { key: f.adrKey },
  };
  return { tpl: await paketSchreiben(dok, geaendert), profil: neu, res };
}

/** The distinct placeholder names of all parts of a Word file, in order of appearance. */
export async function platzhalter(bytes) {
  const dok = await oeffne(bytes);
  const namen = [];
  for (const d of Object.values(dok.parts)) {
    for (const t of Array.from(d.getElementsByTagNameNS(W, 't'))) {
      for (const m of String(t.textContent ?? '').matchAll(PLATZHALTER_RE)) if (!namen.includes(m[1])) namen.push(m[1]);
    }
  }
  return namen;
}
