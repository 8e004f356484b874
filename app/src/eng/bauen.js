// From the recognition to the invoice record, and the recomputation of every printed
// figure to the cent. Only an invoice whose printed figures all agree with the
// computation may become an e-invoice; every difference is named with both figures.
import * as ER from '../core/index.js';
import { ZF, zahl, datumAus } from './notation.js';
import { zahlartSetzen } from './erkenne-zahlart.js';

const { parseDec, mulRound2, round2, sum2, fmtDE, fmtEUR, addDays, dDE, berechne, EMPF, LAENDER } = ER;

export const W_FAELLIG = 'Kein Fälligkeitsdatum gefunden (z. B. „zahlbar bis 14.12.2026“ oder „innerhalb von 14 Tagen“). Es werden 14 Tage ab Rechnungsdatum angenommen.';

// ---------------------------------------------------------------- units

const EINHEITEN = [
  ['Std.', ['std', 'std.', 'stunde', 'stunden', 'h', 'hr', 'hrs', 'hr.', 'hrs.', 'hour', 'hours']],
  ['PT', ['pt', 'personentag', 'personentage', 'manntag', 'manntage', 'md', 'person-day', 'person-days', 'person day',
    'person days', 'personday', 'persondays', 'man-day', 'man-days', 'man day', 'man days', 'manday', 'mandays']],
  ['Tag', ['tag', 'tage', 'day', 'days']],
  ['Monat', ['monat', 'monate', 'mon', 'mon.', 'month', 'months']],
  ['Stk.', ['stk', 'stk.', 'stück', 'st', 'st.', 'pc', 'pcs', 'pc.', 'pcs.', 'piece', 'pieces', 'ea', 'ea.', 'each', 'unit', 'units']],
  ['Pausch.', ['pausch', 'pausch.', 'pauschal', 'psch', 'psch.', 'pauschale', 'lump sum', 'flat', 'flat rate', 'flat fee', 'lot']],
  ['km', ['km']],
];

/** Is the text one of the known unit forms ("Std.", "Tage", "pcs")? */
export const istEinheit = (text) => EINHEITEN.some(([, formen]) => formen.includes(String(text ?? '').trim().toLowerCase().replace(/\s+/g, ' ')));

/** The unit name of a unit text as written. */
export function einheitNorm(text) {
  const t = String(text ?? '').trim();
  if (!t) return 'Einheit';
  const k = t.toLowerCase().replace(/\s+/g, ' ');
  for (const [name, formen] of EINHEITEN) if (formen.includes(k)) return name;
  return t;
}

// ---------------------------------------------------------------- discounts

/** Discount of a position from its discount cell, or undefined without one. */
export function rabattAus(p) {
  const txt = String(p.rabattTxt ?? '').trim();
  if (!txt) return undefined;
  const n = zahl(txt.replace(/%/g, '').replace(/[−–]/g, '-').trim());
  if (!Number.isFinite(n) || n === 0) return undefined;
  const menge = parseDec(p.menge), preis = parseDec(p.preis);
  if (!Number.isFinite(menge) || !Number.isFinite(preis)) return undefined;
  const basis = mulRound2(menge, preis);
  const wert = Math.abs(n);
  const prozentig = txt.includes('%') || String(p.rabattKopf ?? '').includes('%');
  const kand = prozentig ? [{ prozent: wert }]
    : [{ betrag: wert }, { prozent: wert }, ...(wert < 1 ? [{ prozent: mulRound2(wert, 100) }] : [])];
  const netto = Number(p.netto);
  let wahl = null;
  for (const k of kand) {
    const betrag = k.betrag !== undefined ? round2(k.betrag) : mulRound2(basis, k.prozent / 100);
    const x = { prozent: k.prozent ?? null, betrag, basis, txt, passt: false };
    if (Number.isFinite(netto) && Math.abs(sum2([basis, -betrag, -netto])) < 0.005) return { ...x, passt: true };
    if (!wahl) wahl = x;
  }
  return wahl;
}

