// The tab "Neue Rechnung": a form checked while typing; "Rechnung (DOCX) erzeugen" fills
// the chosen Word template, stores the .docx (INPUT in program mode) and books it. The
// e-invoice is then made by the normal conversion of that file.
import * as ER from '../core/index.js';
import * as ENG from '../eng/index.js';
import { T, LANG } from '../i18n/index.js';
import { $, esc } from './basis.js';
import { frage } from './dialog.js';
import { load, save, VORLAGEN } from './speicher.js';
import { findeKunde, kundeSpeichern, laenderListe } from './kunden.js';
import { stammLaden, stammFehlt } from './stamm.js';
import { PRG } from './programm.js';
import { speichere, ablageHtml, ordnerErlaubnis, buchEintrag, NOTIZEN } from './ablauf-speichern.js';
import { dateiName, kurz } from './dateiname.js';
import { eurUI } from './ablauf-format.js';
import { HAKEN } from './haken.js';
import { beiEinspielen } from './sicherung.js';
import { leer, neuePosition, zielFaellig, meldungsOrt, zahlText, erstellStatus, zahlProblem } from './formular-regeln.js';

const FELDER = ['typ', 'nr', 'datum', 'faellig', 'von', 'bis', 'kdnr', 'bestellnr', 'bezugNr', 'bezugDatum', 'hinweise', 'empfaengerTyp', 'format', 'vorlage', 'steuerfall', 'befreiungsgrund'];
const KUNDE_FELDER = ['name', 'zusatz', 'strasse', 'plz', 'ort', 'land', 'ustid', 'leitwegId', 'email'];
const DOCX_TYP = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';
const FEHLT_NAME = { firma: 'Firmenname', strasse: 'Straße', plz: 'PLZ', ort: 'Ort', iban: 'IBAN', 'stnr/ustid': 'USt-IdNr. oder Steuernummer' };

let POS = [neuePosition()];
// the template the stored form state names, chosen again once the template list is drawn
let gewuenscht = '';
// The stored state is read once at start; until then no check may store the still empty form over it.
let geladen = false;
const wert = (id) => $(id)?.value ?? '';
const setze = (id, v) => { const el = $(id); if (el) el.value = v ?? ''; };
const wordVorlagen = () => VORLAGEN.liste.filter((v) => v && v.tpl);
const gewaehlt = () => wordVorlagen().find((v) => v.id === wert('e_vorlage')) ?? wordVorlagen()[0] ?? null;
// The rates a position may take: by recipient type and tax case.
function saetze() {
  const fall = wert('e_steuerfall');
  if ((ER.EMPF[wert('e_empfaengerTyp')]?.cat ?? 'S') !== 'S' || fall === 'kleinunternehmer' || fall === 'igl') return [0];
  return fall === 'steuerfrei' ? [19, 7, 0] : [19, 7];
}

/** Reads the form into an invoice record with `kunde`. */
export function getForm() {
  const inv = {};
  for (const f of FELDER) inv[f] = wert('e_' + f);
  const k = {};
  for (const f of KUNDE_FELDER) k[f] = String(wert('e_k_' + f)).trim();
  k.leitwegId = k.leitwegId.toUpperCase();
  k.ustid = k.ustid.replace(/\s+/g, '').toUpperCase();
  k.land = k.land || 'DE';
  inv.kunde = k;
  inv.steuerfall = inv.steuerfall || null;
  const erlaubt = saetze();
  inv.positionen = POS.map((p) => ({ ...p, ust: erlaubt.includes(Number(p.ust)) ? Number(p.ust) : erlaubt[0] }));
  const prozent = ER.parseDec(wert('e_skontoProzent')), tage = ER.parseDec(wert('e_skontoTage'));
  inv.skonto = prozent > 0 && Number.isInteger(tage) && tage > 0 ? [{ prozent, tage }] : [];
  inv.skontoText = { prozent: wert('e_skontoProzent'), tage: wert('e_skontoTage') };
  return inv;
}

