// The positions table and the totals block: the header row among all tables,
// every row below it as a position or a sum line, the sums written as paragraphs
// after the table, and the classification of all sum lines.
import * as ER from '../core/index.js';
import { zahl, betraege, letzterBetrag, maxBetrag, ZF } from './notation.js';
import { dauer } from './spalten.js';
import { findeKopf, zellText, feldText } from './kopfzeile.js';
import { amRand } from './modell.js';

export const FEHLER_KEINE_POSITIONEN = 'In der Positionstabelle wurden keine Positionen erkannt.';
export const FEHLER_KEIN_GESAMT = 'Gesamtbetrag (z. B. „Gesamtbetrag“, „Rechnungsbetrag“, „Brutto“) nicht gefunden.';
export const MAX_SUMMEN = 16;

// ---------------------------------------------------------------- vocabulary

// "Total excl. VAT", "Summe ohne MwSt.": the amount before tax.
const EXKL_UST = /(?:excl|exkl|zzgl)\.?\s*(?:der\s*|gesetzl\.?\s*)?(?:\d+(?:[.,]\d+)?\s*%\s*)?(?:mwst|ust|umsatzsteuer|mehrwertsteuer|vat|tax)|(?:excluding|exclusive\s*of|exklusive|ohne|before|net\s*of|pre)[\s-]*(?:\d+(?:[.,]\d+)?\s*%\s*)?(?:mwst|ust|umsatzsteuer|mehrwertsteuer|vat|tax)/i;
const NETTO_WORT = /netto|zwischensumme|summe\s*(?:der\s*)?positionen|sub\s*-?\s*total|net\s*total|net\s*amount|total\s*net|^\s*net\b|warenwert/i;

export const WORT = Object.freeze({
  netto: { test: (t) => NETTO_WORT.test(t) || ohneUst(t) },
  ust: /mwst|ust(?:\b|\.)|umsatzsteuer|mehrwertsteuer|vat|tax/i,
  gesamt: /gesamt|brutto|rechnungsbetrag|endbetrag|zu\s*zahlen|zahlbetrag|total|summe|amount\s*due|amount\s*payable|balance\s*due|\bgross\b/i,
  vor: new RegExp([
    'abschlag', 'anzahlung', 'vorauszahlung', 'vorschuss', 'teilzahlung', 'akonto', 'a[-\\s]?conto',
    'bereits\\s*(?:gezahlt|bezahlt|geleistet|erhalten|vereinnahmt|beglichen|berechnet|in\\s*rechnung\\s*gestellt)',
    'geleisteten?\\s*(?:zahlung|abschl)', 'erhaltenen?\\s*(?:zahlung|anzahlung)',
    'payments?\\s*on\\s*account', 'advance\\s*payments?', 'down\\s*payments?', 'prepaid', 'prepayments?',
    'already\\s*(?:paid|invoiced|received)', 'paid\\s*to\\s*date', 'less\\s*(?:payments?|deposit)',
    'deposits?\\s*(?:paid|received)', 'interim\\s*(?:invoices?|payments?)', 'progress\\s*payments?', 'partial\\s*payments?',
  ].join('|'), 'i'),
  rest: /restbetrag|restzahlung|restforderung|verbleibend|noch\s*zu\s*zahlen|zahlbetrag|zu\s*zahlender?\s*betrag|offener?\s*betrag|endbetrag|balance|amount\s*(?:now\s*)?(?:due|payable)|remaining|outstanding|zu\s*zahlen/i,
});

const ZUAB_KEIN = /skonto|early\s*payment|zwischensumme|nettobetrag|netto\s*gesamt|gesamtbetrag|rechnungsbetrag|endsumme|endbetrag|zu\s*zahlen|sub\s*-?\s*total|net\s*amount|net\s*total|total\s*amount|total\s*net|total\s*due|grand\s*total|amount\s*due|balance\s*due/i;
const ZUSCHLAG = /zuschlag|aufschlag|versand|fracht|porto|verpackung|transportkosten|anfahrt|lieferkosten|bearbeitungsgebühr|surcharge|shipping|freight|delivery\s*charge|delivery\s*costs?|delivery\s*fee|handling|packaging|postage/i;
const ABSCHLAG = /rabatt|nachlass|abzüglich|abzgl|discount|rebate|gutschrift\s*auf/i;

