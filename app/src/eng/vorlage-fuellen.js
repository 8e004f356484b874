// Filling a learnt template: the positions row repeated per line, one VAT line per tax
// group, the address in the sample's layout, the notes, and every value in the number
// and date notation of the sample. Parts without a placeholder keep their bytes.
import * as ER from '../core/index.js';
import { NS, kind, ist } from './xml.js';
import { oeffne } from './docx.js';
import { paketSchreiben, PLATZHALTER_RE } from './vorlage.js';

const W = NS.w;
const MONATE_DE = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];
const MONATE_EN = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];

const TEXT_AE_EN = 'Reverse charge: the recipient of the service is liable for VAT (Steuerschuldnerschaft des Leistungsempfängers, Section 13b UStG / Art. 196 VAT Directive).';
const TEXT_O_EN = 'Not taxable in Germany (place of supply is where the recipient is established, Section 3a(2) UStG).';
const TEXT_E19_EN = 'No VAT is charged under section 19 UStG (small business scheme).';
const TEXT_K_EN = 'Tax-free intra-community supply (section 4 no. 1b in conjunction with section 6a UStG, Art. 138 VAT Directive).';

const zahlFormate = new Map();
const BETRAG_DE = /(?<![\d.,])\d{1,3}(?:\.\d{3})*,\d{2}(?![\d,])/g;
const BETRAG_EN = /(?<![\d.,])\d{1,3}(?:,\d{3})*\.\d{2}(?![\d.])/g;

/** Number and date writers of a template's format record. */
export function vorlagenFormat(fmt = {}) {
  const en = fmt.zf === 'en';
  const zahl = (n, min, max) => {
    const key = (en ? 'en' : 'de') + min + ':' + max;
    let f = zahlFormate.get(key);
    if (!f) zahlFormate.set(key, (f = new Intl.NumberFormat(en ? 'en-US' : 'de-DE', { minimumFractionDigits: min, maximumFractionDigits: Math.max(min, max) })));
    return f.format(n);
  };
  const datum = (iso, stil) => {
    if (!iso) return '';
    const [j, m, t] = iso.split('-');
    const tag = Number(t), mon = Number(m);
    switch (stil) {
      case 'lang': return `${tag}. ${MONATE_DE[mon - 1]} ${j}`;
      case 'en-lang': return `${tag} ${MONATE_EN[mon - 1]} ${j}`;
      case 'en-us': return `${MONATE_EN[mon - 1]} ${tag}, ${j}`;
      case 'iso': return iso;
      case 'dmy': return `${t}/${m}/${j}`;
      case 'mdy': return `${m}/${t}/${j}`;
      default: return `${t}.${m}.${j}`;
    }
  };
  let kurzStil = 'kurz';
  if (en) {
    if (fmt.zeitStil && fmt.zeitStil !== 'kurz') kurzStil = fmt.zeitStil;
    else if (fmt.datum && fmt.datum !== 'kurz') kurzStil = fmt.datum;
    else kurzStil = fmt.df === 'mdy' ? 'mdy' : 'dmy';
  }
  const monat = (von, bis) => {
    if (!von) return '';
    const [j, m] = von.split('-');
    const letzter = new Date(Date.UTC(Number(j), Number(m), 0)).getUTCDate();
    // a period that is no whole month is written as a range
    if (!(von.endsWith('-01') && bis === `${j}-${m}-${String(letzter).padStart(2, '0')}`)) return datum(von, kurzStil) + ' – ' + datum(bis || von, kurzStil);
    if (fmt.monatStil === 'zahl') return `${m}/${j}`;
    return (fmt.monatStil === 'en' ? MONATE_EN : MONATE_DE)[Number(m) - 1] + ' ' + j;
  };
  return { en, zahl, datum, monat, kurz: (iso) => datum(iso, kurzStil) };
}

const mitRand = (zahl, rand) => (rand?.pre ?? '') + zahl + (rand?.suf ?? '');

