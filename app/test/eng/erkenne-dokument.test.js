// Recognition of whole generated documents: what is found, what is reported, the
// learnt profile, the rounding check of workbooks, and damaged text that must never
// make recognition throw.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import './umgebung.js';
import { oeffne, oeffneOdt, oeffneXlsx, oeffneOds } from '../../src/eng/index.js';
import { erkenne, E_TABELLE, E_NR, E_DATUM } from '../../src/eng/erkenne.js';
import { E_ZEITRAUM, W_ABSCHLAG_OHNE } from '../../src/eng/erkenne-steuer.js';
import { E_LS_MANDAT } from '../../src/eng/erkenne-zahlart.js';
import { zuRechnung, nachrechnen, zerlegeAdresse } from '../../src/eng/bauen.js';
import { absender } from '../../src/eng/absender.js';
import { erzeuge } from '../fixtures/generator.js';
import { KORPUS } from '../fixtures/korpus.js';
import { KORPUS_ERKENNUNG } from '../fixtures/korpus-erkennung.js';

const TABELLE = { tabelle: [['Menge', 'Bezeichnung', 'Preis', 'Betrag'], ['2', 'Beratung', '950,00', '1.900,00']] };
const SUMMEN = ['Nettobetrag 1.900,00 €', 'MwSt. 19 % 361,00 €', 'Gesamtbetrag 2.261,00 €'];
const ANSCHRIFT = ['Kunde AG', 'Hafenweg 5', '20095 Hamburg', ''];
const word = async (inhalt, extra = {}) => oeffne(await erzeuge({ inhalt, ...extra }, 'docx'));

test('without a positions table only that error is reported', async () => {
  const e = erkenne(await word(['Rechnung Nr. 1', 'Datum: 05.12.2026', 'Bezeichnung | Betrag']), {}, null);
  assert.deepEqual(e.err, [E_TABELLE]);
  assert.deepEqual(e.f, {});
  assert.deepEqual(e.warn, []);
  assert.ok(Array.isArray(e.items) && e.formate.zf === 'de');
});

test('header fields with their offsets, table bounds and the notation', async () => {
  const dok = await word([...ANSCHRIFT, 'Rechnung Nr. 2026-0042\tDatum: 05.12.2026', { tabelle: [['Kunden-Nr.:', 'K-4711'], ['Bestellnummer', '']] },
    'Leistungsdatum: 28.11.2026', TABELLE, ...SUMMEN, 'Zahlbar bis 19.12.2026.', 'Vertragsnummer: V-77', 'Leitweg-ID: 04011000-1234512345-06']);
  const e = erkenne(dok, {}, null);
  assert.deepEqual(e.err, []);
  const f = e.f;
  for (const [feld, wert] of [['nr', '2026-0042'], ['datum', '05.12.2026'], ['kdnr', 'K-4711'], ['vertragsnr', 'V-77'], ['leitweg', '04011000-1234512345-06']]) {
    assert.equal(f[feld].value, wert, feld);
    assert.equal(f[feld].it.text.slice(f[feld].s, f[feld].e), wert, feld + ' Stelle');
  }
  assert.equal(f.bestellnr, null);
  assert.equal(f.nr.label, 'Rechnung Nr.');
  assert.ok(e.tStart < e.tEnd && e.items[e.tStart].text === 'Menge');
  assert.deepEqual([f.von.iso, f.von.einzeln, f.faellig.iso], ['2026-11-28', true, '2026-12-19']);
  assert.equal(f.zahltext.text, 'Zahlbar bis 19.12.2026.');
  assert.deepEqual(f.adresse, ['Kunde AG', 'Hafenweg 5', '20095 Hamburg']);
});

test('an invoice date without a label: after the number or as place and date, never another date', async () => {
  const faelle = [
    [['Rechnung Nr. 2026-55 vom 20.11.2026'], '20.11.2026'],
    [['Rechnung Nr. 2026-55', 'Kiel, 28.09.2026'], '28.09.2026'],
    [['Rechnung Nr. 2026-55', 'Lieferung, 28.11.2026'], null],
    [['Rechnung Nr. 2026-55', 'Bestellung vom, 02.11.2026'], null],
    [['Rechnung Nr. 2026-55', 'Kiel, 28.09.2026 (Eingang)'], null],
  ];
  for (const [kopf, datum] of faelle) {
    const e = erkenne(await word([...ANSCHRIFT, ...kopf, 'Leistungszeitraum: 01.11.2026 – 15.11.2026', TABELLE, ...SUMMEN]), {}, null);
    assert.equal(e.f.datum?.value ?? null, datum, kopf.join(' / '));
    assert.equal(e.err.includes(E_DATUM), datum === null, kopf.join(' / '));
  }
});

