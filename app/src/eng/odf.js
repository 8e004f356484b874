// OpenDocument readers: .odt rewritten into the Word shape (frames as text boxes,
// the first page's header and footer), .ods read into the grid of displayed texts.
import * as ER from '../core/index.js';
import { NS, leseXml, ist, kinder, alle, attr, esc } from './xml.js';
import { deutschZahl } from './anzeige.js';
import { oeffnePaket } from './paket.js';
import { odfAnzahl, odfText, MAX_LEER } from './odf-text.js';
import { odsKopfFuss, odsSeitenVonTabellen, odsBox, odsSeitenBoxen, MAX_BOXEN } from './blattrand.js';

export { odfAnzahl, odfText };

const { text: T, table: TB, draw: D, office: O, style: ST } = NS;
const W_NS = `xmlns:w="${NS.w}"`;

// Repeats in .odt tables and in .ods sheets
export const ODT_WDH = 50;
export const ODS_WDH = 200;
// Characters of Word XML an .odt may turn into: nested repeated tables multiply.
export const ODT_MAX_ZEICHEN = 32 * 1024 * 1024;
export const ODS_MAX_ZELLEN = 500000;
const MAX_ZEILEN = 1048576;
const MAX_SPALTEN = 16384;

// Only mimetype, content.xml and styles.xml (master pages with headers and footers) are
// inflated; pictures, thumbnails and the rest stay packed until the package is written back.
export async function odfOeffnen(bytes, mime, falsch) {
  const paket = oeffnePaket(bytes);
  await paket.liesXml(['mimetype', 'content.xml', 'styles.xml']);
  if (paket.hat('mimetype') && ER.utf8(await paket.daten('mimetype')).trim() !== mime) throw new Error(falsch);
  if (!paket.hat('content.xml')) throw new Error('Die OpenDocument-Datei ist beschädigt (content.xml fehlt).');
  const content = leseXml(await paket.daten('content.xml'), 'content.xml');
  const styles = paket.hat('styles.xml') ? leseXml(await paket.daten('styles.xml'), 'styles.xml') : null;
  return { files: paket.files, paket, content, styles };
}

// ---------------------------------------------------------------- .odt into the Word shape

const NICHTS = new Set(['sequence-decls', 'variable-decls', 'user-field-decls', 'tracked-changes', 'alphabetical-index-mark', 'soft-page-break']);

function budget(ctx, n) {
  ctx.rest -= n;
  if (ctx.rest < 0) throw new Error('Die .odt-Datei ist zu groß oder wiederholt Tabellen zu oft, um sie als Rechnung zu lesen.');
}

const lauf = (inhalt) => `<w:r>${inhalt}</w:r>`;
const textLauf = (t) => lauf(`<w:t xml:space="preserve">${esc(t)}</w:t>`);

export function odfBlock(el, ctx) {
  if (ist(el, T, 'p') || ist(el, T, 'h')) return odfAbsatz(el, ctx);
  if (ist(el, TB, 'table')) return odfTabelle(el, ctx);
  if (el.namespaceURI === D) {
    if ((el.textContent ?? '').trim() === '') return '';
    const r = odfRahmen(el, ctx);
    return r ? `<w:p>${r}</w:p>` : '';
  }
  if (el.namespaceURI === T && NICHTS.has(el.localName)) return '';
  if (ist(el, O, 'forms') || ist(el, O, 'annotation')) return '';
  return kinder(el).map((k) => odfBlock(k, ctx)).join('');
}

export function odfAbsatz(el, ctx) {
  const rahmen = [];
  let runs = '';
  const geh = (e) => {
    for (let n = e.firstChild; n; n = n.nextSibling) {
      if (n.nodeType === 3 || n.nodeType === 4) { if (n.data) runs += textLauf(n.data); continue; }
      if (n.nodeType !== 1) continue;
      if (n.namespaceURI === T) {
        if (n.localName === 's') { runs += textLauf(' '.repeat(odfAnzahl(attr(n, T, 'c'), MAX_LEER))); continue; }
        if (n.localName === 'tab') { runs += lauf('<w:tab/>'); continue; }
        if (n.localName === 'line-break') { runs += lauf('<w:br/>'); continue; }
        if (n.localName === 'note') { const c = alle(n, T, 'note-citation')[0]; if (c) runs += textLauf(c.textContent ?? ''); continue; }
        if (n.localName === 'tracked-changes') continue;
      }
      if (ist(n, O, 'annotation') || ist(n, O, 'annotation-end')) continue;
      if (n.namespaceURI === D) { rahmen.push(odfRahmen(n, ctx)); continue; }
      geh(n);
    }
  };
  geh(el);
  const xml = `<w:p>${rahmen.join('')}${runs}</w:p>`;
  budget(ctx, xml.length);
  return xml;
}

