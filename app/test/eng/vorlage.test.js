// Templates learnt from finished invoices: learn, fill with a new invoice, read the filled
// document back with the recognition. What the filled file says must be the new invoice to
// the cent, the XML of it must pass the official checker, and the design stays untouched.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import './umgebung.js';
import * as ER from '../../src/core/index.js';
import * as ENG from '../../src/eng/index.js';
import * as G from '../fixtures/generator.js';
import { NS, alsStrikt } from '../../src/eng/xml.js';
import { KORPUS } from '../fixtures/korpus.js';
import { KORPUS_ERKENNUNG } from '../fixtures/korpus-erkennung.js';
import { VERKAEUFER as V, briefkopf, fusszeile, eur, geld } from '../fixtures/korpus-hilfe.js';
import { ciiCheckOk } from '../helfer/ciicheck.js';
import { waehleProfil } from '../../src/ui/ablauf-verarbeite.js';

const STAMM = {
  firma: 'Teststamm GmbH', strasse: 'Stammweg 1', plz: '99999', ort: 'Stammstadt', land: 'DE', stnr: '11/111/11111',
  ustid: 'DE123456788', iban: 'DE02120300000000202051',
};

// The new invoice: another customer, three positions at 19 % and 7 %, a cash discount, a service period, a note.
function neueRechnung(fmt = {}) {
  const datum = '2027-01-15';
  return {
    typ: '380', nr: 'NEU-2027-0007', datum, von: '2027-01-04', bis: '2027-01-12',
    faellig: Number.isFinite(fmt.zielTage) && !fmt.faellig ? ER.addDays(datum, fmt.zielTage) : '2027-01-29',
    kdnr: 'K-555', bestellnr: '', empfaengerTyp: 'inland', format: 'zugferd',
    kunde: { name: 'Bergmann & Söhne GmbH', zusatz: 'Abteilung Einkauf', strasse: 'Am Hafen 7', plz: '20457', ort: 'Hamburg', land: 'DE' },
    positionen: [
      { menge: '3', einheit: 'Std.', bezeichnung: 'Beratung Lagerlogistik', preis: '120', ust: 19 },
      { menge: '2.5', einheit: 'Stk.', bezeichnung: 'Fachbuch Lagerhaltung', preis: '39.9', ust: 7 },
      { menge: '1', einheit: 'Pausch.', bezeichnung: 'Reisekosten Hamburg', preis: '85.5', ust: 19 },
    ],
    skonto: [{ tage: 10, prozent: 2 }],
    hinweise: 'Vielen Dank für die gute Zusammenarbeit.',
  };
}

async function stammVon(bytes) {
  return { ...STAMM, ...ENG.absender(await ENG.oeffne(bytes)) };
}

/** Reads a filled document back the way the conversion does: recognise, build, recompute, check. */
async function zurueck(bytes, stamm, profil) {
  const dok = await ENG.oeffne(bytes);
  const r = ENG.erkenne(dok, stamm, profil);
  assert.deepEqual(r.err, [], 'recognition of the filled document');
  const inv = ENG.zuRechnung(r);
  inv.kunde = ENG.zerlegeAdresse(r.f.adresse);
  inv.format = 'zugferd';
  const rechen = ENG.nachrechnen(inv, r, 'inland');
  return { dok, r, inv, rechen, pruef: ER.pruefe(inv, stamm) };
}

const teilBytes = async (bytes) => {
  const aus = new Map();
  for (const f of await ER.unzip(bytes)) aus.set(f.name, ER.utf8(f.data));
  return aus;
};

// ---------------------------------------------------------------- a design of its own: logo, styles, line breaks

