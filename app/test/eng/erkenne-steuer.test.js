// Invoice type, service period, special tax cases, the reference of a correction,
// the customer's VAT id and the rounding check.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  typAus, zeitraumAus, steuerAus, ibanAus, kundeUstidAus, bezugAus, rundungAus, W_KLAUSEL, W_ABSCHLAG_OHNE, E_ZEITRAUM,
} from '../../src/eng/erkenne-steuer.js';
import { formateErkennen } from '../../src/eng/notation.js';

const absaetze = (...texte) => ({
  items: texte.map((t, i) => (typeof t === 'string' ? { i, cont: 'body', text: t } : { i, ...t })),
  tables: [],
});

test('invoice type, kind and construction flag', () => {
  const faelle = [
    ['Rechnung', '', '380', null],
    ['Gutschrift zur Abschlagsrechnung', '', '381', 'abschlag'],
    ['Schlussrechnung', 'Bauvorhaben Musterstraße', '877', 'schluss'],
    ['Teilschlussrechnung', 'Baustelle Nord', '876', 'schluss'],
    ['Schlussrechnung', 'Beratung', '380', 'schluss'],
    ['Abschlagsrechnung Nr. 2', '', '326', 'abschlag'],
    ['3. Abschlagsrechnung', 'nach VOB / B', '875', 'abschlag'],
    ['Final Invoice', 'construction site Berlin', '877', 'schluss'],
    ['Down-payment invoice', '', '326', 'abschlag'],
    ['Stornorechnung', '', '381', null],
    ['Credit Note', '', '381', null],
  ];
  for (const [titel, text, typ, art] of faelle) {
    const t = typAus(titel, titel + '\n' + text);
    assert.deepEqual([t.typ, t.art], [typ, art], titel);
  }
});

test('service period: range, single date, month, clause, and what is missing', () => {
  formateErkennen('');
  const fall = (texte, datum = '2026-12-05', art = null) => {
    const m = absaetze(...texte);
    return zeitraumAus(m.items, m.tables, datum, art);
  };
  let z = fall(['Leistungszeitraum: 01.11.2026 – 30.11.2026']);
  assert.deepEqual([z.von.iso, z.bis.iso, z.von.stil], ['2026-11-01', '2026-11-30', 'kurz']);
  assert.equal('Leistungszeitraum: 01.11.2026 – 30.11.2026'.slice(z.bis.s, z.bis.e), '30.11.2026');
  z = fall(['Period: November 1, 2026 through November 30, 2026']);
  assert.deepEqual([z.von.iso, z.bis.iso], ['2026-11-01', '2026-11-30']);
  // A later date first is no range.
  z = fall(['30.11.2026 bis 01.11.2026', 'Lieferdatum: 28.11.2026']);
  assert.deepEqual([z.von.iso, z.bis.iso, z.von.einzeln], ['2026-11-28', '2026-11-28', true]);
  // The first date written short, its month or year taken from the second.
  z = fall(['Leistungszeitraum: 01.–30.11.2026']);
  assert.deepEqual([z.von.iso, z.bis.iso], ['2026-11-01', '2026-11-30']);
  assert.equal('Leistungszeitraum: 01.–30.11.2026'.slice(z.von.s, z.von.e), '01.');
  assert.equal('Leistungszeitraum: 01.–30.11.2026'.slice(z.bis.s, z.bis.e), '30.11.2026');
  z = fall(['Zeitraum 15.11. bis 14.12.2026']);
  assert.deepEqual([z.von.iso, z.bis.iso], ['2026-11-15', '2026-12-14']);
  z = fall(['Zeitraum 31.–30.11.2026', 'Lieferdatum: 02.12.2026']);
  assert.deepEqual([z.von.iso, z.von.einzeln], ['2026-12-02', true]);
  z = fall(['Leistungszeitraum 11/2026']);
  assert.deepEqual([z.von.iso, z.bis.iso, z.von.monat], ['2026-11-01', '2026-11-30', true]);
  z = fall(['Leistungszeitraum: Februar 2028']);
  assert.deepEqual([z.von.iso, z.bis.iso], ['2028-02-01', '2028-02-29']);
  z = fall(['Leistungszeitraum 13/2026', 'Abrechnungsmonat: 02/2027']);
  assert.deepEqual([z.von.iso, z.bis.iso], ['2027-02-01', '2027-02-28']);
  z = fall(['Das Lieferdatum entspricht dem Rechnungsdatum.']);
  assert.deepEqual([z.von.iso, z.von.ausKlausel, z.warn], ['2026-12-05', true, W_KLAUSEL]);
  z = fall(['The invoice date is also the date of supply.']);
  assert.equal(z.bis.iso, '2026-12-05');
  z = fall(['Das Lieferdatum entspricht dem Rechnungsdatum.'], null);
  assert.equal(z.err, E_ZEITRAUM);
  assert.equal(fall(['Nichts'], '2026-12-05', 'abschlag').warn, W_ABSCHLAG_OHNE);
  assert.equal(fall(['Nichts']).err, E_ZEITRAUM);
});