const RAHMEN_BLOCK = new Set(['p', 'h', 'list', 'section']);

export function odfRahmen(el, ctx) {
  const bloecke = [];
  const such = (e) => {
    for (const k of kinder(e)) {
      if ((k.namespaceURI === T && RAHMEN_BLOCK.has(k.localName)) || ist(k, TB, 'table')) bloecke.push(odfBlock(k, ctx));
      else if (ist(k, D, 'text-box')) for (const b of kinder(k)) bloecke.push(odfBlock(b, ctx));
      else if (k.namespaceURI === D) such(k);
    }
  };
  such(el);
  const inhalt = bloecke.join('');
  return inhalt ? lauf(`<w:txbxContent>${inhalt}</w:txbxContent>`) : '';
}

const ZEILEN_HUELLE = new Set(['table-header-rows', 'table-rows', 'table-row-group']);
export function odfZeilen(tabelle, aus = []) {
  for (const k of kinder(tabelle)) {
    if (ist(k, TB, 'table-row')) aus.push(k);
    else if (k.namespaceURI === TB && ZEILEN_HUELLE.has(k.localName)) odfZeilen(k, aus);
  }
  return aus;
}

export function odfTabelle(el, ctx) {
  let xml = '<w:tbl>';
  for (const tr of odfZeilen(el)) {
    let zeile = '<w:tr>';
    let schlucken = 0;
    for (const k of kinder(tr)) {
      if (ist(k, TB, 'table-cell')) {
        const inhalt = kinder(k).map((b) => odfBlock(b, ctx)).join('') || '<w:p/>';
        const tc = `<w:tc>${inhalt}</w:tc>`;
        const n = odfAnzahl(attr(k, TB, 'number-columns-repeated'), ODT_WDH);
        budget(ctx, tc.length * n);
        zeile += tc.repeat(n);
        schlucken = odfAnzahl(attr(k, TB, 'number-columns-spanned'), MAX_LEER) - 1;
      } else if (ist(k, TB, 'covered-table-cell')) {
        if (schlucken > 0) { schlucken--; continue; }
        zeile += '<w:tc><w:p/></w:tc>';
      }
    }
    zeile += '</w:tr>';
    const n = odfAnzahl(attr(tr, TB, 'number-rows-repeated'), ODT_WDH);
    budget(ctx, zeile.length * n);
    xml += zeile.repeat(n);
  }
  return xml + '</w:tbl>';
}

// Master page of the first page: from the styles of the leading blocks.
function kopfUndFuss(content, styles, body) {
  if (!styles) return {};
  const seiteVon = new Map();
  for (const doc of [content, styles]) {
    for (const s of alle(doc, ST, 'style')) {
      const mp = attr(s, ST, 'master-page-name');
      if (mp) seiteVon.set(attr(s, ST, 'name'), mp);
    }
  }
  let seite = 'Standard';
  for (const k of kinder(body)) {
    const stil = attr(k, T, 'style-name') ?? attr(k, TB, 'style-name');
    if (stil !== null && seiteVon.has(stil)) seite = seiteVon.get(stil);
    if (ist(k, T, 'p') || ist(k, T, 'h') || ist(k, TB, 'table')) break;
  }
  const seiten = alle(styles, ST, 'master-page');
  const mp = seiten.find((s) => attr(s, ST, 'name') === seite) ?? seiten.find((s) => attr(s, ST, 'name') === 'Standard') ?? seiten[0];
  if (!mp) return {};
  const gilt = (e) => e && attr(e, ST, 'display') !== 'false';
  const erstes = (name) => kinder(mp).find((e) => ist(e, ST, name) && gilt(e)) ?? null;
  return { kopf: erstes('header-first') ?? erstes('header'), fuss: erstes('footer-first') ?? erstes('footer') };
}