// A discount or surcharge on the whole invoice; a cash discount is a payment term.
export function zuabArt(label) {
  const t = String(label ?? '');
  if (ZUAB_KEIN.test(t)) return null;
  if (ZUSCHLAG.test(t)) return 'zuschlag';
  if (ABSCHLAG.test(t)) return 'abschlag';
  return null;
}

// "Gesamtbetrag inkl. 19 % MwSt." names the total, not the tax.
const INKL_UST = /(?:inkl\.?|inklusive|incl\.?|including|einschl\.?|einschließlich)\s*(?:der\s*|gesetzl\.?\s*|gesetzlichen\s*)?(?:\d+(?:[.,]\d+)?\s*%\s*)?(?:mwst|ust|umsatzsteuer|mehrwertsteuer|vat|tax)/i;
const ohneUst = (t) => EXKL_UST.test(t) && !/^\s*zzgl/i.test(t) && WORT.gesamt.test(t.replace(EXKL_UST, ''));
const hatUst = (t) => WORT.ust.test(t) && !(INKL_UST.test(t) && WORT.gesamt.test(t.replace(INKL_UST, ''))) && !ohneUst(t);

// A cell holding only a rate ("19 %"), as beside "MwSt." in a totals row.
const NUR_SATZ = /^\d{1,2}(?:[.,]\d{1,2})?\s*%$/;

// A bare "Summe"/"Total" may be the net subtotal when tax lines follow it.
const SCHWACH = /^(?:summe|total)\s*(?:eur|€)?\s*:?\s*$/i;

export const hat = Object.freeze({
  netto: (t) => WORT.netto.test(t),
  ust: hatUst,
  gesamt: (t) => WORT.gesamt.test(t),
  vor: (t) => WORT.vor.test(t),
  rest: (t) => WORT.rest.test(t),
});

// ---------------------------------------------------------------- rows

const rund4 = (x) => Math.sign(x) * Math.round(Math.abs(x) * 10000) / 10000;

// Where each field's text stands in a row: its own column, in sheets the span up to the next caption.
function spannen(tab, kopf, map) {
  const kopfZeile = tab.rows[kopf];
  const aus = {};
  for (const [feld, c] of Object.entries(map)) {
    let bis = c;
    if (tab.cont === 'xls') {
      bis = kopfZeile.cells.length - 1;
      for (let k = c + 1; k < kopfZeile.cells.length; k++) if (zellText(kopfZeile.cells[k])) { bis = k - 1; break; }
    }
    aus[feld] = [c, bis];
  }
  return aus;
}


const istLabel = (t, nachGesamt) => hat.netto(t) || WORT.ust.test(t) || hat.gesamt(t) || zuabArt(t) !== null || hat.vor(t) || (nachGesamt && hat.rest(t));

function art0Von(label, nachGesamt) {
  if (nachGesamt && hat.vor(label)) return 'vor';
  if (hatUst(label)) return 'ust';
  if (hat.netto(label)) return 'netto';
  if (hat.gesamt(label)) return 'brutto';
  return null;
}

// German "2.500" in a quantity or price cell: thousands when only that reading gives the amount.
function tausender(txt, zahlWert, anderer, netto) {
  if (!/^-?\d{1,3}(?:\.\d{3})+$/.test(txt) || !Number.isFinite(anderer) || !Number.isFinite(netto)) return zahlWert;
  const gross = Number(txt.replace(/\./g, ''));
  try {
    if (ER.mulRound2(gross, anderer) === ER.round2(netto) && ER.mulRound2(zahlWert, anderer) !== ER.round2(netto)) return gross;
  } catch { /* not finite: keep the plain reading */ }
  return zahlWert;
}