test('tax cases from the text', () => {
  const faelle = [
    ['Steuerschuldnerschaft des Leistungsempfängers', { reverseCharge: true, steuerfall: null }],
    ['Reverse Charge nach § 13b UStG', { reverseCharge: true }],
    ['Steuerfreie innergemeinschaftliche Lieferung nach § 4 Nr. 1b UStG', { igl: true, steuerfall: 'igl', befreiungsgrund: '' }],
    ['Intra-community supply, Art. 138', { igl: true, steuerfall: 'igl' }],
    ['Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.', { kleinunternehmer: true, steuerfall: 'kleinunternehmer' }],
    ['Kein Ausweis nach § 19 Abs. 1 Satz 1 UStG', { kleinunternehmer: true }],
    ['Heilbehandlung, steuerfrei nach § 4 Nr. 14 UStG. Danke.', { steuerfall: 'steuerfrei', befreiungsgrund: 'Heilbehandlung, steuerfrei nach § 4 Nr. 14 UStG.' }],
    ['Vielen Dank!\nLeistung steuerfrei gemäß § 4 Nr. 21 UStG\nGruß', { steuerfall: 'steuerfrei', befreiungsgrund: 'Leistung steuerfrei gemäß § 4 Nr. 21 UStG' }],
    ['Als Kleinunternehmer nach § 19 UStG und steuerfrei nach § 4 Nr. 14 UStG', { kleinunternehmer: true, steuerfall: 'kleinunternehmer', befreiungsgrund: '' }],
    ['VAT-exempt service', { steuerfall: 'steuerfrei' }],
    ['Nicht im Inland steuerbare Leistung', { nichtSteuerbar: true, steuerfall: null }],
    ['Outside the scope of German VAT', { nichtSteuerbar: true }],
    ['Zzgl. 19 % MwSt.', { reverseCharge: false, igl: false, kleinunternehmer: false, nichtSteuerbar: false, steuerfall: null }],
  ];
  for (const [text, erwartet] of faelle) {
    const s = steuerAus(absaetze(text).items, text);
    for (const [k, v] of Object.entries(erwartet)) assert.equal(s[k], v, text + ' ' + k);
  }
});

test('IBAN from the text, blanks removed', () => {
  assert.equal(ibanAus('Bank: IBAN: DE02 1203 0000 0000 2020 51 · BIC BYLADEM1001'), 'DE02120300000000202051');
  assert.equal(ibanAus('iban de02 1203'), null);
});

test('customer VAT id: labels, then "USt-Id KD", with the id form', () => {
  const fall = (text) => {
    const m = absaetze(text);
    return kundeUstidAus(text, m.items, m.tables, 99);
  };
  assert.equal(fall('USt-IdNr. des Leistungsempfängers: ATU12345678'), 'ATU12345678');
  assert.equal(fall("Customer's VAT No.: FR12345678901"), 'FR12345678901');
  assert.equal(fall('VAT ID of the customer NL123456789B01'), 'NL123456789B01');
  assert.equal(fall('USt-IdNr. Kunde: AT U12345678'), 'ATU12345678');
  assert.equal(fall('USt-IdNr. Kunde: unbekannt'), null);
  assert.equal(fall('USt-IdNr.: DE123456789'), null);
});

