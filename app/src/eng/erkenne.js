// Invoice recognition: from the document model to the fields an e-invoice needs.
// The positions table comes first; its place in the reading order splits the
// document into the header part (fields, address) and the part after it (totals,
// payment terms, notes). Content problems are reported, never thrown.
import { sammle, imFuss } from './modell.js';
import { xlsxModell } from './xlsx.js';
import { leseTabelle } from './tabelle.js';
import { formateErkennen, datumAus, gibtEs, E_DATUM_UNMOEGLICH, E_DATUM_ZWEIDEUTIG } from './notation.js';
import {
  NR_RE, NR_KURZ_RE, NR_TITEL_RE, NR_ZELLE_RE, DATUM_LABEL_RE, KDNR_RE, BESTELL_RE, VERTRAG_RE, LEITWEG_LABEL_RE,
  gelerntesLabel, findeFeld,
} from './erkenne-felder.js';
import { skontoAus, zahlungAus, zahlSaetze, zahlTage } from './erkenne-zahlung.js';
import { zahlartErkennen } from './erkenne-zahlart.js';
import { adresseAus, anredeAus, UST_ZEILE_RE } from './erkenne-adresse.js';
import { titelText, typAus, zeitraumAus, ibanAus, steuerAus, kundeUstidAus, bezugAus, rundungAus } from './erkenne-steuer.js';

export const E_TABELLE = 'Keine Positionstabelle erkannt. Erwartet wird eine Tabelle mit Kopfzeile, z. B. „Menge | Bezeichnung | Preis | Betrag“.';
export const E_NR = 'Rechnungsnummer nicht gefunden. Erwartet z. B. „Rechnung Nr.: …“ oder „Rechnungsnummer …“.';
export const E_DATUM = 'Rechnungsdatum nicht gefunden. Erwartet z. B. „Datum: …“ oder „Rechnungsdatum …“.';

// An order or contract "number" that is only the date of the order ("Ihre Bestellung vom 12.11.").
const KEIN_BEZUG = (v) => !/^(?:vom|von|from|of|dated)\b/i.test(v.value);

// "Ihre Bestellung Nr. 4500123 vom 01.12.2026": the order number without the word
// "Nr." before it and without the date after it; the offsets follow.
function nurNummer(v) {
  if (!v) return v;
  const vorn = /^(?:Nr\.?|No\.?|Nummer|number)\s*:?\s*/i.exec(v.value);
  let wert = vorn ? v.value.slice(vorn[0].length) : v.value;
  const hinten = /\s+(?:vom|from|dated|of)\s+.*$/i.exec(wert);
  if (hinten) wert = wert.slice(0, hinten.index);
  if (!wert) return v;
  const s = v.s + (vorn ? vorn[0].length : 0);
  return { ...v, value: wert, s, e: s + wert.length };
}

function nummerSuchen(items, tables, tStart, gelernt, xls) {
  if (gelernt) return findeFeld(items, tables, 'nr', gelernt, tStart);
  let v = findeFeld(items, tables, 'nr', NR_RE, tStart);
  if (!v && xls) v = findeFeld(items, tables, 'nr', NR_ZELLE_RE, tStart);
  // "Rechnung: 2026-17", "Rechnung 2026/1203": a bare title, never a date as the number.
  const keinDatum = (x) => !(datumAus(x.it.text.slice(x.s))?.idx === 0);
  if (!v) v = findeFeld(items, tables, 'nr', NR_KURZ_RE, tStart, keinDatum);
  if (!v) v = findeFeld(items, tables, 'nr', NR_TITEL_RE, tStart, (x) => keinDatum(x) && x.it.text.split('\n')[0].length < 70);
  if (!v && xls) v = nrUnterTitel(items, tables, tStart);
  if (!v) v = nrBeiTitel(items, tables, tStart);
  return v;
}