function position(row, ri, tab, map, sp, kopfZeile, deutsch) {
  const f = (feld) => feldText(row, sp[feld]);
  const nettoF = f('netto');
  const netto = zahl(nettoF.text);
  const bez = f('bez').text;
  let mengeTxt = 'menge' in map ? f('menge').text : '';
  let einheit = 'einheit' in map ? f('einheit').text : '';
  const preisTxt = 'preis' in map ? f('preis').text : '';
  let mengeZahl = mengeTxt;
  // a duration "1:30" is hours
  const stunden = dauer(mengeTxt);
  if (!Number.isNaN(stunden)) {
    mengeZahl = String(stunden).replace('.', ZF === 'de' ? ',' : '.');
    if (!einheit) einheit = 'Std.';
  } else if (mengeTxt && !einheit && Number.isNaN(zahl(mengeTxt))) {
    const m = /^(-?\d[\d.,\s]*?)\s*([^\d\s.,-][\s\S]*)$/.exec(mengeTxt);
    if (m && !Number.isNaN(zahl(m[1]))) { mengeZahl = m[1]; einheit = m[2].trim(); }
  }
  if (!einheit && 'menge' in map) {
    const kopf = zellText(kopfZeile.cells[map.menge]).toLowerCase();
    if (/stunden|std/.test(kopf) || kopf === 'h') einheit = 'Std.';
    else if (/tage|personentage/.test(kopf) || kopf === 'pt') einheit = 'Tag';
  }
  let menge = 'menge' in map ? zahl(mengeZahl) : 1;
  let preis = 'preis' in map ? zahl(preisTxt) : NaN;
  if (deutsch) {
    menge = tausender(String(mengeZahl).trim(), menge, preis, netto);
    preis = tausender(preisTxt, preis, menge, netto);
  }
  if (Number.isNaN(menge) && Number.isFinite(preis) && preis !== 0) menge = rund4(netto / preis);
  if (Number.isNaN(preis)) preis = Number.isFinite(menge) && menge !== 0 ? rund4(netto / menge) : netto;
  let rate = null;
  if ('ust' in map) {
    // a column of tax amounts ("MwSt." over 47,50) gives no rate
    const t = f('ust').text;
    const kopfRate = /satz|%|rate/i.test(zellText(kopfZeile.cells[map.ust]));
    const m = /\d+(?:[.,]\d+)?/.exec(t);
    if (m && (kopfRate || t.includes('%') || !betraege(t).length)) rate = Number(m[0].replace(',', '.'));
  }
  return {
    ri, menge, einheit, bez, preis, netto, rate,
    mengeTxt, preisTxt, nettoTxt: nettoF.text,
    rabattTxt: 'rabatt' in map ? f('rabatt').text : '',
    rabattKopf: 'rabatt' in map ? zellText(kopfZeile.cells[map.rabatt]) : '',
    zelle: tab.cont === 'xls' ? { r: ri, c: nettoF.c } : null,
  };
}

// Labels and values of one sum row, paired.
function summenZeile(row, ri, tab, nachGesamt) {
  const labels = [];
  const werte = [];
  const folge = [];
  for (const cell of row.cells) {
    for (const p of cell.paras) {
      const t = p.text.trim();
      if (!t) continue;
      if (istLabel(t, nachGesamt)) {
        const vor = nachGesamt && hat.vor(t);
        const b = vor ? maxBetrag(t) : letzterBetrag(t);
        const eigen = b && t.slice(0, b.idx).trim() ? b : null;
        const l = { p, text: t, b: eigen, vor, nr: folge.length };
        labels.push(l); folge.push(l);
      } else if (NUR_SATZ.test(t) && labels.length && hatUst(labels[labels.length - 1].text) && !labels[labels.length - 1].text.includes('%')) {
        // "MwSt. | 19 % | 57,00": the rate in a cell of its own belongs to the label
        labels[labels.length - 1].text += ' ' + t;
      } else {
        const b = letzterBetrag(t);
        if (b) { const w = { p, b, wert: true, nr: folge.length, frei: true }; werte.push(w); folge.push(w); }
      }
    }
  }
  const linien = [];
  const nimmWert = (l) => werte.find((w) => w.frei && w.nr > l.nr) ?? null;
  const genug = werte.length >= labels.length;
  for (const l of labels) {
    let label = l.text, vp = l.p, b = null;
    if (genug || !l.b) {
      const w = nimmWert(l);
      if (w) { w.frei = false; vp = w.p; b = w.b; if (l.b) label = l.text; }
      else if (l.b) { b = l.b; label = l.text.slice(0, l.b.idx).trim(); }
    } else {
      b = l.b; label = l.text.slice(0, l.b.idx).trim();
    }
    if (!b) continue;
    linien.push({ lp: l.p, vp, label, b, ri, ti: tab.ti, art0: l.vor ? 'vor' : art0Von(label, false) });
  }
  return linien;
}