// The text without the characters at its end that `weg` names; a loop, since a
// pattern anchored only at the end would be tried from every position.
function ohneEnde(text, weg) {
  let n = text.length;
  while (n > 0 && weg(text[n - 1])) n--;
  return text.slice(0, n);
}

const GRUND_WORTE = /(?<![\p{L}.])(?:abzüglich|abzgl\.?|zuzüglich|zzgl\.?|plus|minus|auf|von|der|die|das)(?![\p{L}])/giu;

/** Reason of a document allowance or charge from its label. */
export function grundAus(label, zuschlag) {
  const t = String(label ?? '')
    .replace(/(?<![\d.,-])-?\d+(?:[.,]\d+)?\s*%/g, ' ')
    .replace(GRUND_WORTE, ' ')
    .replace(/[+\-–:()]/g, ' ')
    .replace(/^[^\p{L}]+/u, '')
    .replace(/\s+/g, ' ');
  const ende = ohneEnde(t, (ch) => !/[\p{L}.]/u.test(ch)).trim();
  return ende || (zuschlag ? 'Zuschlag' : 'Rabatt');
}

// ---------------------------------------------------------------- record

const alsText = (n) => (Number.isFinite(n) ? String(n).replace('.', ',') : '');

// "Bestellung vom 12.11." or "Bestellung Büromaterial" name no order number: the
// identifier must hold a digit, else the record would carry a word as BT-13.
const BESTELL_IN_BEZ = /(?:Bestellung|Bestellnummer|Bestellnr\.?)(?:\s+Nr\.?)?\s*:?\s*([A-Za-z0-9][A-Za-z0-9_\-/]*)(?![\p{L}\d_\-/])/giu;
function bestellInBez(bez) {
  const t = String(bez ?? '');
  BESTELL_IN_BEZ.lastIndex = 0;
  let m;
  while ((m = BESTELL_IN_BEZ.exec(t))) {
    const ab = m.index + m[0].length - m[1].length;
    if (/\d/.test(m[1]) && datumAus(t.slice(ab))?.idx !== 0) return m[1];
  }
  return null;
}
const KONTO_ENDE = /(?:^|\s)auf\s+(?:das|unser|mein)\s+Konto$/i;

function zahltextVon(f, faellig) {
  if (f.zahltext) {
    const t = String(f.zahlsatz || f.zahltext.text).trim();
    const ohneDoppelpunkt = ohneEnde(t, (ch) => ch === ':' || /\s/.test(ch));
    const k = KONTO_ENDE.exec(ohneDoppelpunkt);
    if (k) return ohneEnde(ohneDoppelpunkt.slice(0, k.index), (ch) => /\s/.test(ch)) + '.';
    return t.endsWith(':') ? ohneDoppelpunkt + '.' : t;
  }
  if (faellig) return (ZF === 'en' ? 'Payable by ' : 'Zahlbar bis ') + dDE(faellig) + '.';
  return '';
}

const abs2 = (v) => round2(Math.abs(v));

// The label of a prepayment as text for the record. When the gross amount stood inside
// brackets ("Abschlag 1 (netto 5.000,00 €, brutto 5.950,00 €)"), the open bracket and
// the figures in it are dropped: the amount follows anyway.
function vorausLabel(label) {
  let t = String(label ?? '');
  const auf = t.lastIndexOf('(');
  if (auf >= 0 && t.indexOf(')', auf) < 0) t = t.slice(0, auf);
  return ohneEnde(t, (ch) => /[\s:,–-]/.test(ch));
}