// The title standing alone ("RECHNUNG", "Invoice") and the number beside it (the cell to
// its right) or under it (the cell below, the next paragraph), alone in that place.
const TITEL_ALLEIN_RE = /^\s*(?:Rechnung|Invoice|Tax\s*invoice|Gutschrift|Rechnungskorrektur|Stornorechnung|Credit\s*note)\s*:?\s*$/i;
const NUR_NUMMER_RE = /^(\s*(?:(?:Nr|No|Nummer|Number)\.?\s*:?\s*|#\s*)?)([\p{L}\d][\p{L}\d\-/._]{0,34})\s*$/u;

function nrBeiTitel(items, tables, tStart) {
  for (const it of items) {
    if (it.i > tStart || imFuss(it) || !TITEL_ALLEIN_RE.test(it.text)) continue;
    const orte = [];
    const tab = it.ti !== undefined && it.ti !== null ? tables[it.ti] : null;
    if (tab) {
      const zeile = tab.rows[it.ri];
      const rechts = zeile.cells.slice(it.ci + 1).map((c) => c.paras.find((p) => p.text.trim())).find(Boolean);
      if (rechts) orte.push(rechts);
      for (let r = it.ri + 1; r <= it.ri + 2 && r < tab.rows.length; r++) {
        const p = tab.rows[r].cells[it.ci]?.paras.find((x) => x.text.trim());
        if (p) { orte.push(p); break; }
      }
    }
    for (let k = it.i + 1; k <= it.i + 2 && k < items.length; k++) {
      const n = items[k];
      if (!n.text.trim()) continue;
      const gleicherOrt = n.cont === it.cont && (n.box ?? null) === (it.box ?? null)
        && (!tab || (n.ti === it.ti && n.ri === it.ri && n.ci === it.ci));
      if (gleicherOrt) orte.push(n);
      break;
    }
    for (const p of orte) {
      const m = NUR_NUMMER_RE.exec(p.text);
      if (!m || !/\d/.test(m[2]) || datumAus(p.text) || (p.i > tStart)) continue;
      const s = m[1].length;
      return { value: m[2], it: p, s, e: s + m[2].length, label: it.text.trim() };
    }
  }
  return null;
}

// "Rechnung" in one cell, "Nr." below it and the number to the right of "Nr.".
function nrUnterTitel(items, tables, tStart) {
  const tab = tables[0];
  for (const it of items) {
    if (it.i > tStart || !/^\s*(?:Nr\.?|No\.?|Nummer|Number|#)\s*:?\s*$/i.test(it.text)) continue;
    const oben = tab?.rows[it.ri - 1]?.cells[it.ci]?.paras[0];
    if (!oben || !NR_ZELLE_RE.test(oben.text)) continue;
    const v = findeFeld([it], tables, 'nr', /^\s*\S+/);
    if (v) return v;
  }
  return null;
}

const ANDERES_VOR_DATUM = /liefer|leistung|ausführ|bestell|auftrag|angebot|stand|frist|fällig|zahl|zeitraum|datum|vom|delivery|service|order|due|date|period/i;

// The invoice date written without a label: "Rechnung Nr. 2026-55 vom 20.11.2026" right
// after the number, or a line "Kiel, 28.09.2026" (place and date) before the table.
function datumOhneLabel(items, nr, tStart) {
  if (nr) {
    const rest = nr.it.text.slice(nr.e);
    const m = /^\s*(?:vom|from|dated|of)\s+/i.exec(rest);
    if (m) {
      const d = datumAus(rest.slice(m[0].length, m[0].length + 40));
      if (d && d.idx === 0) {
        const s = nr.e + m[0].length;
        return { value: d.raw, it: nr.it, s, e: s + d.len, label: m[0].trim() };
      }
    }
  }
  for (const it of items) {
    if (it.i >= tStart || imFuss(it)) continue;
    const m = /^\s*\p{Lu}[\p{L} .()/-]{1,40},\s*/u.exec(it.text);
    // "Lieferung, 28.11.2026" or "Stand, 01.12.2026" date something else than the invoice.
    if (!m || ANDERES_VOR_DATUM.test(m[0])) continue;
    const d = datumAus(it.text.slice(m[0].length));
    if (d && d.idx === 0 && it.text.slice(m[0].length + d.len).trim() === '') {
      const s = m[0].length;
      return { value: d.raw, it, s, e: s + d.len, label: '' };
    }
  }
  return null;
}

// Many templates print the due date or the term beside the number and date ("Due Date",
// "Fällig am", "Zahlungsziel: 14 Tage"); read there only when nothing follows the table.
const FAELLIG_LABEL_RE = /(?<![A-Za-zÄÖÜäöü])(?:Fälligkeitsdatum|Fälligkeit|Fällig\s*(?:am|bis)?|Zahlbar\s*bis|Zahlungsziel|Due\s*date|Payment\s*due|Due\s*by|Payable\s*by)(?![A-Za-zäöü])/i;

function faelligImKopf(items, tables, tStart, datumIso) {
  const v = findeFeld(items, tables, 'datum', FAELLIG_LABEL_RE, tStart);
  const d = v && datumAus(v.value);
  if (d && (!datumIso || d.iso >= datumIso)) {
    const s = v.s + (v.value === d.raw ? 0 : d.idx);
    return { faellig: { iso: d.iso, it: v.it, s, e: s + d.len, lang: d.lang, stil: d.stil } };
  }
  for (const it of items) {
    if (it.i >= tStart || imFuss(it) || !/zahlungsziel|payment\s*terms?|terms/i.test(it.text)) continue;
    const tage = zahlTage(zahlSaetze(it.text));
    if (tage !== null) return { faelligTage: tage };
  }
  return {};
}

/** Recognises the invoice in a document handle; `stamm` and `profil` may be empty. */
export function erkenne(dok, stamm, profil) {
  const model = dok.typ === 'xlsx' ? xlsxModell(dok) : sammle(dok);
  const { items, tables } = model;
  const formate = formateErkennen(items.map((it) => it.text).join('\n'));
  const tab = leseTabelle(model, profil ?? null);
  if (!tab || !tab.tabelle) {
    return { items, tables, f: {}, err: [E_TABELLE], warn: [], formate };
  }
  const err = [...(tab.err ?? [])];
  const warn = [...(tab.warn ?? [])];
  const { tStart, tEnd } = tab;
  const f = { ...tab.f };
  const xls = dok.typ === 'xlsx';
  const labels = profil?.labels ?? {};

  f.nr = nummerSuchen(items, tables, tStart, gelerntesLabel(labels.nr), xls);
  f.datum = findeFeld(items, tables, 'datum', gelerntesLabel(labels.datum) ?? DATUM_LABEL_RE, tStart);
  if (!f.datum && !labels.datum) f.datum = datumOhneLabel(items, f.nr, tStart);
  f.kdnr = findeFeld(items, tables, 'sonst', gelerntesLabel(labels.kdnr) ?? KDNR_RE, tStart);
  f.bestellnr = nurNummer(findeFeld(items, tables, 'sonst', BESTELL_RE, null, KEIN_BEZUG));
  f.vertragsnr = nurNummer(findeFeld(items, tables, 'sonst', VERTRAG_RE, null, KEIN_BEZUG));
  f.leitweg = findeFeld(items, tables, 'sonst', LEITWEG_LABEL_RE, null);
  if (!f.nr) err.push(E_NR);
  if (!f.datum) err.push(E_DATUM);
  const datumIso = f.datum ? datumAus(f.datum.value)?.iso ?? null : null;

  const ohneFuss = items.filter((it) => !imFuss(it));
  const text = ohneFuss.map((it) => it.text).join('\n');

  const t = typAus(titelText(items, tStart, f.nr?.it), text);
  f.typ = t.typ; f.art = t.art; f.bau = t.bau;

  const z = zeitraumAus(items, tables, datumIso, f.art);
  if (z.von) { f.von = z.von; f.bis = z.bis; }
  if (z.warn) warn.push(z.warn);
  if (z.err) err.push(z.err);

  const nachText = ohneFuss.filter((it) => it.i > tEnd).map((it) => it.text).join('\n');
  const sk = skontoAus(nachText, datumIso);
  f.skonto = sk.liste;
  const zahlung = zahlungAus(items, tEnd, datumIso, sk.liste.length > 0);
  if (zahlung.faellig) f.faellig = zahlung.faellig;
  if (zahlung.faelligTage !== undefined) f.faelligTage = zahlung.faelligTage;
  if (!zahlung.faellig && zahlung.faelligTage === undefined) Object.assign(f, faelligImKopf(items, tables, tStart, datumIso));
  if (zahlung.zahltext) { f.zahltext = zahlung.zahltext; f.zahlsatz = zahlung.zahlsatz; }
  // A direct debit or an invoice paid already: written as a transfer, the e-invoice would
  // ask the buyer to pay a second time. The positions table is left out: a position such
  // as "Gebühr Bankeinzug" announces nothing.
  const zahlart = zahlartErkennen(items, tables, tStart, tEnd, datumIso, stamm?.iban, {
    vor: f.vor, brutto: f.brutto, rest: f.rest, alle: f.summen, pos: f.pos, tabelle: tab.tabelle,
  });
  Object.assign(f, zahlart.f);
  err.push(...zahlart.err);
  if (f.faelligLs && !f.faellig && f.faelligTage === undefined) f.faellig = f.faelligLs;
  delete f.faelligLs;

  const adr = adresseAus(items, tStart, stamm, profil?.adresse?.key, tEnd);
  if (adr.fehler) {
    err.push(adr.fehler);
    // The blocks that could not be told apart: the sender reading must not guess either.
    if (adr.unklar) f.adrUnklar = adr.unklar;
  }
  else {
    f.adresse = adr.adresse; f.adrItems = adr.adrItems; f.adrKey = adr.adrKey;
    // The id lines of the recipient's block (in it or right under it) are the customer's.
    if (adr.idItems?.length) f.adrIdItems = adr.idItems;
    if (adr.person) f.empfaengerPerson = true;
  }
  const anrede = anredeAus(items, tStart);
  if (anrede) f.anrede = anrede;

  // The buyer's account on a direct-debit invoice is not the seller's.
  const kontoRoh = f.lastschrift?.kontoRoh;
  const iban = ibanAus(items.map((it) => (kontoRoh ? it.text.split(kontoRoh).join(' ') : it.text)).join('\n'));
  if (iban) f.iban = iban;
  Object.assign(f, steuerAus(items, text));
  let ustid = kundeUstidAus(text, items, tables, tStart);
  // A VAT id line inside the recipient's block is the customer's.
  if (!ustid && adr.adrItems) {
    for (const it of [...adr.adrItems, ...(adr.idItems ?? [])]) {
      for (const zeile of it.text.split('\n')) {
        const m = UST_ZEILE_RE.exec(zeile.trim());
        if (m && !ustid) ustid = m[1].replace(/\s+/g, '');
      }
    }
  }
  if (ustid) f.kundeUstid = ustid;
  if (f.typ === '381') {
    const b = bezugAus(text, f.nr?.value);
    if (b) { f.bezugNr = b.bezugNr; f.bezugDatum = b.bezugDatum; }
  }
  f.footerText = items.filter((it) => imFuss(it)).map((it) => it.text).join('\n');

  // A day the calendar does not have (31.02.) is written wrongly: no guess which day was meant.
  const gesehen = new Set();
  const datumFeld = f.datum ? datumAus(f.datum.value) : null;
  for (const [d, raw] of [[datumFeld, datumFeld?.raw], [f.von], [f.bis], [f.faellig]]) {
    if (!d || !d.iso || gesehen.has(d.iso)) continue;
    const text = raw ?? (d.it && d.s !== undefined ? d.it.text.slice(d.s, d.e) : d.iso);
    if (!gibtEs(d.iso)) err.push(E_DATUM_UNMOEGLICH(text, d.iso));
    // Day and month both up to 12 and the order shown nowhere: either reading may be wrong.
    else if ((d.stil === 'dmy' || d.stil === 'mdy') && datumAus(text)?.zweideutig) err.push(E_DATUM_ZWEIDEUTIG(datumAus(text).raw));
    else continue;
    gesehen.add(d.iso);
  }

  const aus = { items, tables, f, err, warn, formate, tabelle: tab.tabelle, tStart, tEnd };
  if (xls) {
    const zellen = [
      ...(f.pos ?? []).map((p) => p.zelle).filter(Boolean),
      ...(f.summen ?? []).map((s) => s.vp).filter((vp) => vp && vp.cont === 'xls').map((vp) => ({ r: vp.ri, c: vp.ci })),
    ];
    const r = rundungAus(model.blatt, zellen);
    if (r) { aus.rundung = r.rundung; warn.push(r.warn); }
  }
  return aus;
}
