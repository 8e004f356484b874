// Consent to the terms of use at start: from the host in program mode, from the
// browser's own list in the stand-alone edition; the archive warning; revocation.
import { LANG, T, tr } from '../i18n/index.js';
import { $, esc, imProgramm, seiteErsetzen, LOGO_VANDREL, PRODUKT, HERSTELLER_ZEILE } from './basis.js';
import { api, apiJson, sha256Hex } from './api.js';
import { frageGefahr, fokusFalle } from './dialog.js';
import { load, save } from './speicher.js';
import { herzschlagStarten } from './herzschlag.js';

/** The consent in force for this page; read by the check reports. */
export const ZUST = { ok: false, zeit: '', fassung: '', benutzer: '', rechner: '' };

const MAX_EINTRAEGE = 500;
let BEDINGUNGEN = { de: '', en: '' };
// Whether the host answered the consent request: then it also takes the revocation.
let hostDa = false;

/** The page's own copies of the terms (line feeds, no byte-order mark) for the stand-alone edition. */
export function bedingungenSetzen(de, en) { BEDINGUNGEN = { de: String(de || ''), en: String(en || '') }; }

export const fassungAus = (text) => (/Version (\d+(?:\.\d+)*)/.exec(text) || [])[1] || '?';

/** The sentence every check report carries about the consent. */
export function zustimmungsVermerk(z = ZUST) {
  if (!z.ok) return '';
  return 'Nutzungsbedingungen Fassung ' + z.fassung + ' per Haken akzeptiert am ' + z.zeit
    + (z.benutzer ? ' von ' + z.benutzer : '') + (z.rechner ? ' auf ' + z.rechner : '') + '.';
}

const mittlereZeit = (iso) => {
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? String(iso || '') : d.toLocaleString('de-DE', { dateStyle: 'medium', timeStyle: 'medium' });
};

function fuelle(quelle) {
  Object.assign(ZUST, {
    ok: true,
    zeit: String(quelle.zeit || ''),
    fassung: String(quelle.fassung || ''),
    benutzer: String(quelle.benutzer || ''),
    rechner: String(quelle.rechner || ''),
  });
}

const zustimmungsListe = () => {
  const l = load('zustimmungen', []);
  return Array.isArray(l) ? l : [];
};

function listeVorn(eintrag) {
  save('zustimmungen', [eintrag, ...zustimmungsListe()].slice(0, MAX_EINTRAEGE));
}

/** The archive warning; resolves when the user goes on, never when the user ends. */
export function zipWarnung() {
  return new Promise((weiter) => {
    const o = document.createElement('div');
    o.id = 'zipWarnung';
    o.className = 'overlay';
    o.setAttribute('role', 'alertdialog');
    o.setAttribute('aria-modal', 'true');
    o.setAttribute('aria-labelledby', 'zipTitel');
    o.innerHTML = '<div class="box"><h2 id="zipTitel">Bitte zuerst entpacken</h2>'
      + '<p>Das Programm wurde direkt aus der ZIP-Datei oder aus einem temporären Ordner gestartet, den Windows später löscht. '
      + 'INPUT und OUTPUT wären dort nicht sicher.</p>'
      + '<ol class="steps"><li>Programm beenden.</li><li>Die ZIP-Datei mit „Alle extrahieren …“ entpacken, zum Beispiel nach Dokumente\\Tarvelo.</li>'
      + '<li>Tarvelo.exe aus dem entpackten Ordner starten.</li></ol>'
      + '<p class="hint">Wer trotzdem fortfährt, findet INPUT und OUTPUT unter Dokumente\\Tarvelo (oder in den Ordnern, die in den Einstellungen gewählt sind).</p>'
      + '<div class="row"><button type="button" class="btn sec" id="zipWeiter">Trotzdem fortfahren</button>'
      + '<button type="button" class="btn" id="zipEnde">Beenden</button></div></div>';
    document.body.appendChild(o);
    o.addEventListener('keydown', (e) => fokusFalle(o, e));
    $('zipWeiter').addEventListener('click', () => { o.remove(); weiter(); });
    $('zipEnde').addEventListener('click', async () => {
      try { await api('api/ende', { method: 'POST' }); } catch { /* the host may already be gone */ }
      seiteErsetzen(T('Das Programm wurde beendet. Bitte die ZIP-Datei zuerst entpacken.'));
    });
    setTimeout(() => $('zipEnde')?.focus(), 50);
  });
}