/** The invoice record from a recognition result; may add a warning to `erk.warn`. */
export function zuRechnung(erk) {
  const f = erk.f ?? {};
  const inv = {};
  inv.nr = f.nr?.value ?? '';
  inv.kdnr = f.kdnr?.value ?? '';
  inv.vertragsnr = f.vertragsnr?.value ?? '';
  inv.typ = f.typ ?? '380';
  inv.datum = f.datum ? datumAus(f.datum.value)?.iso ?? null : null;
  let bestell = f.bestellnr?.value ?? '';
  if (!bestell) {
    for (const p of f.pos ?? []) {
      const b = bestellInBez(p.bez);
      if (b) { bestell = b; break; }
    }
  }
  inv.bestellnr = bestell;
  inv.von = f.von?.iso ?? '';
  inv.bis = f.bis?.iso ?? '';
  let faellig = f.faellig?.iso ?? null;
  if (!faellig && Number.isFinite(f.faelligTage) && inv.datum) faellig = addDays(inv.datum, f.faelligTage);
  inv.zahltextPlain = zahltextVon(f, faellig);
  inv.positionen = (f.pos ?? []).map((p) => {
    const pos = {
      menge: alsText(p.menge),
      einheit: einheitNorm(p.einheit),
      bezeichnung: p.bez ?? '',
      preis: alsText(p.preis),
      nettoDoc: typeof p.netto === 'number' ? p.netto : zahl(p.nettoTxt ?? p.netto),
      ust: p.rate ?? null,
    };
    const r = rabattAus(p);
    if (r) pos.rabatt = r;
    return pos;
  });
  inv.zuab = (f.zuab ?? []).map((z) => ({
    zuschlag: z.art === 'zuschlag',
    prozent: Number.isFinite(z.pct) ? z.pct : null,
    betrag: abs2(z.b.v),
    grund: grundAus(z.label, z.art === 'zuschlag'),
    label: z.label,
  }));
  inv.bezugNr = f.bezugNr ?? '';
  inv.bezugDatum = f.bezugDatum ?? '';
  inv.steuerfall = f.steuerfall ?? null;
  inv.befreiungsgrund = f.befreiungsgrund ?? '';
  inv.skonto = (f.skonto ?? []).map((s) => ({ tage: s.tage, prozent: s.prozent }));
  if (!faellig && inv.datum) {
    const netz = (f.skonto ?? []).find((s) => Number.isFinite(s.netto) && s.netto > 0);
    if (netz) faellig = addDays(inv.datum, netz.netto);
  }
  const vor = f.vor ?? [];
  inv.vorausbezahlt = sum2(vor.map((v) => Math.abs(v.b.v)));
  inv.vorausText = vor.length
    ? vor.map((v) => vorausLabel(v.label) + ' ' + fmtDE(Math.abs(v.b.v)) + ' EUR').join('; ') + '.'
    : '';
  inv.hinweise = '';
  // Paid already: nothing falls due, so no due date is made up.
  if (!faellig && !f.bezahlt) {
    erk.warn?.push(W_FAELLIG);
    if (inv.datum) faellig = addDays(inv.datum, 14);
  }
  inv.faellig = faellig ?? '';
  return zahlartSetzen(inv, f);
}

// ---------------------------------------------------------------- address

const LAND_EXTRA = {
  netherlands: 'NL', 'the netherlands': 'NL', holland: 'NL', austria: 'AT', switzerland: 'CH', france: 'FR',
  belgium: 'BE', italy: 'IT', spain: 'ES', poland: 'PL', 'united kingdom': 'GB', uk: 'GB', usa: 'US',
  'united states': 'US', ghana: 'GH', luxembourg: 'LU', denmark: 'DK', sweden: 'SE', norway: 'NO',
  czechia: 'CZ', croatia: 'HR',
};
/** ISO code of a country line (German names and the common English ones), or null. */
export function landCode(zeile) {
  const k = zeile.trim().toLowerCase();
  for (const [code, name] of Object.entries(LAENDER)) if (name.toLowerCase() === k) return code;
  return LAND_EXTRA[k] ?? null;
}