/** The customer's address lines: name, addition, street, postcode and place, a foreign country in capitals. */
export function adressZeilen(k = {}) {
  const land = String(k.land ?? 'DE').trim().toUpperCase();
  const ortZeile = [k.plz, k.ort].map((x) => String(x ?? '').trim()).filter(Boolean).join(' ');
  const zeilen = [k.name, k.zusatz, k.strasse, ortZeile].map((x) => String(x ?? '').trim());
  if (land && land !== 'DE') zeilen.push((ER.LAENDER[land] ?? land).toUpperCase());
  return zeilen.filter(Boolean);
}

/** The notes of an invoice in the template's language, in their order. */
export function hinweisZeilen(inv, c, fmt, vf) {
  const en = vf.en;
  const k = inv.kunde ?? {};
  const aus = [];
  if (inv.typ === '381' && inv.bezugNr) {
    const d = inv.bezugDatum ? vf.kurz(inv.bezugDatum) : '';
    aus.push(en ? `This corrected invoice refers to our invoice **${inv.bezugNr}** dated ${d}.` : `Diese Rechnungskorrektur bezieht sich auf unsere Rechnung **${inv.bezugNr}** vom ${d}.`);
  }
  if (c.cat === 'AE') {
    aus.push(en ? TEXT_AE_EN : ER.TEXT_AE);
    aus.push((en ? 'VAT ID of the recipient: ' : 'USt-IdNr. des Leistungsempfängers: ') + (k.ustid ?? ''));
  }
  if (c.cat === 'O') aus.push(en ? TEXT_O_EN : ER.TEXT_O);
  // the tax cases of the seller's side: without their note the invoice would look taxable
  if (inv.steuerfall === 'kleinunternehmer') aus.push(en ? TEXT_E19_EN : ER.TEXT_E19);
  if (inv.steuerfall === 'igl') {
    aus.push(en ? TEXT_K_EN : ER.TEXT_K);
    aus.push((en ? 'VAT ID of the recipient: ' : 'USt-IdNr. des Leistungsempfängers: ') + (k.ustid ?? ''));
  }
  if (inv.steuerfall === 'steuerfrei' && String(inv.befreiungsgrund ?? '').trim()) aus.push(String(inv.befreiungsgrund).trim());
  // A design that names the period only by a clause ("Leistungsdatum = Rechnungsdatum") states another period here.
  if (fmt.zeitKlausel && inv.von && !(inv.von === inv.datum && (inv.bis || inv.von) === inv.datum)) {
    aus.push(inv.bis && inv.bis !== inv.von
      ? (en ? 'Service period: ' : 'Leistungszeitraum: ') + vf.kurz(inv.von) + ' – ' + vf.kurz(inv.bis)
      : (en ? 'Service date: ' : 'Leistungsdatum: ') + vf.kurz(inv.von));
  }
  if (k.leitwegId && !fmt.hatLeitweg) aus.push((en ? 'Buyer reference (Leitweg-ID): ' : 'Leitweg-ID: ') + k.leitwegId);
  if (inv.bestellnr && !fmt.hatBestellnr) aus.push((en ? 'Your order number: ' : 'Ihre Bestellnummer: ') + inv.bestellnr);
  // Without a due date or a term in the design the invoice would not say when it is due.
  if (inv.faellig && !fmt.faellig && !Number.isFinite(fmt.zielTage)) {
    aus.push(en ? `Payable by ${vf.kurz(inv.faellig)} without deduction.` : `Zahlbar bis ${vf.kurz(inv.faellig)} ohne Abzug.`);
  }
  for (const s of inv.skonto ?? []) {
    const p = ER.parseDec(s?.prozent), t = ER.parseDec(s?.tage);
    if (!(p > 0) || !(t > 0)) continue;
    aus.push(en ? `${vf.zahl(p, 0, 2)} % early payment discount if paid within ${t} days.`
      : `Bei Zahlung innerhalb von ${t} Tagen gewähren wir ${vf.zahl(p, 0, 2)} % Skonto.`);
  }
  for (const z of String(inv.hinweise ?? '').split('\n')) if (z.trim()) aus.push(z.trim());
  return aus;
}

// ---------------------------------------------------------------- XML helpers

