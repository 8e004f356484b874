// Small helpers shared by the page's modules, and the page's fixed facts.
export const VER = '2.0.3';
export const PRODUKT = 'Tarvelo';
export const HERSTELLER = 'VANDREL GmbH';
export const HERSTELLER_ZEILE = 'VANDREL GmbH · kostenlos nutzbar';
export const HERSTELLER_MARKE = 'V A N D R E L';

// The publisher's logo: a round accent mark with a V.
export const LOGO_VANDREL = 'data:image/svg+xml;base64,' + btoa(
  '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><circle cx="32" cy="32" r="31" fill="#876943"/>'
  + '<path d="M17 17h8l7 22 7-22h8L36 47h-8z" fill="#fff"/></svg>');

export const $ = (id) => globalThis.document?.getElementById(id) ?? null;

const ESC = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
export const esc = (t) => String(t ?? '').replace(/[&<>"']/g, (c) => ESC[c]);

/** True when the page is served by the host (program mode), false when opened from disk. */
export const imProgramm = () => typeof location !== 'undefined' && location.protocol === 'http:';

export const warte = (ms) => new Promise((r) => setTimeout(r, ms));

/** Replaces the whole page by a short centred text and tries to close the window. */
export function seiteErsetzen(text, schliessenNach) {
  document.body.innerHTML = '';
  const d = document.createElement('div');
  d.className = 'ende';
  d.textContent = text;
  document.body.appendChild(d);
  if (schliessenNach != null) setTimeout(() => { try { window.close(); } catch { /* not allowed: the text stays */ } }, schliessenNach);
}

/** A message box as HTML: kind is "err", "warn", "ok" or "info"; the text is escaped. */
export const msgHtml = (art, text) => '<div class="msg ' + art + '">' + esc(text) + '</div>';
