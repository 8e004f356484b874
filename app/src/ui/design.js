// Appearance: the accent colour with its dark and light shades, the header name and logo.
import { $, esc, LOGO_VANDREL, HERSTELLER_MARKE, PRODUKT } from './basis.js';
import { load, save } from './speicher.js';

export const STANDARD_FARBE = '#876943';
export const LOGO_GRENZE = 400000;
const UNTERTITEL = 'ZUGFeRD & XRechnung aus deinen Office-Rechnungen (Microsoft, LibreOffice, OpenOffice)';

const hex2 = (n) => Math.max(0, Math.min(255, n)).toString(16).padStart(2, '0');
const farbeOk = (f) => typeof f === 'string' && /^#[0-9a-fA-F]{6}$/.test(f);

/** The accent, a dark shade (channels × 0.75) and a light tint (channel + (255 − channel) × 0.88). */
export function farben(akzent) {
  const f = farbeOk(akzent) ? akzent : STANDARD_FARBE;
  const k = [1, 3, 5].map((i) => parseInt(f.slice(i, i + 2), 16));
  const als = (werte) => '#' + werte.map(hex2).join('');
  return {
    acc: als(k),
    accD: als(k.map((c) => Math.round(c * 0.75))),
    accL: als(k.map((c) => Math.round(c + (255 - c) * 0.88))),
  };
}

export const designLaden = () => {
  const d = load('design', {});
  return d && typeof d === 'object' ? d : {};
};

// Only an image data address is ever used as the own logo (a restored backup may hold anything).
const logoVon = (d) => (typeof d.logo === 'string' && d.logo.startsWith('data:image/') ? d.logo : '');

export function designAnwenden(d = designLaden()) {
  const f = farben(farbeOk(d.farbe) ? d.farbe : STANDARD_FARBE);
  const wurzel = document.documentElement.style;
  wurzel.setProperty('--acc', f.acc);
  wurzel.setProperty('--acc-d', f.accD);
  wurzel.setProperty('--acc-l', f.accL);
  const eigenesLogo = logoVon(d);
  const kopfLogo = $('hdrLogo');
  if (kopfLogo) kopfLogo.src = eigenesLogo || LOGO_VANDREL;
  const ueber = $('ueberLogo');
  if (ueber) ueber.src = LOGO_VANDREL;
  const name = String(d.name ?? '').trim();
  const kopf = $('hdrName');
  if (kopf) {
    kopf.innerHTML = (eigenesLogo ? '' : '<span class="marke" data-notr>' + esc(HERSTELLER_MARKE) + '</span>')
      + '<span' + (name ? ' data-notr' : '') + '>' + esc(name || PRODUKT) + '</span><small>' + esc(UNTERTITEL) + '</small>';
  }
  document.title = name ? name + ' · ' + PRODUKT : PRODUKT;
}

/** Why a chosen logo file is refused, or '' when it may be used. */
export function logoFehler(datei) {
  const typOk = /^image\/(png|jpeg|svg\+xml)$/.test(datei.type || '') || /\.(png|jpe?g|svg)$/i.test(datei.name || '');
  if (!typOk) return 'Bitte ein Logo als PNG, JPEG oder SVG wählen.';
  if (datei.size > LOGO_GRENZE) return 'Bitte ein Logo unter 400 KB wählen.';
  return '';
}

const alsDataUrl = (datei) => new Promise((ok, fehl) => {
  const r = new FileReader();
  r.onload = () => ok(String(r.result));
  r.onerror = () => fehl(r.error || new Error('Die Datei ließ sich nicht lesen.'));
  r.readAsDataURL(datei);
});

function aendern(teil) {
  const d = { ...designLaden(), ...teil };
  for (const k of Object.keys(teil)) if (teil[k] === undefined) delete d[k];
  save('design', d);
  designAnwenden(d);
  designFelder(d);
}

/** Fills the appearance fields from the record. */
export function designFelder(d = designLaden()) {
  const name = $('d_name');
  if (name && document.activeElement !== name) name.value = d.name ?? '';
  const farbe = $('d_farbe');
  if (farbe) farbe.value = farbeOk(d.farbe) ? d.farbe.toLowerCase() : STANDARD_FARBE;
  const vor = $('d_logoVorschau');
  if (vor) {
    const logo = logoVon(d);
    vor.hidden = !logo;
    if (logo) vor.src = logo; else vor.removeAttribute('src');
  }
}

export function designVerdrahten() {
  designFelder();
  $('d_name')?.addEventListener('input', (e) => aendern({ name: e.target.value }));
  $('d_farbe')?.addEventListener('input', (e) => aendern({ farbe: e.target.value }));
  const datei = $('d_logoDatei');
  $('d_logoWahl')?.addEventListener('click', () => datei?.click());
  datei?.addEventListener('change', async () => {
    const f = datei.files?.[0];
    datei.value = '';
    const msg = $('d_logoMsg');
    if (!f) return;
    const fehler = logoFehler(f);
    if (fehler) {
      msg.innerHTML = '<div class="msg err">' + esc(fehler) + '</div>';
      return;
    }
    try {
      aendern({ logo: await alsDataUrl(f) });
      msg.innerHTML = '';
    } catch (e) {
      msg.innerHTML = '<div class="msg err">✕ ' + esc(e.message) + '</div>';
    }
  });
  $('d_logoWeg')?.addEventListener('click', () => aendern({ logo: undefined }));
}
