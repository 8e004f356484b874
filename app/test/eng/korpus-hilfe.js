// Opening corpus documents the way the workflow does, generated and as LibreOffice wrote them.
import './umgebung.js';
import * as G from '../fixtures/generator.js';
import * as ENG from '../../src/eng/index.js';

export const LESER = { docx: ENG.oeffne, odt: ENG.oeffneOdt, xlsx: ENG.oeffneXlsx, ods: ENG.oeffneOds };

export async function modellVon(bytes, format, blatt = 0) {
  const dok = await LESER[format](bytes);
  const m = dok.typ === 'xlsx' ? ENG.xlsxModell(dok, blatt) : ENG.sammle(dok);
  return { dok, m };
}

// Every variant of the entries: [{name, format, bytes, eintrag}], LibreOffice copies included.
export async function fassungen(eintraege) {
  const aus = [];
  const auftraege = [];
  for (const e of eintraege) {
    const bytes = await G.erzeuge(e.desc, e.format);
    aus.push({ name: `${e.id} (${e.format})`, format: e.format, bytes, eintrag: e });
    for (const nach of e.lo ?? []) auftraege.push({ id: `${e.id}>${nach}`, bytes, von: e.format, nach, e });
  }
  const lo = await G.loFassungen(auftraege);
  for (const a of auftraege) aus.push({ name: `${a.e.id} (LibreOffice ${a.von} → ${a.nach})`, format: a.nach, bytes: lo.get(a.id), eintrag: a.e });
  return aus;
}