function ablehnen(programm) {
  const fertig = () => seiteErsetzen(T('Ohne Zustimmung zu den Nutzungsbedingungen kann das Tarvelo nicht verwendet werden.')
    + ' ' + (programm ? T('Das Programm wurde beendet.') : T('Dieses Fenster kann geschlossen werden.')), 600);
  if (!programm) { fertig(); return; }
  api('api/ablehnen', { method: 'POST' }).catch(() => {}).finally(fertig);
}

/** The consent dialog; resolves once the user has accepted (refusal never resolves). */
function dialogZeigen({ programm, text, fassung, hash, textEn, hashEn, benutzer, rechner }) {
  return new Promise((fertig) => {
    const englisch = LANG === 'en';
    const o = document.createElement('div');
    o.id = 'zustimmung';
    o.className = 'overlay';
    o.setAttribute('role', 'dialog');
    o.setAttribute('aria-modal', 'true');
    o.setAttribute('aria-labelledby', 'zTitel');
    const vermerk = programm
      ? T('Festgehalten werden Zeitpunkt und Fassung, der Windows-Benutzer „{0}“ und der Rechner „{1}“ – nur auf diesem Rechner. Erneut gefragt wird nur, wenn sich die Nutzungsbedingungen ändern.', benutzer || '?', rechner || '?')
      : T('Festgehalten werden Zeitpunkt und Fassung – nur in diesem Browser. Erneut gefragt wird nur, wenn sich die Nutzungsbedingungen ändern.');
    o.innerHTML = '<div class="box">'
      + '<div class="row"><img src="' + LOGO_VANDREL + '" alt="VANDREL" style="height:40px"><h2 id="zTitel" style="margin:0">'
      + esc(tr('Nutzungsbedingungen – bitte lesen und zustimmen')) + '</h2></div>'
      + '<p data-notr><b>' + esc(PRODUKT) + '</b> · ' + esc(tr(HERSTELLER_ZEILE)) + ' · ' + esc(T('Fassung {0}', fassung)) + '</p>'
      + '<div class="msg warn">' + esc(tr('Tarvelo ist kostenlos. Die Nutzung erfolgt auf eigene Gefahr; VANDREL haftet nur für Vorsatz und grobe Fahrlässigkeit sowie für Schäden an Leben, Körper und Gesundheit.')) + '</div>'
      + (englisch ? '<div class="msg info">' + esc(tr('Verbindlich ist die deutsche Fassung. Die englische Übersetzung dient nur der Information.'))
        + '<div class="row" data-notr><button type="button" class="btn small" data-ztext="en">English translation</button>'
        + '<button type="button" class="btn sec small" data-ztext="de">Deutsch (verbindlich)</button></div></div>' : '')
      + '<pre id="zText" tabindex="0" role="region" aria-labelledby="zTitel" data-notr></pre>'
      + '<label class="haken" style="margin-top:10px"><input type="checkbox" id="zHaken"> <span>'
      + esc(T('Ich habe die Nutzungsbedingungen (Fassung {0}) gelesen und akzeptiere sie. Mir ist bewusst:', fassung))
      + ' <b>' + esc(tr('Die Nutzung erfolgt auf eigene Gefahr.')) + '</b></span></label>'
      + '<p class="hint">' + esc(vermerk) + '</p>'
      + '<div id="zFehler"></div>'
      + '<div class="row" style="justify-content:flex-end"><button type="button" class="btn sec" id="zNein">' + esc(tr('Ablehnen und beenden')) + '</button>'
      + '<button type="button" class="btn" id="zJa" disabled>' + esc(tr('Akzeptieren und starten')) + '</button></div></div>';
    // The dialog is translated here already; the observer must not touch it again.
    o.setAttribute('data-notr', '');
    document.body.appendChild(o);
    o.addEventListener('keydown', (e) => fokusFalle(o, e));

    const feld = $('zText');
    const zeige = (welche) => {
      feld.textContent = welche === 'en' ? textEn : text;
      for (const b of o.querySelectorAll('[data-ztext]')) b.className = 'btn small' + (b.dataset.ztext === welche ? '' : ' sec');
    };
    zeige(englisch && textEn ? 'en' : 'de');
    for (const b of o.querySelectorAll('[data-ztext]')) b.addEventListener('click', () => zeige(b.dataset.ztext));
    const haken = $('zHaken');
    const ja = $('zJa');
    haken.addEventListener('change', () => { ja.disabled = !haken.checked; });
    $('zNein').addEventListener('click', () => ablehnen(programm));
    ja.addEventListener('click', async () => {
      if (!haken.checked) return;
      ja.disabled = true;
      $('zFehler').innerHTML = '';
      if (programm) {
        try {
          const r = await apiJson('api/zustimmung', { haken: true, hash, sprache: LANG, hashEn: englisch ? hashEn : '' });
          fuelle(await r.json());
        } catch (e) {
          $('zFehler').innerHTML = '<div class="msg err">✕ ' + esc(e.message) + '</div>';
          ja.disabled = !haken.checked;
          return;
        }
      } else {
        const jetzt = new Date().toISOString();
        const eintrag = { zeit: jetzt, fassung, hash, haken: true, sprache: LANG };
        if (englisch && hashEn) eintrag.hashEn = hashEn;
        listeVorn(eintrag);
        fuelle({ zeit: mittlereZeit(jetzt), fassung });
      }
      o.remove();
      fertig();
    });
    setTimeout(() => feld.focus(), 50);
  });
}

