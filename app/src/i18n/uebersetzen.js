// Translation of the German page into English by a fixed dictionary: exact keys first,
// then patterns with "{*}" parts, then lists split at their separators.
import { LANG } from './sprache.js';
import { EN } from './woerterbuch.js';

const MARKEN = '✓✕!▶⏳•ℹ';
const MARKE_RE = new RegExp('^([' + MARKEN + '])(\\s+)([\\s\\S]*)$', 'u');
const TRENNER = [' · ', ', ', ' | '];
const MAX_TIEFE = 4;
const ATTRIBUTE = ['title', 'placeholder', 'aria-label', 'alt'];
const AUSGESCHLOSSEN = '[data-notr], .notr, script, style, textarea, code';

export const norm = (t) => String(t).replace(/\s+/g, ' ').trim();

const EN_ZAHL = new Map();
const enZahl = (nachkomma) => {
  let f = EN_ZAHL.get(nachkomma);
  if (!f) EN_ZAHL.set(nachkomma, (f = new Intl.NumberFormat('en-US', { minimumFractionDigits: nachkomma, maximumFractionDigits: nachkomma })));
  return f;
};
const wert = (ganz, bruch) => Number(ganz.replace(/\./g, '') + '.' + bruch);
const MONATE = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

/**
 * German notation inside a message part in English notation: "1.234,56 €" → "€1,234.56",
 * "19,5" → "19.5", "800.000" → "800,000", "05.12.2026" → "Dec 5, 2026". Text the document
 * printed is quoted by the messages and never comes here.
 */
