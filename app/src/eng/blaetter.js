// A workbook with several sheets prints every visible sheet when LibreOffice makes its
// PDF. The invoice sheet alone goes into the PDF through a copy of the workbook in
// which every other sheet is hidden; the copy lives only in memory, the user's file
// is never changed. Only the workbook part is rewritten (.xlsx: xl/workbook.xml,
// .ods: content.xml and settings.xml); sheets, styles and print ranges stay as they are.
import * as ER from '../core/index.js';
import { oeffnePaket } from './paket.js';

const DEC = new TextDecoder();
const ENTITAETEN = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };

// Attribute values as written in XML: entities and character references decoded.
function wertAus(roh) {
  return roh.replace(/&(?:#x([0-9a-f]+)|#(\d+)|(\w+));/gi, (m, hex, dez, name) => {
    if (hex) return String.fromCodePoint(parseInt(hex, 16));
    if (dez) return String.fromCodePoint(parseInt(dez, 10));
    return ENTITAETEN[name] ?? m;
  });
}
const escAttr = (v) => String(v).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');

function attribut(tag, name) {
  const m = new RegExp(`\\s${name.replace(':', '\\:')}\\s*=\\s*(?:"([^"]*)"|'([^']*)')`).exec(tag);
  return m ? wertAus(m[1] ?? m[2]) : null;
}
function setzeAttribut(tag, name, wert) {
  const re = new RegExp(`(\\s${name.replace(':', '\\:')}\\s*=\\s*)(?:"[^"]*"|'[^']*')`);
  if (re.test(tag)) return tag.replace(re, `$1"${escAttr(wert)}"`);
  return tag.replace(/\s*(\/?>)$/, ` ${name}="${escAttr(wert)}"$1`);
}
const ohneAttribut = (tag, name) => tag.replace(new RegExp(`\\s${name.replace(':', '\\:')}\\s*=\\s*(?:"[^"]*"|'[^']*')`), '');

/** Refusal when more than one sheet reads as an invoice. */
export const E_BLATT_UNKLAR = (namen) => 'Die Arbeitsmappe hat mehrere Blätter, die sich als Rechnung lesen lassen ('
  + namen.map((n) => '„' + n + '“').join(', ') + '). Bitte das Rechnungsblatt allein in einer Datei speichern oder die anderen Blätter ausblenden.';

const E_NICHT_DA = (name) => `Das Rechnungsblatt „${name}“ steht nicht in der Arbeitsmappe.`;

// ---------------------------------------------------------------- .xlsx

// <sheet> elements of the workbook (any prefix), not <sheets> or <sheetPr>.
const SHEET_RE = /<(?:[\w.-]+:)?sheet(?=[\s/>])[^>]*>/g;

function xlsxMappe(xml, blatt) {
  const tags = xml.match(SHEET_RE) ?? [];
  const index = tags.findIndex((t) => attribut(t, 'name') === blatt);
  if (index < 0) throw new Error(E_NICHT_DA(blatt));
  let n = 0;
  let aus = xml.replace(SHEET_RE, (tag) => {
    const eigenes = n++ === index;
    if (eigenes) return ohneAttribut(tag, 'state');
    // "veryHidden" stays as it is; everything else is hidden
    return attribut(tag, 'state') === 'veryHidden' ? tag : setzeAttribut(tag, 'state', 'hidden');
  });
  // The active tab must be a visible one, or the program shows (and may print) another.
  aus = aus.replace(/<(?:[\w.-]+:)?workbookView(?=[\s/>])[^>]*>/g, (tag) => {
    let t = setzeAttribut(tag, 'activeTab', String(index));
    if (attribut(t, 'firstSheet') !== null) t = setzeAttribut(t, 'firstSheet', String(index));
    return t;
  });
  return aus;
}

// ---------------------------------------------------------------- .ods

const STIL = 'TarveloVerborgen';
const TABELLE_RE = /<table:table(?=[\s>/])[^>]*>|<\/table:table>/g;

function odsInhalt(xml, blatt) {
  let tiefe = 0;
  let gefunden = false;
  const aus = xml.replace(TABELLE_RE, (tag) => {
    if (tag.startsWith('</')) { tiefe--; return tag; }
    const oben = tiefe === 0;
    if (!tag.endsWith('/>')) tiefe++;
    if (!oben) return tag;
    if (attribut(tag, 'table:name') === blatt) { gefunden = true; return tag; }
    return setzeAttribut(tag, 'table:style-name', STIL);
  });
  if (!gefunden) throw new Error(E_NICHT_DA(blatt));
  const stil = `<style:style style:name="${STIL}" style:family="table"><style:table-properties table:display="false"/></style:style>`;
  if (/<office:automatic-styles\s*\/>/.test(aus)) return aus.replace(/<office:automatic-styles\s*\/>/, `<office:automatic-styles>${stil}</office:automatic-styles>`);
  if (/<office:automatic-styles(?=[\s>])[^>]*>/.test(aus)) return aus.replace(/<office:automatic-styles(?=[\s>])[^>]*>/, (t) => t + stil);
  return aus.replace(/<office:body(?=[\s>])/, `<office:automatic-styles>${stil}</office:automatic-styles><office:body`);
}

// The sheet shown on opening: the invoice sheet, so that no hidden sheet is the active one.
function odsEinstellungen(xml, blatt) {
  return xml.replace(/(<config:config-item\s+config:name="ActiveTable"[^>]*>)([^<]*)(<\/config:config-item>)/g,
    (m, auf, alt, zu) => auf + escAttr(blatt) + zu);
}

/**
 * A copy of a workbook (.xlsx, .xlsm or .ods bytes) in which only the sheet `blatt` is
 * visible. Throws with a German sentence when the file is no such workbook or the sheet
 * is not in it.
 */
export async function nurBlatt(bytes, typ, blatt) {
  const paket = oeffnePaket(bytes);
  const teile = await paket.alle();
  const name = typ === 'ods' ? 'content.xml' : 'xl/workbook.xml';
  const teil = teile.find((t) => t.name === name);
  if (!teil) throw new Error(typ === 'ods' ? 'Das ist keine Tabelle (.ods).' : 'Das ist keine Excel-Arbeitsmappe.');
  const neu = teile.map((t) => {
    let data = t.data;
    if (t.name === name) data = ER.bytes(typ === 'ods' ? odsInhalt(DEC.decode(t.data), blatt) : xlsxMappe(DEC.decode(t.data), blatt));
    else if (typ === 'ods' && t.name === 'settings.xml') data = ER.bytes(odsEinstellungen(DEC.decode(t.data), blatt));
    // OpenDocument wants its "mimetype" first and stored, as it was
    return { name: t.name, data, store: t.name === 'mimetype' };
  });
  return ER.zip(neu);
}