export async function oeffneOdt(bytes) {
  const { files, paket, content, styles } = await odfOeffnen(bytes, 'application/vnd.oasis.opendocument.text', 'Das ist kein Textdokument (.odt).');
  const body = alle(content, O, 'text')[0];
  if (!body) throw new Error('Kein Text in der .odt gefunden.');
  const ctx = { rest: ODT_MAX_ZEICHEN };
  const bloecke = (el) => kinder(el).map((k) => odfBlock(k, ctx)).join('');
  const parts = {
    'word/document.xml': leseXml(`<w:document ${W_NS}><w:body>${bloecke(body)}</w:body></w:document>`, 'content.xml'),
  };
  const { kopf, fuss } = kopfUndFuss(content, styles, body);
  if (kopf) parts['word/header1.xml'] = leseXml(`<w:hdr ${W_NS}>${bloecke(kopf)}</w:hdr>`, 'styles.xml');
  if (fuss) parts['word/footer1.xml'] = leseXml(`<w:ftr ${W_NS}>${bloecke(fuss)}</w:ftr>`, 'styles.xml');
  return { files, parts, odf: true, paket };
}

// ---------------------------------------------------------------- .ods

const ZAHL_IM_TEXT = /-?\d(?:[\d.,\s\u00a0\u202f']*\d)?/;

/** Displayed text of an .ods cell from its stored value, in German notation. */
export function odsAnzeige(zelle, text) {
  const typ = attr(zelle, O, 'value-type');
  if (typ === 'date') {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(attr(zelle, O, 'date-value') ?? '');
    return m ? `${m[3]}.${m[2]}.${m[1]}` : text;
  }
  if (!(typ === 'float' || typ === 'currency' || typ === 'percentage') || text === '') return text;
  const t = text.replace(/_[\s\S]/g, ' ').trimEnd();
  let wert = Number(attr(zelle, O, 'value'));
  if (!Number.isFinite(wert)) return t;
  if (typ === 'percentage') wert *= 100;
  const m = ZAHL_IM_TEXT.exec(t);
  if (!m) return t;
  const ziffern = m[0].replace(/\D/g, '');
  const betrag = Math.abs(wert);
  const passt = (i) => Math.abs(betrag - Number(ziffern) / 10 ** i) <= 0.5 * 10 ** -i + 1e-9;
  // the decimals as shown come first: a shown 0,00 would otherwise agree with no decimals at all
  const gezeigt = /[.,](\d{1,6})$/.exec(m[0]);
  let k = gezeigt && passt(gezeigt[1].length) ? gezeigt[1].length : -1;
  for (let i = 0; k < 0 && i <= 6 && i <= ziffern.length; i++) if (passt(i)) k = i;
  if (k < 0) return t;
  // integer part of the shown number: everything before the separator ahead of the k decimals
  let ganz = m[0].replace(/^-/, '');
  if (k > 0) {
    let gezaehlt = 0, j = ganz.length - 1;
    for (; j >= 0 && gezaehlt < k; j--) if (/\d/.test(ganz[j])) gezaehlt++;
    ganz = ganz.slice(0, j + 1).replace(/[^\d]$/, '');
  }
  const gruppe = /[.,\s\u00a0\u202f']\d{3}/.test(ganz);
  // like Excel's display: nothing rounds to a negative zero
  // a sign already written before a currency symbol ("-€1,234.50") stays the only one
  const vorzeichenDavor = /[-−(]/.test(t.slice(0, m.index));
  const neu = (wert < 0 && betrag >= 0.5 * 10 ** -k && !vorzeichenDavor ? '-' : '') + deutschZahl(betrag, k, gruppe);
  return t.slice(0, m.index) + neu + t.slice(m.index + m[0].length);
}

export async function oeffneOds(bytes) {
  // styles.xml holds the master pages with the sheets' print headers and footers
  const { files, paket, content, styles } = await odfOeffnen(bytes, 'application/vnd.oasis.opendocument.spreadsheet', 'Das ist keine Tabelle (.ods).');
  const seiteVon = odsSeitenVonTabellen(content);
  const versteckt = new Set();
  for (const auto of alle(content, O, 'automatic-styles')) {
    for (const s of kinder(auto)) {
      if (!ist(s, ST, 'style')) continue;
      if (alle(s, ST, 'table-properties').some((p) => attr(p, TB, 'display') === 'false')) versteckt.add(attr(s, ST, 'name'));
    }
  }
  const blaetter = [];
  let gesamt = 0;
  for (const tab of alle(content, TB, 'table')) {
    if (!tab.parentNode || tab.parentNode.namespaceURI !== O) continue;
    if (versteckt.has(attr(tab, TB, 'style-name'))) continue;
    const blatt = { name: attr(tab, TB, 'name') ?? '', zellen: {}, maxR: 0, maxC: 0, merges: [], ohneWert: 0, formeln: {} };
    Object.assign(blatt, odsKopfFuss(styles, seiteVon.get(attr(tab, TB, 'style-name')) ?? 'Default'));
    blatt.boxen = odsSeitenBoxen(tab);
    let hatText = false;
    let r = 0;
    for (const tr of odfZeilen(tab)) {
      const w = odfAnzahl(attr(tr, TB, 'number-rows-repeated'), 1048576);
      const erfasst = [];
      let c = 0;
      for (const k of kinder(tr)) {
        if (!(ist(k, TB, 'table-cell') || ist(k, TB, 'covered-table-cell'))) continue;
        const n = odfAnzahl(attr(k, TB, 'number-columns-repeated'), 16384);
        const text = odsAnzeige(k, kinder(k).filter((p) => ist(p, T, 'p')).map(odfText).join('\n'));
        // shapes anchored in the cell: boxes of their own, never part of the cell's text
        for (const f of kinder(k)) {
          if (f.namespaceURI !== D || blatt.boxen.length >= MAX_BOXEN) continue;
          const b = odsBox(f, r, c);
          if (b) blatt.boxen.push(b);
        }
        const formel = attr(k, TB, 'formula');
        if (formel !== null && text === '' && attr(k, O, 'value-type') === null) blatt.ohneWert++;
        const rs = odfAnzahl(attr(k, TB, 'number-rows-spanned'), 1048576);
        const cs = odfAnzahl(attr(k, TB, 'number-columns-spanned'), 16384);
        if (text !== '' || rs > 1 || cs > 1) {
          // columns beyond the sheet's last one (XFD) are no cells
          for (let j = 0; j < Math.min(n, ODS_WDH) && c + j < MAX_SPALTEN; j++) erfasst.push({ c: c + j, text, rs, cs, formel: n === 1 ? formel : null });
        }
        c += n;
      }
      if (erfasst.length) {
        const wdh = Math.min(w, ODS_WDH);
        gesamt += erfasst.length * wdh;
        if (gesamt > ODS_MAX_ZELLEN) throw new Error('Die .ods-Datei hat zu viele Zellen, um sie als Rechnung zu lesen.');
        for (let j = 0; j < wdh && r + j < MAX_ZEILEN; j++) {
          const zr = r + j;
          for (const z of erfasst) {
            if (z.text !== '') {
              blatt.zellen[zr + ':' + z.c] = z.text;
              hatText = true;
              if (zr > blatt.maxR) blatt.maxR = zr;
              if (z.c > blatt.maxC) blatt.maxC = z.c;
            }
            if (z.rs > 1 || z.cs > 1) blatt.merges.push({ r0: zr, c0: z.c, r1: zr + z.rs - 1, c1: z.c + z.cs - 1 });
            if (z.formel !== null && w === 1) blatt.formeln[zr + ':' + z.c] = z.formel;
          }
        }
      }
      r += w;
    }
    blatt.boxen.sort((a, b) => a.r - b.r || a.c - b.c);
    if (hatText) blaetter.push(blatt);
  }
  if (!blaetter.length) throw new Error('Kein sichtbares Tabellenblatt mit Inhalt gefunden.');
  return { files, typ: 'xlsx', blaetter, blatt: 0, odf: true, paket };
}
