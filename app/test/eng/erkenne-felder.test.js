// Header fields by label: patterns, the places a value is looked for, acceptance.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  NR_RE, NR_KURZ_RE, DATUM_LABEL_RE, KDNR_RE, BESTELL_RE, LEITWEG_LABEL_RE, gelerntesLabel, findeFeld, annehmen,
} from '../../src/eng/erkenne-felder.js';
import { formateErkennen } from '../../src/eng/notation.js';

// A model in the reader's shape: paragraphs (text or {text, cont, box}) and tables
// (rows of cells, each cell a text or a list of paragraph texts).
function modell(teile, opt = {}) {
  const items = [], tables = [];
  const add = (text, extra = {}) => {
    const it = { i: items.length, p: null, cont: opt.cont ?? 'body', text, ...extra };
    items.push(it);
    return it;
  };
  for (const t of teile) {
    if (Array.isArray(t)) {
      const ti = tables.length;
      const tab = { ti, el: null, cont: opt.cont ?? 'body', rows: [] };
      tables.push(tab);
      t.forEach((row, ri) => {
        tab.rows.push({ el: null, cells: row.map((cell, ci) => ({
          el: null, paras: (Array.isArray(cell) ? cell : [cell]).map((x) => add(x, { ti, ri, ci })),
        })) });
      });
    } else if (typeof t === 'string') add(t);
    else add(t.text, t);
  }
  return { items, tables };
}

test('label patterns: what names a field and what does not', () => {
  const faelle = [
    [NR_RE, 'Rechnung Nr. 2026-0042', 'Rechnung Nr.'],
    [NR_RE, 'Rechnungsnummer: 17', 'Rechnungsnummer'],
    [NR_RE, 'Invoice #INV-7', 'Invoice #'],
    [NR_RE, 'Inv. No 55', 'Inv. No'],
    [NR_RE, 'Credit note number CN-1', 'Credit note number'],
    [NR_RE, 'Gutschrift Nr 4', 'Gutschrift Nr'],
    [NR_RE, 'Rechnung November 2026', null],
    [NR_RE, 'Rechnungsdatum 05.12.2026', null],
    [NR_KURZ_RE, 'Rechnung: 123', 'Rechnung:'],
    [NR_KURZ_RE, 'Schlussrechnung: 123', null],
    [DATUM_LABEL_RE, 'Datum: 05.12.2026', 'Datum'],
    [DATUM_LABEL_RE, 'Invoice date 5 Dec 2026', 'Invoice date'],
    [DATUM_LABEL_RE, 'Lieferdatum: 28.11.2026', null],
    [DATUM_LABEL_RE, 'Datenwerk GmbH', null],
    [DATUM_LABEL_RE, 'Update vom 3.5.2026', null],
    [DATUM_LABEL_RE, 'Due Date: 01/14/2027', null],
    [DATUM_LABEL_RE, 'Order date 01.11.2026', null],
    [DATUM_LABEL_RE, 'Liefer-Datum: 01.11.2026', null],
    [DATUM_LABEL_RE, 'Order Date: 01.11.2026   Date: 05.12.2026', 'Date'],
    [DATUM_LABEL_RE, 'Rechnungs-Datum: 05.12.2026', 'Rechnungs-Datum'],
    [DATUM_LABEL_RE, 'Date of issue: 5 Dec 2026', 'Date of issue'],
    [DATUM_LABEL_RE, 'Datum der Lieferung: 28.11.2026', null],
    [DATUM_LABEL_RE, 'Lieferschein-Datum: 01.12.2026', null],
    [DATUM_LABEL_RE, 'Lieferschein Datum 01.12.2026', null],
    [DATUM_LABEL_RE, 'Bestell Datum 01.12.2026', null],
    [DATUM_LABEL_RE, 'Beleg-Datum: 05.12.2026', 'Beleg-Datum'],
    [DATUM_LABEL_RE, 'Rechnung-Datum: 05.12.2026', 'Datum'],
    [DATUM_LABEL_RE, 'Nr. 17 - Datum: 05.12.2026', 'Datum'],
    [DATUM_LABEL_RE, 'Datum Ihrer Bestellung: 02.11.2026', null],
    [DATUM_LABEL_RE, 'Date of delivery: 11/28/2026', null],
    [DATUM_LABEL_RE, 'Datum der Rechnung: 05.12.2026', 'Datum'],
    [DATUM_LABEL_RE, 'Datum des Auftrags 01.11.2026, Datum: 05.12.2026', 'Datum'],
    [KDNR_RE, 'Kunden-Nr.: K-100', 'Kunden-Nr.'],
    [KDNR_RE, 'Kd.Nr 77', 'Kd.Nr'],
    [KDNR_RE, 'Customer ID C-9', 'Customer ID'],
    [BESTELL_RE, 'Ihre Bestellnummer: 4500012', 'Ihre Bestellnummer'],
    [BESTELL_RE, 'PO # 123', 'PO #'],
    [BESTELL_RE, 'Your Order reference AB-1', 'Your Order reference'],
    [BESTELL_RE, 'Depot No. 5', null],
    [LEITWEG_LABEL_RE, 'Leitweg-ID: 04011000-1234512345-06', 'Leitweg-ID'],
  ];
  for (const [re, text, label] of faelle) {
    const m = re.exec(text);
    assert.equal(m ? m[0] : null, label, text);
  }
});

