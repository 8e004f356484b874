// The corrected copy of a workbook whose amount formulas multiply without rounding: exactly
// the listed cells get a rounding to two decimals, every stored formula result goes, so the
// spreadsheet program recomputes the whole sheet when the copy is opened and saved.
import * as ER from '../core/index.js';
import { NS, leseXml, kinder, ist, attr } from './xml.js';
import { odfZeilen, odfAnzahl } from './odf.js';

const CALCEXT = 'urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0';
const OFFICE_WERTE = ['value', 'date-value', 'time-value', 'boolean-value', 'string-value', 'value-type'];
const RUNDET = /^\s*ROUND\s*\(/i;
const ENTHAELT_ROUND = /ROUND\s*\(/i;

// Column letters of a zero-based column number (0 → A, 26 → AA).
function spalteName(c) {
  let s = '';
  for (let n = c + 1; n > 0; n = Math.floor((n - 1) / 26)) s = String.fromCharCode(65 + ((n - 1) % 26)) + s;
  return s;
}

const text = (d) => new TextDecoder('utf-8').decode(d);
const utf8 = (t) => new TextEncoder().encode(t);
const kopie = (f) => ({ name: f.name, data: new Uint8Array(f.data) });

function odsKopie(dok, rundung, files) {
  const blattName = dok.blaetter[dok.blatt ?? 0]?.name ?? '';
  const gesucht = new Set(rundung.map((x) => x.r + ':' + x.c));
  const eintraege = files.map(kopie);
  const inhalt = eintraege.find((f) => f.name === 'content.xml');
  if (!inhalt) throw new Error('Die .ods-Datei hat keinen Inhalt (content.xml fehlt).');
  const doc = leseXml(inhalt.data, 'content.xml');
  const geaendert = [];
  const TB = NS.table;
  for (const tab of [...doc.getElementsByTagNameNS(TB, 'table')]) {
    if (!tab.parentNode || tab.parentNode.namespaceURI !== NS.office) continue;
    const hier = attr(tab, TB, 'name') === blattName;
    let r = 0;
    for (const tr of odfZeilen(tab)) {
      const w = odfAnzahl(attr(tr, TB, 'number-rows-repeated'), 1048576);
      let c = 0;
      for (const k of kinder(tr)) {
        if (!(ist(k, TB, 'table-cell') || ist(k, TB, 'covered-table-cell'))) continue;
        const n = odfAnzahl(attr(k, TB, 'number-columns-repeated'), 16384);
        const formel = k.getAttributeNS(TB, 'formula');
        if (k.hasAttributeNS(TB, 'formula')) {
          if (hier && w === 1 && n === 1 && gesucht.has(r + ':' + c) && !ENTHAELT_ROUND.test(formel)) {
            const m = /^(of:)?=/.exec(formel);
            if (m) {
              k.setAttributeNS(TB, k.getAttributeNodeNS(TB, 'formula').name, m[0] + 'ROUND(' + formel.slice(m[0].length) + ';2)');
              geaendert.push(spalteName(c) + (r + 1));
            }
          }
          // Every formula cell loses its stored result, so nothing stale is shown before the recomputation.
          for (const a of OFFICE_WERTE) k.removeAttributeNS(NS.office, a);
          k.removeAttributeNS(CALCEXT, 'value-type');
          for (const p of kinder(k)) if (ist(p, NS.text, 'p')) k.removeChild(p);
        }
        c += n;
      }
      r += w;
    }
  }
  inhalt.data = utf8(new XMLSerializer().serializeToString(doc));
  // The OpenDocument packaging rule: "mimetype" first and stored without compression.
  const mime = eintraege.filter((f) => f.name === 'mimetype').map((f) => ({ ...f, store: true }));
  return { eintraege: [...mime, ...eintraege.filter((f) => f.name !== 'mimetype')], geaendert };
}

// The cell element of a reference as text: from its opening tag (r first) to the next "</c>".
function zelle(xml, ref) {
  const re = new RegExp('<c\\s+r="' + ref + '"[\\s/>]');
  const m = re.exec(xml);
  if (!m) return null;
  const kopfEnde = xml.indexOf('>', m.index);
  if (kopfEnde < 0 || xml[kopfEnde - 1] === '/') return null;
  const ende = xml.indexOf('</c>', kopfEnde);
  if (ende < 0) return null;
  return { von: m.index, bis: ende + 4 };
}

const F_RE = /<f(\s[^>]*)?(?:\/>|>([\s\S]*?)<\/f>)/;

function umhuellt(fKopf, inhalt) {
  return '<f' + (fKopf ?? '') + '>ROUND(' + inhalt + ',2)</f>';
}

function xlsxBlatt(xml, rundung, geaendert) {
  let s = xml;
  for (const x of rundung) {
    const z = zelle(s, x.ref);
    if (!z) continue;
    const stueck = s.slice(z.von, z.bis);
    const f = F_RE.exec(stueck);
    if (!f) continue;
    const inhalt = f[2] ?? '';
    if (inhalt !== '') {
      if (RUNDET.test(inhalt)) continue;
      const neu = stueck.slice(0, f.index) + umhuellt(f[1], inhalt) + stueck.slice(f.index + f[0].length);
      s = s.slice(0, z.von) + neu + s.slice(z.bis);
      geaendert.push(x.ref);
      continue;
    }
    // A member of a shared formula: its group's master carries the text for the whole group.
    const si = /\ssi="([^"]*)"/.exec(f[1] ?? '');
    if (!si) continue;
    const master = new RegExp('<f(\\s[^>]*\\ssi="' + si[1].replace(/[^\w]/g, '') + '"[^>]*)>([^<]+)</f>').exec(s);
    if (!master) continue;
    if (!RUNDET.test(master[2])) s = s.slice(0, master.index) + umhuellt(master[1], master[2]) + s.slice(master.index + master[0].length);
    geaendert.push(x.ref);
  }
  // Stored results of formula cells go: the value right after a formula.
  return s.replace(/(<f(?:\s[^>]*)?(?:\/>|>[\s\S]*?<\/f>))\s*(?:<v\s*\/>|<v(?:\s[^>]*)?>[\s\S]*?<\/v>)/g, '$1');
}