export function englischeNotation(text) {
  // One pass: a converted figure is never read again as German. A figure stands on its own:
  // after a space, a bracket, a quote or an operator, never inside a word such as "R-1.234".
  return String(text).replace(
    /(^|[\s(„“"'=×+:;])(?:(-|−)?(\d{1,3}(?:\.\d{3})+|\d+),(\d+)(\s?€)?|(\d{2})\.(\d{2})\.(\d{4})|(-|−)?(\d{1,3}(?:\.\d{3})+)(\s?€)?)(?!\d|[.,]\d)/g,
    (m, vor, minus, ganz, bruch, euro, t, mo, j, minus2, tausend, euro2) => {
      if (bruch !== undefined) {
        const zahl = enZahl(bruch.length).format(wert(ganz, bruch));
        return vor + (minus ? '-' : '') + (euro ? '€' : '') + zahl;
      }
      if (j !== undefined) {
        const monat = Number(mo);
        return monat >= 1 && monat <= 12 && Number(t) >= 1 && Number(t) <= 31 ? vor + MONATE[monat - 1] + ' ' + Number(t) + ', ' + j : m;
      }
      return vor + (minus2 ? '-' : '') + (euro2 ? '€' : '') + enZahl(0).format(Number(tausend.replace(/\./g, '')));
    });
}
const regexTeil = (t) => t.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** Builds the exact table and the weighted pattern list from a dictionary. */
export function baueTabellen(woerter) {
  const roh = new Map();
  for (const [de, en] of Object.entries(woerter)) roh.set(norm(de), en);
  // A status message is also found without its mark, unless the bare text has its own entry.
  for (const [de, en] of [...roh]) {
    const a = MARKE_RE.exec(de);
    const b = MARKE_RE.exec(String(en));
    if (a && b && a[1] === b[1]) {
      const nackt = norm(a[3]);
      if (!roh.has(nackt)) roh.set(nackt, b[3].trim());
    }
  }
  const exakt = new Map();
  const muster = [];
  for (const [k, en] of roh) {
    if (k.includes('{*}')) {
      const stuecke = k.split('{*}');
      muster.push({
        re: new RegExp('^' + stuecke.map(regexTeil).join('([\\s\\S]*?)') + '$', 'u'),
        en,
        // A part between quotes (German „…“ in the key, or “…” in the English text) is the
        // document's own text, a label the user looks for in the document: it stays as printed.
        zitiert: stuecke.slice(0, -1).map((st, i) => (/„$/.test(st) && /^“/.test(stuecke[i + 1])) || String(en).includes('“{' + i + '}”')),
        schluessel: k,
        teile: stuecke.length - 1,
        gewicht: k.length - 3 * (stuecke.length - 1),
      });
    } else exakt.set(k, en);
  }
  muster.sort((a, b) => b.gewicht - a.gewicht);
  return { exakt, muster };
}

/** A translator over a dictionary; inactive (German) it returns every text unchanged. */
export function uebersetzer(woerter, aktiv) {
  const { exakt, muster } = baueTabellen(woerter);

  function tr(text, tiefe = 0) {
    if (!aktiv || text == null) return text;
    const s = String(text);
    const k = norm(s);
    if (!k) return text;
    const vor = s.match(/^\s*/)[0];
    const nach = s.slice(vor.length).match(/\s*$/)[0];
    let erg;
    if (exakt.has(k)) erg = exakt.get(k);
    if (erg === undefined) {
      const m = MARKE_RE.exec(k);
      if (m) {
        const rest = tr(m[3], tiefe);
        if (rest !== m[3]) return vor + m[1] + m[2] + rest + nach;
      }
    }
    if (erg === undefined && tiefe < MAX_TIEFE) {
      for (const p of muster) {
        const mm = p.re.exec(k);
        if (!mm) continue;
        const kandidat = p.en.replace(/\{(\d+)\}/g, (_, i) => {
          const teil = mm[Number(i) + 1];
          if (teil === undefined) return '';
          return p.zitiert[Number(i)] ? teil : englischeNotation(tr(teil, tiefe + 1));
        });
        if (kandidat !== k) {
          erg = kandidat;
          break;
        }
      }
    }
    if (erg === undefined && tiefe < MAX_TIEFE) {
      const sep = TRENNER.find((t) => k.includes(t));
      if (sep) {
        const teile = k.split(sep);
        const neu = teile.map((t) => tr(t, tiefe + 1));
        if (neu.some((t, i) => t !== teile[i])) erg = neu.join(sep);
      }
    }
    return erg === undefined ? s : vor + erg + nach;
  }

  function trText(text) {
    if (!aktiv || text == null) return text;
    const ganz = tr(text);
    if (ganz !== text) return ganz;
    return String(text).split('\n').map((z) => tr(z)).join('\n');
  }

  // A text with numbered places also finds the dictionary's "{*}" form of the same text.
  const stellen = new Map();
  for (const p of muster) stellen.set(p.schluessel, p.en);

  function T(de, ...werte) {
    let t = de;
    if (aktiv) {
      const k = norm(de);
      const offen = k.replace(/\{\d+\}/g, '{*}');
      const folge = (k.match(/\{(\d+)\}/g) || []).map((m) => Number(m.slice(1, -1)));
      if (exakt.has(k)) t = exakt.get(k);
      else if (folge.every((n, i) => n === i) && stellen.has(offen)) t = stellen.get(offen);
    }
    const einsetzen = (v) => (aktiv && typeof v === 'string' ? englischeNotation(v) : String(v));
    return t.replace(/\{(\d+)\}/g, (m, i) => (Number(i) < werte.length ? einsetzen(werte[Number(i)]) : m));
  }

  const istAusgeschlossen = (el) => !!(el && el.closest && el.closest(AUSGESCHLOSSEN));

  function textKnoten(n) {
    const neu = tr(n.nodeValue);
    if (neu !== n.nodeValue) n.nodeValue = neu;
  }

  function attributeUebersetzen(el) {
    for (const a of ATTRIBUTE) {
      if (!el.hasAttribute(a)) continue;
      const alt = el.getAttribute(a);
      const neu = tr(alt);
      if (neu !== alt) el.setAttribute(a, neu);
    }
  }

  function besuche(n) {
    for (let c = n.firstChild; c; c = c.nextSibling) {
      if (c.nodeType === 3) textKnoten(c);
      else if (c.nodeType === 1) {
        if (istAusgeschlossen(c)) continue;
        attributeUebersetzen(c);
        besuche(c);
      }
    }
  }

  function trKnoten(n) {
    if (!aktiv || !n) return;
    if (n.nodeType === 3) {
      if (!istAusgeschlossen(n.parentElement || n.parentNode)) textKnoten(n);
    } else if (n.nodeType === 1) {
      if (istAusgeschlossen(n)) return;
      attributeUebersetzen(n);
      besuche(n);
    } else if (n.nodeType === 9 || n.nodeType === 11) besuche(n);
  }

  function trHtml(html) {
    if (!aktiv) return html;
    const doc = new DOMParser().parseFromString(html, 'text/html');
    trKnoten(doc.documentElement);
    doc.documentElement.setAttribute('lang', 'en');
    if (doc.title) doc.title = tr(doc.title);
    return '<!DOCTYPE html>\n' + doc.documentElement.outerHTML;
  }

  return { tr, trText, T, trKnoten, trHtml };
}

const U = uebersetzer(EN, LANG === 'en');
export const { tr, trText, T, trKnoten, trHtml } = U;

/** Switches the running page to English and keeps everything inserted later English too. */
export function starten() {
  if (LANG !== 'en' || typeof document === 'undefined') return;
  const doc = document;
  trKnoten(doc.body);
  doc.title = tr(doc.title);
  const beobachter = new MutationObserver((liste) => {
    beobachter.disconnect();
    for (const m of liste) {
      if (m.type === 'childList') m.addedNodes.forEach((n) => trKnoten(n));
      else if (m.type === 'characterData') trKnoten(m.target);
      else if (m.type === 'attributes' && !istAus(m.target)) {
        const alt = m.target.getAttribute(m.attributeName);
        const neu = tr(alt);
        if (alt != null && neu !== alt) m.target.setAttribute(m.attributeName, neu);
      }
    }
    beobachten();
  });
  const beobachten = () => beobachter.observe(doc.body, {
    childList: true, characterData: true, attributes: true, attributeFilter: ATTRIBUTE, subtree: true,
  });
  beobachten();
  const titel = doc.querySelector('title');
  if (titel) {
    const tb = new MutationObserver(() => {
      const neu = tr(doc.title);
      if (neu !== doc.title) doc.title = neu;
    });
    tb.observe(titel, { childList: true, characterData: true, subtree: true });
  }
  for (const name of ['alert', 'confirm']) {
    const orig = window[name];
    if (typeof orig === 'function') window[name] = (text) => orig.call(window, trText(text));
  }
  const prompt = window.prompt;
  if (typeof prompt === 'function') window.prompt = (text, vorgabe) => prompt.call(window, trText(text), vorgabe);
}

const istAus = (el) => !!(el && el.closest && el.closest(AUSGESCHLOSSEN));