// The text elements below a node, by walking the tree once (no live lists).
function texte(el) {
  const aus = [];
  const lauf = (n) => {
    for (let k = n.firstChild; k; k = k.nextSibling) {
      if (k.nodeType !== 1) continue;
      if (k.localName === 't' && k.namespaceURI === W) aus.push(k);
      else if (k.firstChild) lauf(k);
    }
  };
  lauf(el);
  return aus;
}
const enthaelt = (el, name) => texte(el).some((t) => t.textContent.includes('{{' + name + '}}'));
const absatzVon = (el) => { let n = el; while (n && !ist(n, W, 'p')) n = n.parentNode; return n; };
const zeileVon = (el) => { let n = el; while (n && !ist(n, W, 'tr')) n = n.parentNode; return n; };

function absaetzeMit(doc, namen) {
  const aus = [];
  for (const t of texte(doc)) {
    if (!namen.some((n) => t.textContent.includes('{{' + n + '}}'))) continue;
    const p = absatzVon(t);
    if (p && !aus.includes(p)) aus.push(p);
  }
  return aus;
}

function setzeT(t, text) {
  while (t.firstChild) t.removeChild(t.firstChild);
  t.appendChild(t.ownerDocument.createTextNode(text));
  t.setAttributeNS(NS.xml, 'xml:space', 'preserve');
}

/** Replaces every placeholder with a value in the text elements below `el`; others stay. */
export function fuelleTokens(el, werte) {
  for (const t of texte(el)) {
    const alt = t.textContent;
    if (!alt.includes('{{')) continue;
    setzeT(t, alt.replace(PLATZHALTER_RE, (m, n) => (Object.hasOwn(werte, n) && werte[n] !== undefined && werte[n] !== null ? String(werte[n]) : m)));
  }
}

function fettMachen(r) {
  const doc = r.ownerDocument;
  let rpr = kind(r, W, 'rPr');
  if (!rpr) { rpr = doc.createElementNS(W, 'w:rPr'); r.insertBefore(rpr, r.firstChild); }
  if (!kind(rpr, W, 'b')) rpr.insertBefore(doc.createElementNS(W, 'w:b'), rpr.firstChild);
}

/** The run holding the placeholder becomes one copy per part between "**", every second one bold. */
export function fettLaeufe(p, name, wert) {
  const t = texte(p).find((x) => x.textContent.includes('{{' + name + '}}'));
  if (!t) return;
  const r = t.parentNode;
  const ganz = t.textContent.split('{{' + name + '}}').join(wert);
  const teile = ganz.split('**');
  teile.forEach((teil, k) => {
    if (!teil) return;
    const kopie = r.cloneNode(true);
    const kt = texte(kopie)[0];
    for (const andere of texte(kopie).slice(1)) andere.parentNode.removeChild(andere);
    setzeT(kt, teil);
    if (k % 2 === 1) fettMachen(kopie);
    r.parentNode.insertBefore(kopie, r);
  });
  r.parentNode.removeChild(r);
}

const leereZeile = (tr) => texte(tr).every((t) => t.textContent.trim() === '');

// Drawings, pictures and alternate content stay with the original paragraph only.
function ohneZeichnungen(p) {
  for (const n of [...Array.from(p.getElementsByTagNameNS(W, 'drawing')), ...Array.from(p.getElementsByTagNameNS(W, 'pict')),
    ...Array.from(p.getElementsByTagNameNS(NS.mc, 'AlternateContent'))]) n.parentNode?.removeChild(n);
  return p;
}

// A text element holding line breaks becomes text elements separated by Word breaks.
function umbrueche(doc) {
  for (const t of texte(doc)) {
    const text = t.textContent;
    if (!text.includes('\n')) continue;
    const teile = text.split('\n');
    setzeT(t, teile[0]);
    let nach = t;
    for (const teil of teile.slice(1)) {
      const br = doc.createElementNS(W, 'w:br');
      nach.parentNode.insertBefore(br, nach.nextSibling);
      const neu = doc.createElementNS(W, 'w:t');
      setzeT(neu, teil);
      br.parentNode.insertBefore(neu, br.nextSibling);
      nach = neu;
    }
  }
}

