import '../eng/umgebung.js';
import { test, before, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { bauErgebnis, xrFehltText, kaeuferReferenz, original } from '../../src/ui/ablauf-ergebnis.js';
import { pruefe, extractEmbedded, pdfInfo } from '../../src/core/index.js';
import { save } from '../../src/ui/speicher.js';
import { verkaeufer, rechnung, kunde } from '../core/beispiele.js';
import { ciiCheckOk } from '../helfer/ciicheck.js';
import { fixturePdfs } from '../../../tools/fixture-pdfs.mjs';

let PDFA;
let NORMAL;
before(async () => {
  const p = await fixturePdfs();
  PDFA = new Uint8Array(readFileSync(p.pdfA2b));
  NORMAL = new Uint8Array(readFileSync(p.normal));
});
beforeEach(() => save('optionen', {}));

const auftrag = (inv, mehr = {}) => ({ docx: { name: 'Rechnung 7.DOCX' }, inv, stamm: verkaeufer(), pdfU8: PDFA, zuPdfA: false, ...mehr });

test('xrFehltText shortens what an XRechnung lacks, in the order found, each once; the check\'s own messages map completely', () => {
  const faelle = [
    [['XRechnung: Leitweg-ID bzw. Käuferreferenz ist Pflicht.'], ['Käuferreferenz (Bestellnummer oder Kundennummer in der Rechnung)']],
    [['XRechnung: E-Mail-Adresse des Empfängers ist Pflicht (elektronische Adresse).'], ['E-Mail-Adresse des Empfängers (unter „Kunden“ eintragen)']],
    [['Sonstwas fehlt.', 'Sonstwas fehlt.', 'Anderes.'], ['Sonstwas fehlt.', 'Anderes.']],
    [['Telefonnummer fehlt', 'Ansprechpartner fehlt', 'die Telefonnummer erneut'], [
      'deine Telefonnummer (in der Rechnung oder unter „Einstellungen“)', 'dein Ansprechpartner (in der Rechnung oder unter „Einstellungen“)']],
    [[], []],
  ];
  for (const [ein, aus] of faelle) assert.deepEqual(xrFehltText(ein), aus, ein.join(' | '));

  // Everything the check says about a bare XRechnung comes out short.
  const v = pruefe(rechnung({ format: 'xrechnung', kunde: kunde({ email: '' }) }), verkaeufer({ kontakt: '', tel: '', email: '' }));
  assert.deepEqual(xrFehltText(v.err), [
    'dein Ansprechpartner (in der Rechnung oder unter „Einstellungen“)',
    'deine Telefonnummer (in der Rechnung oder unter „Einstellungen“)',
    'deine E-Mail-Adresse (in der Rechnung oder unter „Einstellungen“)',
    'Käuferreferenz (Bestellnummer oder Kundennummer in der Rechnung)',
    'E-Mail-Adresse des Empfängers (unter „Kunden“ eintragen)',
  ]);
});

test('the buyer reference is the Leitweg-ID, else the order number, else the customer number, trimmed', () => {
  const faelle = [
    [{ kunde: { leitwegId: ' 04011000-1234512345-06 ' }, bestellnr: 'B-1', kdnr: 'K-1' }, { ref: '04011000-1234512345-06', art: 'Leitweg-ID' }],
    [{ kunde: { leitwegId: '' }, bestellnr: ' B-1 ', kdnr: 'K-1' }, { ref: 'B-1', art: 'Bestellnummer' }],
    [{ kunde: {}, bestellnr: '  ', kdnr: 'K-1' }, { ref: 'K-1', art: 'Kundennummer' }],
    [{ kunde: {} }, null],
  ];
  for (const [inv, erwartet] of faelle) assert.deepEqual(kaeuferReferenz(inv), erwartet);
  assert.equal(original('Rechnung 7.DOCX'), 'Rechnung 7');
  assert.equal(original('a.b.xlsm'), 'a.b');
});

test('results of each kind of invoice: files in order, book status, report facts; every XML passes the official checker', async () => {
  const faelle = [
    {
      name: 'inland mit Bestellnummer und Kunden-E-Mail',
      a: auftrag(rechnung({ bestellnr: 'PO-77' })),
      dateien: ['Rechnung 7.pdf', 'Rechnung 7.xml'],
      status: 'ZUGFeRD-PDF fertig, XRechnung zusätzlich',
      xr: { ref: 'PO-77', art: 'Bestellnummer' },
      fehlt: [],
    },
    {
      name: 'inland ohne Kunden-E-Mail',
      a: auftrag(rechnung({ bestellnr: 'PO-77', kunde: kunde({ email: '' }) })),
      dateien: ['Rechnung 7.pdf'],
      status: 'ZUGFeRD-PDF fertig',
      xr: null,
      fehlt: ['E-Mail-Adresse des Empfängers (unter „Kunden“ eintragen)'],
    },
    {
      name: 'privat',
      a: auftrag(rechnung({ empfaengerTyp: 'privat', bestellnr: 'PO-77' })),
      dateien: ['Rechnung 7.pdf'],
      status: 'ZUGFeRD-PDF fertig',
      xr: null,
      fehlt: [],
    },
    {
      name: 'Behörde mit XRechnung, gewöhnliche PDF',
      a: auftrag(rechnung({ empfaengerTyp: 'behoerde', format: 'xrechnung', kunde: kunde({ leitwegId: '04011000-1234512345-06' }) }),
        { pdfU8: NORMAL, zuPdfA: true }),
      dateien: ['Rechnung 7.xml', 'Rechnung 7.pdf'],
      status: 'XRechnung + ZUGFeRD-PDF erstellt',
      xr: null,
      fehlt: [],
    },
  ];
  const xmls = [];
  for (const f of faelle) {
    const r = await bauErgebnis(f.a);
    assert.deepEqual(r.dateien.map((d) => d.name), f.dateien, f.name);
    assert.equal(r.status, f.status, f.name);
    assert.deepEqual(r.bericht.xrZusatz, f.xr, f.name);
    assert.deepEqual(r.bericht.xrFehlt, f.fehlt, f.name);
    assert.equal(r.bericht.pdfa, '3B', f.name);
    assert.equal(r.bericht.xmlZurueck, true);
    assert.deepEqual(r.bericht.dateien, [], 'stored names are added by the caller');
    const pdf = r.dateien.find((d) => d.type === 'application/pdf').data;
    const eingebettet = await extractEmbedded(pdf);
    assert.equal((await pdfInfo(pdf)).part, 3);
    assert.match(eingebettet, /urn:cen\.eu:en16931:2017<\/ram:ID>/, 'the embedded XML is always EN 16931');
    const xml = r.dateien.find((d) => d.type === 'application/xml');
    if (f.a.inv.format === 'xrechnung') assert.equal(r.xml, xml.data, 'the book keeps the XRechnung');
    else assert.equal(r.xml, eingebettet, 'the book keeps the embedded XML');
    xmls.push({ name: f.name + ' (PDF)', xml: eingebettet });
    if (xml) xmls.push({ name: f.name + ' (XML)', xml: xml.data, xrechnung: true });
  }
  ciiCheckOk(xmls);
});

test('the additional XRechnung follows the setting', async () => {
  save('optionen', { xrZusatz: false });
  const r = await bauErgebnis(auftrag(rechnung({ bestellnr: 'PO-77' })));
  assert.deepEqual(r.dateien.map((d) => d.name), ['Rechnung 7.pdf']);
  assert.equal(r.status, 'ZUGFeRD-PDF fertig');
  assert.deepEqual(r.bericht.xrFehlt, []);
});

test('a PDF that is no PDF/A is refused unless the job says to convert it', async () => {
  await assert.rejects(bauErgebnis(auftrag(rechnung(), { pdfU8: NORMAL })), /keine PDF\/A/);
});