// Totals side by side in the table: a row of sum words ("Netto | MwSt. 19 % | Brutto") and
// right under each word its amount, the row below holding nothing else.
function nebeneinander(tab, ri, nachGesamt) {
  const oben = tab.rows[ri], unten = tab.rows[ri + 1];
  if (!unten) return null;
  const erster = (cell) => cell.paras.find((p) => p.text.trim());
  const linien = [];
  for (let ci = 0; ci < Math.max(oben.cells.length, unten.cells.length); ci++) {
    const t = oben.cells[ci] ? zellText(oben.cells[ci]) : '';
    const u = unten.cells[ci] ? zellText(unten.cells[ci]) : '';
    if (!t && !u) continue;
    const b = u && letzterBetrag(u);
    if (!t || !istLabel(t, nachGesamt) || !b || u.slice(0, b.idx).trim() || u.slice(b.idx + b.len).trim().length >= 3) return null;
    linien.push({ lp: erster(oben.cells[ci]), vp: erster(unten.cells[ci]), label: t, b, ri: ri + 1, ti: tab.ti, art0: art0Von(t, false) });
  }
  return linien.length >= 2 ? linien : null;
}

// ---------------------------------------------------------------- sum lines by value

// A cash discount, a reduction or a payment is never a sum, whatever its amount.
const KEIN_WERT = /skonto|rabatt|nachlass|abzug|abzgl|abzüglich|discount|rebate|early|cash|zahl|paid|payment|gutschrift|anzahlung|abschlag|deposit/i;
const summePos = (pos) => ER.sum2(pos.map((p) => p.netto));
// What a sum line found so far is: by its value, else by its words.
const artVon = (x) => x.wert ?? art0Von(x.label, false);

// A line whose label names none of the sums ("Positionen insgesamt", "zzgl. 19 %") is the
// net, a VAT or the gross line when its amount is exactly that figure; else it is none.
function wertArt(label, v, pos, summen) {
  if (!pos.length || !Number.isFinite(v) || KEIN_WERT.test(label)) return null;
  const betrag = ER.round2(v);
  const netto = summen.find((x) => artVon(x) === 'netto');
  const basis = netto ? ER.round2(netto.b.v) : summePos(pos);
  if (!netto && betrag === basis) return 'netto';
  const m = /(\d{1,2}(?:[.,]\d{1,2})?)\s*%/.exec(label);
  if (m) {
    const rate = Number(m[1].replace(',', '.'));
    if (rate > 0 && ER.round2(basis * rate / 100) === betrag && ER.mulRound2(basis, rate / 100) === betrag) return 'ust';
  }
  const ust = summen.filter((x) => artVon(x) === 'ust').map((x) => x.b.v);
  if (ust.length && betrag === ER.sum2([basis, ...ust])) return 'brutto';
  return null;
}

// The rate of a tax line written without "%" ("zzgl. 19 USt:", "MwSt. 19:"): the one number
// of the label that gives the line's amount from the net exactly to the cent, else none.
const SATZ_ZAHL = /(?<![\d.,])(\d{1,2}(?:[.,]\d{1,2})?)(?![\d%]|[.,]\d|\s*%)/g;
function satzNachWert(label, v, basis) {
  if (!Number.isFinite(basis) || !Number.isFinite(v) || basis <= 0) return null;
  const betrag = ER.round2(v);
  const treffer = [...String(label).matchAll(SATZ_ZAHL)].map((m) => Number(m[1].replace(',', '.')))
    .filter((r) => r > 0 && r < 30 && ER.mulRound2(basis, r / 100) === betrag);
  return new Set(treffer).size === 1 ? treffer[0] : null;
}