// The page opened by "tarvelo --stapel" in a headless browser.
const ohneNutzer = () => typeof location !== 'undefined' && new URLSearchParams(location.search).get('stapel') === '1';

/** Consent at start: resolves when consent is in force; a refusal never resolves. */
export async function zustimmungEinholen() {
  let host = null;
  if (imProgramm()) {
    try {
      host = await (await api('api/bedingungen')).json();
    } catch {
      host = null;
    }
  }
  hostDa = !!host;
  if (host) {
    herzschlagStarten();
    // The headless batch has no one to click the warning away; the command line says it instead.
    if (host.ausZip && !ohneNutzer()) await zipWarnung();
    if (host.zugestimmt) {
      fuelle(host);
      return;
    }
  }
  const text = host ? String(host.text || '') : BEDINGUNGEN.de;
  const fassung = host ? String(host.fassung || '?') : fassungAus(BEDINGUNGEN.de);
  const hash = host ? String(host.hash || '') : await sha256Hex(BEDINGUNGEN.de);
  if (!host) {
    const neuester = zustimmungsListe()[0];
    if (neuester && neuester.haken === true && !neuester.widerruf && neuester.hash === hash) {
      fuelle({ zeit: mittlereZeit(neuester.zeit), fassung: neuester.fassung });
      return;
    }
  }
  let textEn = '';
  let hashEn = '';
  if (LANG === 'en') {
    textEn = host ? String(host.textEn || '') : BEDINGUNGEN.en;
    hashEn = host ? String(host.hashEn || '') : await sha256Hex(BEDINGUNGEN.en);
  }
  await dialogZeigen({
    programm: !!host, text, fassung, hash, textEn, hashEn,
    benutzer: host ? host.benutzer : '', rechner: host ? host.rechner : '',
  });
}

/** Withdraws consent after asking; the program ends (or the page says it may be closed). */
export async function zustimmungZuruecknehmen() {
  if (!await frageGefahr(T('Zustimmung zu den Nutzungsbedingungen zurücknehmen?\nDas Werkzeug wird beendet und fragt beim nächsten Start wieder.'))) return;
  const programm = hostDa;
  if (programm) {
    try { await api('api/widerruf', { method: 'POST' }); } catch { /* ends anyway */ }
  } else listeVorn({ zeit: new Date().toISOString(), widerruf: true });
  ZUST.ok = false;
  seiteErsetzen(T('Die Zustimmung wurde zurückgenommen.') + ' '
    + (programm ? T('Das Programm wurde beendet.') : T('Dieses Fenster kann geschlossen werden.')), 600);
}
