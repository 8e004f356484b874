// Word reader: keeps the whole package (members inflated only when read or written
// back) and the parsed main, header and footer parts, so that templates can edit
// paragraphs in place and write the package back.
import { leseXml } from './xml.js';
import { oeffnePaket } from './paket.js';

const TEIL_RE = /^word\/(?:document|header\d*|footer\d*)\.xml$/;

export async function oeffne(bytes) {
  const paket = oeffnePaket(bytes);
  if (!paket.hat('word/document.xml')) throw new Error('Das ist keine Word-Datei (DOCX).');
  await paket.lies((n) => TEIL_RE.test(n));
  const parts = {};
  for (const f of paket.files) if (TEIL_RE.test(f.name) && !(f.name in parts)) parts[f.name] = leseXml(f.data, f.name);
  return { files: paket.files, parts, paket };
}