// "inkl. 19 % MwSt.: 171,00 €" under the total: the tax the total holds. A tax line only when
// its amount is exactly that rate of the net (a total of gross prices holds another figure)
// and no tax line came before (then it repeats that one).
const ENTHALTEN = /^\s*(?:inkl\.?|inklusive|incl\.?|including|includes|einschl\.?|einschließlich|(?:darin|hierin)?\s*enthalten(?:e|er)?|davon|thereof|of\s*which)\s/i;
function enthalteneUst(label, v, pos, summen) {
  if (!ENTHALTEN.test(label) || !WORT.ust.test(label) || KEIN_WERT.test(label) || !pos.length) return false;
  if (summen.some((x) => artVon(x) === 'ust')) return false;
  const netto = summen.find((x) => artVon(x) === 'netto');
  const basis = netto ? ER.round2(netto.b.v) : summePos(pos);
  const m = /(\d{1,2}(?:[.,]\d{1,2})?)\s*%/.exec(label);
  const rate = m ? Number(m[1].replace(',', '.')) : satzNachWert(label, v, basis);
  return Number.isFinite(rate) && rate > 0 && ER.mulRound2(basis, rate / 100) === ER.round2(v);
}

// A row of one text and one amount (in a cell of its own, or with `inZelle` at the text's end).
function textUndBetrag(row, inZelle) {
  let lp = null, vp = null, b = null, texte = 0;
  for (const cell of row.cells) {
    for (const p of cell.paras) {
      const t = p.text.trim();
      if (!t) continue;
      const w = letzterBetrag(t);
      if (w && !t.slice(0, w.idx).trim()) { if (vp) return null; vp = p; b = w; }
      else { texte++; lp = p; }
    }
  }
  if (texte !== 1 || !/\p{L}/u.test(lp.text)) return null;
  if (!b && inZelle) {
    const t = lp.text.trim();
    const w = letzterBetrag(t);
    if (w && t.slice(w.idx + w.len).trim().length < 3) return { lp, vp: lp, label: t.slice(0, w.idx).trim(), b: w };
  }
  return b ? { lp, vp, label: lp.text.trim(), b } : null;
}

// A totals row whose label names nothing known: one text and one amount.
function wertZeile(row, ri, tab, pos, summen) {
  const z = textUndBetrag(row, false);
  const wert = z && wertArt(z.label, z.b.v, pos, summen);
  return wert ? { ...z, ri, ti: tab.ti, art0: wert, wert } : null;
}

// Under the total, the tax it holds ("inkl. 19 % MwSt.: 171,00 €"), as a row of the table.
function enthalteneZeile(row, ri, tab, pos, summen) {
  const z = textUndBetrag(row, true);
  return z && enthalteneUst(z.label, z.b.v, pos, summen) ? { ...z, ri, ti: tab.ti, art0: 'ust', wert: 'ust' } : null;
}

// A total word over the amount the positions add up to, with tax still to come ("Leistungen
// gesamt"), is a subtotal as much as a bare "Summe".
const vorlaeufig = (label, v, pos) => SCHWACH.test(label) || (pos.length > 0 && ER.round2(v) === summePos(pos) && !/brutto|rechnungsbetrag|endbetrag|zu\s*zahlen|zahlbetrag|amount\s*(?:due|payable)|balance|grand/i.test(label));

// Positions in sections, each closed by its subtotal ("Zwischensumme Material" under the
// material, "Zwischensumme Arbeitslohn" under the labour, or the last section without one):
// each such row of the table is exactly the positions since the one before and positions
// follow the first; they are no sums of the invoice. A single subtotal under all positions
// stays the net.
function abschnittsSummen(summen, pos, ti) {
  const innen = summen.filter((s) => s.ti === ti && Number.isInteger(s.ri) && ['netto', 'brutto'].includes(artVon(s)));
  const abschnitt = [];
  let ab = 0;
  for (const s of innen) {
    const teil = pos.filter((p) => p.ri < s.ri).slice(ab);
    if (!teil.length || ER.round2(s.b.v) !== summePos(teil)) return [];
    if (!pos.some((p) => p.ri > s.ri) && !abschnitt.length) return [];
    abschnitt.push(s);
    ab += teil.length;
  }
  return abschnitt;
}

// ---------------------------------------------------------------- classification