/** Writes an invoice record into the form and redraws positions, visibility and check. */
export function setForm(inv) {
  for (const f of FELDER) if (f !== 'vorlage') setze('e_' + f, inv[f] ?? '');
  if (inv.vorlage) { gewuenscht = inv.vorlage; setze('e_vorlage', inv.vorlage); }
  if (!wert('e_empfaengerTyp')) setze('e_empfaengerTyp', 'inland');
  if (!wert('e_format')) setze('e_format', 'zugferd');
  const k = inv.kunde ?? {};
  for (const f of KUNDE_FELDER) setze('e_k_' + f, f === 'land' ? k.land || 'DE' : k[f] ?? '');
  setze('e_skontoProzent', inv.skontoText?.prozent ?? (inv.skonto?.[0]?.prozent ?? ''));
  setze('e_skontoTage', inv.skontoText?.tage ?? (inv.skonto?.[0]?.tage ?? ''));
  POS = (inv.positionen ?? []).map((p) => ({ ...neuePosition(), ...p }));
  if (!POS.length) POS = [neuePosition()];
  renderPos();
  sichtbar();
  pruefLive();
}

/** One row per position; every input stores into the position and runs the check. */
export function renderPos() {
  const ziel = $('posListe');
  if (!ziel) return;
  const erlaubt = saetze();
  const opt = (w, t, an) => '<option value="' + esc(w) + '"' + (an ? ' selected' : '') + '>' + esc(t) + '</option>';
  ziel.innerHTML = '<table><thead><tr><th>Menge</th><th>Einheit</th><th>Bezeichnung</th><th class="num">Preis/Einheit €</th><th>USt</th><th class="num">Netto</th><th></th></tr></thead><tbody>'
    + POS.map((p, i) => {
      const zeilen = Math.max(2, String(p.bezeichnung ?? '').split('\n').length);
      const einheiten = [...new Set([...ER.UNITS.map((u) => u.label), p.einheit].filter(Boolean))];
      return '<tr class="posZeile" data-zeile="' + i + '">'
        + '<td><input type="text" inputmode="decimal" aria-label="Menge" data-p="' + i + '" data-f="menge" value="' + esc(p.menge) + '" size="6"></td>'
        + '<td><select aria-label="Einheit" data-notr data-p="' + i + '" data-f="einheit">' + einheiten.map((u) => opt(u, u, u === p.einheit)).join('') + '</select></td>'
        + '<td><textarea aria-label="Bezeichnung" data-p="' + i + '" data-f="bezeichnung" rows="' + zeilen + '">' + esc(p.bezeichnung) + '</textarea></td>'
        + '<td><input type="text" inputmode="decimal" aria-label="Preis/Einheit €" class="num" data-p="' + i + '" data-f="preis" value="' + esc(p.preis) + '" size="8"></td>'
        + '<td><select aria-label="USt" data-notr data-p="' + i + '" data-f="ust"' + (erlaubt.length === 1 ? ' disabled' : '') + '>'
          + erlaubt.map((r) => opt(String(r), r + ' %', r === (erlaubt.includes(Number(p.ust)) ? Number(p.ust) : erlaubt[0]))).join('') + '</select></td>'
        + '<td class="num nw" data-notr data-netto="' + i + '">–</td>'
        + '<td><button type="button" class="btn sec small" data-pweg="' + i + '" title="Position entfernen">✕</button></td></tr>'
        + '<tr data-pmeldung="' + i + '" hidden><td colspan="7" class="feldMeldung"></td></tr>';
    }).join('') + '</tbody></table>';
  for (const el of ziel.querySelectorAll('[data-p]')) {
    el.addEventListener('input', () => {
      const p = POS[Number(el.dataset.p)];
      p[el.dataset.f] = el.dataset.f === 'ust' ? Number(el.value) : el.value;
      if (el.tagName === 'TEXTAREA') el.rows = Math.max(2, el.value.split('\n').length);
      pruefLive();
    });
  }
  for (const b of ziel.querySelectorAll('[data-pweg]')) {
    b.addEventListener('click', () => {
      POS.splice(Number(b.dataset.pweg), 1);
      if (!POS.length) POS.push(neuePosition());
      renderPos();
      pruefLive();
    });
  }
}

