// Every corpus invoice through the workflow with the PDF/A that LibreOffice makes of it:
// what the workflow accepts must come out as a PDF/A-3B and XML the official tools accept.
import '../eng/umgebung.js';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as G from '../fixtures/generator.js';
import { KORPUS } from '../fixtures/korpus.js';
import { KORPUS_ERKENNUNG } from '../fixtures/korpus-erkennung.js';
import { KORPUS_ZAHLUNG } from '../fixtures/korpus-zahlung.js';
import { verarbeite } from '../../src/ui/ablauf-verarbeite.js';
import { bauErgebnis } from '../../src/ui/ablauf-ergebnis.js';
import { extractEmbedded } from '../../src/core/index.js';
import { save } from '../../src/ui/speicher.js';
import { kundenSetzen } from '../../src/ui/kunden.js';
import { ciiCheckOk } from '../helfer/ciicheck.js';
import { verapdfPruefe } from '../helfer/verapdf.js';
import { loWandle } from '../../e2e/ablauf-hilfe.js';

const datei = (name, b) => ({ name, arrayBuffer: async () => b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength) });

// Refused for a reason of their own, named here so that a new refusal is noticed.
const ABGELEHNT = {
  'x07-excel-deckblatt': /Gesamtbetrag .* nicht in der PDF gefunden/, // the narrow total column prints as ###
  'd13-englisch-us-datum': /Für diesen Empfängertyp darf keine Umsatzsteuer ausgewiesen sein/, // German VAT to a US company
  'o20-odt-abschnitte-seitenvorlage': /Für diesen Empfängertyp darf keine Umsatzsteuer ausgewiesen sein/,
  'd18-layouttabelle-summe': /kündigt einen Lastschrifteinzug an .*, nennt aber keine Mandatsreferenz/, // a direct debit without its mandate
  'a04-slogan-unklar': /Firmenname nicht eindeutig: Im Briefkopf stehen „Lehmann Gärten“ und „Meisterhafte Gartenpflege“/, // name or tagline: never guessed
  'a10-bloecke-nebeneinander-unklar': /Empfängeranschrift nicht eindeutig/, // two plain address blocks side by side: never guessed
  'a13-excel-slogan-unklar': /Firmenname nicht eindeutig/,
  'a14-excel-bloecke-nebeneinander-unklar': /Empfängeranschrift nicht eindeutig/,
  'b06-empfaenger-mit-telefon': /Empfängeranschrift nicht eindeutig/, // the letterhead's place and a phone line contradict
  'b07-briefkopf-im-textfeld': /Empfängeranschrift nicht eindeutig/, // a text box has no place in the reading order
  'z04-lastschrift-ohne-mandat': /kündigt einen Lastschrifteinzug an .*, nennt aber keine Mandatsreferenz/,
};

test('corpus invoices with their LibreOffice PDF/A: accepted ones give valid ZUGFeRD PDFs and XML, the others are refused for their reason', async () => {
  const alle = [...KORPUS, ...KORPUS_ERKENNUNG, ...KORPUS_ZAHLUNG];
  const dokumente = [];
  for (const e of alle) dokumente.push({ e, name: e.id + '.' + e.format, bytes: Buffer.from(await G.erzeuge(e.desc, e.format)) });
  const pdfs = loWandle(dokumente, 'pdf:writer_pdf_Export:' + JSON.stringify({ SelectPdfVersion: { type: 'long', value: '2' } }), 'pdf');
  save('stamm', { stnr: '12/345/67890' });
  kundenSetzen([]);
  const ordner = mkdtempSync(join(tmpdir(), 'ablauf-korpus-'));
  try {
    const xmls = [];
    const pfade = [];
    const abgelehnt = {};
    for (const d of dokumente) {
      const a = { id: 'akorpus', docx: datei(d.name, d.bytes), pdf: datei(d.e.id + '.pdf', pdfs.get(d.name)) };
      const { err } = await verarbeite(a, { still: true });
      if (err.length) { abgelehnt[d.e.id] = err.join(' '); continue; }
      assert.equal(a.pdfOk, true, d.e.id);
      const r = await bauErgebnis(a);
      const pdf = r.dateien.find((f) => f.type === 'application/pdf');
      const p = join(ordner, d.e.id + '.pdf');
      writeFileSync(p, pdf.data);
      pfade.push(p);
      for (const f of r.dateien.filter((x) => x.type === 'application/xml')) xmls.push({ name: d.e.id + ' ' + f.txt, xml: f.data, xrechnung: true });
      xmls.push({ name: d.e.id + ' eingebettet', xml: await extractEmbedded(pdf.data) });
    }
    for (const [id, grund] of Object.entries(ABGELEHNT)) {
      if (abgelehnt[id] !== undefined) assert.match(abgelehnt[id], grund, id);
    }
    const unerwartet = Object.keys(abgelehnt).filter((id) => !ABGELEHNT[id]);
    assert.deepEqual(unerwartet.map((id) => id + ': ' + abgelehnt[id]), []);
    assert.ok(pfade.length >= 20, 'most of the corpus converts: ' + pfade.length);
    ciiCheckOk(xmls);
    const ergebnis = await verapdfPruefe(pfade);
    for (const p of pfade) assert.deepEqual(ergebnis.get(p), [], p);
  } finally {
    rmSync(ordner, { recursive: true, force: true });
  }
});