// The net the tax is computed on: the printed net after allowances, else (without any) the
// printed net or the positions' sum.
function basisVon(kept, pos) {
  const nach = kept.filter((s) => s.art === 'netto');
  if (kept.some((s) => s.art === 'abschlag' || s.art === 'zuschlag')) {
    const i = kept.findIndex((s) => s.art === 'abschlag' || s.art === 'zuschlag');
    const danach = nach.find((s) => kept.indexOf(s) > i);
    return danach ? ER.round2(danach.b.v) : NaN;
  }
  return nach.length ? ER.round2(nach[0].b.v) : summePos(pos);
}

function klassifiziere(summen, pos) {
  let bruttoGesehen = false, vorGesehen = false;
  for (const s of summen) {
    let art = s.wert ?? zuabArt(s.label);
    if (!art) {
      if (hatUst(s.label) && s.label.includes('%')) art = 'ust';
      else if (hat.netto(s.label)) art = 'netto';
      else if (hatUst(s.label)) art = 'ust';
      else if (hat.gesamt(s.label)) art = 'brutto';
    }
    if (bruttoGesehen && hat.vor(s.label)) art = 'vor';
    else if (vorGesehen && hat.rest(s.label)) art = 'rest';
    s.art = art;
    if (art === 'brutto') bruttoGesehen = true;
    if (art === 'vor') vorGesehen = true;
  }
  // a bare "Summe" followed by tax and a further total is the net subtotal
  summen.forEach((s, k) => {
    if (s.art !== 'brutto' || s.wert || !vorlaeufig(s.label, s.b.v, pos)) return;
    const danach = summen.slice(k + 1);
    const u = danach.findIndex((x) => x.art === 'ust');
    if (u >= 0 && danach.slice(u + 1).some((x) => x.art === 'brutto') && !summen.slice(0, k).some((x) => x.art === 'netto')) s.art = 'netto';
  });
  const kept = summen.filter((s) => s.art);
  const ersteRate = pos.find((p) => p.rate !== null && Number.isFinite(p.rate));
  const ustZeilen = kept.filter((s) => s.art === 'ust');
  for (const s of ustZeilen) {
    const m = /(\d+(?:[.,]\d+)?)\s*%/.exec(s.label);
    // one tax line without "%": its number is the rate when it gives the amount from the net
    const bar = !m && ustZeilen.length === 1 ? satzNachWert(s.label, s.b.v, basisVon(kept, pos)) : null;
    s.rate = m ? Number(m[1].replace(',', '.')) : bar ?? (ersteRate ? ersteRate.rate : NaN);
  }
  for (const s of kept) if (s.art === 'abschlag' || s.art === 'zuschlag') {
    const m = /(\d+(?:[.,]\d+)?)\s*%/.exec(s.label);
    s.pct = m ? Number(m[1].replace(',', '.')) : NaN;
  }
  const zuab = kept.filter((s) => s.art === 'abschlag' || s.art === 'zuschlag');
  const erstesZuab = zuab.length ? kept.indexOf(zuab[0]) : -1;
  const nettos = kept.map((s, k) => [s, k]).filter(([s]) => s.art === 'netto');
  const netto = (erstesZuab < 0 ? nettos[0] : nettos.find(([, k]) => k < erstesZuab))?.[0] ?? null;
  const nettoNach = erstesZuab < 0 ? null : nettos.find(([, k]) => k > erstesZuab)?.[0] ?? null;
  const bruttos = kept.filter((s) => s.art === 'brutto');
  return {
    summen: kept, zuab, netto, nettoNach,
    ust: kept.filter((s) => s.art === 'ust'),
    brutto: bruttos.length ? bruttos[bruttos.length - 1] : null,
    vor: kept.filter((s) => s.art === 'vor'),
    rest: kept.find((s) => s.art === 'rest') ?? null,
  };
}

// ---------------------------------------------------------------- the whole step

/**
 * Model → {tabelle: {ti, kopf, map}, tStart, tEnd, f: {pos, summen, zuab, netto, nettoNach, ust, brutto, vor, rest}, err},
 * or null when the document has no positions table.
 */
