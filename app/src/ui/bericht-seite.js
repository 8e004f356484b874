// The check reports as files: a stand-alone HTML page per invoice and per batch run,
// built in German and translated as a whole when the interface speaks English.
import { LANG, trHtml, tr } from '../i18n/index.js';
import { sum2 } from '../core/index.js';
import { esc, VER, PRODUKT, HERSTELLER_ZEILE, LOGO_VANDREL } from './basis.js';
import { farben, designLaden } from './design.js';
import { zustimmungsVermerk } from './zustimmung.js';
import { eurUI } from './ablauf-format.js';
import { original } from './dateiname.js';
import { pruefbericht, posTabelle, ERSTELLER } from './bericht.js';

/** The maker's line and web address in the report footer. */
export const HERSTELLER_BERICHT = HERSTELLER_ZEILE + ', Nutzung auf eigene Gefahr';
export const HERSTELLER_WEB = 'www.vandrel.de';

const zeit = (d) => {
  const t = d instanceof Date ? d : new Date(d);
  return Number.isNaN(t.getTime()) ? String(d ?? '') : t.toLocaleString('de-DE', { dateStyle: 'medium', timeStyle: 'medium' });
};
const zwei = (n) => String(n).padStart(2, '0');

/** "Prüflauf 2026-12-12 10-58-30.html" for a run started at `start`. */
export function laufName(start) {
  const d = start instanceof Date ? start : new Date(start);
  return 'Prüflauf ' + d.getFullYear() + '-' + zwei(d.getMonth() + 1) + '-' + zwei(d.getDate()) + ' '
    + zwei(d.getHours()) + '-' + zwei(d.getMinutes()) + '-' + zwei(d.getSeconds()) + '.html';
}

/** The invoice report's file name beside the results: stem + " - Prüfbericht.html". */
export const berichtName = (dokName) => original(dokName) + ' - Prüfbericht.html';

function stil(f) {
  return ':root{--acc:' + f.acc + ';--acc-d:' + f.accD + ';--acc-l:' + f.accL
    + ';--ok:#2f7d4f;--warn:#8a5700;--err:#b3261e;--line:#dfe3e8;--mut:#6b7178;--bg:#f7f8fa;--ink:#24282d}'
    + '*{box-sizing:border-box}body{margin:0;background:var(--bg);color:var(--ink);font:14px/1.5 "Segoe UI",Arial,sans-serif}'
    + '.seite{max-width:960px;margin:0 auto;padding:24px}'
    + 'header{display:flex;align-items:center;gap:14px;border-bottom:3px solid var(--acc);padding-bottom:12px;margin-bottom:18px}'
    + 'header img{height:46px}header h1{font-size:20px;color:var(--acc-d);margin:0}header .meta{font-size:12px;color:var(--mut)}'
    + '.card{background:#fff;border:1px solid var(--line);border-radius:6px;padding:14px 16px;margin:0 0 14px}'
    + '.card h2{font-size:16px;margin:0 0 10px}.card.bericht{border:2px solid var(--ok)}.card.warnRand{border:2px solid var(--warn)}'
    + '.okT{color:var(--ok)}.nw{white-space:nowrap}.warnT{color:var(--warn)}.errT{color:var(--err)}.mut{color:var(--mut)}'
    + '.grid{display:grid;grid-template-columns:repeat(4,1fr);gap:10px 14px;margin-bottom:10px}'
    + '.lbl{font-size:11px;text-transform:uppercase;letter-spacing:.04em;color:var(--mut)}'
    + '@media (max-width:700px){.grid{grid-template-columns:repeat(2,1fr)}}'
    + 'ul{padding-left:18px}ul.punkte{list-style:none;padding-left:0}ul.punkte li{margin:3px 0}'
    + '.msg{border-radius:6px;padding:7px 11px;margin:6px 0;border:1px solid}.msg.err{background:#fdecea;border-color:#f3b8b3}'
    + '.msg.warn{background:#fff4e0;border-color:#f0cf92}.msg.ok{background:#e8f5ec;border-color:#a9d8b8}'
    + 'table{border-collapse:collapse;width:100%;font-size:13px}td,th{border-bottom:1px solid var(--line);padding:4px 6px;text-align:left;vertical-align:top}'
    + 'th{color:var(--mut);font-weight:600}.num{text-align:right;font-variant-numeric:tabular-nums}.hint{font-size:12px;color:var(--mut)}'
    + 'footer{margin-top:20px;border-top:1px solid var(--line);padding-top:8px;font-size:11px;color:var(--mut)}'
    + '@media print{body{background:#fff}.seite{padding:0}.card{break-inside:avoid;page-break-inside:avoid}}';
}