test('a learnt label matches literally with any white space', () => {
  const re = gelerntesLabel('Beleg  (Nr.)');
  assert.ok(re.test('beleg(nr.) 5'));
  assert.ok(re.test('Beleg   (Nr.) 5'));
  assert.ok(!re.test('Beleg Nr. 5'));
});

test('acceptance of candidates by kind', () => {
  formateErkennen('');
  const faelle = [
    ['nr', '2026-0042 vom 05.12.2026', '2026-0042'],
    ['nr', 'RE/2026/17.', 'RE/2026/17'],
    ['nr', 'folgt', null],
    ['nr', '-17', null],
    ['nr', 'A'.repeat(35) + '1', null],
    ['datum', '05.12.2026 (Ort)', '05.12.2026'],
    ['datum', 'Berlin, 05.12.2026', 'Berlin, 05.12.2026'],
    ['datum', 'demnächst', null],
    ['sonst', 'K-100', 'K-100'],
    ['sonst', 'x'.repeat(61), null],
    ['sonst', '', null],
  ];
  for (const [art, kand, wert] of faelle) assert.equal(annehmen(art, kand)?.value ?? null, wert, art + ' ' + kand);
});

test('value in the same paragraph, with offsets into that paragraph', () => {
  const m = modell(['Rechnung Nr. 2026-0042\tDatum: 05.12.2026']);
  const nr = findeFeld(m.items, m.tables, 'nr', NR_RE);
  assert.equal(nr.value, '2026-0042');
  assert.equal(m.items[0].text.slice(nr.s, nr.e), '2026-0042');
  assert.equal(nr.label, 'Rechnung Nr.');
  const d = findeFeld(m.items, m.tables, 'datum', DATUM_LABEL_RE);
  assert.equal(d.value, '05.12.2026');
  assert.equal(m.items[0].text.slice(d.s, d.e), '05.12.2026');
});

test('value in the cell to the right, and only the first non-empty cell counts', () => {
  const m = modell([[['Rechnungsnummer:', '', '2026-0042']], [['Rechnungsnummer:', 'folgt', '2026-9']]]);
  const nr = findeFeld(m.items, m.tables, 'nr', NR_RE);
  assert.equal(nr.value, '2026-0042');
  assert.equal(nr.it.ci, 2);
  const m2 = modell([[['Rechnungsnummer:', 'folgt', '2026-9']]]);
  assert.equal(findeFeld(m2.items, m2.tables, 'nr', NR_RE), null);
});