test('reference of a correction: the first invoice other than the own one', () => {
  formateErkennen('');
  assert.deepEqual(bezugAus('Gutschrift G-1 zur Rechnung Nr. 2026-0042 vom 01.12.2026', 'G-1'),
    { bezugNr: '2026-0042', bezugDatum: '2026-12-01' });
  assert.deepEqual(bezugAus('Rechnung Nr. K-7 vom 05.12.2026\nKorrektur der Rechnung 2026-0042 vom 5. November 2026', 'K-7'),
    { bezugNr: '2026-0042', bezugDatum: '2026-11-05' });
  assert.deepEqual(bezugAus('Credit note for Invoice No. INV-9 dated December 3, 2026', 'CN-1'),
    { bezugNr: 'INV-9', bezugDatum: '2026-12-03' });
  assert.equal(bezugAus('Keine Bezugnahme', 'G-1'), null);
});

test('rounding check names the cells whose formulas do not round', () => {
  const blatt = { formeln: { '4:5': 'D5*E5', '5:5': 'ROUND(D6*E6,2)', '6:5': 'SUM(F5:F6)', '7:5': 'of:=[.F7]*0.19', '8:5': 'F8/2' } };
  const r = rundungAus(blatt, [{ r: 4, c: 5 }, { r: 5, c: 5 }, { r: 6, c: 5 }, { r: 4, c: 5 }]);
  assert.deepEqual(r.rundung, [{ ref: 'F5', f: 'D5*E5', r: 4, c: 5 }]);
  assert.equal(r.warn, 'Rundung: Die Formel in F5 rundet nicht (z. B. =D5*E5). Bei krummen Beträgen weicht die gedruckte Rechnung dann um einen Cent ab. Abhilfe: „Korrigierte Kopie mit RUNDEN“ erzeugen und künftig diese Vorlage verwenden.');
  const zwei = rundungAus(blatt, [{ r: 7, c: 5 }, { r: 8, c: 5 }]);
  assert.ok(zwei.warn.startsWith('Rundung: Die Formeln in F8, F9 runden nicht (z. B. =F7*0.19).'));
  assert.equal(rundungAus(blatt, [{ r: 5, c: 5 }, { r: 6, c: 5 }]), null);
  assert.equal(rundungAus({ formeln: { '0:27': 'A1*2' } }, [{ r: 0, c: 27 }]).rundung[0].ref, 'AB1');
});