// ---------------------------------------------------------------- the steps of one part

function positionen(doc, c, fmt, vf) {
  const muster = [];
  for (const t of texte(doc)) {
    if (!/\{\{P_(?:NETTO|DESC)\}\}/.test(t.textContent)) continue;
    const tr = zeileVon(t);
    if (tr && !muster.includes(tr)) muster.push(tr);
  }
  for (const tr of muster) {
    const eltern = tr.parentNode;
    for (const l of c.lines) {
      const kopie = tr.cloneNode(true);
      const desc = absaetzeMit(kopie, ['P_DESC'])[0];
      if (desc) {
        for (const zeile of String(l.bez ?? '').split('\n')) {
          const p = desc.cloneNode(true);
          fettLaeufe(p, 'P_DESC', zeile);
          desc.parentNode.insertBefore(p, desc);
        }
        desc.parentNode.removeChild(desc);
      }
      const menge = vf.zahl(l.menge, fmt.mengeNK ?? 2, 4) + (fmt.einheitInMenge && l.unit ? ' ' + l.unit : '');
      fuelleTokens(kopie, {
        P_POS: l.nr, P_MENGE: menge, P_EINHEIT: l.unit,
        P_PREIS: mitRand(vf.zahl(l.preis, fmt.preisNK ?? 2, 4), fmt.preis),
        P_UST: vf.zahl(l.rate, 0, 2) + ' %',
        P_NETTO: mitRand(vf.zahl(l.netto, 2, 2), fmt.betrag),
      });
      eltern.insertBefore(kopie, tr);
    }
    // the sample's spare rows make room for the new lines
    for (let k = 0; k < c.lines.length - 1; k++) {
      let n = tr.nextSibling;
      while (n && n.nodeType !== 1) n = n.nextSibling;
      if (!n || !ist(n, W, 'tr') || !leereZeile(n)) break;
      eltern.removeChild(n);
    }
    eltern.removeChild(tr);
  }
}

function ustZeilen(doc, c, fmt, vf) {
  const absaetze = absaetzeMit(doc, ['UST_L', 'UST_V']);
  if (!absaetze.length) return;
  const vorlage = fmt.ustLabel || 'MwSt. 19 %';
  const werte = c.steuer.map((g) => {
    const satz = vf.zahl(g.cat === 'S' ? g.rate : 0, 0, 2);
    const label = /\d+(?:[.,]\d+)?\s*%/.test(vorlage)
      ? vorlage.replace(/\d+(?:[.,]\d+)?(\s*%)/, (m, pc) => satz + pc)
      : vorlage + ' ' + satz + ' %';
    // "USt 19 % auf 1.234,56 €": the base named in the label is the group's own
    return { UST_L: label.replace(vf.en ? BETRAG_EN : BETRAG_DE, vf.zahl(g.basis, 2, 2)), UST_V: mitRand(vf.zahl(g.betrag, 2, 2), fmt.summe) };
  });
  const tr = zeileVon(absaetze[0]);
  const nurUst = tr && Array.from(tr.getElementsByTagNameNS(W, 'p')).every((p) => texte(p).every((t) => !t.textContent.trim()) || absaetze.includes(p));
  const muster = nurUst ? [tr] : absaetze;
  for (const m of muster) {
    for (const w of werte) {
      const kopie = m.cloneNode(true);
      fuelleTokens(kopie, w);
      m.parentNode.insertBefore(kopie, m);
    }
    m.parentNode.removeChild(m);
  }
}

function anschrift(doc, zeilen, fmt) {
  if (fmt.adrUmbruch) { fuelleTokens(doc, { ADR1: zeilen.join('\n') }); return; }
  const n = Math.max(1, fmt.adrSlots ?? 1);
  const werte = {};
  for (let k = 1; k < n; k++) werte['ADR' + k] = zeilen[k - 1] ?? '';
  const letzte = absaetzeMit(doc, ['ADR' + n])[0];
  if (letzte) {
    let nach = letzte;
    for (const z of zeilen.slice(n)) {
      const p = ohneZeichnungen(letzte.cloneNode(true));
      fuelleTokens(p, { ['ADR' + n]: z });
      nach.parentNode.insertBefore(p, nach.nextSibling);
      nach = p;
    }
  }
  werte['ADR' + n] = zeilen[n - 1] ?? '';
  fuelleTokens(doc, werte);
}

