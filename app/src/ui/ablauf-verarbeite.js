// One invoice from the office document to a checked record: open, recognise with the
// best template and sheet, build, recompute, check, obtain the PDF and compare it with
// the document. Content problems come back as the lists err and warn.
import * as ER from '../core/index.js';
import * as ERP from '../pdftext/index.js';
import * as ENG from '../eng/index.js';
import { api } from './api.js';
import { PRG, programmName } from './programm.js';

export { programmName };
import { fehltIn, ausRechnung } from './stamm.js';
import { findeKunde, kundeSpeichern } from './kunden.js';
import { VORLAGEN, load } from './speicher.js';
import { endung } from './ablauf-paare.js';
import { eurUI } from './ablauf-format.js';
import { keineRechnung } from './ablauf-urteil.js';
import { ERSTELLER } from './bericht.js';
import { statusKarte, zeige, KARTE_HAKEN } from './ablauf-karte.js';

const NUR_PROGRAMM = 'Die Formate .doc, .xls und .rtf liest nur das Programm (Tarvelo.exe). Alternativ in Word, Excel oder LibreOffice als .docx, .xlsx oder .odt speichern.';
const FORMELN_OHNE_WERT = 'Die Excel-Datei enthält Formeln ohne gespeicherte Ergebnisse. Bitte die Datei einmal in Excel öffnen und speichern.';
const TIPP_RUNDEN_OHNE = 'Tipp: Die Beträge werden oft ungerundet weitergerechnet, gedruckt aber gerundet. Dann passen Summe und Steuer nicht mehr exakt zusammen. Abhilfe: die Formeln runden, z. B. =RUNDEN(Menge*Preis;2) und =RUNDEN(Zwischensumme*19%;2).';
const TIPP_RUNDEN = TIPP_RUNDEN_OHNE + ' Das erledigt der Knopf „Korrigierte Kopie mit RUNDEN“ für dich.';

/** What of the seller's own data is missing, and where to put it. */
export function firmenLuecke(fehlt) {
  return (fehlt.length === 1 ? 'In der Rechnung fehlt eine deiner eigenen Firmenangaben: ' : 'In der Rechnung fehlen deine eigenen Firmenangaben: ')
    + fehlt.join(', ') + '. Bitte in die Rechnung schreiben (z. B. in die Fußzeile) oder einmalig unter „Einstellungen“ hinterlegen.';
}

/** An error of our own wording: passed on as it stands. */
const eigen = (text) => Object.assign(new Error(text), { eigen: true });

const ART = { docx: 'Word-Dokument', xlsx: 'Excel-Arbeitsmappe', xlsm: 'Excel-Arbeitsmappe', odt: 'OpenDocument-Text', ods: 'OpenDocument-Tabelle' };

/** A reader's failure in a sentence that says which file and what to do. */
export function oeffnenFehler(name, e) {
  if (e?.eigen) return e.message;
  const art = ART[endung(name)] ?? 'Office-Datei';
  return '„' + name + '“ lässt sich nicht als ' + art + ' öffnen. Grund: ' + fehlerText(e)
    + ' Bitte die Datei im Office-Programm öffnen, neu speichern und erneut hierher ziehen.';
}

/** A PDF that cannot be read: whose it is, why, and what to do. */
export function pdfFehler(a, e) {
  const grund = fehlerText(e).replace(/^PDF:\s*/, '');
  return a.pdfAuto || !a.pdf
    ? 'Die PDF von ' + programmName(a) + ' lässt sich nicht lesen. Grund: ' + grund
      + ' Bitte die Datei erneut hierher ziehen; hilft das nicht, die PDF selbst als PDF/A speichern und dazulegen.'
    : '„' + a.pdf.name + '“ lässt sich nicht als PDF lesen. Grund: ' + grund + ' Bitte die PDF neu als PDF/A speichern und erneut hierher ziehen.';
}

const bytesVon = async (datei) => (datei instanceof Uint8Array ? datei : new Uint8Array(await datei.arrayBuffer()));
const fehlerText = (e) => (e && e.message ? e.message : String(e));