export function leseTabelle(modell, profil = null) {
  const { items, tables } = modell;
  const kopf = findeKopf(tables, profil);
  if (!kopf) return null;
  const err = kopf.fehler ? [kopf.fehler] : [];
  const tab = tables[kopf.ti];
  const kopfZeile = tab.rows[kopf.kopf];
  const sp = spannen(tab, kopf.kopf, kopf.map);
  const nFelder = Object.keys(kopf.map).length;
  const deutsch = ZF === 'de';
  const pos = [];
  const summen = [];
  let letzte = kopf.kopf;
  // after a bare "Summe" tax and total rows may still follow
  let nachGesamt = false, nachSchwach = false;
  for (let ri = kopf.kopf + 1; ri < tab.rows.length; ri++) {
    const row = tab.rows[ri];
    const texte = row.cells.map((c) => zellText(c));
    if (texte.every((t) => !t)) continue;
    const danach = nachGesamt || nachSchwach;
    const hatSummenLabel = texte.some((t) => hat.netto(t) || WORT.ust.test(t) || hat.gesamt(t) || hat.vor(t) || (danach && hat.rest(t)));
    const mengeTxt = 'menge' in kopf.map ? feldText(row, sp.menge).text : '';
    const preisTxt = 'preis' in kopf.map ? feldText(row, sp.preis).text : '';
    const istPos = row.cells.length >= nFelder
      && !Number.isNaN(zahl(feldText(row, sp.netto).text))
      && feldText(row, sp.bez).text !== ''
      && !(hatSummenLabel && (!mengeTxt || NUR_SATZ.test(mengeTxt)) && (!preisTxt || NUR_SATZ.test(preisTxt)))
      // "Netto: | 900,00 € | MwSt. 19 %: | 171,00 €": an amount in the description column beside sum words
      && !(hatSummenLabel && !/\p{L}/u.test(feldText(row, sp.bez).text));
    const ohneFaktoren = !mengeTxt && !preisTxt;
    if (istPos && ohneFaktoren && pos.length >= 2 && !danach && ER.round2(zahl(feldText(row, sp.netto).text)) === summePos(pos)) {
      // "Positionen insgesamt" in the description column: the net by its value
      const w = feldText(row, sp.netto), bz = feldText(row, sp.bez);
      const b = letzterBetrag(w.text) ?? { v: zahl(w.text), idx: 0, len: w.text.length, num: w.text, pre: '', suf: '' };
      summen.push({ lp: bz.cell.paras.find((p) => p.text.trim()) ?? bz.cell.paras[0], vp: w.cell.paras.find((p) => p.text.trim()), label: bz.text, b, ri, ti: tab.ti, art0: 'netto', wert: 'netto' });
      letzte = ri;
      continue;
    }
    if (istPos) {
      pos.push(position(row, ri, tab, kopf.map, sp, kopfZeile, deutsch));
      letzte = ri;
      continue;
    }
    const enthalten = nachGesamt && enthalteneZeile(row, ri, tab, pos, summen);
    if (enthalten) { summen.push(enthalten); letzte = ri; continue; }
    if (danach && !texte.some((t) => hat.vor(t) || hat.rest(t) || (!nachGesamt && (WORT.ust.test(t) || hat.gesamt(t))))) continue;
    if (!hatSummenLabel && !texte.some((t) => betraege(t).length)) continue;
    const linien = summenZeile(row, ri, tab, danach);
    if (!linien.length && !hatSummenLabel) {
      const l = wertZeile(row, ri, tab, pos, summen);
      if (l) linien.push(l);
    }
    const neben = !linien.length && hatSummenLabel ? nebeneinander(tab, ri, danach) : null;
    if (neben) { linien.push(...neben); ri++; }
    if (linien.length) {
      letzte = ri;
      for (const l of linien) {
        summen.push(l);
        if (l.art0 === 'brutto') { if (vorlaeufig(l.label, l.b.v, pos)) nachSchwach = true; else nachGesamt = true; }
      }
    }
  }
  if (!pos.length) err.push(FEHLER_KEINE_POSITIONEN);
  let tStart = Infinity;
  for (const c of kopfZeile.cells) for (const p of c.paras) if (p.i < tStart) tStart = p.i;
  if (tStart === Infinity) tStart = 0;
  let tEnd = tStart;
  for (let ri = kopf.kopf; ri <= letzte; ri++) for (const c of tab.rows[ri].cells) for (const p of c.paras) if (p.i > tEnd) tEnd = p.i;

  for (const s of abschnittsSummen(summen, pos, tab.ti)) summen.splice(summen.indexOf(s), 1);
  summenNachTabelle(items, tables, tEnd, summen, pos);
  const k = klassifiziere(summen, pos);
  // too few captions: the amounts must add up to the printed net (or, without tax, the total)
  if (kopf.nurSumme) {
    const bezug = k.netto ?? (k.ust.length ? null : k.brutto);
    if (!pos.length || !bezug || ER.round2(bezug.b.v) !== summePos(pos)) return null;
  }
  if (!k.brutto) err.push(FEHLER_KEIN_GESAMT);
  return { tabelle: { ti: kopf.ti, kopf: kopf.kopf, map: kopf.map }, tStart, tEnd, f: { pos, ...k }, err };
}