function hinweise(doc, notizen) {
  for (const p of absaetzeMit(doc, ['HINWEISE'])) {
    for (const n of notizen) {
      const kopie = p.cloneNode(true);
      fettLaeufe(kopie, 'HINWEISE', n);
      p.parentNode.insertBefore(kopie, p);
    }
    p.parentNode.removeChild(p);
  }
}

const ganz = (v, min, max, vorgabe) => (Number.isInteger(v) ? Math.min(max, Math.max(min, v)) : vorgabe);

/** The format record with its numbers held to what a template can mean (an imported file may say anything). */
export function formatSicher(fmt) {
  const f = fmt && typeof fmt === 'object' ? { ...fmt } : {};
  f.adrSlots = ganz(f.adrSlots, 1, 20, 1);
  f.mengeNK = ganz(f.mengeNK, 0, 4, 2);
  f.preisNK = ganz(f.preisNK, 2, 4, 2);
  if (f.zielTage !== undefined) f.zielTage = ganz(f.zielTage, 0, 365, undefined);
  for (const k of ['betrag', 'preis', 'summe']) {
    const r = f[k] && typeof f[k] === 'object' ? f[k] : {};
    f[k] = { pre: String(r.pre ?? '').slice(0, 20), suf: String(r.suf ?? (k === 'summe' ? ' €' : '')).slice(0, 20) };
  }
  if (f.ustLabel !== undefined) f.ustLabel = String(f.ustLabel).slice(0, 80);
  return f;
}

/** Template bytes, profile, invoice record (with `kunde`) and sender → bytes of the filled .docx. */
export async function befuelle(tpl, profil, inv) {
  const dok = await oeffne(tpl);
  const c = ER.berechne(inv);
  const fmt = formatSicher(profil?.fmt);
  const vf = vorlagenFormat(fmt);
  const zeilen = adressZeilen(inv.kunde);
  const notizen = hinweisZeilen(inv, c, fmt, vf);
  const von = inv.von ? (fmt.zeitraum === 'einzeln' && inv.bis && inv.bis !== inv.von ? vf.kurz(inv.von) + ' – ' + vf.kurz(inv.bis) : vf.kurz(inv.von)) : '';
  const rest = {
    NR: inv.nr ?? '',
    DATUM: vf.datum(inv.datum, fmt.datum),
    KDNR: inv.kdnr || '–',
    VON: von,
    BIS: vf.kurz(inv.bis),
    MONAT: vf.monat(inv.von, inv.bis),
    FAELLIG: vf.datum(inv.faellig, fmt.faellig),
    BESTELLNR: inv.bestellnr || '–',
    LEITWEG: inv.kunde?.leitwegId || '–',
    SUM_NETTO: mitRand(vf.zahl(c.netto, 2, 2), fmt.summe),
    SUM_BRUTTO: mitRand(vf.zahl(c.brutto, 2, 2), fmt.summe),
  };
  // the address slots are those the template holds, whatever the profile says
  let slots = 0;
  for (const doc of Object.values(dok.parts)) for (const t of texte(doc)) for (const m of t.textContent.matchAll(/\{\{ADR(\d+)\}\}/g)) slots = Math.max(slots, Number(m[1]));
  if (slots) fmt.adrSlots = slots;
  const geaendert = new Set();
  for (const [name, doc] of Object.entries(dok.parts)) {
    if (!texte(doc).some((t) => t.textContent.includes('{{'))) continue;
    positionen(doc, c, fmt, vf);
    ustZeilen(doc, c, fmt, vf);
    anschrift(doc, zeilen, fmt);
    umbrueche(doc);
    hinweise(doc, notizen);
    fuelleTokens(doc, rest);
    geaendert.add(name);
  }
  return paketSchreiben(dok, geaendert);
}