const PNG = Uint8Array.from(atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=='), (c) => c.charCodeAt(0));
const LOGO_RUN = '<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="900000" cy="300000"/><wp:docPr id="7" name="Logo"/>'
  + '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">'
  + '<pic:nvPicPr><pic:cNvPr id="7" name="logo.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rIdLogo"/></pic:blipFill>'
  + '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="900000" cy="300000"/></a:xfrm><a:prstGeom prst="rect"/></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>';
const STYLES = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
  + '<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Garamond" w:hAnsi="Garamond"/><w:sz w:val="21"/></w:rPr></w:rPrDefault></w:docDefaults></w:styles>';

function eigenesDesign() {
  const a = V.holzmann;
  return {
    kopf: [{ p: [{ roh: LOGO_RUN }] }, ...briefkopf(a)],
    fuss: fusszeile(a),
    extraTeile: [
      { name: 'word/styles.xml', text: STYLES },
      { name: 'word/media/logo.png', data: PNG },
      { name: 'word/_rels/header1.xml.rels', text: '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        + '<Relationship Id="rIdLogo" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/logo.png"/></Relationships>' },
    ],
    inhalt: [
      `${a.firma} · ${a.strasse} · ${a.plz} ${a.ort}`,
      'Gartenbau Lindner OHG\nFrau Petra Lindner\nBirkenallee 3\n90402 Nürnberg',
      '',
      'Beleg: Rechnung Nr. GL-2026-311',
      'Ausgestellt am: 18.12.2026',
      'Lieferdatum: 16.12.2026',
      { tabelle: [
        ['Anzahl', 'Einheit', 'Leistung', 'Einzelpreis', 'Betrag'],
        ['4', 'Std.', 'Heckenschnitt und Abtransport', '€ 62,00', '€ 248,00'],
        ['1', 'Pausch.', 'Grünschnittentsorgung', '€ 45,00', '€ 45,00'],
        ['', '', '', '', ''],
        ['', '', '', '', ''],
        ['', '', '', '', ''],
      ] },
      { tabelle: [
        ['Summe netto', `EUR ${geld(293)}`],
        ['MwSt. 19 %', `EUR ${geld(55.67)}`],
        ['Endbetrag', `EUR ${geld(348.67)}`],
      ], ohneRahmen: true },
      'Zahlbar bis 02.01.2027 ohne Abzug.',
      'Mit freundlichen Grüßen',
    ],
  };
}

const korpus = (id) => [...KORPUS, ...KORPUS_ERKENNUNG].find((e) => e.id === id).desc;

// Layouts: paragraphs after the table, sums in the table, English, a VAT column with two
// rates, the unit in the quantity cell, a totals table, content controls, and the own design.
const LAYOUTS = [
  ['d01-freiberufler-stunden', () => korpus('d01-freiberufler-stunden')],
  ['d02-handwerker-material-lohn', () => korpus('d02-handwerker-material-lohn'), { einheit: true }],
  ['d03-englisch-item', () => korpus('d03-englisch-item')],
  ['d04-mwst-spalte-zwei-saetze', () => korpus('d04-mwst-spalte-zwei-saetze')],
  ['d11-einheit-in-menge', () => korpus('d11-einheit-in-menge'), { einheit: true }],
  ['d12-summentabelle-kopf-fuss', () => korpus('d12-summentabelle-kopf-fuss')],
  ['d05-rabatt-spalte', () => korpus('d05-rabatt-spalte')],
  ['d16-inhaltssteuerelemente', () => korpus('d16-inhaltssteuerelemente')],
  ['eigenes-design', eigenesDesign, { einheit: true, profil: { labels: { datum: 'Ausgestellt am' } }, design: ['word/styles.xml', 'word/media/logo.png', 'word/_rels/header1.xml.rels'] }],
];

// Learns the sample, fills it with the new invoice and reads it back; collects the XML for one checker run.
async function lernenFuellenLesen(id, muster, opt, xmls) {
  {
    const stamm = await stammVon(muster);
    const { tpl, profil } = await ENG.vorlageErzeugen(muster, stamm, opt.profil ?? {});
    const inv = neueRechnung(profil.fmt);
    const c = ER.berechne(inv);
    const gefuellt = await ENG.befuelle(tpl, profil, inv, stamm);
    assert.deepEqual(await ENG.platzhalter(gefuellt), [], id + ': no placeholder left');

    // read back twice: with the profile the conversion picks by the footer, and plainly
    for (const mit of opt.profil ? [profil] : [profil, null]) {
      const z = await zurueck(gefuellt, stamm, mit);
      const was = id + (mit ? ' (profile)' : ' (plain)');
      assert.deepEqual(z.rechen, [], was + ': recomputation');
      assert.deepEqual(z.pruef.err, [], was + ': validation');
      for (const k of ['nr', 'datum', 'von', 'bis', 'faellig']) assert.equal(z.inv[k], inv[k], was + ': ' + k);
      if (profil.fmt && (await ENG.platzhalter(tpl)).includes('KDNR')) assert.equal(z.inv.kdnr, inv.kdnr, was + ': kdnr');
      for (const k of ['name', 'zusatz', 'strasse', 'plz', 'ort', 'land']) assert.equal(z.inv.kunde[k], inv.kunde[k], was + ': kunde.' + k);
      assert.deepEqual(z.inv.skonto, inv.skonto, was + ': cash discount');
      assert.equal(z.inv.positionen.length, 3, was);
      z.inv.positionen.forEach((p, k) => {
        const soll = inv.positionen[k];
        assert.equal(p.bezeichnung, soll.bezeichnung, was);
        assert.equal(ER.parseDec(p.menge), ER.parseDec(soll.menge), was + ': menge ' + k);
        assert.equal(ER.parseDec(p.preis), ER.parseDec(soll.preis), was + ': preis ' + k);
        assert.equal(Number(p.ust), soll.ust, was + ': rate ' + k);
        if (opt.einheit) assert.equal(p.einheit, soll.einheit, was + ': unit ' + k);
      });
      const c2 = ER.berechne(z.inv);
      assert.equal(c2.netto, c.netto, was);
      assert.equal(c2.brutto, c.brutto, was);
      assert.deepEqual(c2.steuer.map((g) => [g.rate, g.betrag]), c.steuer.map((g) => [g.rate, g.betrag]), was);
      assert.ok(z.r.items.some((it) => it.text.includes('Vielen Dank für die gute Zusammenarbeit.')), was + ': note');
      if (mit) xmls.push({ name: id, xml: ER.ciiXml(z.inv, stamm) });
    }

    // the design: every part without a placeholder is the sample's, byte for byte
    const vorher = await teilBytes(muster);
    const nachher = await teilBytes(gefuellt);
    const mitPlatzhalter = new Set();
    for (const [name, text] of await teilBytes(tpl)) if (/\{\{[A-Z0-9_]+\}\}/.test(text)) mitPlatzhalter.add(name);
    const design = [...vorher.keys()].filter((n) => /header|footer/.test(n) || (opt.design ?? []).includes(n));
    for (const n of opt.design ?? []) assert.ok(vorher.has(n), id + ': ' + n);
    for (const n of [...vorher.keys()].filter((x) => !mitPlatzhalter.has(x))) assert.equal(nachher.get(n), vorher.get(n), id + ': ' + n);
    for (const n of design) assert.ok(!mitPlatzhalter.has(n), id + ': ' + n + ' stays without placeholders');
  }
}

test('learnt from corpus layouts and filled with a new invoice, every layout reads back as that invoice and its XML passes the checker', async () => {
  const xmls = [];
  for (const [id, desc, opt = {}] of LAYOUTS) await lernenFuellenLesen(id, await G.erzeuge(desc(), 'docx'), opt, xmls);
  ciiCheckOk(xmls);
});

test('samples that LibreOffice wrote as .docx (runs split as an office program splits them) learn and fill the same way', async () => {
  const wahl = LAYOUTS.filter(([id]) => ['d01-freiberufler-stunden', 'd03-englisch-item', 'd02-handwerker-material-lohn', 'eigenes-design'].includes(id));
  const auftraege = [];
  for (const [id, desc] of wahl) auftraege.push({ id, bytes: await G.erzeuge(desc(), 'docx'), von: 'docx', nach: 'docx' });
  const lo = await G.loFassungen(auftraege);
  const xmls = [];
  for (const [id, , opt = {}] of wahl) await lernenFuellenLesen(id + ' (LibreOffice)', lo.get(id), { ...opt, design: [] }, xmls);
  ciiCheckOk(xmls);
});

// ---------------------------------------------------------------- the rules of single features

const tabelle = (kopf, zeilen) => ({ tabelle: [kopf, ...zeilen] });

function brief({ adresse, zeilen, summen, danach = [], vor = [], leer = 0, en = false }) {
  const a = V.weber;
  return {
    kopf: briefkopf(a), fuss: fusszeile(a, en),
    inhalt: [
      ...adresse, '',
      ...(en ? ['Invoice No: A-1', 'Invoice Date: 5 December 2026', 'Service date: 1 December 2026'] : ['Rechnungsnummer: A-1', 'Rechnungsdatum: 05.12.2026', 'Leistungsdatum: 01.12.2026']),
      ...vor,
      tabelle(en ? ['Qty', 'Description', 'Unit Price', 'Amount'] : ['Menge', 'Bezeichnung', 'Preis', 'Betrag'], [...zeilen, ...Array.from({ length: leer }, () => ['', '', '', ''])]),
      ...summen, ...danach,
    ],
  };
}
const DE_ADR = ['Helga Krause', 'Lindenweg 4', '04109 Leipzig'];
const einfach = (extra = {}) => brief({ adresse: DE_ADR, zeilen: [['2', 'Gartenarbeit', '50,00 €', '100,00 €']], summen: ['Nettobetrag\t100,00 €', 'MwSt. 19 %\t19,00 €', 'Gesamtbetrag\t119,00 €'], danach: ['Zahlbar bis 20.12.2026.'], ...extra });
const pos = (n, ust = 19, bez = 'Posten') => Array.from({ length: n }, (_, k) => ({ menge: '1', einheit: 'Stk.', bezeichnung: bez + ' ' + (k + 1), preis: String(10 + k), ust }));
const rechnung = (extra = {}) => ({ ...neueRechnung(), skonto: [], hinweise: '', ...extra });

async function lernenUndFuellen(desc, inv) {
  const muster = await G.erzeuge(desc, 'docx');
  const { tpl, profil } = await ENG.vorlageErzeugen(muster, STAMM, {});
  const gefuellt = await ENG.befuelle(tpl, profil, inv, STAMM);
  const dok = await ENG.oeffne(gefuellt);
  return { tpl, profil, dok, model: ENG.sammle(dok), gefuellt };
}
const body = (m) => m.items.filter((it) => it.cont === 'body').map((it) => it.text);

test('address: five paragraphs give five slots; a shorter address leaves the last ones empty, a longer one copies the last', async () => {
  const fuenf = ['Stadtwerke Kiel AG', 'Einkauf', 'z. Hd. Herrn Brandt', 'Postfach 1234', '24103 Kiel'];
  const faelle = [
    [fuenf, { name: 'Anna Roth', strasse: 'Weg 1', plz: '10115', ort: 'Berlin', land: 'DE' }, ['Anna Roth', 'Weg 1', '10115 Berlin', '', '']],
    [fuenf, { name: 'Nordlicht GmbH', zusatz: 'Buchhaltung', strasse: 'Kai 2', plz: '1010', ort: 'Wien', land: 'AT' }, ['Nordlicht GmbH', 'Buchhaltung', 'Kai 2', '1010 Wien', 'ÖSTERREICH']],
    [DE_ADR, { name: 'Lumière SARL', zusatz: 'Service achats', strasse: 'Rue de Rivoli 9', plz: '75001', ort: 'Paris', land: 'FR' }, ['Lumière SARL', 'Service achats', 'Rue de Rivoli 9', '75001 Paris', 'FRANKREICH']],
  ];
  for (const [adresse, kunde, soll] of faelle) {
    const { profil, model } = await lernenUndFuellen(einfach({ adresse }), rechnung({ kunde }));
    assert.equal(profil.fmt.adrSlots, adresse.length);
    const texte = body(model);
    const start = texte.indexOf(kunde.name);
    assert.deepEqual(texte.slice(start, start + soll.length), soll, kunde.name);
  }
});

test('an address in one paragraph with line breaks gives one slot filled with line breaks', async () => {
  const kunde = { name: 'Bäckerei Sommer', zusatz: 'Filiale Süd', strasse: 'Marktplatz 2', plz: '79098', ort: 'Freiburg', land: 'DE' };
  const { profil, model } = await lernenUndFuellen(einfach({ adresse: ['Helga Krause\nLindenweg 4\n04109 Leipzig'] }), rechnung({ kunde }));
  assert.equal(profil.fmt.adrUmbruch, true);
  assert.ok(body(model).includes('Bäckerei Sommer\nFiliale Süd\nMarktplatz 2\n79098 Freiburg'));
});

test('VAT lines: the sample\'s two rates leave one pattern; one rate gives one line, three rates three lines', async () => {
  const zwei = brief({
    adresse: DE_ADR,
    zeilen: [['1', 'Buch (7 %)', '10,00 €', '10,00 €'], ['1', 'Kurs (19 %)', '100,00 €', '100,00 €']],
    summen: ['Nettobetrag\t110,00 €', 'MwSt. 19 %\t19,00 €', 'MwSt. 7 %\t0,70 €', 'Gesamtbetrag\t129,70 €'],
  });
  const faelle = [[pos(2, 19), ['MwSt. 19 %']], [[...pos(1, 19), ...pos(1, 7, 'Buch'), ...pos(1, 0, 'Frei')], ['MwSt. 19 %', 'MwSt. 7 %', 'MwSt. 0 %']]];
  for (const [positionen, labels] of faelle) {
    const inv = rechnung({ positionen, steuerfall: positionen.some((p) => p.ust === 0) ? 'steuerfrei' : null });
    const { model, tpl } = await lernenUndFuellen(zwei, inv);
    assert.deepEqual((await ENG.platzhalter(tpl)).filter((n) => n.startsWith('UST')), ['UST_L', 'UST_V']);
    const c = ER.berechne(inv);
    const zeilen = body(model).filter((t) => /^MwSt\./.test(t));
    assert.deepEqual(zeilen, labels.map((l, k) => l + '\t' + ER.fmtDE(c.steuer[k].betrag) + ' €'));
  }
});

test('spare empty rows after the position row make room for the new lines', async () => {
  for (const [n, bleiben] of [[3, 1], [4, 0], [1, 3]]) {
    const { model } = await lernenUndFuellen(einfach({ leer: 3 }), rechnung({ positionen: pos(n) }));
    const tab = model.tables.find((t) => t.rows[0].cells[0].paras[0]?.text === 'Menge');
    const leer = tab.rows.slice(1).filter((r) => r.cells.every((c) => c.paras.every((p) => !p.text.trim())));
    assert.equal(tab.rows.length - 1 - leer.length, n);
    assert.equal(leer.length, bleiben, n + ' positions');
  }
});

test('an English sample writes English amounts, long dates and notes', async () => {
  const en = brief({
    en: true, adresse: ['Harbour Tools Ltd', '12 Dock Street', 'Leeds LS1 4AP', 'United Kingdom'],
    zeilen: [['2', 'Workshop day', '€1,250.00', '€2,500.00']],
    summen: ['Net total\t€2,500.00', 'VAT 19%\t€475.00', 'Total\t€2,975.00'], danach: ['Payment due by December 19, 2026.'],
  });
  const inv = rechnung({ positionen: [{ menge: '1', einheit: 'Tag', bezeichnung: 'Training', preis: '1234.56', ust: 19 }], bestellnr: 'PO-77', datum: '2026-12-05' });
  const { model, profil } = await lernenUndFuellen(en, inv);
  assert.equal(profil.fmt.zf, 'en');
  const t = body(model);
  assert.ok(t.some((x) => x.includes('€1,234.56')), 'amount in English notation');
  assert.ok(t.includes('Invoice Date: 5 December 2026'));
  assert.ok(t.includes('Your order number: PO-77'));
  assert.ok(t.includes('Payment due by January 29, 2027.'));
});

test('a price cell with the currency in front writes prices with it and a blank', async () => {
  const desc = einfach({ zeilen: [['1', 'Fliesen', '€ 1.234,50', '€ 1.234,50']], summen: ['Nettobetrag\t1.234,50 €', 'MwSt. 19 %\t234,56 €', 'Gesamtbetrag\t1.469,06 €'] });
  const { model, profil } = await lernenUndFuellen(desc, rechnung({ positionen: [{ menge: '2', einheit: 'Stk.', bezeichnung: 'Platte', preis: '999.5', ust: 19 }] }));
  assert.deepEqual(profil.fmt.preis, { pre: '€ ', suf: '' });
  assert.ok(body(model).includes('€ 999,50'));
  assert.ok(body(model).includes('€ 1.999,00'));
});

test('a description with two lines and "**" gives two paragraphs with bold runs', async () => {
  const { dok, model } = await lernenUndFuellen(einfach(), rechnung({ positionen: [{ menge: '1', einheit: 'Stk.', bezeichnung: 'Paket **Premium**\nmit **24 h** Service', preis: '10', ust: 19 }] }));
  const zelle = model.tables[0].rows[1].cells[1];
  assert.deepEqual(zelle.paras.map((p) => p.text), ['Paket Premium', 'mit 24 h Service']);
  const fett = [...dok.parts['word/document.xml'].getElementsByTagNameNS(NS.w, 'r')]
    .filter((r) => r.getElementsByTagNameNS(NS.w, 'b').length).map((r) => r.textContent);
  assert.ok(fett.includes('Premium') && fett.includes('24 h'), fett.join('|'));
});

test('a period written as a month follows the new invoice; other periods keep their form', async () => {
  const monat = einfach({ vor: ['Leistungsmonat: November 2026'] });
  monat.inhalt = monat.inhalt.filter((b) => b !== 'Leistungsdatum: 01.12.2026');
  const faelle = [
    [{ von: '2027-02-01', bis: '2027-02-28' }, 'Leistungsmonat: Februar 2027'],
    [{ von: '2027-02-03', bis: '2027-02-10' }, 'Leistungsmonat: 03.02.2027 – 10.02.2027'],
  ];
  for (const [zeit, soll] of faelle) {
    const { model, profil, gefuellt } = await lernenUndFuellen(monat, rechnung(zeit));
    assert.equal(profil.fmt.zeitraum, 'monat');
    assert.ok(body(model).includes(soll), soll);
    const r = ENG.erkenne(await ENG.oeffne(gefuellt), STAMM, profil);
    assert.deepEqual([r.f.von.iso, r.f.bis.iso], [zeit.von, zeit.bis]);
  }
  // a single service date written for a range gives "start – end"
  const { model } = await lernenUndFuellen(einfach(), rechnung({ von: '2027-01-04', bis: '2027-01-12' }));
  assert.ok(body(model).includes('Leistungsdatum: 04.01.2027 – 12.01.2027'));
});

test('refusals: a sample the recognition cannot read, a file that is no Word file', async () => {
  const ohneNr = einfach();
  ohneNr.inhalt = ohneNr.inhalt.filter((b) => b !== 'Rechnungsnummer: A-1');
  await assert.rejects(ENG.vorlageErzeugen(await G.erzeuge(ohneNr, 'docx'), STAMM, {}), { message: /^Rechnungsnummer nicht gefunden/ });
  const odt = await G.erzeuge(einfach(), 'odt');
  await assert.rejects(ENG.platzhalter(odt), { message: 'Das ist keine Word-Datei (DOCX).' });
  await assert.rejects(ENG.platzhalter(new Uint8Array([1, 2, 3])));
});

test('notes in their order: correction reference, reverse charge with the VAT id, order number, own notes', async () => {
  const inv = rechnung({
    typ: '381', bezugNr: 'A-0815', bezugDatum: '2026-11-02', empfaengerTyp: 'eu', bestellnr: 'B-9',
    kunde: { name: 'Mols ApS', strasse: 'Havnegade 1', plz: '1058', ort: 'København', land: 'DK', ustid: 'DK12345678' },
    positionen: pos(1, 0), hinweise: 'Erste Zeile\n\nZweite Zeile',
  });
  const { model, dok } = await lernenUndFuellen(einfach(), inv);
  const t = body(model);
  const k = t.indexOf('Diese Rechnungskorrektur bezieht sich auf unsere Rechnung A-0815 vom 02.11.2026.');
  assert.ok(k > 0);
  assert.deepEqual(t.slice(k, k + 6), ['Diese Rechnungskorrektur bezieht sich auf unsere Rechnung A-0815 vom 02.11.2026.', ER.TEXT_AE,
    'USt-IdNr. des Leistungsempfängers: DK12345678', 'Ihre Bestellnummer: B-9', 'Erste Zeile', 'Zweite Zeile']);
  const fett = [...dok.parts['word/document.xml'].getElementsByTagNameNS(NS.w, 'r')].filter((r) => r.getElementsByTagNameNS(NS.w, 'b').length).map((r) => r.textContent);
  assert.ok(fett.includes('A-0815'));
});

// ---------------------------------------------------------------- a learnt profile in the conversion

// An unusual layout: the number under "Vorgang", a header row the built-in words do not know.
function ungewoehnlich(nr, datum, posten) {
  const a = V.weber;
  const netto = ER.sum2(posten.map(([m, , p]) => ER.mulRound2(m, p)));
  const ust = ER.mulRound2(netto, 0.19);
  return {
    kopf: briefkopf(a), fuss: fusszeile(a),
    inhalt: [
      ...DE_ADR, '',
      `Vorgang ${nr}`, `Rechnungsdatum: ${datum}`, 'Leistungsdatum: 01.12.2026',
      tabelle(['Wie viel', 'Was', 'Je', 'Macht'], posten.map(([m, w, p]) => [String(m), w, eur(p), eur(ER.mulRound2(m, p))])),
      `Nettobetrag\t${eur(netto)}`, `MwSt. 19 %\t${eur(ust)}`, `Gesamtbetrag\t${eur(ER.sum2([netto, ust]))}`,
      'Zahlbar innerhalb von 14 Tagen.',
    ],
  };
}

test('a profile learnt from an unusual layout lets a later invoice of that layout pass that was refused without it', async () => {
  const profilLernen = { labels: { nr: 'Vorgang' }, spalten: { wieviel: 'menge', was: 'bez', je: 'preis', macht: 'netto' } };
  const muster = await G.erzeuge(ungewoehnlich('V-100', '05.12.2026', [[2, 'Rasen mähen', 40]]), 'docx');
  assert.ok(ENG.erkenne(await ENG.oeffne(muster), STAMM, null).err.length > 0, 'refused without a profile');
  const { profil } = await ENG.vorlageErzeugen(muster, STAMM, profilLernen);
  const vorlagen = [{ id: 'v1', name: 'Garten', profil, tpl: null }];

  const spaeter = await ENG.oeffne(await G.erzeuge(ungewoehnlich('V-131', '19.01.2027', [[3, 'Hecke schneiden', 55], [1, 'Laub', 20]]), 'docx'));
  const ohne = waehleProfil(spaeter, STAMM, []);
  assert.ok(ohne.r.err.length > 0);
  const mit = waehleProfil(spaeter, STAMM, vorlagen);
  assert.equal(mit.vorlage?.id, 'v1');
  // another template of the same design (same footer) learnt without the label comes first: the one that reads wins
  const ohneLabel = { id: 'v0', name: 'Garten alt', profil: { ...profil, labels: {} }, tpl: null };
  assert.equal(waehleProfil(spaeter, STAMM, [ohneLabel, ...vorlagen]).vorlage?.id, 'v1');
  assert.deepEqual(waehleProfil(spaeter, STAMM, [ohneLabel]).r.err, ENG.erkenne(spaeter, STAMM, ohneLabel.profil).err);
  assert.deepEqual(mit.r.err, []);
  const inv = ENG.zuRechnung(mit.r);
  inv.kunde = ENG.zerlegeAdresse(mit.r.f.adresse);
  assert.deepEqual(ENG.nachrechnen(inv, mit.r, 'inland'), []);
  assert.equal(inv.nr, 'V-131');
  assert.equal(ER.berechne(inv).brutto, 220.15);
});

test('the seller\'s tax cases fill their notes, and the filled invoice reads back with its tax case', async () => {
  const muster = await G.erzeuge(korpus('d01-freiberufler-stunden'), 'docx');
  const stamm = await stammVon(muster);
  const { tpl, profil } = await ENG.vorlageErzeugen(muster, stamm, {});
  const fr = { name: 'Lumière SARL', strasse: 'Rue de Rivoli 9', plz: '75001', ort: 'Paris', land: 'FR', ustid: 'FR40303265045' };
  const faelle = [
    ['kleinunternehmer', 'inland', neueRechnung().kunde, ER.TEXT_E19],
    ['igl', 'eu', fr, ER.TEXT_K],
    ['steuerfrei', 'inland', neueRechnung().kunde, 'Steuerfrei nach § 4 Nr. 14 UStG.'],
  ];
  const xmls = [];
  for (const [steuerfall, typ, kunde, text] of faelle) {
    const inv = { ...neueRechnung(profil.fmt), steuerfall, befreiungsgrund: steuerfall === 'steuerfrei' ? 'Steuerfrei nach § 4 Nr. 14 UStG.' : '', empfaengerTyp: typ, kunde, positionen: neueRechnung().positionen.map((p) => ({ ...p, ust: 0 })) };
    const gefuellt = await ENG.befuelle(tpl, profil, inv, stamm);
    const dok = await ENG.oeffne(gefuellt);
    const r = ENG.erkenne(dok, stamm, profil);
    assert.deepEqual(r.err, [], steuerfall);
    assert.ok(r.items.some((it) => it.text === text), steuerfall + ': ' + text);
    assert.equal(r.f.steuerfall, steuerfall);
    const z = ENG.zuRechnung(r);
    z.kunde = { ...ENG.zerlegeAdresse(r.f.adresse), ustid: r.f.kundeUstid ?? '' };
    z.format = 'zugferd';
    assert.deepEqual(ENG.nachrechnen(z, r, typ), [], steuerfall);
    assert.deepEqual(ER.pruefe(z, stamm).err, [], steuerfall);
    assert.equal(ER.berechne(z).brutto, ER.berechne(inv).brutto, steuerfall);
    xmls.push({ name: steuerfall, xml: ER.ciiXml(z, stamm) });
  }
  ciiCheckOk(xmls);
});

test('lines without a placeholder leave the template: a discount and a shipping charge of the sample print nothing later', async () => {
  const muster = await G.erzeuge(korpus('d14-rabatt-versand'), 'docx');
  const r = ENG.erkenne(await ENG.oeffne(muster), STAMM, null);
  assert.ok(r.f.zuab.length >= 2, 'the sample has a discount and a charge');
  const { tpl } = await ENG.vorlageErzeugen(muster, STAMM, {});
  const texte = ENG.sammle(await ENG.oeffne(tpl)).items.map((it) => it.text).join('\n');
  for (const z of r.f.zuab) assert.ok(!texte.includes(z.label), z.label);
  // a discount column of the sample keeps no figure in the position pattern
  const d05 = await ENG.vorlageErzeugen(await G.erzeuge(korpus('d05-rabatt-spalte'), 'docx'), STAMM, {});
  const m = ENG.sammle(await ENG.oeffne(d05.tpl));
  const tab = m.tables[d05.res.tabelle.ti];
  assert.equal(tab.rows[d05.res.f.pos[0].ri].cells[d05.res.tabelle.map.rabatt].paras[0].text, '');
});

test('an imported profile cannot make filling run away: its numbers are held to sensible bounds, the address slots are the template\'s', async () => {
  const { tpl, profil } = await ENG.vorlageErzeugen(await G.erzeuge(einfach(), 'docx'), STAMM, {});
  const boese = { ...profil, fmt: { ...profil.fmt, adrSlots: 1e9, mengeNK: 99, preisNK: -3, zielTage: 'x', preis: { pre: 5 }, summe: null } };
  const inv = rechnung({ positionen: pos(1) });
  const gut = ENG.sammle(await ENG.oeffne(await ENG.befuelle(tpl, profil, inv))).items.map((it) => it.text);
  const mit = ENG.sammle(await ENG.oeffne(await ENG.befuelle(tpl, boese, inv))).items.map((it) => it.text);
  assert.ok(mit.includes('5' + '10,00'), 'the price with the imported prefix as text');
  assert.equal(mit.length, gut.length);
  assert.deepEqual(ENG.formatSicher(boese.fmt).adrSlots, 20);
});

test('a number and date in the page header are filled there; the footer keeps its bytes', async () => {
  const a = V.weber;
  const desc = {
    kopf: [...briefkopf(a), { tabelle: [['Rechnung Nr.', 'H-77'], ['Datum', '01.12.2026']], ohneRahmen: true }],
    fuss: fusszeile(a),
    inhalt: [...DE_ADR, '', 'Leistungszeitraum: 01.11.2026 – 30.11.2026',
      tabelle(['Menge', 'Bezeichnung', 'Preis', 'Betrag'], [['2', 'Gartenarbeit', '50,00 €', '100,00 €']]),
      'Nettobetrag\t100,00 €', 'MwSt. 19 %\t19,00 €', 'Gesamtbetrag\t119,00 €', 'Zahlbar bis 20.12.2026.'],
  };
  const muster = await G.erzeuge(desc, 'docx');
  const { tpl, profil } = await ENG.vorlageErzeugen(muster, STAMM, {});
  const kopf = (await teilBytes(tpl)).get('word/header1.xml');
  assert.ok(kopf.includes('{{NR}}') && kopf.includes('{{DATUM}}'));
  const inv = rechnung({ positionen: pos(2) });
  const gefuellt = await ENG.befuelle(tpl, profil, inv);
  const z = await zurueck(gefuellt, STAMM, profil);
  assert.deepEqual(z.rechen, []);
  assert.deepEqual([z.inv.nr, z.inv.datum], [inv.nr, inv.datum]);
  assert.ok(z.r.items.some((it) => it.cont === 'header' && it.text === inv.nr));
  assert.equal((await teilBytes(gefuellt)).get('word/footer1.xml'), (await teilBytes(muster)).get('word/footer1.xml'));
});

test('a date written by a field (Word would update it on opening) becomes plain text in the template', async () => {
  const desc = einfach();
  desc.inhalt = desc.inhalt.map((b) => (b === 'Rechnungsdatum: 05.12.2026' ? { p: ['Rechnungsdatum: ', { feld: ' DATE \\@ "dd.MM.yyyy" ', wert: '05.12.2026' }] } : b));
  const muster = await G.erzeuge(desc, 'docx');
  assert.match((await teilBytes(muster)).get('word/document.xml'), /DATE/);
  const { tpl, profil } = await ENG.vorlageErzeugen(muster, STAMM, {});
  const xml = (await teilBytes(tpl)).get('word/document.xml');
  assert.doesNotMatch(xml, /DATE|fldChar/);
  assert.match(xml, /\{\{DATUM\}\}/);
  const { model } = await lernenUndFuellen(desc, rechnung({ datum: '2027-01-15' }));
  assert.ok(body(model).includes('Rechnungsdatum: 15.01.2027'));
  // a cell formula of the amount column and a formula total likewise
  const formel = einfach({ zeilen: [['2', 'Gartenarbeit', '50,00 €', [{ p: [{ feld: ' =A2*C2 \\# "#.##0,00 €" ', wert: '100,00 €' }] }]]] });
  formel.inhalt = formel.inhalt.map((b) => (b === 'Nettobetrag\t100,00 €' ? { p: ['Nettobetrag\t', { feld: ' =SUM(ABOVE) ', wert: '100,00 €' }] } : b));
  const f = await ENG.vorlageErzeugen(await G.erzeuge(formel, 'docx'), STAMM, {});
  assert.doesNotMatch((await teilBytes(f.tpl)).get('word/document.xml'), /fldChar|instrText|=SUM|A2\*C2/);
  assert.ok(profil.fmt.datum);
});

test('the notation of a template: date styles, the short style of English templates, numbers', () => {
  const iso = '2026-12-05';
  const stile = [['lang', '5. Dezember 2026'], ['en-lang', '5 December 2026'], ['en-us', 'December 5, 2026'], ['iso', '2026-12-05'],
    ['dmy', '05/12/2026'], ['mdy', '12/05/2026'], ['kurz', '05.12.2026'], [undefined, '05.12.2026']];
  for (const [stil, soll] of stile) assert.equal(ENG.vorlagenFormat({}).datum(iso, stil), soll, String(stil));
  const kurz = [
    [{ zf: 'de', zeitStil: 'lang', datum: 'lang' }, '05.12.2026'],
    [{ zf: 'en', zeitStil: 'en-lang', datum: 'en-us' }, '5 December 2026'],
    [{ zf: 'en', zeitStil: 'kurz', datum: 'en-us' }, 'December 5, 2026'],
    [{ zf: 'en', zeitStil: 'kurz', datum: 'kurz', df: 'mdy' }, '12/05/2026'],
    [{ zf: 'en', df: 'dmy' }, '05/12/2026'],
  ];
  for (const [fmt, soll] of kurz) assert.equal(ENG.vorlagenFormat(fmt).kurz(iso), soll, JSON.stringify(fmt));
  assert.equal(ENG.vorlagenFormat({ zf: 'en' }).zahl(1234.5, 2, 2), '1,234.50');
  assert.equal(ENG.vorlagenFormat({ zf: 'de' }).zahl(1234.5, 0, 4), '1.234,5');
  assert.equal(ENG.vorlagenFormat({ zf: 'de', monatStil: 'zahl' }).monat('2027-02-01', '2027-02-28'), '02/2027');
  assert.equal(ENG.vorlagenFormat({ zf: 'en', monatStil: 'en' }).monat('2024-02-01', '2024-02-29'), 'February 2024');
});

test('a Strict document stays Strict: template and filled invoice keep its vocabulary and read back', async () => {
  const teile = G.teile(einfach(), 'docx').map((t) => (t.text && /\.xml$|\.rels$/.test(t.name) ? { ...t, text: alsStrikt(t.text) } : t));
  const muster = await G.packe(teile);
  assert.match((await teilBytes(muster)).get('word/document.xml'), /purl\.oclc\.org\/ooxml\/wordprocessingml\/main/);
  const { tpl, profil } = await ENG.vorlageErzeugen(muster, STAMM, {});
  const inv = rechnung({ positionen: pos(2) });
  const gefuellt = await ENG.befuelle(tpl, profil, inv);
  for (const b of [tpl, gefuellt]) {
    const xml = (await teilBytes(b)).get('word/document.xml');
    assert.match(xml, /purl\.oclc\.org\/ooxml\/wordprocessingml\/main/);
    assert.doesNotMatch(xml, /schemas\.openxmlformats\.org\/wordprocessingml\/2006\/main/);
  }
  const z = await zurueck(gefuellt, STAMM, profil);
  assert.deepEqual(z.rechen, []);
  assert.equal(z.inv.nr, inv.nr);
});