/** Opens an office document into the document model; a failure to read is thrown. */
export async function oeffneDatei(bytes, name) {
  const typ = endung(name);
  if (typ === 'odt') return ENG.oeffneOdt(bytes);
  if (typ === 'doc' || typ === 'xls' || typ === 'rtf') {
    if (!PRG.da) throw eigen(NUR_PROGRAMM);
    let antwort;
    try {
      antwort = await api('api/lesekopie?typ=' + typ, { method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: bytes });
    } catch (e) {
      throw eigen('Lesekopie: ' + fehlerText(e));
    }
    const format = (antwort.headers.get('X-Format') || 'docx').toLowerCase();
    // The reading copy lives only in memory.
    return oeffneDatei(new Uint8Array(await antwort.arrayBuffer()), 'Lesekopie.' + format);
  }
  if (typ === 'xlsx' || typ === 'xlsm' || typ === 'ods') {
    const dok = typ === 'ods' ? await ENG.oeffneOds(bytes) : await ENG.oeffneXlsx(bytes);
    if (dok.blaetter.some((b) => b.ohneWert > 0)) throw eigen(FORMELN_OHNE_WERT);
    return dok;
  }
  return ENG.oeffne(bytes);
}

/** Asks the host to make the PDF of a document; a failure is thrown with the host's text. */
export async function officePdf(datei, typ, blatt) {
  const bytes = await bytesVon(datei);
  let pfad = 'api/pdf?typ=' + encodeURIComponent(typ);
  if (blatt) pfad += '&blatt=' + encodeURIComponent(blatt);
  const antwort = await api(pfad, { method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: bytes });
  const h = (k) => antwort.headers.get(k) || '';
  return {
    pdf: new Uint8Array(await antwort.arrayBuffer()),
    motor: h('X-Motor'),
    motorName: h('X-Motor-Name').replace(/_/g, ' '),
    ersteller: h('X-Ersteller'),
    abweichend: h('X-Layout') === 'abweichend',
  };
}

// Recognition of the current sheet or text: without profile, by the footer's fingerprint, or by trying every template.
// Several templates may share one design (the same footer): the first of them that reads the
// document without errors wins; when none does, the first one's result is reported.
function mitVorlage(dok, stamm, vorlagen) {
  const ohne = ENG.erkenne(dok, stamm, null);
  // the footer is read from the items: a document whose table only a profile finds has no footerText
  const fuss = ohne.f?.footerText ?? (ohne.items ?? []).filter((it) => ENG.imFuss(it)).map((it) => it.text).join('\n');
  const fp = ENG.kompakt(fuss).slice(0, 300);
  let erstes = null;
  if (fp) {
    for (const v of vorlagen) {
      if (!v?.profil?.fingerprint || v.profil.fingerprint !== fp) continue;
      const r = ENG.erkenne(dok, stamm, v.profil);
      if (!r.err.length) return { r, vorlage: v };
      erstes ??= { r, vorlage: v };
    }
  }
  if (!ohne.err.length) return { r: ohne, vorlage: null };
  for (const v of vorlagen) {
    if (!v?.profil || (fp && v.profil.fingerprint === fp)) continue;
    const r = ENG.erkenne(dok, stamm, v.profil);
    if (!r.err.length) return { r, vorlage: v };
  }
  return erstes ?? { r: ohne, vorlage: null };
}

/** Recognises with the best template profile and, for workbooks, the best sheet. */
export function waehleProfil(dok, stamm, vorlagen = VORLAGEN.liste) {
  if (dok.typ === 'xlsx' && dok.blaetter.length > 1) {
    let erstes = null;
    const gute = [];
    for (let i = 0; i < dok.blaetter.length; i++) {
      dok.blatt = i;
      const x = mitVorlage(dok, stamm, vorlagen);
      if (!x.r.err.length) gute.push({ i, x });
      else if (!erstes) erstes = x;
    }
    if (!gute.length) {
      dok.blatt = 0;
      return erstes;
    }
    dok.blatt = gute[0].i;
    // Two sheets that each read as an invoice: which one to convert cannot be told.
    if (gute.length > 1) gute[0].x.r.err.push(ENG.E_BLATT_UNKLAR(gute.map((g) => dok.blaetter[g.i].name)));
    return gute[0].x;
  }
  return mitVorlage(dok, stamm, vorlagen);
}

/** Recipient type the document itself implies, or null for a German firm's address without notes. */
export function typAusDokument(f, land) {
  if (f.leitweg?.value) return 'behoerde';
  if (f.igl || f.reverseCharge) return 'eu';
  // "Herrn", "Frau", "Mr" before the buyer's name without a firm in the block.
  if (f.empfaengerPerson) return 'privat';
  if (f.nichtSteuerbar && !f.kleinunternehmer && !f.befreiungsgrund) return 'drittland';
  if (land && land !== 'DE') return ER.EU.includes(land) ? 'eu' : 'drittland';
  return null;
}

/** The four forms a total may take in PDF text, without white space. */
export function betragsFormen(v) {
  const de = ER.fmtDE(v);
  const en = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(v);
  return [...new Set([de, en, de.replace(/\./g, ''), en.replace(/,/g, '')])];
}

