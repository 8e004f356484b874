// Validation of an invoice and the seller's data against German invoicing law
// (§ 14 UStG), EN 16931 and XRechnung, before anything is written.
// Content problems are returned as messages, never thrown.
import { parseDec, round2, ibanOk, LEITWEG_RE } from './zahlen.js';
import { EU, ABSCHLAG_TYPEN, landCode } from './tabellen.js';
import { berechne } from './rechnung.js';
import { brauchtIban, glaeubigerVon, glaeubigerIdOk, mandatOk, kontoForm } from './zahlart.js';

const fehlt = (v) => String(v ?? '').trim() === '';
const text = (v) => String(v ?? '').trim();
const USTID_FORM = /^[A-Z]{2}[0-9A-Z+*.]{2,13}$/;
const ustIdOk = (v) => USTID_FORM.test(String(v ?? '').replace(/\s+/g, ''));
const imAnderenEuLand = (land) => EU.includes(land) && land !== 'DE';

function vorausBetrag(v) {
  const n = v == null ? NaN : parseDec(v);
  return Number.isFinite(n) ? round2(Math.abs(n)) : 0;
}

export const E_MANDAT = 'Lastschrift: Die Mandatsreferenz fehlt. Bitte die Mandatsreferenz des Kunden auf die Rechnung schreiben (z. B. „Mandatsreferenz: M-2026-001“).';
export const E_GLAEUBIGER = 'Lastschrift: Die Gläubiger-Identifikationsnummer fehlt. Bitte sie auf die Rechnung schreiben (z. B. „Gläubiger-ID: DE98ZZZ09999999999“) oder unter Einstellungen hinterlegen.';
export const E_XR_KONTO = 'XRechnung: Bei einer Lastschrift muss das belastete Konto des Kunden (IBAN, auch gekürzt wie „DE12 **** 3456“) auf der Rechnung stehen.';

// A direct debit (payment means 59) names the mandate (BT-89), the seller's creditor
// id (BT-90) and, where printed, the account debited (BT-91).
function lastschriftRegeln(inv, s, err) {
  const l = inv.lastschrift ?? {};
  if (fehlt(l.mandat)) err.push(E_MANDAT);
  else if (!mandatOk(l.mandat)) {
    err.push(`Lastschrift: Die Mandatsreferenz „${text(l.mandat)}“ ist ungültig (höchstens 35 Zeichen: Buchstaben, Ziffern und + ? / - : ( ) . , ').`);
  }
  const id = glaeubigerVon(inv, s);
  if (!id) err.push(E_GLAEUBIGER);
  else if (!glaeubigerIdOk(id)) err.push(`Lastschrift: Die Gläubiger-Identifikationsnummer „${id}“ ist ungültig (Aufbau oder Prüfziffer).`);
  if (!fehlt(l.konto) && !kontoForm(l.konto)) err.push(`Lastschrift: Das belastete Konto „${text(l.konto)}“ ist keine IBAN.`);
}

