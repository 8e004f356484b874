// Excel reader: every visible sheet as a grid of displayed texts, and the grid
// of one sheet as the common model (every cell one paragraph, one big table).
import { NS, leseXml, ist, kinder, kind, alle, attr } from './xml.js';
import { anzeige } from './anzeige.js';
import { oeffnePaket } from './paket.js';
import { xlsxKopfFuss, xlsxBoxen, MAX_BOXEN } from './blattrand.js';

const S = NS.s;

export const FORMATE = Object.freeze({
  0: 'General', 1: '0', 2: '0.00', 3: '#,##0', 4: '#,##0.00', 9: '0%', 10: '0.00%', 11: '0.00E+00',
  14: 'dd.mm.yyyy', 15: 'd-mmm-yy', 16: 'd-mmm', 17: 'mmm-yy', 18: 'h:mm AM/PM', 19: 'h:mm:ss AM/PM',
  20: 'h:mm', 21: 'h:mm:ss', 22: 'dd.mm.yyyy h:mm', 37: '#,##0 ;(#,##0)', 38: '#,##0 ;[Red](#,##0)',
  39: '#,##0.00;(#,##0.00)', 40: '#,##0.00;[Red](#,##0.00)', 44: '_-* #,##0.00 €_-', 45: 'mm:ss',
  46: '[h]:mm:ss', 47: 'mmss.0', 49: '@',
});

// Bounds of a sheet as Excel has them; a reference beyond is no cell.
export const MAX_ZEILEN = 1048576;
export const MAX_SPALTEN = 16384;
// Stored cells per workbook and cells of the model grid: far above any invoice.
export const MAX_ZELLEN = 1000000;
export const MAX_RASTER = 500000;

const KEINE_EXCEL = 'Das ist keine Excel-Datei (XLSX).';

export function zellbezug(ref) {
  const m = /^\$?([A-Za-z]{1,3})\$?([1-9]\d{0,6})$/.exec(ref ?? '');
  if (!m) return null;
  let c = 0;
  for (const ch of m[1].toUpperCase()) c = c * 26 + (ch.charCodeAt(0) - 64);
  const r = +m[2];
  if (c > MAX_SPALTEN || r > MAX_ZEILEN) return null;
  return { r: r - 1, c: c - 1 };
}

