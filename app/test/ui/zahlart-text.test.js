// The card's and the report's line on the way of payment, in German and in English with
// every value (mandate, creditor id, account, amounts, card digits) unchanged.
import '../eng/umgebung.js';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as ER from '../../src/core/index.js';
import { uebersetzer } from '../../src/i18n/uebersetzen.js';
import { EN } from '../../src/i18n/woerterbuch.js';
import { zahlartPunkt } from '../../src/ui/zahlart-text.js';
import { sonderPunkte, betragsZeilen } from '../../src/ui/bericht.js';
import { rechnung } from '../core/beispiele.js';

const { tr } = uebersetzer(EN, true);

test('direct debit and paid invoices: the line in German and English, values kept; a transfer has none', () => {
  const ls = (konto) => rechnung({ zahlart: 'lastschrift', lastschrift: { mandat: 'M-2026-0042', glaeubigerId: 'DE98ZZZ09999999999', konto } });
  const faelle = [
    [ls('DE89370400440532013000'), 'SEPA-Lastschrift (Zahlungsart 59): Mandatsreferenz M-2026-0042, Gläubiger-ID DE98ZZZ09999999999, belastetes Konto DE89 3704 0044 0532 0130 00',
      'SEPA direct debit (payment means 59): mandate reference M-2026-0042, creditor ID DE98ZZZ09999999999, debited account DE89 3704 0044 0532 0130 00'],
    [ls('DE12**************3456'), 'SEPA-Lastschrift (Zahlungsart 59): Mandatsreferenz M-2026-0042, Gläubiger-ID DE98ZZZ09999999999, belastetes Konto DE12**************3456',
      'SEPA direct debit (payment means 59): mandate reference M-2026-0042, creditor ID DE98ZZZ09999999999, debited account DE12**************3456'],
    [ls(''), 'SEPA-Lastschrift (Zahlungsart 59): Mandatsreferenz M-2026-0042, Gläubiger-ID DE98ZZZ09999999999, ohne belastetes Konto (steht nicht auf der Rechnung)',
      'SEPA direct debit (payment means 59): mandate reference M-2026-0042, creditor ID DE98ZZZ09999999999, without debited account (not on the invoice)'],
    [rechnung({ zahlart: 'bezahlt', bezahlt: { mittel: 'online', anbieter: 'PayPal' } }),
      'Bereits bezahlt (online, PayPal): 3.403,40 € als gezahlt im XML, Zahlbetrag 0,00 €', 'Paid already (online, PayPal): €3,403.40 as paid in the XML, amount due €0.00'],
    [rechnung({ zahlart: 'bezahlt', bezahlt: { mittel: 'bankkarte', karte: '4711' } }),
      'Bereits bezahlt (mit Karte, Karte endet auf 4711): 3.403,40 € als gezahlt im XML, Zahlbetrag 0,00 €',
      'Paid already (by card, card ending in 4711): €3,403.40 as paid in the XML, amount due €0.00'],
    [rechnung({ zahlart: 'bezahlt', bezahlt: { mittel: 'bar' } }),
      'Bereits bezahlt (bar): 3.403,40 € als gezahlt im XML, Zahlbetrag 0,00 €', 'Paid already (in cash): €3,403.40 as paid in the XML, amount due €0.00'],
    [rechnung({ zahlart: 'bezahlt', bezahlt: { mittel: '' } }),
      'Bereits bezahlt: 3.403,40 € als gezahlt im XML, Zahlbetrag 0,00 €', 'Paid already: €3,403.40 as paid in the XML, amount due €0.00'],
  ];
  for (const [inv, de, en] of faelle) {
    const c = ER.berechne(inv);
    assert.equal(zahlartPunkt(inv, c), de);
    assert.equal(tr(de), en);
    // The card and the report carry the same line.
    assert.ok(sonderPunkte(inv, c).includes(de));
  }
  assert.equal(zahlartPunkt(rechnung(), ER.berechne(rechnung())), null);
  // The amounts of a paid invoice: the paid amount and nothing due.
  const bez = rechnung({ zahlart: 'bezahlt', bezahlt: { mittel: 'bar' } });
  const zeilen = betragsZeilen(bez, ER.berechne(bez));
  assert.match(zeilen, /bereits bezahlt 3\.403,40 €/);
  assert.match(zeilen, /Zahlbetrag 0,00 €/);
  // Amounts in English text follow the English notation.
  assert.equal(tr('bereits bezahlt 3.403,40 €'), 'paid already €3,403.40');
});

test('settings: the IBAN and the creditor id are checked while typing; empty is no mistake; the hint speaks English too', async () => {
  const { stammHinweis, STAMM_FELDER } = await import('../../src/ui/stamm.js');
  assert.ok(STAMM_FELDER.some((f) => f.feld === 'glaeubigerId'));
  const faelle = [
    ['glaeubigerId', 'DE98ZZZ09999999999', ''], ['glaeubigerId', 'DE98 ZZZ 09999999999', ''], ['glaeubigerId', '', ''],
    ['glaeubigerId', 'DE97ZZZ09999999999', 'Die Gläubiger-ID ist ungültig (Aufbau oder Prüfziffer), z. B. DE98ZZZ09999999999.'],
    ['iban', 'DE02 1203 0000 0000 2020 51', ''], ['iban', 'DE02 1203 0000 0000 2020 52', 'Die IBAN ist ungültig (Prüfziffer oder Länge).'],
    ['firma', 'x', ''],
  ];
  for (const [feld, wert, hinweis] of faelle) {
    assert.equal(stammHinweis(feld, wert), hinweis, feld + ' ' + wert);
    if (hinweis) assert.notEqual(tr(hinweis), hinweis);
  }
  assert.equal(tr('Gläubiger-ID (für SEPA-Lastschrift)'), 'Creditor ID (for SEPA direct debit)');
});