/** Which fields are shown, and the due date a template's payment term imposes. */
export function sichtbar() {
  const typ = wert('e_empfaengerTyp');
  for (const el of document.querySelectorAll('#formularBox [data-feld="ustid"]')) el.hidden = typ === 'privat' || typ === 'behoerde';
  for (const el of document.querySelectorAll('#formularBox [data-feld="leitweg"]')) el.hidden = typ !== 'behoerde';
  for (const el of document.querySelectorAll('#formularBox [data-feld="bezug"]')) el.hidden = wert('e_typ') !== '381';
  for (const el of document.querySelectorAll('#formularBox [data-feld="befreiung"]')) el.hidden = wert('e_steuerfall') !== 'steuerfrei';
  const ziel = zielFaellig(gewaehlt()?.profil, wert('e_datum'));
  const f = $('e_faellig');
  const h = $('faelligHinweis');
  if (f) f.disabled = !!ziel;
  if (ziel) {
    setze('e_faellig', ziel.faellig);
    if (h) { h.hidden = false; h.textContent = T('Die Vorlage nennt ein Zahlungsziel von {0} Tagen. Die Fälligkeit wird daraus berechnet.', ziel.tage); }
  } else if (h) h.hidden = true;
}

function zeigeMeldungen(err, warn) {
  for (const el of document.querySelectorAll('#formularBox .feldMeldung[data-zu]')) el.remove();
  for (const tr of document.querySelectorAll('#posListe [data-pmeldung]')) { tr.hidden = true; tr.firstElementChild.textContent = ''; }
  const beiFeld = (text, art) => {
    const ort = meldungsOrt(text);
    if (!ort) return;
    const t = (art === 'err' ? '✕ ' : '! ') + text;
    if (ort.startsWith('pos:')) {
      const tr = document.querySelector('#posListe [data-pmeldung="' + ort.slice(4) + '"]');
      if (tr) { tr.hidden = false; tr.firstElementChild.textContent = (tr.firstElementChild.textContent ? tr.firstElementChild.textContent + ' ' : '') + t; }
      return;
    }
    const el = $(ort);
    if (!el || el.closest('[hidden]')) return;
    const m = document.createElement('div');
    m.className = 'feldMeldung';
    m.dataset.zu = ort;
    m.textContent = t;
    el.insertAdjacentElement('afterend', m);
    el.setAttribute('aria-invalid', art === 'err' ? 'true' : 'false');
  };
  for (const el of document.querySelectorAll('#formularBox [aria-invalid]')) el.removeAttribute('aria-invalid');
  for (const e of err) beiFeld(e, 'err');
  for (const w of warn) beiFeld(w, 'warn');
}

/** Stores the form state, shows the figures and the check; the create button waits for a clean check. */
export function pruefLive() {
  if (!geladen || !$('e_nr')) return { err: [], warn: [] };
  const inv = getForm();
  save('entwurf', inv);
  let c = null;
  try { c = ER.berechne(inv); } catch { c = null; }
  POS.forEach((p, i) => {
    const z = document.querySelector('[data-netto="' + i + '"]');
    const l = c?.lines?.[i];
    if (z) z.textContent = l && Number.isFinite(l.netto) ? eurUI(l.netto) : '–';
  });
  const summen = $('summenBox');
  if (summen) {
    summen.innerHTML = c && Number.isFinite(c.brutto)
      ? '<table class="summenTab"><tr><td>Nettobetrag</td><td class="num">' + esc(eurUI(c.netto)) + '</td></tr>'
        + c.steuer.map((g) => '<tr><td>MwSt. ' + esc(String(g.rate).replace('.', ',')) + ' %</td><td class="num">' + esc(eurUI(g.betrag)) + '</td></tr>').join('')
        + '<tr><td><b>Gesamtbetrag</b></td><td class="num"><b>' + esc(eurUI(c.brutto)) + '</b></td></tr></table>'
      : '';
  }
  const v = ER.pruefe(inv, stammLaden());
  const fehlt = stammFehlt();
  // missing master data are named once, in the first message; the check's own lines for them would repeat it
  const doppelt = (e) => fehlt.length && (/^Stammdaten: .* fehlt\.$/.test(e) || /^Stammdaten: Steuernummer oder USt-IdNr/.test(e)
    || (fehlt.includes('iban') && e === 'Stammdaten: IBAN ist ungültig.'));
  const err = v.err.filter((e) => !doppelt(e));
  POS.forEach((p, i) => {
    for (const [feld, name] of [['menge', 'Menge'], ['preis', 'Preis']]) {
      const problem = zahlProblem(name, p[feld]);
      if (problem) err.push('Position ' + (i + 1) + ': ' + problem);
    }
  });
  const warn = [...v.warn];
  if (fehlt.length) err.unshift('Firmendaten unvollständig (Einstellungen): ' + fehlt.map((f) => FEHLT_NAME[f] ?? f).join(', '));
  const buch = load('buch', []);
  if (inv.nr && Array.isArray(buch) && buch.some((e) => e && e.nr === inv.nr)) warn.push('Die Rechnungsnummer ' + inv.nr + ' steht schon im Ausgangsbuch.');
  zeigeMeldungen(err, warn);
  const box = $('pruefBox');
  if (box) {
    box.innerHTML = err.map((e) => '<div class="msg err">' + esc('✕ ' + e) + '</div>').join('')
      + warn.map((w) => '<div class="msg warn">' + esc('! ' + w) + '</div>').join('')
      + (err.length ? '' : '<div class="msg ok">' + esc('✓ Pflichtangaben vollständig.') + '</div>');
  }
  const knopf = $('erzeugen');
  if (knopf) knopf.disabled = err.length > 0;
  return { err, warn, inv, c };
}