/** Whether the number and the total of the document stand in the PDF's compact text. */
export function pdfVergleich(text, nr, brutto) {
  const t = ERP.kompakt(text);
  if (t.length < 20) return { lesbar: false };
  const nrOk = t.includes(ERP.kompakt(nr));
  const betragOk = betragsFormen(brutto).some((f) => t.includes(f));
  return { lesbar: true, nrOk, betragOk, text: t };
}

// The buyer as the document names it, laid over a stored customer of that name. Nothing is
// stored here: a customer is taken over only once its invoice became an e-invoice.
function kundeBestimmen(a, r) {
  const f = r.f;
  const adr = ENG.zerlegeAdresse(f.adresse ?? []);
  let kunde = findeKunde(adr.name);
  const docTyp = typAusDokument(f, adr.land);
  const leitweg = f.leitweg?.value ?? '';
  const ustid = f.kundeUstid ?? '';
  a.kundeUebernahme = null;
  if (!kunde) {
    const typ = docTyp || 'inland';
    kunde = {
      name: adr.name, zusatz: adr.zusatz, strasse: adr.strasse, plz: adr.plz, ort: adr.ort, land: adr.land,
      empfaengerTyp: typ, format: ER.EMPF[typ].format, leitwegId: leitweg, ustid, email: '',
    };
    if (adr.name) a.kundeUebernahme = { kunde, neu: true };
  } else if (docTyp && kunde.empfaengerTyp !== docTyp) {
    kunde = {
      ...kunde,
      empfaengerTyp: docTyp,
      format: ER.EMPF[docTyp].format || kunde.format,
      leitwegId: leitweg || kunde.leitwegId || '',
      ustid: ustid || kunde.ustid || '',
    };
    a.kundeUebernahme = { kunde, neu: false };
  }
  return { adr, kunde };
}

/** After the e-invoice is stored: the buyer enters the customers (or its stored type is updated). */
export function kundeUebernehmen(a) {
  const u = a?.kundeUebernahme;
  if (!u) return false;
  kundeSpeichern(u.kunde, u.neu ? undefined : u.kunde.name);
  a.kundeUebernahme = null;
  if (u.neu) a.kundeNeu = true;
  return true;
}