/** Checks invoice and seller; returns { err, warn } (blocking errors, warnings). */
export function pruefe(inv, s) {
  inv = inv ?? {};
  s = s ?? {};
  const k = inv.kunde ?? {};
  const t = inv.empfaengerTyp;
  const f = inv.format;
  const typ = text(inv.typ);
  const fall = inv.steuerfall;
  // "at" or "Österreich" is judged as AT, as the writer writes it
  const land = landCode(k.land);
  const err = [];
  const warn = [];

  if (fehlt(inv.nr)) err.push('Rechnungsnummer fehlt.');
  if (fehlt(inv.datum)) err.push('Rechnungsdatum fehlt.');
  // An intra-community supply always needs its delivery date (BR-IC-11), a partial invoice too.
  const ohneZeitraum = ABSCHLAG_TYPEN.includes(typ) && fall !== 'igl' && fehlt(inv.von) && fehlt(inv.bis);
  if (!ohneZeitraum) {
    if (fehlt(inv.von)) err.push('Beginn des Leistungszeitraums fehlt.');
    if (fehlt(inv.bis)) err.push('Ende des Leistungszeitraums fehlt.');
  }
  if (!fehlt(inv.von) && !fehlt(inv.bis) && text(inv.von) > text(inv.bis)) {
    err.push('Leistungszeitraum: Beginn liegt nach dem Ende.');
  }
  // Paid already, nothing falls due: a due date is printed or not.
  if (fehlt(inv.faellig) && inv.zahlart !== 'bezahlt') err.push('Fälligkeitsdatum fehlt.');

  if (fehlt(k.name)) err.push('Name des Empfängers fehlt.');
  if (fehlt(k.strasse)) err.push('Straße des Empfängers fehlt.');
  if (fehlt(k.plz)) err.push('PLZ des Empfängers fehlt.');
  if (fehlt(k.ort)) err.push('Ort des Empfängers fehlt.');
  if (fehlt(k.land)) err.push('Land des Empfängers fehlt.');

  const positionen = Array.isArray(inv.positionen) ? inv.positionen : [];
  if (positionen.length === 0) err.push('Mindestens eine Position ist nötig.');
  positionen.forEach((p, i) => {
    const n = i + 1;
    const menge = parseDec(p?.menge);
    const preis = parseDec(p?.preis);
    // Infinite values pass a plain comparison but cannot be calculated.
    if (!Number.isFinite(menge) || menge <= 0) err.push(`Position ${n}: Menge fehlt oder ist nicht größer als 0.`);
    if (!Number.isFinite(preis) || preis < 0) err.push(`Position ${n}: Preis fehlt.`);
    if (String(p?.bezeichnung ?? '').replace(/\*/g, '').trim() === '') err.push(`Position ${n}: Bezeichnung fehlt.`);
  });

  if (fehlt(s.firma)) err.push('Stammdaten: Firmenname fehlt.');
  if (fehlt(s.strasse)) err.push('Stammdaten: Straße fehlt.');
  if (fehlt(s.plz)) err.push('Stammdaten: PLZ fehlt.');
  if (fehlt(s.ort)) err.push('Stammdaten: Ort fehlt.');
  if (fehlt(s.ustid) && fehlt(s.stnr)) err.push('Stammdaten: Steuernummer oder USt-IdNr. ist Pflicht (§ 14 Abs. 4 Nr. 2 UStG).');
  if (brauchtIban(inv) && !ibanOk(s.iban)) err.push('Stammdaten: IBAN ist ungültig.');
  if (inv.zahlart === 'lastschrift') lastschriftRegeln(inv, s, err);

  if ((t === 'inland' || t === 'behoerde' || t === 'privat') && land && land !== 'DE') {
    warn.push('Empfängertyp „Inland“, aber Land ist nicht DE – bitte prüfen.');
  }
  if (t === 'eu' && fall !== 'igl') {
    if (!imAnderenEuLand(land)) err.push('Reverse-Charge EU: Empfänger muss in einem anderen EU-Land sitzen.');
    if (!ustIdOk(k.ustid)) err.push('Reverse-Charge: USt-IdNr. des Empfängers ist Pflicht (§ 14a Abs. 1 UStG).');
    if (fehlt(s.ustid)) err.push('Reverse-Charge: eigene USt-IdNr. ist Pflicht.');
  }
  if (fall === 'igl') {
    if (t !== 'eu' && t !== 'inland') {
      err.push('Innergemeinschaftliche Lieferung: Empfänger muss ein Unternehmen in einem anderen EU-Land sein.');
    }
    if (!imAnderenEuLand(land)) {
      err.push('Innergemeinschaftliche Lieferung: Empfänger muss in einem anderen EU-Land sitzen (Land in der Anschrift).');
    }
    if (!ustIdOk(k.ustid)) err.push('Innergemeinschaftliche Lieferung: USt-IdNr. des Empfängers ist Pflicht (§ 14a Abs. 3 UStG).');
    if (fehlt(s.ustid)) err.push('Innergemeinschaftliche Lieferung: eigene USt-IdNr. ist Pflicht (§ 14a Abs. 3 UStG).');
  }
  if (fall === 'kleinunternehmer') {
    warn.push('Kleinunternehmer (§ 19 UStG): Eine E-Rechnung ist für dich nicht Pflicht (§ 34a UStDV), freiwillig aber zulässig.');
  }
  if (fall === 'steuerfrei' && fehlt(inv.befreiungsgrund)) {
    err.push('Steuerfreier Umsatz: Auf der Rechnung fehlt der Hinweis auf die Steuerbefreiung (§ 14 Abs. 4 Nr. 8 UStG), z. B. „Steuerfrei nach § 4 Nr. 14 UStG“.');
  }
  if (vorausBetrag(inv.vorausbezahlt) > 0 && fehlt(inv.vorausText)) {
    err.push('Schlussrechnung: Angaben zu den bereits gezahlten Abschlägen fehlen (§ 14 Abs. 5 UStG).');
  }
  if (t === 'drittland' && EU.includes(land)) {
    err.push('Drittland: Das Land des Empfängers liegt in der EU – Empfängertyp prüfen.');
  }
  if (t === 'behoerde' && (f === 'xrechnung' || f === 'zugferd') && !LEITWEG_RE.test(text(k.leitwegId))) {
    err.push('Behörde: gültige Leitweg-ID fehlt (z. B. 03-A1234567-12, vom Auftraggeber).');
  }
  if (f === 'xrechnung') {
    if (fehlt(s.kontakt)) err.push('XRechnung: Ein Ansprechpartner (z. B. „Geschäftsführer: …“) muss auf der Rechnung stehen oder unter Einstellungen hinterlegt sein.');
    if (fehlt(s.tel)) err.push('XRechnung: Deine Telefonnummer muss auf der Rechnung stehen (z. B. Fußzeile „Tel.: …“) oder unter Einstellungen hinterlegt sein.');
    if (fehlt(s.email)) err.push('XRechnung: Deine E-Mail-Adresse muss auf der Rechnung stehen (z. B. Fußzeile) oder unter Einstellungen hinterlegt sein.');
    if (fehlt(k.leitwegId) && fehlt(inv.kaeuferreferenz)) err.push('XRechnung: Leitweg-ID bzw. Käuferreferenz ist Pflicht.');
    if (fehlt(k.leitwegId) && fehlt(k.email)) err.push('XRechnung: E-Mail-Adresse des Empfängers ist Pflicht (elektronische Adresse).');
    if (inv.zahlart === 'lastschrift' && !kontoForm(inv.lastschrift?.konto)) err.push(E_XR_KONTO);
  }
  if (typ === '381') {
    if (fehlt(inv.bezugNr)) err.push('Rechnungskorrektur: Nummer der ursprünglichen Rechnung fehlt.');
    if (fehlt(inv.bezugDatum)) err.push('Rechnungskorrektur: Datum der ursprünglichen Rechnung fehlt.');
  }
  if (f === 'pdf' && (t === 'inland' || t === 'behoerde')) {
    // The total is only calculated on data without errors.
    let klein = false;
    if (err.length === 0) {
      try {
        klein = berechne(inv).brutto <= 250;
      } catch {
        klein = false;
      }
    }
    warn.push(klein
      ? 'Kleinbetragsrechnung (bis 250 € brutto): eine PDF ohne XML ist zulässig.'
      : 'Reine PDF an ein inländisches Unternehmen bzw. eine Behörde ist KEINE E-Rechnung. Zulässig nur noch in der Übergangszeit: für Umsätze bis 31.12.2026; im Jahr 2027 nur bei Vorjahresumsatz ≤ 800.000 € und Zustimmung des Empfängers. Behörden verlangen in der Regel eine XRechnung.');
  }
  if (f === 'zugferd' && t === 'behoerde') {
    warn.push('Behörde mit ZUGFeRD: nur verwenden, wenn der Auftraggeber bzw. sein Rechnungsportal ZUGFeRD ausdrücklich annimmt. Sonst XRechnung wählen.');
  }
  if (f === 'xrechnung' && t !== 'behoerde') {
    warn.push('XRechnung an Nicht-Behörde: zulässig, aber nur sinnvoll, wenn der Empfänger reines XML verarbeiten will.');
  }
  return { err, warn };
}