const PLZ_VORN = /^([A-Z0-9][A-Z0-9-]{1,9}(?: [A-Z0-9]{2,4}(?= ))?)\s+(\S.*)$/;
// A German five-digit postcode has no second part: "12345 BAD KISSINGEN" is the place.
const PLZ_FUENF = /^((?:[A-Z]{1,2}-)?\d{5})\s+(\S.*)$/;
const PLZ_UK = /^(.+?),?\s+([A-Z]{1,2}\d[A-Z\d]? ?\d[A-Z]{2})$/;
const PLZ_US = /^(.+?,?\s+[A-Z]{2})\s+(\d{5}(?:-\d{4})?)$/;
const UST_ZEILE = /^(?:USt[\s.-]*Id[\w.-]*|UID(?:-?Nr\.?)?|VAT(?:\s*(?:ID|No\.?|number|Reg\S*))?|Tax\s*ID|Steuer-?ID)\s*:?\s*[A-Z]{2} ?[A-Z0-9]{2,13}\s*$/i;

function plzOrt(zeile) {
  if (zeile.length > 200) return null;
  const m = PLZ_FUENF.exec(zeile) ?? PLZ_VORN.exec(zeile);
  if (m && /\d/.test(m[1]) && m[1].replace(/ .*/, '').length <= 10) {
    let plz = m[1];
    const ohne = /^[A-Z]{1,2}-(\d+)$/.exec(plz);
    if (ohne) plz = ohne[1];
    return { plz, ort: m[2].trim() };
  }
  const uk = PLZ_UK.exec(zeile);
  if (uk && /^\p{L}/u.test(uk[1])) return { plz: uk[2], ort: uk[1].trim() };
  const us = PLZ_US.exec(zeile);
  if (us && /^\p{L}/u.test(us[1])) return { plz: us[2], ort: us[1].trim() };
  return null;
}

// "Herrn Klaus Schmidt", "Frau Dr. Anna Berg", "Mr. John Smith": the word the letter
// addresses the buyer with is no part of the name; a title such as "Dr." is. "Familie Wolf"
// stays whole: without the word the name would stand for one person. The German
// words in any case, the English ones as a letter writes them or in capitals with a dot
// ("MS Software" is a name).
const ANREDE_RE = /^(?:(?:Herrn|Herr|Frau)(?![\p{L}])\.?|(?:Mrs|Mr|Ms)(?![\p{L}])\.?|(?:MRS|MR|MS)\.)\s+/iu;
const ANREDE_EN_RE = /^(?:(?:Mrs|Mr|Ms)\.?|(?:MRS|MR|MS)\.)\s/u;
const NUR_TITEL = /^(?:(?:Dr|Prof|Dipl|Ing|med|jur|rer|nat|phil|habil)\.?[\s-]*)+$/i;
// A company that carries the word in its name ("Frau Holle GmbH") keeps it.
const FIRMA_FORM = /(?<![\p{L}])(?:GmbH|gGmbH|mbH|AG|UG|KG|OHG|GbR|PartG|PartGmbB|e\.\s?K\.|e\.\s?Kfm\.|e\.\s?V\.|SE|Ltd|Inc|LLC|B\.V\.|S\.A\.?|s\.r\.o\.)(?![\p{L}])/u;

/** The buyer's name without a salutation word in front ("Herrn Klaus Schmidt" → "Klaus Schmidt"). */
export function nameOhneAnrede(zeile) {
  const t = String(zeile ?? '');
  const m = ANREDE_RE.exec(t);
  if (!m || (/^m/i.test(t) && !ANREDE_EN_RE.test(t))) return t;
  const rest = t.slice(m[0].length).trim();
  // "Herrn und Frau Schmidt", "Mr & Mrs Smith": two people; a bare title; a company.
  if (!/\p{L}/u.test(rest) || /^(?:und|u\.|and|&|\+)(?![\p{L}])/iu.test(rest) || NUR_TITEL.test(rest) || FIRMA_FORM.test(rest)) return t;
  return rest;
}

