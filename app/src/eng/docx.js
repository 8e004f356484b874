// Word reader: keeps the whole package and the parsed main, header and footer parts,
// so that templates can edit paragraphs in place and write the package back.
import * as ER from '../core/index.js';
import { leseXml } from './xml.js';

const TEIL_RE = /^word\/(?:document|header\d*|footer\d*)\.xml$/;

export async function oeffne(bytes) {
  const files = await ER.unzip(bytes);
  if (!files.some((f) => f.name === 'word/document.xml')) throw new Error('Das ist keine Word-Datei (DOCX).');
  const parts = {};
  for (const f of files) if (TEIL_RE.test(f.name) && !(f.name in parts)) parts[f.name] = leseXml(f.data, f.name);
  return { files, parts };
}
