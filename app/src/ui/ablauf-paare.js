// Which dropped files belong together: an office document and the PDF made from it share
// their name; a copy counter such as " (1)" that browsers add to downloads does not count.

export const OFFICE_RE = /\.(docx|xlsx|xlsm|odt|ods|doc|xls|rtf)$/i;
export const PDF_RE = /\.pdf$/i;
export const TABELLE_RE = /\.(xlsx|xlsm|xls|ods)$/i;

export const istOffice = (name) => OFFICE_RE.test(String(name ?? ''));
export const istPdf = (name) => PDF_RE.test(String(name ?? ''));

/** The pairing key of a file name: no extension, no trailing copy counter, lower case. */
export function basis(name) {
  return String(name ?? '')
    .replace(OFFICE_RE, '')
    .replace(PDF_RE, '')
    .replace(/\s*\(\d+\)$/, '')
    .toLowerCase();
}

/** Lower-case extension without the dot ("docx"), or ''. */
export const endung = (name) => (/\.([^./\\]+)$/.exec(String(name ?? '')) || ['', ''])[1].toLowerCase();

export function neueId(vorsatz = 'a') {
  const b = new Uint8Array(6);
  globalThis.crypto.getRandomValues(b);
  return vorsatz + Array.from(b, (x) => (x % 36).toString(36)).join('');
}

export const neuerAuftrag = (base) => ({ id: neueId('a'), base, docx: null, pdf: null, el: null, fertig: false, warteAufPdf: false });

/**
 * Puts dropped files into the job list (newest first, changed in place). Gives the jobs
 * touched, in the order they were touched, and the names of the files ignored.
 */
export function ordneZu(auftraege, dateien) {
  const office = dateien.filter((d) => istOffice(d.name));
  const pdfs = dateien.filter((d) => !istOffice(d.name) && istPdf(d.name));
  const ignoriert = dateien.filter((d) => !istOffice(d.name) && !istPdf(d.name)).map((d) => d.name);
  const beruehrt = [];
  const merke = (a) => { if (!beruehrt.includes(a)) beruehrt.push(a); };
  const offenMit = (key) => auftraege.find((a) => !a.fertig && a.base === key);
  const neu = (key) => {
    const a = neuerAuftrag(key);
    auftraege.unshift(a);
    return a;
  };

  const fuerDokument = new Map();
  for (const d of office) {
    const key = basis(d.name);
    const a = offenMit(key) ?? neu(key);
    a.docx = d;
    fuerDokument.set(d, a);
    merke(a);
  }
  for (const p of pdfs) {
    const key = basis(p.name);
    let a = offenMit(key);
    if (!a && office.length === 1 && pdfs.length === 1) a = fuerDokument.get(office[0]);
    if (!a) a = auftraege.find((x) => !x.fertig && x.docx && !x.pdf && x.warteAufPdf);
    if (!a) a = neu(key);
    a.pdf = p;
    merke(a);
  }
  return { beruehrt, ignoriert };
}