function kundeUebernehmen(name) {
  const k = findeKunde(name);
  if (!k) return;
  for (const f of KUNDE_FELDER) setze('e_k_' + f, f === 'land' ? k.land || 'DE' : k[f] ?? '');
  const typ = ER.EMPF[k.empfaengerTyp] ? k.empfaengerTyp : 'inland';
  setze('e_empfaengerTyp', typ);
  setze('e_format', k.format === 'zugferd' || k.format === 'xrechnung' ? k.format : k.format === 'pdf' ? 'zugferd' : ER.EMPF[typ].format);
  renderPos();
}

/** Fills the chosen template, stores the .docx and books it. */
export async function erzeugeDocx() {
  const erg = $('erzeugenErg');
  const zeigen = (html) => { if (erg) erg.innerHTML = html; };
  const knopf = $('erzeugen');
  if (knopf?.disabled) return false;
  if (knopf) knopf.disabled = true;
  try {
    if (!PRG.da) await ordnerErlaubnis();
    const inv = getForm();
    const v = gewaehlt();
    if (!v) return false;
    const buch = load('buch', []);
    if (Array.isArray(buch) && buch.some((e) => e && e.nr === inv.nr)) {
      if (!await frage(T('Die Rechnungsnummer {0} steht schon im Ausgangsbuch. Nur fortfahren, wenn diese Rechnung noch nicht versendet wurde.', inv.nr))) return false;
    }
    inv.zahltextPlain = zahlText(inv.faellig);
    const stamm = stammLaden();
    const bytes = await ENG.befuelle(v.tpl, v.profil, inv, stamm);
    const c = ER.berechne(inv);
    NOTIZEN.length = 0;
    const name = dateiName(inv.nr) + '_' + kurz(inv.kunde.name) + '.docx';
    if (!await speichere(name, bytes, DOCX_TYP)) { zeigen(ablageHtml()); return false; }
    let xml = null;
    if (!PRG.da && inv.format === 'xrechnung') {
      // the "**" marks are for the document; the XML gets the plain description
      xml = ER.ciiXml({ ...inv, positionen: inv.positionen.map((p) => ({ ...p, bezeichnung: String(p.bezeichnung ?? '').replace(/\*\*/g, '') })) }, stamm);
      await speichere(dateiName(inv.nr) + '_XRechnung.xml', xml, 'application/xml');
    }
    kundeSpeichern({ ...inv.kunde, empfaengerTyp: inv.empfaengerTyp, format: inv.format });
    buchEintrag(inv, c, erstellStatus(PRG.da, inv.format), xml);
    zeigen(ablageHtml() + '<div class="msg info">' + naechsterSchritt(inv.format) + '</div>');
    pruefLive();
    return true;
  } catch (e) {
    zeigen('<div class="msg err">' + esc('✕ ' + (e && e.message ? e.message : String(e))) + '</div>');
    return false;
  } finally {
    if (knopf && !$('pruefBox')?.querySelector('.msg.err')) knopf.disabled = false;
  }
}