/** Address lines into name, addition, street, postcode, place and country. */
export function zerlegeAdresse(zeilen) {
  // The buyer's VAT id may stand inside the block; it is no address line.
  let z = (zeilen ?? []).map((x) => String(x).replace(/\s+/g, ' ').trim()).filter((x) => x && !UST_ZEILE.test(x));
  // A salutation alone on the first line ("Herrn" over the name) is no name.
  if (z.length >= 2 && /^(?:Herrn|Herr|Frau|Familie|Mrs\.?|Mr\.?|Ms\.?)$/i.test(z[0])) z = z.slice(1);
  const a = { name: nameOhneAnrede(z[0] ?? ''), zusatz: '', strasse: '', plz: '', ort: '', land: 'DE' };
  z = z.slice(1);
  if (z.length >= 2) {
    const code = landCode(z[z.length - 1]);
    if (code) { a.land = code; z = z.slice(0, -1); }
  }
  if (z.length >= 1) {
    const po = plzOrt(z[z.length - 1]);
    if (po) { a.plz = po.plz; a.ort = po.ort; z = z.slice(0, -1); }
  }
  if (z.length >= 1) { a.strasse = z[z.length - 1]; z = z.slice(0, -1); }
  if (z.length >= 1) a.zusatz = z.join(', ');
  return a;
}

// ---------------------------------------------------------------- recomputation

const EUR = (n) => fmtEUR(n);
// A label as printed ("Nettobetrag:"), in front of the message's own colon.
const labelText = (l) => ohneEnde(String(l ?? '').trim(), (ch) => ch === ':' || /\s/.test(ch));
const pctText = (n) => fmtDE(n, 0, 2);

function effektiveKategorie(inv, typ) {
  const cat = EMPF[typ]?.cat ?? 'S';
  if (inv.steuerfall === 'igl') return 'X';
  if (inv.steuerfall === 'kleinunternehmer') return cat === 'O' ? 'O' : 'X';
  return cat;
}

const cents = (v) => Math.round(v * 100);
// Tax in cents of an amount in cents at a rate, half away from zero, in integers.
function steuerCent(summeCent, rate) {
  const bp = Math.round(rate * 100);
  const x = summeCent * bp;
  const q = Math.floor((Math.abs(x) * 2 + 10000) / 20000);
  return x < 0 ? -q : q;
}

/**
 * Tries every assignment of the allowed rates to the open positions; gives the only
 * valid one, or null when there is none or more than one (search stops at the second).
 */
function zuordnen(positionen, wahl, raten, ziel) {
  const n = positionen.length;
  const summe = new Map(raten.map((r) => [r, 0]));
  const belegung = new Array(n);
  const nurPositiv = positionen.every((p) => p.nettoDoc >= 0);
  let loesungen = 0;
  let loesung = null;
  const gueltig = () => raten.every((r) => summe.get(r) > 0
    && Math.abs(steuerCent(summe.get(r), r) - ziel.get(r)) < 0.5);
  const schritt = (k) => {
    if (loesungen > 1) return;
    if (k === n) {
      if (gueltig()) { loesungen++; if (loesungen === 1) loesung = belegung.slice(); }
      return;
    }
    const betrag = cents(positionen[k].nettoDoc);
    for (const r of wahl[k]) {
      belegung[k] = r;
      if (r > 0) {
        const neu = summe.get(r) + betrag;
        // Sums only grow when no amount is negative: a tax already too high stays so.
        if (nurPositiv && steuerCent(neu, r) > ziel.get(r)) continue;
        summe.set(r, neu);
        schritt(k + 1);
        summe.set(r, neu - betrag);
      } else {
        schritt(k + 1);
      }
      if (loesungen > 1) return;
    }
  };
  schritt(0);
  return loesungen === 1 ? loesung : null;
}