test('small-business and exemption clauses as people type them, each mapped to its case; a 0 % line alone is none', () => {
  const faelle = [
    ['Gemäß §19 UStG wird keine USt berechnet.', 'kleinunternehmer'],
    ['Kein Ausweis der USt gem. § 19 Abs.1 UStG', 'kleinunternehmer'],
    ['Steuerfrei nach § 19 (1) UStG', 'kleinunternehmer'],
    ['§ 19 Absatz 1 Satz 1 UStG', 'kleinunternehmer'],
    ['Paragraph 19 UStG', 'kleinunternehmer'],
    ['Keine Umsatzsteuer (UStG § 19)', 'kleinunternehmer'],
    ['nach §19 Ust.G. wird keine Steuer ausgewiesen', 'kleinunternehmer'],
    ['Kleinunternehmer-Regelung', 'kleinunternehmer'],
    ['Als Kleinuntenehmer wird keine Umsatzsteuer berechnet.', 'kleinunternehmer'],
    ['Umsatzsteuerfrei gem. § 19 Abs. 1 UStG', 'kleinunternehmer'],
    ['No VAT is charged under the small business scheme.', 'kleinunternehmer'],
    ['Sec. 19 UStG: no VAT charged', 'kleinunternehmer'],
    ['Section 19 of the German VAT Act applies.', 'kleinunternehmer'],
    ['steuerfrei gem. §4 Nr.14 UStG', 'steuerfrei'],
    ['Umsatzsteuerfrei nach § 4 Ziff. 21 UStG', 'steuerfrei'],
    ['USt-frei nach § 4 Nr. 11 UStG', 'steuerfrei'],
    ['Steuerbefreiung nach § 4 Nr. 14 a UStG', 'steuerfrei'],
    ['Exempt from German VAT under section 4 no. 14 UStG.', 'steuerfrei'],
    ['Tax exempt pursuant to § 4 No. 21 UStG', 'steuerfrei'],
    ['steuerfrei nach § 4 Nr. 1b UStG', 'igl'],
    // no clause: the tax case is never guessed
    ['MwSt. 0 % 0,00 €', null],
    ['Klein Unternehmen GmbH', null],
    ['Kleinunternemen Design, Kiel', null],
    ['Kleinanzeigen und Kleinuntersuchung', null],
  ];
  for (const [text, fall] of faelle) assert.equal(steuerAus(absaetze(text).items, text).steuerfall, fall, text);
  // the reason is the whole sentence, not cut at an abbreviation's dot
  const t = 'Heilbehandlung steuerfrei gem. § 4 Ziff. 14 UStG. Danke.';
  assert.equal(steuerAus(absaetze(t).items, t).befreiungsgrund, 'Heilbehandlung steuerfrei gem. § 4 Ziff. 14 UStG.');
});

test('service period: a month under or beside its label, labels with hyphens, dispatch and shipping dates', () => {
  formateErkennen('');
  const zelle = (zeilen) => {
    const items = [];
    const tables = [{ ti: 0, cont: 'body', rows: zeilen.map((z, ri) => ({ cells: z.map((t, ci) => {
      const it = { i: items.length, cont: 'body', text: t, ti: 0, ri, ci };
      items.push(it);
      return { paras: [it] };
    }) })) }];
    return zeitraumAus(items, tables, '2026-12-05', null);
  };
  const absatz = (...texte) => { const m = absaetze(...texte); return zeitraumAus(m.items, m.tables, '2026-12-05', null); };
  const faelle = [
    [absatz('Leistungszeitraum:', 'November 2026'), ['2026-11-01', '2026-11-30']],
    [absatz('LEISTUNGS-MONAT', 'Febr. 2028'), ['2028-02-01', '2028-02-29']],
    [zelle([['Leistungs-Zeitraum', 'Nov.', '2026']]), ['2026-11-01', '2026-11-30']],
    [zelle([['Leistungsdatum', 'Datum'], ['Oktober 2026', '05.12.2026']]), ['2026-10-01', '2026-10-31']],
    [absatz('Abrechnungsmonat: 11.2026'), ['2026-11-01', '2026-11-30']],
    [absatz('Versanddatum: 03.12.2026'), ['2026-12-03', '2026-12-03']],
    [absatz('Ship date: 3 Dec 2026'), ['2026-12-03', '2026-12-03']],
    [absatz('Date of dispatch 02.12.2026'), ['2026-12-02', '2026-12-02']],
    [absatz('Liefer-Datum: 01.12.2026'), ['2026-12-01', '2026-12-01']],
  ];
  for (const [z, soll] of faelle) assert.deepEqual([z.von?.iso, z.bis?.iso], soll);
  // a month range is the months from the first day of the first to the last day of the last
  const bereich = absatz('Leistungszeitraum', 'November 2026 – Dezember 2026');
  assert.deepEqual([bereich.von.iso, bereich.bis.iso], ['2026-11-01', '2026-12-31']);
  // a month with a day is no whole month, neither a range end nor its start
  assert.equal(absatz('Leistungszeitraum', 'November 2026 – 15.01.2027').err, E_ZEITRAUM);
  assert.equal(absatz('Leistungszeitraum: 15.11.2026 – Dezember 2026').err, E_ZEITRAUM);
  assert.equal(absatz('Leistungszeitraum: 15.11.2026 – 12/2026').err, E_ZEITRAUM);
  // a dash before something else than a date or month keeps the date
  const einzeln = absatz('Lieferdatum: 28.11.2026 – 3 Paletten');
  assert.deepEqual([einzeln.von.iso, einzeln.bis.iso], ['2026-11-28', '2026-11-28']);
});

