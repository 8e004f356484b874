// Documents whose PDFs the page will ask for soon are announced to the host first, so that
// LibreOffice converts a whole group in one start instead of starting once per document, and
// Word or Excel stay open from one document of the run to the next.
import { api } from './api.js';
import { PRG } from './programm.js';
import { endung } from './ablauf-paare.js';

/** Announces one document (name and bytes or File); `weitere`: more follow at once. Only a hint. */
export async function pdfVorab(name, datei, weitere = false) {
  if (!PRG.da || !PRG.kann(name)) return false;
  try {
    const body = datei instanceof Uint8Array ? datei : new Uint8Array(await datei.arrayBuffer());
    const a = await (await api('api/pdf/vorab?typ=' + encodeURIComponent(endung(name)) + (weitere ? '&weitere=1' : ''), {
      method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body,
    })).json();
    return a?.vorgemerkt === true;
  } catch {
    return false;
  }
}

/** Announces the documents of several dropped jobs that will need a PDF from the host. */
export async function auftraegeVorab(auftraege) {
  const offen = auftraege.filter((a) => a.docx && !a.pdf && !a.fertig && PRG.kann(a.docx.name));
  if (offen.length < 2) return;
  for (let i = 0; i < offen.length; i++) await pdfVorab(offen[i].docx.name, offen[i].docx, i < offen.length - 1);
}