/** Reads, recognises, checks and compares one job; gives {err, warn}. */
export async function verarbeite(a, opt = {}) {
  const still = !!opt.still;
  const err = [];
  const warn = [];
  a.err = err;
  a.warn = warn;
  a.pdfOk = null;
  a.layoutHinweis = '';
  a.pdfAuto = false;
  a.pdfU8auto = null;
  a.pdfU8 = null;
  a.zuPdfA = false;
  a.warteAufPdf = false;
  a.motor = a.motorName = a.ersteller = '';
  // A rerun starts afresh: nothing read from the document a job had before may reach its card.
  a.dok = a.stamm = a.r = a.vorlage = a.inv = null;
  a.excel = false;
  if (!a.docx) {
    if (!still) zeige(a, err, warn);
    return { err, warn };
  }
  try {
    if (!still) statusKarte(a, 'Wird gelesen …');
    const name = a.docx.name;
    const bytes = await bytesVon(a.docx);
    let dok;
    try {
      dok = await oeffneDatei(bytes, name);
    } catch (e) {
      throw eigen(oeffnenFehler(name, e));
    }
    a.dok = dok;
    a.excel = dok.typ === 'xlsx';
    if (a.excel && dok.blaetter.length > 1) waehleProfil(dok, ausRechnung(dok));

    const stamm = ausRechnung(dok);
    a.stamm = stamm;
    const { r, vorlage } = waehleProfil(dok, stamm);
    a.r = r;
    a.vorlage = vorlage;
    // A direct debit or an invoice paid already asks for no transfer: no IBAN needed.
    const ohneIban = !!(r.f?.lastschrift || r.f?.bezahlt);
    const fehlt = fehltIn(stamm).filter((x) => !(ohneIban && x === 'IBAN'));
    if (stamm.firmaUnklar) err.push(ENG.firmaUnklarText(stamm.firmaUnklar));
    if (fehlt.length) {
      err.push(firmenLuecke(fehlt));
    }
    if (r.err.length) {
      const kein = keineRechnung(r.err, name, (r.items ?? []).map((it) => it.text).join('\n'));
      err.push(...(kein ? [kein] : r.err));
      warn.push(...r.warn);
      if (!still) zeige(a, err, warn);
      return { err, warn };
    }

    const inv = ENG.zuRechnung(r);
    warn.push(...r.warn);
    a.inv = inv;
    const f = r.f;
    const { adr, kunde } = kundeBestimmen(a, r);
    const typ = kunde.empfaengerTyp || 'inland';
    inv.kunde = {
      name: adr.name, zusatz: adr.zusatz, strasse: adr.strasse, plz: adr.plz, ort: adr.ort,
      land: adr.land !== 'DE' ? adr.land : (kunde.land || 'DE'),
      ustid: kunde.ustid || f.kundeUstid || '',
      leitwegId: f.leitweg?.value || kunde.leitwegId || '',
      email: kunde.email || '',
    };
    const fmt = kunde.format === 'pdf' ? 'zugferd' : kunde.format;
    inv.format = fmt === 'zugferd' || fmt === 'xrechnung' ? fmt : ER.EMPF[typ].format;

    const rechen = ENG.nachrechnen(inv, r, typ);
    err.push(...rechen);
    // The tip names the button only where the card shows it.
    if (a.excel && rechen.length) warn.push(r.rundung?.length && KARTE_HAKEN.korrKopie ? TIPP_RUNDEN : TIPP_RUNDEN_OHNE);

    const v = ER.pruefe(inv, stamm);
    err.push(...v.err);
    warn.push(...v.warn);
    // The creditor id in force (the invoice's, else the settings') travels with the record.
    if (inv.lastschrift) inv.lastschrift.glaeubigerId = ER.glaeubigerVon(inv, stamm);

    const dokText = r.items.map((it) => it.text).join('\n');
    const kompakt = ENG.kompakt(dokText);
    const gedruckt = String(f.iban ?? '').replace(/\s+/g, '').toUpperCase();
    const eigene = String(stamm.iban ?? '').replace(/\s+/g, '').toUpperCase();
    if (gedruckt && gedruckt !== eigene) {
      err.push('IBAN in der Rechnung (' + ER.ibanFmt(gedruckt) + ') weicht von deinen Firmendaten ab (' + ER.ibanFmt(eigene)
        + '). Das XML muss zur gedruckten Bankverbindung passen.');
    }
    if (!gedruckt && ER.brauchtIban(inv)) warn.push('Keine IBAN in der Rechnung gefunden. Ins XML kommt die IBAN aus deinen Firmendaten.');
    const steht = (x) => !!x && kompakt.includes(ENG.kompakt(x));
    if (String(stamm.ustid ?? '').trim() && String(stamm.stnr ?? '').trim() && !steht(stamm.ustid) && !steht(stamm.stnr)) {
      warn.push('Weder deine USt-IdNr. noch deine Steuernummer stehen auf der Rechnung (Pflichtangabe nach § 14 Abs. 4 Nr. 2 UStG).');
    }
    if (typ === 'eu' && !f.reverseCharge && !f.igl) {
      err.push('Reverse-Charge: Auf der Rechnung fehlt der Pflichthinweis „Steuerschuldnerschaft des Leistungsempfängers“ (§ 14a Abs. 5 UStG).');
    }
    if (typ === 'eu' && inv.kunde.ustid && !steht(inv.kunde.ustid)) {
      err.push(f.igl
        ? 'Innergemeinschaftliche Lieferung: Die USt-IdNr. des Kunden muss auf der Rechnung stehen (§ 14a Abs. 3 UStG).'
        : 'Reverse-Charge: Die USt-IdNr. des Kunden muss auf der Rechnung stehen (§ 14a Abs. 1 UStG).');
    }
    if (typ === 'drittland' && !f.nichtSteuerbar) warn.push('Empfehlung: Hinweis „Nicht im Inland steuerbare Leistung“ auf die Rechnung schreiben.');
    const buch = load('buch', []);
    // A .docx the new-invoice form made ("DOCX erstellt – PDF fehlt") is no e-invoice yet.
    const alt = Array.isArray(buch) ? buch.find((e) => e && e.nr === inv.nr && /fertig|erstellt|vermerkt/.test(String(e.status ?? '')) && !/^DOCX/.test(String(e.status ?? ''))) : null;
    if (alt) {
      warn.push('Die Rechnungsnummer ' + inv.nr + ' wurde schon umgewandelt (' + alt.status + '). Nur erneut erzeugen, wenn die alte Fassung nicht versendet wurde.');
    }

    // The PDF made by the host through the installed office program.
    if (!opt.vorschau && !a.pdf && PRG.da && !err.length && PRG.kann(name)) {
      if (!still) statusKarte(a, programmName(a) + ' erstellt im Hintergrund die PDF … (das dauert einige Sekunden)', inv.nr);
      try {
        const blatt = a.excel ? dok.blaetter[dok.blatt ?? 0]?.name : '';
        // Several sheets: the office program gets a copy with only the invoice sheet visible.
        const typ = endung(name);
        const nurRechnung = a.excel && dok.blaetter.length > 1 && typ !== 'xls';
        const p = await officePdf(nurRechnung ? await ENG.nurBlatt(bytes, typ, blatt) : bytes, typ, blatt);
        Object.assign(a, { pdfAuto: true, pdfU8auto: p.pdf, motor: p.motor, motorName: p.motorName, ersteller: p.ersteller });
        if (p.abweichend) {
          const suite = ERSTELLER[p.ersteller];
          a.layoutHinweis = 'Die Rechnung wurde mit ' + (suite || 'einem anderen Programm') + ' erstellt, die PDF hat aber '
            + p.motorName + ' erzeugt, weil ' + (suite || 'es') + ' auf diesem Rechner nicht installiert ist. Layout bitte prüfen (Schriften, Zeilenumbrüche, Seitenumbruch).';
          warn.push(a.layoutHinweis);
        }
        // An .xls cannot be rewritten here: LibreOffice would print every sheet.
        if (a.excel && dok.blaetter.length > 1 && typ === 'xls' && (p.motor === 'lo' || p.motor === 'aoo')) {
          err.push('Die Arbeitsmappe hat ' + dok.blaetter.length + ' sichtbare Blätter. ' + p.motorName
            + ' würde alle Blätter in die PDF übernehmen. Bitte das Rechnungsblatt allein in einer Datei speichern'
            + (PRG.excel ? '' : ' oder die anderen Blätter ausblenden') + '.');
        }
      } catch (e) {
        err.push('PDF über ' + programmName(a) + ': ' + fehlerText(e));
      }
    }

    // The PDF check: the host's PDF, else the dropped one.
    if (!a.pdfU8auto && !a.pdf) {
      if (!err.length) a.warteAufPdf = true;
    } else {
      try {
        const pdf = a.pdfU8auto ?? await bytesVon(a.pdf);
        const info = await ER.pdfInfo(pdf);
        if (info.part == null) {
          if (a.pdfAuto) a.zuPdfA = true;
          else err.push('Die PDF ist keine PDF/A. In ' + programmName(a) + ' beim Speichern als PDF unter „Optionen“ den Haken „PDF/A-kompatibel“ setzen.');
        }
        if (info.hasAF || info.hasEmb) err.push('Die PDF enthält schon Anhänge. Bitte die frisch gespeicherte PDF verwenden.');
        const brutto = f.brutto?.b?.v ?? ER.berechne(inv).brutto;
        const vgl = pdfVergleich(await ERP.pdfText(pdf), inv.nr, brutto);
        if (!vgl.lesbar) {
          a.pdfOk = 'unbekannt';
          warn.push('Aus der PDF ließ sich kein Text lesen. Bitte selbst sicherstellen, dass sie zu dieser DOCX gehört.');
        } else if (!vgl.nrOk || !vgl.betragOk) {
          err.push('Die PDF passt nicht zur Rechnungsdatei: ' + (vgl.nrOk ? '' : 'Rechnungsnummer ' + inv.nr)
            + (!vgl.nrOk && !vgl.betragOk ? ' und ' : '') + (vgl.betragOk ? '' : 'Gesamtbetrag ' + eurUI(brutto)) + ' nicht in der PDF gefunden.');
        } else a.pdfOk = true;
        if (a.pdfAuto && vgl.lesbar && f.datum?.value) {
          const datum = ERP.kompakt(f.datum.value);
          if (datum && !vgl.text.includes(datum)) {
            err.push('Das Rechnungsdatum „' + f.datum.value + '“ steht nicht in der von ' + programmName(a) + ' erzeugten PDF. Vermutlich berechnet '
              + (a.excel ? 'eine Formel wie HEUTE()' : 'ein Datumsfeld') + ' das Datum beim Öffnen neu (' + programmName(a)
              + '). Bitte das Datum in der Rechnung fest eintragen.');
          }
        }
        a.pdfU8 = pdf;
      } catch (e) {
        err.push(pdfFehler(a, e));
      }
    }
  } catch (e) {
    err.push(fehlerText(e));
  }
  // Each message once per card, in the order it first came.
  einmal(err);
  einmal(warn);
  if (!still) zeige(a, err, warn);
  return { err, warn };
}

function einmal(liste) {
  const ohne = [...new Set(liste)];
  liste.splice(0, liste.length, ...ohne);
}
