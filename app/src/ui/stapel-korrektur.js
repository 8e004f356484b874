// The corrected copy of a workbook with unrounded formulas, from the invoice card or the batch
// table: in program mode stored in OUTPUT\Vorlagen, in the browser edition saved like a result.
import { korrigierteKopie } from '../eng/index.js';
import { esc } from './basis.js';
import { PRG } from './programm.js';
import { KARTE_HAKEN } from './ablauf-karte.js';
import { speichernMeldung } from './ablauf-speichern.js';
import { STAPEL_HAKEN } from './stapel-haken.js';
import { ausgangSchreiben } from './stapel-lauf.js';

const MIME = {
  ods: 'application/vnd.oasis.opendocument.spreadsheet',
  xlsx: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
};

/** The copy's name: the source's name without extension + " - mit RUNDEN." + ods or xlsx. */
export const kopieName = (name, ods) => String(name ?? '').replace(/\.[^.]*$/, '') + ' - mit RUNDEN.' + (ods ? 'ods' : 'xlsx');

/** The hint beside a stored copy. */
export function kopieHinweis(geaendert, programm) {
  return 'Geändert: ' + (geaendert.length ? geaendert.join(', ') : '–') + ' (jetzt mit RUNDEN auf 2 Stellen). Dein Original ist unverändert. '
    + 'Bitte die Kopie in ' + programm + ' öffnen, die Beträge prüfen und speichern; sie rechnet dabei neu. Ab dann diese Datei als Vorlage verwenden.';
}

// A workbook opens where it was made: an .ods in LibreOffice, an .xlsx in Excel unless only LibreOffice is there.
const programmFuer = (ods) => (ods || (PRG.da && !PRG.excel && (PRG.lo || PRG.aoo)) ? 'LibreOffice' : 'Excel');

/** Makes and stores the copy of a job's workbook; gives the HTML of the outcome. */
export async function kopieErzeugen(a) {
  if (!a?.dok || !a.r?.rundung?.length) return '<div class="msg err">' + esc('✕ Die Arbeitsmappe ist nicht mehr geladen. Bitte die Datei erneut hineinziehen.') + '</div>';
  const ods = !!a.dok.odf;
  const name = kopieName(a.docx?.name, ods);
  try {
    const k = await korrigierteKopie(a.dok, a.r.rundung);
    const hinweis = kopieHinweis(k.geaendert, programmFuer(ods));
    if (PRG.da) {
      await ausgangSchreiben(name, k.bytes, MIME[ods ? 'ods' : 'xlsx'], 'vorlagen');
      return '<div class="msg ok">' + esc('✓ Korrigierte Kopie gespeichert: OUTPUT\\Vorlagen\\') + '<span data-notr>' + esc(name) + '</span> '
        + esc(hinweis + ' Für diese Rechnung: die gespeicherte Kopie nach INPUT legen und das Original aus INPUT nehmen.') + '</div>';
    }
    await speichernMeldung(name, k.bytes, MIME[ods ? 'ods' : 'xlsx']);
    return '<div class="msg ok">' + esc(hinweis) + '</div>';
  } catch (e) {
    return '<div class="msg err">' + esc('✕ ' + (e && e.message ? e.message : String(e))) + '</div>';
  }
}

if (typeof document !== 'undefined') {
  KARTE_HAKEN.korrKopie = async (a, el) => {
    const knopf = el?.querySelector('[data-korr]');
    if (knopf) knopf.disabled = true;
    const html = await kopieErzeugen(a);
    const ort = el?.querySelector('.erg');
    if (ort) ort.innerHTML = html;
    if (knopf) knopf.disabled = false;
  };
  STAPEL_HAKEN.korrKopie = async (e, neuZeichnen) => {
    e.korrHtml = await kopieErzeugen(e.a);
    neuZeichnen();
  };
}
