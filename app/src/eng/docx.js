// Word reader: keeps the whole package (members inflated only when read or written
// back) and the parsed main, header and footer parts, so that templates can edit
// paragraphs in place and write the package back.
import * as ER from '../core/index.js';
import { NS, leseXml, istStrikt } from './xml.js';
import { oeffnePaket } from './paket.js';

const TEIL_RE = /^word\/(?:document|header\d*|footer\d*)\.xml$/;
const KEINE_WORD = 'Das ist keine Word-Datei (DOCX).';

export async function oeffne(bytes) {
  const paket = oeffnePaket(bytes);
  if (!paket.hat('word/document.xml')) throw new Error(KEINE_WORD);
  await paket.liesXml((n) => TEIL_RE.test(n));
  const parts = {};
  let strikt = false;
  for (const f of paket.files) {
    if (!TEIL_RE.test(f.name) || f.name in parts) continue;
    strikt ||= istStrikt(ER.utf8(f.data.subarray(0, 8192)));
    parts[f.name] = leseXml(f.data, f.name);
  }
  // A main part in a vocabulary we do not know would read as an empty document.
  const wurzel = parts['word/document.xml'].documentElement;
  if (wurzel.namespaceURI !== NS.w || wurzel.localName !== 'document') {
    throw new Error(`Die Word-Datei wird nicht gelesen: ihr Hauptteil ist in einem unbekannten Format („${wurzel.namespaceURI ?? ''}“).`);
  }
  // Strict documents are read under the transitional names; a writer that puts a part back
  // must turn it into Strict again (`alsStrikt`), or the package would mix both.
  return strikt ? { files: paket.files, parts, paket, strikt } : { files: paket.files, parts, paket };
}