test('labels stacked in one cell beside their values stacked in the next: line by line, or none when the counts differ', () => {
  formateErkennen('');
  const LIEFER_RE = /Delivery\s*Date/i;
  const faelle = [
    // one paragraph with line breaks, and one paragraph per line
    [[['Invoice No.\nInvoice Date\nDelivery Date', 'EK-26-9002\n05.12.2026\n01.12.2026']], '01.12.2026', '05.12.2026', 'EK-26-9002'],
    [[[['Invoice No.', 'Invoice Date', 'Delivery Date'], ['EK-26-9002', '05.12.2026', '01.12.2026']]], '01.12.2026', '05.12.2026', 'EK-26-9002'],
    // a line missing on the right: which value belongs to which label is not known
    [[['Invoice No.\nInvoice Date\nDelivery Date', 'EK-26-9002\n05.12.2026']], null, null, null],
  ];
  for (const [tabelle, liefer, datum, nr] of faelle) {
    const m = modell([tabelle]);
    const l = findeFeld(m.items, m.tables, 'datum', LIEFER_RE);
    assert.equal(l?.value ?? null, liefer, JSON.stringify(tabelle));
    if (l) assert.equal(l.it.text.slice(l.s, l.e), liefer);
    assert.equal(findeFeld(m.items, m.tables, 'datum', DATUM_LABEL_RE)?.value ?? null, datum, JSON.stringify(tabelle));
    assert.equal(findeFeld(m.items, m.tables, 'nr', NR_RE)?.value ?? null, nr, JSON.stringify(tabelle));
  }
});

test('value in the next paragraph within two items, same origin and box', () => {
  const m = modell(['Rechnungsnummer', '', '2026-0042']);
  assert.equal(findeFeld(m.items, m.tables, 'nr', NR_RE).value, '2026-0042');
  const weit = modell(['Rechnungsnummer', '', '', '2026-0042']);
  assert.equal(findeFeld(weit.items, weit.tables, 'nr', NR_RE), null);
  const box = modell(['Rechnungsnummer', { text: '2026-0042', cont: 'tb', box: 'tb0' }]);
  assert.equal(findeFeld(box.items, box.tables, 'nr', NR_RE), null);
});

test('a label without a value passes on to the next item holding the label', () => {
  const m = modell(['Rechnung Nr. folgt', 'Text', 'Rechnung Nr. 2026-5']);
  const nr = findeFeld(m.items, m.tables, 'nr', NR_RE);
  assert.equal(nr.value, '2026-5');
  assert.equal(nr.it.i, 2);
});

test('limits: footers are skipped and items above the limit are not searched', () => {
  const m = modell(['Intro', { text: 'Rechnung Nr. 1-F', cont: 'footer' }, 'Rechnung Nr. 1-B']);
  assert.equal(findeFeld(m.items, m.tables, 'nr', NR_RE).value, '1-B');
  assert.equal(findeFeld(m.items, m.tables, 'nr', NR_RE, 1), null);
});

test('spreadsheet caption row: the value stands below its caption', () => {
  const rows = [
    ['Rechnungsnummer', 'Datum', 'Kundennummer'],
    ['2026-0042', '05.12.2026', 'K-7'],
  ];
  const m = modell([rows], { cont: 'xls' });
  assert.equal(findeFeld(m.items, m.tables, 'nr', NR_RE).value, '2026-0042');
  assert.equal(findeFeld(m.items, m.tables, 'datum', DATUM_LABEL_RE).value, '05.12.2026');
  assert.equal(findeFeld(m.items, m.tables, 'sonst', KDNR_RE).value, 'K-7');
});

test('spreadsheet: right first, then at most four rows below, passing empty cells', () => {
  const m = modell([[['Rechnungsnummer:', ''], ['', ''], ['', ''], ['', ''], ['R-4', '']]], { cont: 'xls' });
  assert.equal(findeFeld(m.items, m.tables, 'nr', NR_RE).value, 'R-4');
  const zuWeit = modell([[['Rechnungsnummer:'], [''], [''], [''], [''], ['R-5']]], { cont: 'xls' });
  assert.equal(findeFeld(zuWeit.items, zuWeit.tables, 'nr', NR_RE), null);
});

test('text with digits after a label is not continued in the next paragraph', () => {
  const m = modell(['Leistungszeitraum 11/2026', 'Datum: 05.12.2026']);
  const re = /Leistungszeitraum/i;
  assert.equal(findeFeld(m.items, m.tables, 'datum', re), null);
  const zwei = modell(['Datum / Date', '05.12.2026']);
  assert.equal(findeFeld(zwei.items, zwei.tables, 'datum', DATUM_LABEL_RE).value, '05.12.2026');
});