test('what is missing is reported, a partial invoice only warns about its period', async () => {
  const e = erkenne(await word(['Hallo', TABELLE, ...SUMMEN]), {}, null);
  assert.deepEqual(e.err, [E_NR, E_DATUM, E_ZEITRAUM, 'Empfängeranschrift nicht erkannt.']);
  const a = erkenne(await word([...ANSCHRIFT, 'Abschlagsrechnung Nr. AR-3', 'Datum: 05.12.2026', TABELLE, ...SUMMEN]), {}, null);
  assert.deepEqual(a.err, []);
  assert.deepEqual(a.warn, [W_ABSCHLAG_OHNE]);
  assert.deepEqual([a.f.typ, a.f.art], ['326', 'abschlag']);
});

test('an invoice announcing a direct debit without its mandate reference is refused with the sentence that says so; a mere mention is no debit', async () => {
  const KOPF = [...ANSCHRIFT, 'Rechnung Nr. 2026-0042', 'Datum: 05.12.2026', 'Leistungsdatum: 28.11.2026'];
  const MIT_GEBUEHR = { tabelle: [...TABELLE.tabelle, ['1', 'Gebühr Bankeinzug, Rücklastschrift', '0,00', '0,00']] };
  const faelle = [
    [[...KOPF, TABELLE, ...SUMMEN, 'Vielen Dank. Der Betrag wird am 15.12.2026 per SEPA-Lastschrift von Ihrem Konto eingezogen.'], {},
      'Der Betrag wird am 15.12.2026 per SEPA-Lastschrift von Ihrem Konto eingezogen.'],
    [[...KOPF, TABELLE, ...SUMMEN, 'Zahlbar bis 19.12.2026.'], { fuss: ['Muster GmbH · Zahlungsart: Lastschrifteinzug'] },
      'Muster GmbH · Zahlungsart: Lastschrifteinzug'],
    [[...KOPF, TABELLE, ...SUMMEN, 'Zahlbar bis 19.12.2026, keine Lastschrift.'], {}, null],
    [[...KOPF, TABELLE, ...SUMMEN, 'Auf Wunsch ziehen wir künftige Beträge per Lastschrift ein. Zahlbar bis 19.12.2026.'], {}, null],
    // The positions table is no payment text.
    [[...KOPF, MIT_GEBUEHR, ...SUMMEN, 'Zahlbar bis 19.12.2026.'], {}, null],
  ];
  for (const [inhalt, extra, satz] of faelle) {
    const e = erkenne(await word(inhalt, extra), {}, null);
    assert.deepEqual(e.err, satz ? [E_LS_MANDAT(satz)] : [], satz ?? inhalt.at(-1));
    assert.equal(!!e.f.lastschrift, !!satz, 'debit recognised: ' + (satz ?? inhalt.at(-1)));
    // The rest of the invoice is read as before, for the card and the sender reader.
    assert.deepEqual([e.f.nr.value, e.f.adresse[0]], ['2026-0042', 'Kunde AG']);
  }
  assert.match(E_LS_MANDAT('x'), /^Die Rechnung kündigt einen Lastschrifteinzug an \(„x“\), nennt aber keine Mandatsreferenz\./);
});

test('a learnt profile: labels replace the built-in ones, the remembered address block wins', async () => {
  const dok = await word([{ box: ['Lager Nord', 'Industriestraße 3', '12345 Musterstadt'] }, ...ANSCHRIFT, 'Beleg (Nr.) R-9 · Ausstellung 05.12.2026',
    'Rechnung Nr. 2026-1', 'Lieferdatum: 01.12.2026', TABELLE, ...SUMMEN]);
  const ohne = erkenne(dok, {}, null);
  assert.equal(ohne.f.nr.value, '2026-1');
  const profil = { labels: { nr: 'Beleg (Nr.)', datum: 'Ausstellung' }, adresse: { key: 'tb|tb0' } };
  const mit = erkenne(dok, {}, profil);
  assert.deepEqual([mit.f.nr.value, mit.f.datum.value, mit.f.adrKey], ['R-9', '05.12.2026', 'tb|tb0']);
  assert.equal(mit.f.adresse[0], 'Lager Nord');
});