const VOR_CALCPR = ['oleSize', 'customWorkbookViews', 'pivotCaches', 'smartTagPr', 'smartTagTypes', 'webPublishing',
  'fileRecoveryPr', 'webPublishObjects', 'extLst'];

/** workbook.xml asking for a full recalculation on load (calcPr where the schema wants it). */
export function mitNeuberechnung(xml) {
  const calc = /<calcPr\b[^>]*?(\/?)>/.exec(xml);
  if (calc) {
    const ohne = calc[0].replace(/\s+fullCalcOnLoad="[^"]*"/g, '');
    const neu = ohne.replace(/\s*(\/?)>$/, ' fullCalcOnLoad="1"$1>');
    return xml.slice(0, calc.index) + neu + xml.slice(calc.index + calc[0].length);
  }
  let pos = -1;
  for (const n of VOR_CALCPR) {
    const m = new RegExp('<' + n + '[\\s/>]').exec(xml);
    if (m && (pos < 0 || m.index < pos)) pos = m.index;
  }
  if (pos < 0) pos = xml.lastIndexOf('</workbook>');
  if (pos < 0) return xml;
  return xml.slice(0, pos) + '<calcPr fullCalcOnLoad="1"/>' + xml.slice(pos);
}

function xlsxKopie(dok, rundung, files) {
  const pfad = dok.blaetter[dok.blatt ?? 0]?.pfad;
  const geaendert = [];
  const eintraege = files.filter((f) => f.name !== 'xl/calcChain.xml').map(kopie);
  for (const f of eintraege) {
    if (f.name === pfad) f.data = utf8(xlsxBlatt(text(f.data), rundung, geaendert));
    else if (f.name === 'xl/workbook.xml') f.data = utf8(mitNeuberechnung(text(f.data)));
    else if (f.name === '[Content_Types].xml') f.data = utf8(text(f.data).replace(/<Override\b[^>]*PartName="\/xl\/calcChain\.xml"[^>]*\/>/g, ''));
    else if (f.name === 'xl/_rels/workbook.xml.rels') f.data = utf8(text(f.data).replace(/<Relationship\b[^>]*Target="[^"]*calcChain\.xml"[^>]*\/>/g, ''));
  }
  return { eintraege, geaendert };
}

/**
 * The corrected copy of the workbook `dok` (the handle it was read from, its current sheet the
 * recognised one) for the cells `rundung` of the recognition: {bytes, geaendert}. The handle's
 * own entries stay as they are.
 */
export async function korrigierteKopie(dok, rundung) {
  const files = await dok.paket.alle();
  const liste = rundung ?? [];
  const { eintraege, geaendert } = dok.odf ? odsKopie(dok, liste, files) : xlsxKopie(dok, liste, files);
  return { bytes: await ER.zip(eintraege), geaendert };
}
