// Building the result files of one invoice in memory: the CII XML, the ZUGFeRD PDF read
// back as a self-check, and the additional XRechnung where the data suffice.
import { berechne, ciiXml, pruefe, embedZugferd, extractEmbedded, pdfInfo } from '../core/index.js';
import { xrZusatzAn } from './speicher.js';
import { stammLaden } from './stamm.js';
import { original } from './dateiname.js';
import { PRG } from './programm.js';

export { original };

export const SELBSTPRUEFUNG = 'Selbstprüfung der ZUGFeRD-PDF fehlgeschlagen. Bitte die Rechnung erneut verarbeiten.';

const KURZ = [
  [(t) => t.includes('Käuferreferenz'), 'Käuferreferenz (Bestellnummer oder Kundennummer in der Rechnung)'],
  [(t) => t.includes('E-Mail-Adresse des Empfängers'), 'E-Mail-Adresse des Empfängers (unter „Kunden“ eintragen)'],
  [(t) => t.includes('Ansprechpartner'), 'dein Ansprechpartner (in der Rechnung oder unter „Einstellungen“)'],
  [(t) => t.includes('Telefonnummer'), 'deine Telefonnummer (in der Rechnung oder unter „Einstellungen“)'],
  // The check names the seller's address "Deine E-Mail-Adresse"; both forms mean the same gap.
  [(t) => t.includes('XRechnung: E-Mail-Adresse') || t.includes('XRechnung: Deine E-Mail-Adresse'),
    'deine E-Mail-Adresse (in der Rechnung oder unter „Einstellungen“)'],
];

/** Short reasons why no additional XRechnung was written; duplicates removed. */
export function xrFehltText(fehler) {
  const aus = [];
  for (const f of fehler ?? []) {
    const t = String(f);
    const regel = KURZ.find(([passt]) => passt(t));
    const kurz = regel ? regel[1] : t;
    if (!aus.includes(kurz)) aus.push(kurz);
  }
  return aus;
}

/** The buyer reference of an additional XRechnung and its kind, or null. */
export function kaeuferReferenz(inv) {
  const kand = [
    [inv.kunde?.leitwegId, 'Leitweg-ID'],
    [inv.bestellnr, 'Bestellnummer'],
    [inv.kdnr, 'Kundennummer'],
  ];
  for (const [wert, art] of kand) {
    const ref = String(wert ?? '').trim();
    if (ref) return { ref, art };
  }
  return null;
}

/**
 * The result names of a job. In the browser edition the results land beside what the user
 * dropped (the download folder): a result never takes the name of a dropped file, or the
 * browser would add "(1)" or the user's own PDF/A would be replaced; it gets " ZUGFeRD" or
 * " XRechnung" before its extension instead.
 */
export function ergebnisNamen(a, imProgramm = PRG.da) {
  const stamm = original(a.docx?.name ?? (a.inv?.nr || 'Rechnung'));
  const belegt = new Set([a.docx?.name, a.pdf?.name].filter(Boolean).map((n) => String(n).toLowerCase()));
  const frei = (name, zusatz, endung) => (!imProgramm && belegt.has((name + endung).toLowerCase()) ? name + ' ' + zusatz + endung : name + endung);
  return { stamm, pdf: frei(stamm, 'ZUGFeRD', '.pdf'), xml: frei(stamm, 'XRechnung', '.xml') };
}

/** Builds and self-checks the result files of a job; stores nothing. */
export async function bauErgebnis(a, { jetzt } = {}) {
  const inv = a.inv;
  const s = a.stamm ?? stammLaden();
  const c = berechne(inv);
  const namen = ergebnisNamen(a);
  const dateien = [];
  const bericht = { dateien: [], pdfa: '', xmlZurueck: false, xrZusatz: null, xrFehlt: [] };
  const xml = ciiXml(inv, s);
  let eingebettet = xml;
  if (inv.format === 'xrechnung') {
    dateien.push({ name: namen.xml, data: xml, type: 'application/xml', txt: 'XRechnung, zum Hochladen ins Portal' });
    eingebettet = ciiXml({ ...inv, format: 'zugferd' }, s);
  }
  const pdf = await embedZugferd(a.pdfU8, eingebettet, { zuPdfA: !!a.zuPdfA, ...(jetzt ? { date: jetzt } : {}) });

  let info = null;
  let zurueck = null;
  try {
    info = await pdfInfo(pdf);
    zurueck = await extractEmbedded(pdf);
  } catch {
    info = null;
  }
  if (!info || info.part !== 3 || !info.hasAF || zurueck !== eingebettet) throw new Error(SELBSTPRUEFUNG);
  dateien.push({ name: namen.pdf, data: pdf, type: 'application/pdf', txt: 'ZUGFeRD-PDF mit XML' });
  bericht.pdfa = String(info.part) + (info.conf ?? '');
  bericht.xmlZurueck = true;
  let status = inv.format === 'xrechnung' ? 'XRechnung + ZUGFeRD-PDF erstellt' : 'ZUGFeRD-PDF fertig';

  if (inv.format === 'zugferd' && xrZusatzAn() && inv.empfaengerTyp !== 'privat') {
    const ref = kaeuferReferenz(inv);
    const xr = { ...inv, format: 'xrechnung', kaeuferreferenz: ref ? ref.ref : '' };
    const v = pruefe(xr, s);
    if (!v.err.length) {
      dateien.push({ name: namen.xml, data: ciiXml(xr, s), type: 'application/xml', txt: 'XRechnung, zusätzlich' });
      bericht.xrZusatz = ref;
      status = 'ZUGFeRD-PDF fertig, XRechnung zusätzlich';
    } else {
      bericht.xrFehlt = xrFehltText(v.err);
    }
  }
  return { c, xml, dateien, bericht, status };
}