// The same as a paragraph under the total.
function enthaltenAbsatz(it, t, pos, summen) {
  const b = letzterBetrag(t);
  if (!b || t.slice(b.idx + b.len).trim().length >= 3) return null;
  const label = t.slice(0, b.idx).trim();
  return enthalteneUst(label, b.v, pos, summen) ? { lp: it, vp: it, label, b, wert: 'ust' } : null;
}

// Totals written as paragraphs (or in a small table of their own) after the positions table.
function summenNachTabelle(items, tables, tEnd, summen, pos) {
  let nachGesamt = summen.some((s) => !s.wert && hat.gesamt(s.label) && !hat.netto(s.label) && !vorlaeufig(s.label, s.b.v, pos));
  let nachSchwach = summen.some((s) => s.wert === 'brutto' || vorlaeufig(s.label, s.b.v, pos));
  for (let i = tEnd + 1; i < items.length && summen.length <= MAX_SUMMEN; i++) {
    const it = items[i];
    if ((it.cont !== 'body' && it.cont !== 'tb') || amRand(it)) continue;
    const t = it.text.trim();
    if (!t) continue;
    const danach = nachGesamt || nachSchwach;
    if (nachGesamt && !hat.vor(t) && !hat.rest(t)) {
      const e = enthaltenAbsatz(it, t, pos, summen);
      if (!e) break;
      summen.push(e);
      continue;
    }
    // a label that names nothing known: a sum line only by its value
    const bw = nachGesamt || istLabel(t, danach) ? null : letzterBetrag(t);
    const label = bw ? t.slice(0, bw.idx).trim() : '';
    const wert = bw && label && /\p{L}/u.test(label) && t.slice(bw.idx + bw.len).trim().length < 3 ? wertArt(label, bw.v, pos, summen) : null;
    if (nachSchwach && !nachGesamt && !wert && !hat.vor(t) && !hat.rest(t) && !WORT.ust.test(t) && !hat.gesamt(t)) break;
    if (!istLabel(t, danach)) {
      const b = bw;
      if (wert) {
        summen.push({ lp: it, vp: it, label, b, wert });
        if (wert === 'brutto') nachGesamt = true;
      }
      continue;
    }
    const vor = danach && hat.vor(t);
    const b = vor ? maxBetrag(t) : letzterBetrag(t);
    let linie = null;
    if (b && t.slice(0, b.idx).trim()) {
      linie = { lp: it, vp: it, label: t.slice(0, b.idx).trim(), b };
    } else if (!b && it.ti !== undefined) {
      const zeile = tables[it.ti].rows[it.ri];
      for (let c = it.ci + 1; c < zeile.cells.length && !linie; c++) {
        for (const p of zeile.cells[c].paras) {
          const w = letzterBetrag(p.text);
          if (w) { linie = { lp: it, vp: p, label: t, b: w }; break; }
        }
      }
      // totals side by side: "Net | VAT 19 % | Gross" over a row of amounts
      const unten = !linie && tables[it.ti].rows[it.ri + 1]?.cells[it.ci]?.paras.find((p) => p.text.trim());
      const w = unten && letzterBetrag(unten.text);
      if (w && !unten.text.slice(0, w.idx).trim()) linie = { lp: it, vp: unten, label: t, b: w };
    }
    if (!linie) continue;
    summen.push(linie);
    const l = linie.label;
    if (hat.gesamt(l) && !hat.netto(l) && !hatUst(l)) { if (vorlaeufig(l, linie.b.v, pos)) nachSchwach = true; else nachGesamt = true; }
  }
}