test('master data mark the own sender line; an English invoice switches the notation', async () => {
  const stamm = { firma: 'Muster Beratung GmbH', strasse: 'Hauptstraße 1' };
  const dok = await word(['Muster Beratung GmbH, Hauptstraße 1, 10115 Berlin', 'Kunde AG', 'Hafenweg 5', '20095 Hamburg', '',
    'Rechnung Nr. 7', 'Datum: 05.12.2026', 'Lieferdatum: 01.12.2026', TABELLE, ...SUMMEN]);
  assert.deepEqual(erkenne(dok, stamm, null).f.adresse, ['Kunde AG', 'Hafenweg 5', '20095 Hamburg']);
  const en = await word(['Bill To:', 'Acme Ltd', '1 High Street', 'London SW1A 1AA', 'United Kingdom', '', 'Invoice No. 5', 'Date: 12/15/2026',
    'Date of supply: 12/14/2026', { tabelle: [['Description', 'Qty', 'Unit Price', 'Amount'], ['Consulting', '2', '1,250.00', '2,500.00']] },
    'Total: €2,500.00', 'Payment due within 30 days.']);
  const e = erkenne(en, {}, null);
  assert.deepEqual(e.formate, { zf: 'en', df: 'mdy' });
  assert.deepEqual([e.f.datum.value, e.f.von.iso, e.f.faelligTage, e.f.brutto.b.v], ['12/15/2026', '2026-12-14', 30, 2500]);
  assert.deepEqual(zerlegeAdresse(e.f.adresse), { name: 'Acme Ltd', zusatz: '', strasse: '1 High Street', plz: 'SW1A 1AA', ort: 'London', land: 'GB' });
});

test('rounding check of workbooks: products without ROUND are named, ROUND and SUM are not', async () => {
  const mappe = (formeln) => ({
    blaetter: [{
      zeilen: [
        ['Kunde AG'], ['Hafenweg 5'], ['20095 Hamburg'], [],
        ['Rechnung Nr. 9', '', 'Datum', '05.12.2026'], ['Lieferdatum', '01.12.2026'], [],
        ['Bezeichnung', 'Menge', 'Preis', 'Betrag'],
        ['Beratung', 3, { v: 33.333, fmt: '#,##0.000' }, { v: 100, fmt: '#,##0.00', f: formeln[0] }],
        ['Reise', 1, { v: 19, fmt: '#,##0.00' }, { v: 19, fmt: '#,##0.00', f: formeln[1] }],
        ['Gesamtbetrag', '', '', { v: 119, fmt: '#,##0.00', f: formeln[2] }],
      ],
    }],
  });
  const e = erkenne(await oeffneXlsx(await erzeuge(mappe(['B9*C9', 'ROUND(B10*C10,2)', 'SUM(D9:D10)']), 'xlsx')), {}, null);
  assert.deepEqual(e.rundung, [{ ref: 'D9', f: 'B9*C9', r: 8, c: 3 }]);
  assert.ok(e.warn.includes('Rundung: Die Formel in D9 rundet nicht (z. B. =B9*C9). Bei krummen Beträgen weicht die gedruckte Rechnung dann um einen Cent ab. Abhilfe: „Korrigierte Kopie mit RUNDEN“ erzeugen und künftig diese Vorlage verwenden.'));
  const ods = erkenne(await oeffneOds(await erzeuge(mappe(['[.B9]*[.C9]', '[.B10]/1', 'SUM([.D9:.D10])*1']), 'ods')), {}, null);
  assert.deepEqual(ods.rundung.map((x) => [x.ref, x.f]), [['D9', 'B9*C9'], ['D10', 'B10/1'], ['D11', 'SUM([.D9:.D10])*1']]);
  const gut = erkenne(await oeffneXlsx(await erzeuge(mappe(['RUNDEN(B9*C9;2)', 'round(B10*C10,2)', 'SUM(D9:D10)']), 'xlsx')), {}, null);
  assert.equal(gut.rundung, undefined);
  const word = erkenne(await oeffneOdt(await erzeuge({ inhalt: [...ANSCHRIFT, 'Rechnung Nr. 1', 'Datum: 05.12.2026', TABELLE, ...SUMMEN] }, 'odt')), {}, null);
  assert.equal(word.rundung, undefined);
});

