// German → English for the ways of payment: direct debit and invoices paid already, in
// the recognition, the check, the card, the reports and the settings.
export const ZAHLUNG = Object.freeze({
  // Recognition
  'Die Rechnung kündigt einen Lastschrifteinzug an („{*}“), nennt aber keine Mandatsreferenz. Bitte die Mandatsreferenz des Kunden auf die Rechnung schreiben (z. B. „Mandatsreferenz: M-2026-001“).':
    "The invoice announces a direct debit (“{0}”) but names no mandate reference. Please write the customer's mandate reference on the invoice (e.g. “Mandatsreferenz: M-2026-001” or “Mandate reference: M-2026-001”).",
  'Die Rechnung nennt den Betrag als bezahlt („{*}“) und bittet zugleich um Zahlung („{*}“). Bitte eines von beiden aus der Rechnung streichen.':
    'The invoice states the amount as paid (“{0}”) and asks for payment at the same time (“{1}”). Please remove one of the two from the invoice.',
  // Check
  'Lastschrift: Die Mandatsreferenz fehlt. Bitte die Mandatsreferenz des Kunden auf die Rechnung schreiben (z. B. „Mandatsreferenz: M-2026-001“).':
    "Direct debit: the mandate reference is missing. Please write the customer's mandate reference on the invoice (e.g. “Mandatsreferenz: M-2026-001” or “Mandate reference: M-2026-001”).",
  'Lastschrift: Die Gläubiger-Identifikationsnummer fehlt. Bitte sie auf die Rechnung schreiben (z. B. „Gläubiger-ID: DE98ZZZ09999999999“) oder unter Einstellungen hinterlegen.':
    'Direct debit: the creditor identifier is missing. Please write it on the invoice (e.g. “Gläubiger-ID: DE98ZZZ09999999999” or “Creditor ID: DE98ZZZ09999999999”) or enter it under Settings.',
  'XRechnung: Bei einer Lastschrift muss das belastete Konto des Kunden (IBAN, auch gekürzt wie „DE12 **** 3456“) auf der Rechnung stehen.':
    "XRechnung: with a direct debit the customer's debited account (IBAN, also shortened such as “DE12 **** 3456”) must be on the invoice.",
  "Lastschrift: Die Mandatsreferenz „{*}“ ist ungültig (höchstens 35 Zeichen: Buchstaben, Ziffern und + ? / - : ( ) . , ').":
    "Direct debit: the mandate reference “{0}” is not valid (at most 35 characters: letters, digits and + ? / - : ( ) . , ').",
  'Lastschrift: Die Gläubiger-Identifikationsnummer „{*}“ ist ungültig (Aufbau oder Prüfziffer).':
    'Direct debit: the creditor identifier “{0}” is not valid (structure or check digits).',
  'Lastschrift: Das belastete Konto „{*}“ ist keine IBAN.': 'Direct debit: the debited account “{0}” is no IBAN.',
  // Card and reports
  'SEPA-Lastschrift (Zahlungsart 59): Mandatsreferenz {*}, Gläubiger-ID {*}, belastetes Konto {*}':
    'SEPA direct debit (payment means 59): mandate reference {0}, creditor ID {1}, debited account {2}',
  'SEPA-Lastschrift (Zahlungsart 59): Mandatsreferenz {*}, Gläubiger-ID {*}, ohne belastetes Konto (steht nicht auf der Rechnung)':
    'SEPA direct debit (payment means 59): mandate reference {0}, creditor ID {1}, without debited account (not on the invoice)',
  'Bereits bezahlt ({*}): {*} als gezahlt im XML, Zahlbetrag {*}': 'Paid already ({0}): {1} as paid in the XML, amount due {2}',
  'Bereits bezahlt: {*} als gezahlt im XML, Zahlbetrag {*}': 'Paid already: {0} as paid in the XML, amount due {1}',
  'bar': 'in cash',
  'mit Karte': 'by card',
  'mit Kreditkarte': 'by credit card',
  'online': 'online',
  'per Überweisung': 'by bank transfer',
  'Karte endet auf {*}': 'card ending in {0}',
  'bereits bezahlt': 'paid already',
  'bereits bezahlt {*}': 'paid already {0}',
  // Settings
  'Gläubiger-ID (für SEPA-Lastschrift)': 'Creditor ID (for SEPA direct debit)',
  'Die IBAN ist ungültig (Prüfziffer oder Länge).': 'The IBAN is not valid (check digits or length).',
  'Die Gläubiger-ID ist ungültig (Aufbau oder Prüfziffer), z. B. DE98ZZZ09999999999.':
    'The creditor ID is not valid (structure or check digits), e.g. DE98ZZZ09999999999.',
});