/** A complete, self-contained report document; English when the interface speaks English. */
export function berichtSeite(titel, inhalt, jetzt = new Date()) {
  const d = designLaden();
  const f = farben(d.farbe);
  const logo = typeof d.logo === 'string' && d.logo.startsWith('data:image/') ? d.logo : LOGO_VANDREL;
  const name = String(d.name ?? '').trim();
  const vermerk = zustimmungsVermerk();
  const html = '<!DOCTYPE html>\n<html lang="de"><head><meta charset="utf-8">'
    + '<meta name="viewport" content="width=device-width, initial-scale=1">'
    + '<title>' + esc(titel) + '</title><style>' + stil(f) + '</style></head><body><div class="seite">'
    + '<header><img src="' + esc(logo) + '" alt="Logo"><div><h1>' + esc(titel) + '</h1><div class="meta">'
    + (name ? '<span data-notr>' + esc(name) + '</span>' : esc(PRODUKT)) + esc(' · erstellt am ' + zeit(jetzt) + ' · Version ' + VER)
    + '</div></div></header>' + inhalt
    + '<footer><div>' + esc(HERSTELLER_BERICHT + ' · ' + HERSTELLER_WEB) + '</div>'
    + (vermerk ? '<div>' + esc(vermerk) + '</div>' : '')
    + '<div>' + esc('Erstellt mit dem Tarvelo, vollständig auf diesem Rechner (ohne Internet). Der Bericht dokumentiert die automatische Prüfung; er ersetzt keine Steuerberatung. Die E-Rechnung unverändert versenden und 8 Jahre archivieren (GoBD).')
    + '</div></footer></div></body></html>';
  return LANG === 'en' ? trHtml(html) : html;
}

const dateiName = (e) => e.e?.f?.name ?? e.a?.docx?.name ?? '';

/** List items of the files a batch invoice left in OUTPUT. */
export function dateiListe(e) {
  const li = [];
  const dateien = e.erg?.bericht?.dateien?.length ? e.erg.bericht.dateien : (e.erg?.dateien ?? []);
  for (const d of dateien) li.push('<li><span data-notr>' + esc('OUTPUT\\' + d.name) + '</span> – ' + esc(d.txt) + '</li>');
  for (const n of e.verschoben ?? []) li.push('<li><span data-notr>' + esc('OUTPUT\\Originale\\' + n) + '</span> – ' + esc('Original, aus INPUT verschoben') + '</li>');
  if (e.berichtDatei) li.push('<li><span data-notr>' + esc('OUTPUT\\Prüfberichte\\' + e.berichtDatei) + '</span> – ' + esc('dieser Prüfbericht') + '</li>');
  return li.join('');
}

/** Warnings (without the layout hint, which the summary shows) and problems of a run entry. */
export function meldungenHtml(e) {
  const layout = e.a?.layoutHinweis;
  const w = (e.warn ?? []).filter((x) => x !== layout).map((x) => '<div class="msg warn">' + esc('! ' + x) + '</div>');
  const p = (e.ok ? e.probleme ?? [] : e.grund ?? []).map((x) => '<div class="msg err">' + esc('✕ ' + x) + '</div>');
  return w.join('') + p.join('');
}

const XR_NOTIZ = 'Diese ZUGFeRD-PDF versenden und unverändert archivieren. Die XML-Datei daneben ist dieselbe Rechnung als XRechnung: nur verwenden, wenn der Empfänger ausdrücklich eine XRechnung verlangt, und nie beide Dateien schicken.';

/** The note beside an additional XRechnung, with the link to switch it off. */
export const xrNotizHtml = () => '<div class="msg info">' + esc(XR_NOTIZ)
  + ' <a href="#" data-xr-einst>' + esc('XRechnung zusätzlich abschalten') + '</a></div>';

/** The card of an invoice the batch converted. */
export function fertigInhalt(e) {
  const a = e.a ?? {};
  const b = e.erg?.bericht ?? {};
  return '<h2><span data-notr>' + esc(dateiName(e)) + '</span> <small class="hint">' + esc('· aus INPUT verarbeitet') + '</small></h2>'
    + (b.xrZusatz ? xrNotizHtml() : '')
    + pruefbericht(a, a.inv ?? {}, e.erg?.c ?? {}, b)
    + '<p><b>' + esc('Abgelegt:') + '</b></p><ul>' + dateiListe(e) + '</ul>'
    + meldungenHtml(e);
}