// A fixed-seed generator, so a failure can be replayed.
function zufall(seed) {
  let x = seed >>> 0;
  return () => { x ^= x << 13; x >>>= 0; x ^= x >>> 17; x ^= x << 5; x >>>= 0; return x / 4294967296; };
}
const STUECKE = ['', ' ', '%', '19 %', '€', '1.234,56', '-0,01', '05.12.2026', '31/12/2026', 'Rechnung Nr.', 'Datum:', 'bis', '–', '\t',
  '2/10 net 30', 'Skonto', 'IBAN DE00', '§ 19 UStG', 'steuerfrei nach § 4 Nr. 14 UStG', '·', '|', 'GmbH', '(', '10115 Berlin', '\n', 'ü'.repeat(300), '9'.repeat(40)];

function verderbe(text, r) {
  const t = String(text);
  const k = Math.floor(r() * (t.length + 1));
  const stueck = STUECKE[Math.floor(r() * STUECKE.length)];
  return r() < 0.3 ? stueck : t.slice(0, k) + stueck + t.slice(k + Math.floor(r() * 4));
}

test('damaged texts in corpus documents never make recognition, building or the sender reader throw', async () => {
  const r = zufall(20261205);
  const eintraege = [...KORPUS, ...KORPUS_ERKENNUNG];
  const start = Date.now();
  for (let runde = 0; runde < 3; runde++) {
    for (const e of eintraege) {
      const oeffner = { docx: oeffne, odt: oeffneOdt, xlsx: oeffneXlsx, ods: oeffneOds }[e.format];
      const dok = await oeffner(await erzeuge(e.desc, e.format));
      if (dok.typ === 'xlsx') {
        const zellen = dok.blaetter[dok.blatt].zellen;
        for (const key of Object.keys(zellen)) if (r() < 0.25) zellen[key] = verderbe(zellen[key], r);
      } else {
        for (const teil of Object.values(dok.parts)) {
          const ts = teil.getElementsByTagNameNS('http://schemas.openxmlformats.org/wordprocessingml/2006/main', 't');
          for (let i = 0; i < ts.length; i++) if (r() < 0.25) ts[i].textContent = verderbe(ts[i].textContent, r);
        }
      }
      const t0 = Date.now();
      const erk = erkenne(dok, {}, null);
      assert.ok(Array.isArray(erk.err) && Array.isArray(erk.warn), e.id);
      absender(dok, null);
      if (!erk.err.length) {
        const inv = zuRechnung(erk);
        inv.kunde = zerlegeAdresse(erk.f.adresse);
        for (const m of nachrechnen(inv, erk, 'inland')) assert.equal(typeof m, 'string');
      }
      assert.ok(Date.now() - t0 < 5000, e.id + ' zu langsam');
    }
  }
  assert.ok(Date.now() - start < 60000);
});

test('invoice number without "Nr.": a colon after the word, or a short title line', async () => {
  const mit = async (zeile) => erkenne(await word([...ANSCHRIFT, zeile, 'Datum: 05.12.2026', 'Lieferdatum: 01.12.2026', TABELLE, ...SUMMEN]), {}, null).f.nr?.value ?? null;
  assert.equal(await mit('Rechnung: 2026-17'), '2026-17');
  assert.equal(await mit('Invoice: INV-9'), 'INV-9');
  assert.equal(await mit('Rechnung 2026/1203'), '2026/1203');
  assert.equal(await mit('Rechnung 05.12.2026'), null);
  assert.equal(await mit('Rechnung: 5. Dezember 2026'), null);
  assert.equal(await mit('Rechnung 12 über die im November für Sie erbrachten Leistungen, wie vereinbart und besprochen'), null);
});