// Relationship target → package path; null for external targets or paths leaving the package.
export function zielPfad(target, basis = 'xl/') {
  if (!target || /^[a-z][a-z0-9+.-]*:/i.test(target)) return null;
  const roh = target.startsWith('/') ? target.slice(1) : basis + target.replace(/^\.\//, '');
  const teile = [];
  for (const t of roh.split('/')) {
    if (t === '' || t === '.') continue;
    if (t === '..') { if (!teile.length) return null; teile.pop(); } else teile.push(t);
  }
  return teile.join('/');
}

function textAller(el) {
  return alle(el, S, 't').map((t) => t.textContent ?? '').join('');
}

export function bereichAus(ref) {
  const [a, b] = String(ref ?? '').split(':');
  const p = zellbezug(a);
  const q = b === undefined ? p : zellbezug(b);
  if (!p || !q) return null;
  return { r0: Math.min(p.r, q.r), c0: Math.min(p.c, q.c), r1: Math.max(p.r, q.r), c1: Math.max(p.c, q.c) };
}

// Relationships part → Id → Target, external targets left out.
function beziehungen(relsDoc, typ) {
  const rels = new Map();
  for (const r of alle(relsDoc, NS.pr, 'Relationship')) {
    if ((r.getAttribute('TargetMode') ?? '').toLowerCase() === 'external') continue;
    if (typ && !(r.getAttribute('Type') ?? '').endsWith('/' + typ)) continue;
    rels.set(r.getAttribute('Id'), r.getAttribute('Target'));
  }
  return rels;
}

// Text boxes and shapes of the drawing parts a sheet refers to, ordered by their anchor cell.
async function zeichnungen(paket, blattDoc, pfad) {
  const refs = alle(blattDoc, S, 'drawing').map((d) => attr(d, NS.r, 'id')).filter(Boolean);
  if (!refs.length) return [];
  const ordner = pfad.slice(0, pfad.lastIndexOf('/') + 1);
  const relsPfad = ordner + '_rels/' + pfad.slice(ordner.length) + '.rels';
  if (!paket.hat(relsPfad)) return [];
  await paket.liesXml([relsPfad]);
  const rels = beziehungen(leseXml(await paket.daten(relsPfad), relsPfad), 'drawing');
  const teile = refs.map((id) => zielPfad(rels.get(id), ordner)).filter((p) => p && paket.hat(p));
  await paket.liesXml(teile);
  const boxen = [];
  for (const teil of teile) boxen.push(...xlsxBoxen(leseXml(await paket.daten(teil), teil)));
  return boxen.slice(0, MAX_BOXEN).sort((a, b) => a.r - b.r || a.c - b.c);
}

// A date cell (t="d", as Strict workbooks may store it): its ISO date as the sheet shows it.
function isoDatum(v) {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(v);
  return m ? `${m[3]}.${m[2]}.${m[1]}` : v;
}

export async function oeffneXlsx(bytes) {
  const paket = oeffnePaket(bytes);
  if (!paket.hat('xl/workbook.xml')) throw new Error(KEINE_EXCEL);
  // the workbook's own parts first; of the rest only the visible sheets' parts are inflated
  await paket.liesXml(['xl/workbook.xml', 'xl/_rels/workbook.xml.rels', 'xl/sharedStrings.xml', 'xl/styles.xml']);
  const wb = leseXml(await paket.daten('xl/workbook.xml'), 'xl/workbook.xml');
  // a workbook in a vocabulary we do not know would read as one without sheets
  if (!ist(wb.documentElement, S, 'workbook')) {
    throw new Error(`Die Excel-Datei wird nicht gelesen: ihre Arbeitsmappe ist in einem unbekannten Format („${wb.documentElement.namespaceURI ?? ''}“).`);
  }
  if (!paket.hat('xl/_rels/workbook.xml.rels')) throw new Error(KEINE_EXCEL);
  const relsDoc = leseXml(await paket.daten('xl/_rels/workbook.xml.rels'), 'xl/_rels/workbook.xml.rels');
  const rels = beziehungen(relsDoc);
  const datum1904 = alle(wb, S, 'workbookPr').some((e) => ['1', 'true'].includes(e.getAttribute('date1904')));

  const strings = [];
  if (paket.hat('xl/sharedStrings.xml')) {
    const sst = leseXml(await paket.daten('xl/sharedStrings.xml'), 'xl/sharedStrings.xml');
    for (const si of kinder(sst.documentElement)) if (ist(si, S, 'si')) strings.push(textAller(si));
  }

  // identifiers are the file's text: a Map, so that no name can reach an object's own members
  const codes = new Map(Object.entries(FORMATE));
  const stile = [];
  if (paket.hat('xl/styles.xml')) {
    const st = leseXml(await paket.daten('xl/styles.xml'), 'xl/styles.xml');
    for (const nf of alle(st, S, 'numFmt')) codes.set(nf.getAttribute('numFmtId'), nf.getAttribute('formatCode') ?? '');
    const xfs = alle(st, S, 'cellXfs')[0];
    for (const xf of kinder(xfs)) {
      if (!ist(xf, S, 'xf')) continue;
      stile.push(codes.get(xf.getAttribute('numFmtId') || '0') ?? 'General');
    }
  }

  const blaetter = [];
  let zellenGesamt = 0;
  const sichtbar = [];
  for (const sh of alle(wb, S, 'sheet')) {
    const state = sh.getAttribute('state');
    if (sh.hasAttribute('state') && state !== 'visible') continue;
    const pfad = zielPfad(rels.get(attr(sh, NS.r, 'id')));
    if (pfad && paket.hat(pfad)) sichtbar.push([sh, pfad]);
  }
  await paket.liesXml(sichtbar.map(([, pfad]) => pfad));
  for (const [sh, pfad] of sichtbar) {
    const name = sh.getAttribute('name') ?? '';
    const doc = leseXml(await paket.daten(pfad), pfad);
    const blatt = { name, zellen: {}, maxR: 0, maxC: 0, merges: [], ohneWert: 0, formeln: {}, pfad, ...xlsxKopfFuss(doc), boxen: await zeichnungen(paket, doc, pfad) };
    const geteilt = new Map();
    const mitglieder = [];
    for (const c of alle(doc, S, 'c')) {
      const pos = zellbezug(c.getAttribute('r'));
      if (!pos) throw new Error(`Die Excel-Datei ist beschädigt: eine Zelle im Blatt „${name}“ hat keinen gültigen Zellbezug.`);
      const key = pos.r + ':' + pos.c;
      const f = kind(c, S, 'f');
      if (f) {
        const ft = f.textContent ?? '';
        const si = f.getAttribute('si');
        if (ft !== '') {
          blatt.formeln[key] = ft;
          if (f.getAttribute('t') === 'shared' && si !== null && si !== '') geteilt.set(si, ft);
        } else if (si !== null && si !== '') mitglieder.push([key, si]);
      }
      const v = kind(c, S, 'v');
      const vt = v ? v.textContent ?? '' : null;
      const t = c.getAttribute('t');
      let text;
      if (t === 's') text = vt === null ? '' : strings[Number.parseInt(vt, 10)] ?? '';
      else if (t === 'inlineStr') text = textAller(c);
      else if (t === 'str' || t === 'e') text = vt ?? '';
      else if (t === 'b') text = vt === '1' ? 'WAHR' : 'FALSCH';
      else if (t === 'd') text = isoDatum(vt ?? '');
      else if (vt === null) { if (f) blatt.ohneWert++; text = ''; }
      else {
        const s = Number.parseInt(c.getAttribute('s') || '0', 10);
        text = anzeige(vt, stile[s] ?? 'General', datum1904);
      }
      if (text === '') continue;
      if (++zellenGesamt > MAX_ZELLEN) throw new Error('Die Excel-Datei hat zu viele Zellen, um sie als Rechnung zu lesen.');
      blatt.zellen[key] = text;
      if (pos.r > blatt.maxR) blatt.maxR = pos.r;
      if (pos.c > blatt.maxC) blatt.maxC = pos.c;
    }
    // members of a shared formula read the master's text as it stands
    for (const [key, si] of mitglieder) if (geteilt.has(si)) blatt.formeln[key] = geteilt.get(si);
    for (const m of alle(doc, S, 'mergeCell')) {
      const b = bereichAus(m.getAttribute('ref'));
      if (b) blatt.merges.push(b);
    }
    blaetter.push(blatt);
  }
  if (!blaetter.length) throw new Error('Kein sichtbares Tabellenblatt gefunden.');
  return { files: paket.files, typ: 'xlsx', blaetter, blatt: 0, paket };
}

/** Spreadsheet handle, optional sheet index → {items, tables, blatt}: the sheet's used rectangle. */
export function xlsxModell(dok, index) {
  const blatt = dok.blaetter[index ?? dok.blatt ?? 0];
  if (!blatt) throw new Error('Das gewählte Tabellenblatt gibt es nicht.');
  if ((blatt.maxR + 1) * (blatt.maxC + 1) > MAX_RASTER) {
    throw new Error(`Das Tabellenblatt „${blatt.name}“ ist zu groß, um es als Rechnung zu lesen (Zellen bis Zeile ${blatt.maxR + 1}, Spalte ${blatt.maxC + 1}).`);
  }
  const items = [];
  const rows = [];
  // Print header first, footer last, and each box just ahead of the row its anchor cell is in,
  // as text boxes stand ahead of their anchor in a Word document.
  const sauber = (t) => t.replace(/\r/g, '').replace(/\u00a0/g, ' ').trimEnd();
  const rand = (text, cont, extra) => items.push({ i: items.length, p: null, cont, rolle: cont === 'tb' ? 'box' : cont, text: sauber(text), ...extra });
  for (const t of blatt.kopf ?? []) rand(t, 'header');
  const boxen = blatt.boxen ?? [];
  let b = 0;
  const boxenBis = (r) => {
    for (; b < boxen.length && boxen[b].r <= r; b++) for (const t of boxen[b].absaetze) rand(t, 'tb', { box: 'tb' + b });
  };
  for (let r = 0; r <= blatt.maxR; r++) {
    boxenBis(r);
    const cells = [];
    for (let c = 0; c <= blatt.maxC; c++) {
      const roh = blatt.zellen[r + ':' + c] ?? '';
      const it = { i: items.length, p: null, cont: 'xls', rolle: 'body', text: sauber(roh), ti: 0, ri: r, ci: c };
      items.push(it);
      cells.push({ el: null, paras: [it] });
    }
    rows.push({ el: null, cells });
  }
  boxenBis(Infinity);
  for (const t of blatt.fuss ?? []) rand(t, 'footer');
  return { items, tables: [{ ti: 0, el: null, cont: 'xls', rolle: 'body', rows, merges: blatt.merges }], blatt };
}