/** The report of one batch invoice. */
export function rechnungsberichtHtml(e) {
  const a = e.a ?? {};
  const inv = a.inv ?? {};
  const hinweise = meldungenHtml(e);
  // A PDF the user laid beside the document was made by no program of ours: it is named instead.
  const quelle = 'Quelle: ' + dateiName(e) + (ERSTELLER[a.ersteller] ? ' · erstellt mit ' + ERSTELLER[a.ersteller] : '')
    + (a.pdfAuto || !a.pdf?.name ? ' · PDF erzeugt mit ' + (a.motorName || '–') : ' · PDF beigelegt: ' + a.pdf.name);
  const inhalt = pruefbericht(a, inv, e.erg?.c ?? {}, e.erg?.bericht ?? {})
    + '<div class="card"><h2>Positionen</h2>' + posTabelle(inv) + '</div>'
    + '<div class="card"><h2>Abgelegte Dateien</h2><ul>' + dateiListe(e) + '</ul><p class="hint">' + esc(quelle) + '</p></div>'
    + (hinweise ? '<div class="card"><h2>Hinweise</h2>' + hinweise + '</div>' : '');
  return berichtSeite('Prüfbericht ' + (inv.nr ?? ''), inhalt);
}

const strich = (v) => (v === undefined || v === null || v === '' ? '–' : v);

/** The summary card of a batch run. */
export function laufInhalt(lauf) {
  const alle = lauf.eintraege ?? [];
  const fertig = alle.filter((e) => e.ok);
  const offen = alle.length - fertig.length;
  const mark = offen ? '!' : '✓';
  const kopf = mark + ' Lauf: ' + fertig.length + ' von ' + alle.length + (alle.length === 1 ? ' Rechnung' : ' Rechnungen') + ' verarbeitet'
    + (offen ? ', ' + offen + (offen === 1 ? ' bleibt' : ' bleiben') + ' in INPUT' : '');
  const summe = sum2(fertig.map((e) => e.erg?.c?.brutto ?? 0));
  const fakt = (l, w) => '<div><div class="lbl">' + esc(l) + '</div><div>' + w + '</div></div>';
  const zeilen = alle.map((e) => {
    const inv = e.a?.inv ?? {};
    let status;
    if (e.ok) {
      status = '<span class="okT">' + esc('✓ in OUTPUT') + '</span>';
      const unter = [];
      if (e.a?.layoutHinweis) unter.push(esc('! Layout bitte prüfen'));
      for (const p of e.probleme ?? []) unter.push(esc(tr(p)));
      if (unter.length) status += '<br><small class="warnT">' + unter.join('<br>') + '</small>';
    } else {
      status = '<span class="errT">' + esc(e.uebersprungen ? '✕ nicht verarbeitet, bleibt in INPUT' : '✕ Fehler, bleibt in INPUT') + '</span>'
        + '<br><small class="errT">' + esc((e.grund ?? []).map((g) => tr(g)).join(' ')) + '</small>';
    }
    const art = e.ok ? (inv.format === 'xrechnung' ? 'XRechnung + ZUGFeRD-PDF' : 'ZUGFeRD-PDF') : '';
    return '<tr><td data-notr>' + esc(strich(dateiName(e))) + '</td><td data-notr>' + esc(strich(inv.nr)) + '</td><td data-notr>'
      + esc(strich(inv.kunde?.name)) + '</td><td class="num">' + (e.ok ? esc(eurUI(e.erg?.c?.brutto ?? 0)) : '') + '</td><td>'
      + esc(art) + '</td><td>' + status + '</td></tr>';
  }).join('');
  return '<div class="card ' + (offen ? 'warnRand' : 'bericht') + '"><h2 class="' + (offen ? 'warnT' : 'okT') + '">' + esc(kopf) + '</h2>'
    + '<div class="grid">' + fakt('Start', esc(zeit(lauf.start))) + fakt('Ende', esc(zeit(lauf.ende)))
    + fakt('Summe verarbeitet', '<b>' + esc(eurUI(summe)) + '</b>') + fakt('Ablage', esc('OUTPUT, Originale, Prüfberichte')) + '</div>'
    + '<table><thead><tr><th>Datei</th><th>Rechnung</th><th>Empfänger</th><th class="num">Gesamt</th><th>Ergebnis</th><th>Status</th></tr></thead><tbody>'
    + zeilen + '</tbody></table></div>';
}

/** The report of a whole batch run. */
export function laufberichtHtml(lauf) {
  const karten = (lauf.eintraege ?? []).filter((e) => e.ok).map((e) => '<div class="card"><h2 data-notr>' + esc(dateiName(e)) + '</h2>'
    + pruefbericht(e.a ?? {}, e.a?.inv ?? {}, e.erg?.c ?? {}, e.erg?.bericht ?? {}) + meldungenHtml(e) + '</div>').join('');
  return berichtSeite('Prüflauf vom ' + zeit(lauf.start), laufInhalt(lauf) + karten);
}