test('order and contract numbers: the number alone, never the order date', async () => {
  const mit = async (zeile) => {
    const f = erkenne(await word([...ANSCHRIFT, 'Rechnung Nr. 1', 'Datum: 05.12.2026', zeile, 'Lieferdatum: 01.12.2026', TABELLE, ...SUMMEN]), {}, null).f;
    return f.bestellnr ? [f.bestellnr.value, f.bestellnr.it.text.slice(f.bestellnr.s, f.bestellnr.e)] : null;
  };
  assert.deepEqual(await mit('Ihre Bestellung Nr. 4500123 vom 01.12.2026'), ['4500123', '4500123']);
  assert.deepEqual(await mit('Bestellnummer: PO-77'), ['PO-77', 'PO-77']);
  assert.equal(await mit('Ihre Bestellung vom 01.12.2026'), null);
});

test('long hostile paragraphs everywhere in the document end in well under a second or two', async () => {
  const LANG = {
    strich: 'a1 - '.repeat(4000), ziffern: '1'.repeat(20000), leer: 'x' + ' '.repeat(20000) + 'y', zeilen: 'a\n'.repeat(5000),
    prozent: '2 % Skonto '.repeat(2000), punkte: 'a.'.repeat(10000), komma: 'Ab 1, '.repeat(3000) + '12345 Berlin',
    gf: 'Geschäftsführer ' + 'Abc '.repeat(5000), mail: 'a'.repeat(20000) + '@', datum: '05.12.2026 – '.repeat(2000),
    tabs: '\t'.repeat(20000) + 'x', worte: 'A1 '.repeat(7000), plz: 'SW1A '.repeat(4000), frist: 'innerhalb von '.repeat(3000) + '10',
    register: 'Amtsgericht ' + 'A'.repeat(20000), satz: '§ 4 Nr. '.repeat(3000),
  };
  for (const [name, t] of Object.entries(LANG)) {
    const dok = await word([t, ...ANSCHRIFT, 'Rechnung Nr. 1', 'Datum: 05.12.2026', t,
      { tabelle: [['Menge', 'Bezeichnung', 'Preis', 'Betrag'], ['2', t, '950,00', '1.900,00'], [t, '', '', '']] }, t, ...SUMMEN, t], { kopf: [t], fuss: [t] });
    const t0 = Date.now();
    const erk = erkenne(dok, { firma: t.slice(0, 50), strasse: t.slice(0, 30) }, null);
    absender(dok, null);
    if (!erk.err.length) {
      const inv = zuRechnung(erk);
      inv.kunde = zerlegeAdresse(erk.f.adresse);
      nachrechnen(inv, erk, 'inland');
    }
    assert.ok(Date.now() - t0 < 2000, `${name}: ${Date.now() - t0} ms`);
  }
});

test('sheets: a cell holding only "Rechnung" or "Re." names the number; "Nr." under "Rechnung" too', async () => {
  const nr = async (kopf) => {
    const mappe = { blaetter: [{ zeilen: [...kopf, [], ['Kunde AG'], ['Hafenweg 5'], ['20095 Hamburg'], [], ['Datum:', '05.12.2026'], ['Lieferdatum:', '01.12.2026'],
      ['Bezeichnung', 'Menge', 'Preis', 'Betrag'], ['Beratung', 2, { v: 950, fmt: '#,##0.00' }, { v: 1900, fmt: '#,##0.00' }],
      ['', '', 'Gesamtbetrag', { v: 2261, fmt: '#,##0.00' }]] }] };
    return erkenne(await oeffneXlsx(await erzeuge(mappe, 'xlsx')), {}, null).f.nr?.value ?? null;
  };
  assert.equal(await nr([['Re.:', '', 'R-100']]), 'R-100');
  assert.equal(await nr([['Rechnung'], ['R-101']]), 'R-101');
  assert.equal(await nr([['', 'Rechnung'], ['', 'Nr.', 'R-102']]), 'R-102');
  assert.equal(await nr([['Rechnung', 'folgt']]), null);
});