// The next step after creating; built in the interface's language (the pieces stand in another order in English).
function naechsterSchritt(format) {
  const link = (t) => '<a href="#" data-go="umwandeln">' + esc(t) + '</a>';
  const en = LANG === 'en';
  let h;
  if (PRG.da) {
    h = en ? esc('The invoice is now in the ') + '<b>INPUT</b>' + esc(' folder. Check it in Word, adjust it if necessary and close it. Then press ')
        + '<b>START</b>' + esc(' under ') + link('Convert') + '.'
      : esc('Die Rechnung liegt jetzt im Ordner ') + '<b>INPUT</b>' + esc('. In Word prüfen, ggf. anpassen und schließen. Danach unter ')
        + link('Umwandeln') + esc(' auf ') + '<b>START</b>' + esc(' drücken.');
  } else if (format === 'zugferd') {
    h = en ? esc('Next: open the DOCX in Word, change nothing more, save it as ') + '<b>PDF/A</b>' + esc('. Then drop the DOCX and the PDF into ') + link('Convert') + '.'
      : esc('Weiter: DOCX in Word öffnen, nichts mehr ändern, als ') + '<b>PDF/A</b>' + esc(' speichern. Dann DOCX und PDF unter ') + link('Umwandeln') + esc(' hineinziehen.');
  } else if (format === 'xrechnung') {
    h = esc(en ? 'The XML is the invoice. From the DOCX you can make a PDF in Word as a reading copy.' : 'Das XML ist die Rechnung. Aus der DOCX kannst du in Word eine PDF als Lesekopie machen.');
  } else h = esc(en ? 'Save as PDF in Word and send it.' : 'In Word als PDF speichern und versenden.');
  return '<span data-notr>' + h + '</span>';
}

/** Template choice; without a Word template the card "Noch keine Vorlage" stands instead of the form. */
export function renderErstellen() {
  const liste = wordVorlagen();
  const box = $('formularBox');
  const keine = $('keineVorlage');
  if (box) box.hidden = !liste.length;
  if (keine) keine.hidden = liste.length > 0;
  const wahl = $('e_vorlage');
  if (!wahl) return;
  const alt = wahl.value || gewuenscht;
  wahl.innerHTML = liste.map((v) => '<option value="' + esc(v.id) + '">' + esc(v.name) + '</option>').join('');
  const standard = liste.find((v) => v.standard);
  wahl.value = liste.some((v) => v.id === alt) ? alt : standard?.id ?? liste[0]?.id ?? '';
  if (liste.length) { sichtbar(); pruefLive(); }
}

function verdrahten() {
  const typ = $('e_empfaengerTyp');
  if (!typ || typ.dataset.verdrahtet) return;
  typ.dataset.verdrahtet = '1';
  typ.innerHTML = Object.entries(ER.EMPF).map(([k, e]) => '<option value="' + esc(k) + '">' + esc(e.label) + '</option>').join('');
  $('e_k_land').innerHTML = laenderListe().map(([c, n]) => '<option value="' + esc(c) + '">' + esc(n + ' (' + c + ')') + '</option>').join('');
  const felder = [...FELDER.map((f) => 'e_' + f), ...KUNDE_FELDER.map((f) => 'e_k_' + f), 'e_skontoProzent', 'e_skontoTage'];
  for (const id of felder) {
    const el = $(id);
    if (!el) continue;
    el.addEventListener(el.tagName === 'SELECT' ? 'change' : 'input', () => {
      if (id === 'e_empfaengerTyp') { setze('e_format', ER.EMPF[el.value]?.format ?? 'zugferd'); renderPos(); }
      if (id === 'e_steuerfall') renderPos();
      sichtbar();
      pruefLive();
    });
  }
  $('f_kunde')?.addEventListener('change', () => { kundeUebernehmen(wert('f_kunde')); sichtbar(); pruefLive(); });
  $('posNeu')?.addEventListener('click', () => { POS.push(neuePosition()); renderPos(); pruefLive(); });
  $('erzeugen')?.addEventListener('click', () => { erzeugeDocx(); });
  $('formLeeren')?.addEventListener('click', async () => {
    if (await frage(T('Formular leeren?'))) { setForm(leer(load('buch', []))); renderErstellen(); }
  });
}

/** Start: the stored form state when it has positions, else the empty form. */
function formularStart() {
  verdrahten();
  geladen = true;
  const entwurf = load('entwurf', null);
  setForm(entwurf && Array.isArray(entwurf.positionen) && entwurf.positionen.length ? entwurf : leer(load('buch', [])));
  renderErstellen();
}

if (typeof document !== 'undefined') {
  HAKEN.formular.push(formularStart);
  beiEinspielen(() => { renderErstellen(); });
}