test('service period: ranges of months and calendar weeks under a service-date label', () => {
  formateErkennen('');
  const zelle = (zeilen) => {
    const items = [];
    const tables = [{ ti: 0, cont: 'body', rows: zeilen.map((z, ri) => ({ cells: z.map((t, ci) => {
      const it = { i: items.length, cont: 'body', text: t, ti: 0, ri, ci };
      items.push(it);
      return { paras: [it] };
    }) })) }];
    return zeitraumAus(items, tables, '2027-01-05', null);
  };
  const absatz = (...texte) => { const m = absaetze(...texte); return zeitraumAus(m.items, m.tables, '2027-01-05', null); };
  const faelle = [
    [absatz('Leistungszeitraum: November – Dezember 2026'), ['2026-11-01', '2026-12-31']],
    [absatz('Abrechnungszeitraum Nov.–Dez. 2026, Wartung'), ['2026-11-01', '2026-12-31']],
    [absatz('Leistungszeitraum: Okt. bis Dez. 2026'), ['2026-10-01', '2026-12-31']],
    [absatz('Service period: Nov – Dec 2026'), ['2026-11-01', '2026-12-31']],
    [absatz('Leistungszeitraum: Dez. 2026 – Feb. 2027'), ['2026-12-01', '2027-02-28']],
    // read as November alone before: the range's end was left out
    [absatz('Leistungszeitraum: November 2026 – Januar 2027'), ['2026-11-01', '2027-01-31']],
    [absatz('Abrechnungszeitraum 11/2026 bis 12/2026'), ['2026-11-01', '2026-12-31']],
    [absatz('Leistungszeitraum: 11–12/2026'), ['2026-11-01', '2026-12-31']],
    [absatz('Leistungsdatum:', '11/2026 – 01/2027'), ['2026-11-01', '2027-01-31']],
    [zelle([['Leistungszeitraum', 'November – Dezember 2026']]), ['2026-11-01', '2026-12-31']],
    [zelle([['Leistungszeitraum'], ['01.–30.11.2026']]), ['2026-11-01', '2026-11-30']],
    // calendar weeks: Monday of the first to Sunday of the last (ISO weeks)
    [absatz('Leistungsdatum: KW 45–48/2026'), ['2026-11-02', '2026-11-29']],
    [absatz('Leistungszeitraum: KW 45/2026'), ['2026-11-02', '2026-11-08']],
    [absatz('Leistungszeitraum: KW 52/2026 – KW 2/2027'), ['2026-12-21', '2027-01-17']],
    [absatz('Leistungszeitraum: Kalenderwoche 53/2026'), ['2026-12-28', '2027-01-03']],
  ];
  for (const [z, soll] of faelle) assert.deepEqual([z.von?.iso, z.bis?.iso, z.err], [...soll, undefined]);
  // refused rather than guessed: no such week or month, a range backwards (also over the turn
  // of the year with one year written: which year did the first month belong to?), English weeks
  // (they may count from Sunday), a range whose end is not read
  for (const t of ['Leistungszeitraum: KW 53/2027', 'Leistungszeitraum: 11–13/2026', 'Leistungszeitraum: KW 48–45/2026', 'Leistungszeitraum: Dezember – Januar 2027',
    'Service period: week 45–48, 2026', 'Leistungszeitraum: November – Dez. 15, 2026', 'Leistungszeitraum: November – Mitte Dezember 2026']) {
    assert.equal(absatz(t).err, E_ZEITRAUM, t);
  }
});