test('due date or term printed beside the number counts when nothing after the table names one', async () => {
  const mit = async (kopf, nach = []) => {
    const f = erkenne(await word([...ANSCHRIFT, ...kopf, 'Lieferdatum: 01.12.2026', TABELLE, ...SUMMEN, ...nach]), {}, null).f;
    return [f.faellig?.iso ?? null, f.faelligTage ?? null];
  };
  const kopf = { tabelle: [['Invoice #', 'Date', 'Due Date'], ['INV-7', '05.12.2026', '04.01.2027']] };
  assert.deepEqual(await mit([kopf]), ['2027-01-04', null]);
  assert.deepEqual(await mit([kopf], ['Zahlbar bis 20.12.2026.']), ['2026-12-20', null]);
  assert.deepEqual(await mit(['Rechnung Nr. 1', 'Datum: 05.12.2026', 'Zahlungsziel: 21 Tage']), [null, 21]);
  // A "due date" before the invoice date is no due date.
  assert.deepEqual(await mit(['Rechnung Nr. 1', 'Datum: 05.12.2026', 'Fällig am: 01.12.2026']), [null, null]);
});

test('the number beside or under a bare title, short labels with hyphens and dots, and a day the calendar lacks', async () => {
  const nr = async (...kopf) => erkenne(await word([...ANSCHRIFT, ...kopf, 'Lieferdatum: 01.12.2026', TABELLE, ...SUMMEN]), {}, null).f;
  const faelle = [
    [['RECHNUNG', '2026-0042', 'Datum: 05.12.2026'], '2026-0042'],
    [['Invoice', 'No. INV-77', 'Date: 05.12.2026'], 'INV-77'],
    [[{ tabelle: [['Rechnung', 'R-26-9'], ['Datum', '05.12.2026']] }], 'R-26-9'],
    [[{ tabelle: [['Rechnung', 'Datum'], ['R-26-10', '05.12.2026']] }], 'R-26-10'],
    [['Re.-Nr.: 2026-3', 'RE-DATUM 05.12.2026'], '2026-3'],
    [['RG-NR 2026-4', 'Rechnungs-Datum: 05.12.2026'], '2026-4'],
    // a title followed by the date, or by an address line, names no number
    [['Rechnung', 'Datum: 05.12.2026'], null],
    [['Rechnung', '05.12.2026'], null],
  ];
  for (const [kopf, soll] of faelle) assert.equal((await nr(...kopf)).nr?.value ?? null, soll, JSON.stringify(kopf));
  const f = await nr('Kd.-Nr. K-7', 'Rechnung Nr. 1', 'Datum: 05.12.2026');
  assert.equal(f.kdnr.value, 'K-7');
  const unmoeglich = erkenne(await word([...ANSCHRIFT, 'Rechnung Nr. 1', 'Datum: 31.02.2026', 'Lieferdatum: 31.04.2026', TABELLE, ...SUMMEN]), {}, null);
  assert.deepEqual(unmoeglich.err, [
    'Das Datum „31.02.2026“ gibt es nicht: Der Monat 02/2026 hat nur 28 Tage. Bitte das Datum in der Rechnung korrigieren.',
    'Das Datum „31.04.2026“ gibt es nicht: Der Monat 04/2026 hat nur 30 Tage. Bitte das Datum in der Rechnung korrigieren.',
  ]);
  // 03/04/2026 with no date anywhere showing the order is refused; 25/04/2026 beside it shows it
  const zwei = async (...kopf) => erkenne(await word([...ANSCHRIFT, 'Rechnung Nr. 1', ...kopf, TABELLE, ...SUMMEN]), {}, null);
  assert.deepEqual((await zwei('Datum: 03/04/2026', 'Lieferdatum: 01.04.2026')).err,
    ['Das Datum „03/04/2026“ ist nicht eindeutig: 3.4.2026 oder 4.3.2026. Bitte Datumsangaben mit Punkten (TT.MM.JJJJ) oder mit dem Monatsnamen schreiben.']);
  const belegt = await zwei('Datum: 03/04/2026', 'Lieferdatum: 25/03/2026');
  assert.deepEqual([belegt.err, belegt.f.datum.value], [[], '03/04/2026']);
  assert.equal(zuRechnung(belegt).datum, '2026-04-03');
  const schalttag = erkenne(await word([...ANSCHRIFT, 'Rechnung Nr. 1', 'Datum: 29.02.2028', 'Lieferdatum: 28.02.2028', TABELLE, ...SUMMEN]), {}, null);
  assert.deepEqual(schalttag.err, []);
});