const FREI_RE = /steuerfrei|befreit|exempt|(?<![\d,.])0\s*%/i;
const SATZ_IN_BEZ = /(?<![\d,.])(\d{1,2})\s*%/g;

function gebundenerSatz(bez, raten) {
  SATZ_IN_BEZ.lastIndex = 0;
  let m;
  while ((m = SATZ_IN_BEZ.exec(bez ?? ''))) {
    const r = Number(m[1]);
    if (raten.includes(r)) return r;
  }
  return null;
}

/** Recomputes the invoice against the printed figures; returns the error messages. */
export function nachrechnen(inv, erk, typ) {
  const f = erk.f ?? {};
  const fehler = [];
  inv.empfaengerTyp = typ;
  const cat = effektiveKategorie(inv, typ);
  const pos = inv.positionen ?? [];

  // Positions
  pos.forEach((p, i) => {
    const menge = parseDec(p.menge), preis = parseDec(p.preis);
    if (!Number.isFinite(menge) || !Number.isFinite(preis) || !Number.isFinite(p.nettoDoc)) return;
    const basis = mulRound2(menge, preis);
    const rab = p.rabatt ? p.rabatt.betrag : 0;
    const rechnung = sum2([basis, -rab]);
    if (Math.abs(sum2([rechnung, -p.nettoDoc])) <= 0.0049) return;
    if (p.rabatt && !p.rabatt.passt && Math.abs(sum2([basis, -p.nettoDoc])) < 0.005) {
      fehler.push(`Position ${i + 1}: In der Spalte Rabatt steht „${p.rabatt.txt}“, der Gesamtpreis der Position (${EUR(p.nettoDoc)}) enthält den Rabatt aber nicht. Entweder den Rabatt im Gesamtpreis abziehen (Formel anpassen) oder die Rabatt-Angabe entfernen.`);
      return;
    }
    let r = '';
    if (p.rabatt) r = ' − Rabatt ' + (p.rabatt.prozent !== null ? pctText(p.rabatt.prozent) + ' %' : EUR(p.rabatt.betrag));
    fehler.push(`Position ${i + 1}: ${p.menge} × ${fmtDE(preis, 2, 4)} €${r} = ${EUR(rechnung)}, im Dokument steht ${EUR(p.nettoDoc)}.`);
  });

  // Net total
  const summePos = sum2(pos.map((p) => (Number.isFinite(p.nettoDoc) ? p.nettoDoc : 0)));
  if (f.netto && Math.abs(sum2([summePos, -f.netto.b.v])) > 0.0049) {
    fehler.push(`Summe der Positionen ${EUR(summePos)} ≠ Nettobetrag im Dokument ${EUR(f.netto.b.v)}.`);
  }

  // VAT rates
  const ustZeilen = f.ust ?? [];
  const mitSatz = ustZeilen.filter((u) => Number.isFinite(u.rate));
  const raten = [...new Set(mitSatz.map((u) => u.rate))];
  const positiv = raten.filter((r) => r > 0);
  const ziel = new Map();
  for (const u of mitSatz) if (!ziel.has(u.rate)) ziel.set(u.rate, cents(u.b.v));
  const alleEigen = pos.length > 0 && pos.every((p) => p.ust !== null && p.ust !== undefined && Number.isFinite(Number(p.ust)));
  const suchen = (grenze, mitNull, meldung) => {
    const offen = pos.filter((p) => !(p.ust !== null && p.ust !== undefined));
    if (pos.length > grenze) { fehler.push(meldung); return; }
    const wahl = pos.map((p) => {
      if (p.ust !== null && p.ust !== undefined) return [Number(p.ust)];
      if (mitNull && FREI_RE.test(p.bezeichnung ?? '')) return [0];
      const g = gebundenerSatz(p.bezeichnung, positiv);
      if (g !== null) return [g];
      return mitNull ? [0, ...positiv] : positiv;
    });
    const l = offen.length ? zuordnen(pos, wahl, positiv, ziel) : null;
    if (!l) { fehler.push(meldung); return; }
    pos.forEach((p, k) => { p.ust = l[k]; });
  };
  if (cat !== 'S') {
    const gezeigt = ustZeilen.some((u) => (Number.isFinite(u.rate) && u.rate > 0) || u.b.v > 0)
      || pos.some((p) => Number(p.ust) > 0);
    if (gezeigt) {
      if (inv.steuerfall === 'kleinunternehmer') fehler.push('Kleinunternehmer (§ 19 UStG): Auf der Rechnung darf keine Umsatzsteuer ausgewiesen sein. Sonst wird sie trotzdem geschuldet (§ 14c UStG).');
      else if (inv.steuerfall === 'igl') fehler.push('Innergemeinschaftliche Lieferung: Auf der Rechnung darf keine Umsatzsteuer ausgewiesen sein.');
      else fehler.push('Für diesen Empfängertyp darf keine Umsatzsteuer ausgewiesen sein (Reverse-Charge bzw. nicht steuerbar). Bitte Kundentyp oder Rechnung prüfen.');
    }
    pos.forEach((p) => { p.ust = 0; });
  } else if (inv.steuerfall === 'steuerfrei') {
    if (!alleEigen) {
      if (!positiv.length) pos.forEach((p) => { p.ust = 0; });
      else suchen(14, true, 'Steuerfreie und steuerpflichtige Positionen: Die Zuordnung ist nicht eindeutig. Bitte bei den steuerfreien Positionen „steuerfrei“ in die Bezeichnung schreiben oder eine Spalte „USt“ mit 0 % bzw. dem Steuersatz anlegen.');
    }
  } else if (!raten.length && !alleEigen) {
    fehler.push('Kein Umsatzsteuersatz gefunden (z. B. „MwSt. 19 %“ im Summenblock oder eine Spalte „USt“).');
  } else if (raten.includes(0) || pos.some((p) => p.ust !== null && p.ust !== undefined && Number(p.ust) === 0)) {
    fehler.push('0 % Umsatzsteuer bei einem inländischen Empfänger: Auf der Rechnung fehlt der Grund. Bei steuerfreien Umsätzen z. B. „Steuerfrei nach § 4 Nr. 14 UStG“, bei Kleinunternehmern „Gemäß § 19 UStG wird keine Umsatzsteuer berechnet“.');
  } else if (!alleEigen) {
    if (positiv.length === 1) {
      pos.forEach((p) => { if (p.ust === null || p.ust === undefined) p.ust = positiv[0]; });
    } else {
      suchen(16, false, 'Mehrere Steuersätze: Die Zuordnung zu den Positionen ist nicht eindeutig. Bitte in der Bezeichnung den Satz angeben, z. B. „(7 %)“.');
    }
  }

  // Allowances and charges on the whole invoice
  const zuab = inv.zuab ?? [];
  if (zuab.length) {
    // Positions whose rate could not be settled are already reported; they are no second rate.
    const saetze = new Set(pos.filter((p) => p.ust !== null && p.ust !== undefined).map((p) => Number(p.ust)));
    if (cat === 'S' && saetze.size > 1) {
      fehler.push('Rabatt bzw. Zuschlag auf die ganze Rechnung bei mehreren Steuersätzen unterstützt das Werkzeug noch nicht. Bitte je Steuersatz als eigene Position ausweisen.');
    }
    for (const z of zuab) {
      z.rate = cat === 'S' && pos.length ? Number(pos[0].ust) : 0;
      z.basis = summePos;
      if (z.prozent !== null && z.prozent !== undefined) {
        const soll = mulRound2(summePos, z.prozent / 100);
        if (Math.abs(sum2([soll, -z.betrag])) > 0.0049) {
          fehler.push(`${labelText(z.label)}: ${pctText(z.prozent)} % von ${EUR(summePos)} sind ${EUR(soll)}, im Dokument steht ${EUR(z.betrag)}.`);
        }
      }
    }
  }

  if (fehler.length) return fehler;

  // Comparison with the calculation
  let r;
  try {
    r = berechne(inv);
  } catch (e) {
    return [`Die Rechnung lässt sich nicht nachrechnen: ${e.message}`];
  }
  if (f.nettoNach) {
    // The printed line counts the allowances and charges written above it; a shipping
    // charge below "Nettobetrag nach Rabatt" is not part of that figure.
    const summen = f.summen ?? [];
    const stelle = summen.indexOf(f.nettoNach);
    const davor = (f.zuab ?? []).filter((z) => stelle < 0 || summen.indexOf(z) < stelle);
    const ab = sum2(davor.filter((z) => z.art !== 'zuschlag').map((z) => Math.abs(z.b.v)));
    const zu = sum2(davor.filter((z) => z.art === 'zuschlag').map((z) => Math.abs(z.b.v)));
    const netto = davor.length === (f.zuab ?? []).length ? r.netto : sum2([r.summePos, -ab, zu]);
    if (Math.abs(sum2([netto, -f.nettoNach.b.v])) > 0.0049) {
      const abT = ab ? ' − ' + EUR(ab) : '';
      const zuT = zu ? ' + ' + EUR(zu) : '';
      fehler.push(`${labelText(f.nettoNach.label)}: berechnet ${EUR(netto)} (Positionen ${EUR(r.summePos)}${abT}${zuT}), im Dokument ${EUR(f.nettoNach.b.v)}.`);
    }
  }
  if (cat === 'S') {
    for (const u of ustZeilen) {
      const gruppen = r.steuer.filter((g) => g.rate === u.rate && (g.rate !== 0 || g.cat !== 'S'));
      const berechnet = sum2(gruppen.map((g) => g.betrag));
      if (Math.abs(sum2([berechnet, -u.b.v])) > 0.0049) {
        fehler.push(`${labelText(u.label)}: berechnet ${EUR(berechnet)}, im Dokument ${EUR(u.b.v)}.`);
      }
    }
  }
  const vor = f.vor ?? [];
  if (f.brutto && Math.abs(sum2([r.brutto, -f.brutto.b.v])) > 0.0049) {
    let m = `Gesamtbetrag: berechnet ${EUR(r.brutto)}, im Dokument ${EUR(f.brutto.b.v)}.`;
    if (vor.length) m += ' Für Schlussrechnungen gilt: erst den vollen Rechnungsbetrag (netto + Umsatzsteuer) ausweisen, dann die bereits gezahlten Abschläge brutto abziehen.';
    fehler.push(m);
  }
  if (vor.length && f.rest) {
    const gedruckt = abs2(f.rest.b.v);
    // Paid at issue: the remainder printed may be the one before that payment ("Restbetrag
    // 69,00 €", then "Restbetrag bar erhalten") or the 0,00 € after it.
    const rest = sum2([r.brutto, -r.vorausbezahlt]);
    const passt = (x) => Math.abs(sum2([x, -gedruckt])) <= 0.0049;
    if (!passt(r.zahlbetrag) && !(r.bezahlt > 0 && passt(rest))) {
      fehler.push(`${labelText(f.rest.label)}: ${EUR(r.brutto)} − bereits gezahlt ${EUR(r.vorausbezahlt)} = ${EUR(rest)}, im Dokument ${EUR(gedruckt)}.`);
    }
  }
  if (r.vorausbezahlt - r.brutto > 0.0049) {
    fehler.push(`Die bereits gezahlten Beträge (${EUR(r.vorausbezahlt)}) sind höher als der Rechnungsbetrag (${EUR(r.brutto)}). Bitte die Schlussrechnung prüfen.`);
  }
  return fehler;
}
