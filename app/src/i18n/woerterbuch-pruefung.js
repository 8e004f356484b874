// German → English for the messages of the check, the recognition and the recomputation.
// Amounts, numbers, names and labels taken from the document pass through as {0}, {1}, …
export const PRUEFUNG = Object.freeze({
  // Invoice data
  'Rechnungsnummer fehlt.': 'Invoice number missing.',
  'Rechnungsdatum fehlt.': 'Invoice date missing.',
  'Beginn des Leistungszeitraums fehlt.': 'Start of the service period missing.',
  'Ende des Leistungszeitraums fehlt.': 'End of the service period missing.',
  'Leistungszeitraum: Beginn liegt nach dem Ende.': 'Service period: the start is after the end.',
  'Fälligkeitsdatum fehlt.': 'Due date missing.',
  'Name des Empfängers fehlt.': "Recipient's name missing.",
  'Straße des Empfängers fehlt.': "Recipient's street missing.",
  'PLZ des Empfängers fehlt.': "Recipient's postcode missing.",
  'Ort des Empfängers fehlt.': "Recipient's city missing.",
  'Land des Empfängers fehlt.': "Recipient's country missing.",
  'Mindestens eine Position ist nötig.': 'At least one line item is required.',
  'Position {*}: Menge fehlt oder ist nicht größer als 0.': 'Line item {0}: quantity missing or not greater than 0.',
  'Position {*}: Preis fehlt.': 'Line item {0}: price missing.',
  'Position {*}: Bezeichnung fehlt.': 'Line item {0}: description missing.',
  // Seller's data
  'Stammdaten: Firmenname fehlt.': 'Company details: company name missing.',
  'Stammdaten: Straße fehlt.': 'Company details: street missing.',
  'Stammdaten: PLZ fehlt.': 'Company details: postcode missing.',
  'Stammdaten: Ort fehlt.': 'Company details: city missing.',
  'Stammdaten: Steuernummer oder USt-IdNr. ist Pflicht (§ 14 Abs. 4 Nr. 2 UStG).':
    'Company details: a tax number or VAT ID is required (section 14 (4) no. 2 UStG).',
  'Stammdaten: IBAN ist ungültig.': 'Company details: the IBAN is invalid.',
  // Recipient type and tax cases
  'Empfängertyp „Inland“, aber Land ist nicht DE – bitte prüfen.': 'Recipient type “domestic”, but the country is not DE – please check.',
  'Reverse-Charge EU: Empfänger muss in einem anderen EU-Land sitzen.': 'EU reverse charge: the recipient must be based in another EU country.',
  'Reverse-Charge: USt-IdNr. des Empfängers ist Pflicht (§ 14a Abs. 1 UStG).':
    "Reverse charge: the recipient's VAT ID is required (section 14a (1) UStG).",
  'Reverse-Charge: eigene USt-IdNr. ist Pflicht.': 'Reverse charge: your own VAT ID is required.',
  'Innergemeinschaftliche Lieferung: Empfänger muss ein Unternehmen in einem anderen EU-Land sein.':
    'Intra-Community supply: the recipient must be a business in another EU country.',
  'Innergemeinschaftliche Lieferung: Empfänger muss in einem anderen EU-Land sitzen (Land in der Anschrift).':
    'Intra-Community supply: the recipient must be based in another EU country (country in the address).',
  'Innergemeinschaftliche Lieferung: USt-IdNr. des Empfängers ist Pflicht (§ 14a Abs. 3 UStG).':
    "Intra-Community supply: the recipient's VAT ID is required (section 14a (3) UStG).",
  'Innergemeinschaftliche Lieferung: eigene USt-IdNr. ist Pflicht (§ 14a Abs. 3 UStG).':
    'Intra-Community supply: your own VAT ID is required (section 14a (3) UStG).',
  'Kleinunternehmer (§ 19 UStG): Eine E-Rechnung ist für dich nicht Pflicht (§ 34a UStDV), freiwillig aber zulässig.':
    'Small business (§ 19 UStG): an e-invoice is not mandatory for you (section 34a UStDV), but it is allowed voluntarily.',
  'Steuerfreier Umsatz: Auf der Rechnung fehlt der Hinweis auf die Steuerbefreiung (§ 14 Abs. 4 Nr. 8 UStG), z. B. „Steuerfrei nach § 4 Nr. 14 UStG“.':
    'Tax-exempt supply: the invoice lacks the note on the tax exemption (section 14 (4) no. 8 UStG), e.g. “Steuerfrei nach § 4 Nr. 14 UStG”.',
  'Schlussrechnung: Angaben zu den bereits gezahlten Abschlägen fehlen (§ 14 Abs. 5 UStG).':
    'Final invoice: the details of the prepayments already made are missing (section 14 (5) UStG).',
  'Drittland: Das Land des Empfängers liegt in der EU – Empfängertyp prüfen.':
    "Non-EU country: the recipient's country is in the EU – check the recipient type.",
  'Behörde: gültige Leitweg-ID fehlt (z. B. 03-A1234567-12, vom Auftraggeber).':
    'Public authority: a valid Leitweg-ID is missing (e.g. 03-A1234567-12, from the contracting authority).',
  // XRechnung
  'XRechnung: Ein Ansprechpartner (z. B. „Geschäftsführer: …“) muss auf der Rechnung stehen oder unter Einstellungen hinterlegt sein.':
    'XRechnung: a contact person (e.g. “Geschäftsführer: …”) must be on the invoice or entered under Settings.',
  'XRechnung: Deine Telefonnummer muss auf der Rechnung stehen (z. B. Fußzeile „Tel.: …“) oder unter Einstellungen hinterlegt sein.':
    'XRechnung: your telephone number must be on the invoice (e.g. footer “Tel.: …”) or entered under Settings.',
  'XRechnung: Deine E-Mail-Adresse muss auf der Rechnung stehen (z. B. Fußzeile) oder unter Einstellungen hinterlegt sein.':
    'XRechnung: your e-mail address must be on the invoice (e.g. in the footer) or entered under Settings.',
  'XRechnung: Leitweg-ID bzw. Käuferreferenz ist Pflicht.': 'XRechnung: a Leitweg-ID or buyer reference is required.',
  'XRechnung: E-Mail-Adresse des Empfängers ist Pflicht (elektronische Adresse).':
    "XRechnung: the recipient's e-mail address is required (electronic address).",
  // Corrections and formats
  'Rechnungskorrektur: Nummer der ursprünglichen Rechnung fehlt.': 'Invoice correction: number of the original invoice missing.',
  'Rechnungskorrektur: Datum der ursprünglichen Rechnung fehlt.': 'Invoice correction: date of the original invoice missing.',
  'Kleinbetragsrechnung (bis 250 € brutto): eine PDF ohne XML ist zulässig.':
    'Small-amount invoice (up to €250 gross): a PDF without XML is allowed.',
  'Reine PDF an ein inländisches Unternehmen bzw. eine Behörde ist KEINE E-Rechnung. Zulässig nur noch in der Übergangszeit: für Umsätze bis 31.12.2026; im Jahr 2027 nur bei Vorjahresumsatz ≤ 800.000 € und Zustimmung des Empfängers. Behörden verlangen in der Regel eine XRechnung.':
    "A plain PDF to a domestic business or a public authority is NOT an e-invoice. It is allowed only during the transition period: for supplies up to 31.12.2026; in 2027 only with a previous-year turnover ≤ €800,000 and the recipient's consent. Public authorities usually require an XRechnung.",
  'Behörde mit ZUGFeRD: nur verwenden, wenn der Auftraggeber bzw. sein Rechnungsportal ZUGFeRD ausdrücklich annimmt. Sonst XRechnung wählen.':
    'Public authority with ZUGFeRD: use it only if the contracting authority or its invoice portal expressly accepts ZUGFeRD. Otherwise choose XRechnung.',
  'XRechnung an Nicht-Behörde: zulässig, aber nur sinnvoll, wenn der Empfänger reines XML verarbeiten will.':
    'XRechnung to a non-authority: allowed, but only useful if the recipient wants to process plain XML.',

  // Recognition
  'Keine Positionstabelle erkannt. Erwartet wird eine Tabelle mit Kopfzeile, z. B. „Menge | Bezeichnung | Preis | Betrag“.':
    'No table of line items recognised. Expected is a table with a header row, e.g. “Menge | Bezeichnung | Preis | Betrag” (quantity, description, price, amount).',
  'Rechnungsnummer nicht gefunden. Erwartet z. B. „Rechnung Nr.: …“ oder „Rechnungsnummer …“.':
    'Invoice number not found. Expected e.g. “Rechnung Nr.: …” or “Rechnungsnummer …” (or “Invoice no.: …”).',
  'Rechnungsdatum nicht gefunden. Erwartet z. B. „Datum: …“ oder „Rechnungsdatum …“.':
    'Invoice date not found. Expected e.g. “Datum: …” or “Rechnungsdatum …” (or “Invoice date: …”).',
  'In der Positionstabelle wurden keine Positionen erkannt.': 'No line items were recognised in the table of line items.',
  'Gesamtbetrag (z. B. „Gesamtbetrag“, „Rechnungsbetrag“, „Brutto“) nicht gefunden.':
    'Total amount (e.g. “Gesamtbetrag”, “Rechnungsbetrag”, “Brutto”, “Total”) not found.',
  'Empfängeranschrift nicht erkannt.': "Recipient's address not recognised.",
  'Empfängeranschrift nicht eindeutig: Vor der Positionstabelle stehen mehrere Anschriften („{*}“ und „{*}“). Bitte die eigene Anschrift in Kopf- oder Fußzeile bzw. als Absenderzeile mit „·“ schreiben oder über der Empfängeranschrift „Rechnungsempfänger“ angeben.':
    "Recipient's address not clear: there are several addresses before the table of line items (“{0}” and “{1}”). Please write your own address in the header or footer or as a sender line with “·”, or put “Rechnungsempfänger” (invoice recipient) above the recipient's address.",
  'Empfängeranschrift nicht erkannt: Die Anschrift „{*}“ vor der Positionstabelle ist offenbar die eigene (der eigene Name steht auch in Kopf- oder Fußzeile bzw. in den Firmendaten, oder Telefon, E-Mail oder Bankverbindung stehen dabei). Bitte die Anschrift des Kunden über die Positionstabelle schreiben, am besten unter „Rechnungsempfänger“.':
    "Recipient's address not recognised: the address “{0}” before the table of line items is apparently your own (your name is also in the header, footer or company details, or telephone, e-mail or bank details are next to it). Please write the customer's address above the table of line items, ideally under “Rechnungsempfänger” (invoice recipient).",
  'Kein eigenes Leistungsdatum angegeben. Laut Rechnungstext gilt das Rechnungsdatum als Leistungsdatum, so wird es auch ins XML übernommen.':
    'No separate delivery date given. According to the invoice text the invoice date is the delivery date; it is taken into the XML that way.',
  'Abschlags- bzw. Anzahlungsrechnung ohne Leistungszeitraum: Das ist zulässig, solange die Leistung noch nicht erbracht ist. Ist der Zeitpunkt der Zahlung schon bekannt, gehört er auf die Rechnung (§ 14 Abs. 4 Nr. 6 UStG).':
    'Partial or prepayment invoice without a service period: this is allowed as long as the service has not yet been provided. If the date of payment is already known, it belongs on the invoice (section 14 (4) no. 6 UStG).',
  'Leistungszeitraum bzw. Leistungsdatum nicht gefunden (Pflichtangabe nach § 14 Abs. 4 Nr. 6 UStG), z. B. „Leistungszeitraum 01.11.2026 – 30.11.2026“ oder „Leistungsdatum: 28.11.2026“.':
    'Service period or delivery date not found (mandatory under section 14 (4) no. 6 UStG), e.g. “Leistungszeitraum 01.11.2026 – 30.11.2026” or “Leistungsdatum: 28.11.2026” (or “Service period: …”).',
  'Kein Fälligkeitsdatum gefunden (z. B. „zahlbar bis 14.12.2026“ oder „innerhalb von 14 Tagen“). Es werden 14 Tage ab Rechnungsdatum angenommen.':
    'No due date found (e.g. “zahlbar bis 14.12.2026” or “innerhalb von 14 Tagen”, or “payable by …”). 14 days from the invoice date are assumed.',
  'Rundung: Die Formel in {*} rundet nicht (z. B. ={*}). Bei krummen Beträgen weicht die gedruckte Rechnung dann um einen Cent ab. Abhilfe: „Korrigierte Kopie mit RUNDEN“ erzeugen und künftig diese Vorlage verwenden.':
    'Rounding: the formula in {0} does not round (e.g. ={1}). With odd amounts the printed invoice is then a cent off. Remedy: create a “Corrected copy with ROUND” and use it as your template from now on.',
  'Rundung: Die Formeln in {*} runden nicht (z. B. ={*}). Bei krummen Beträgen weicht die gedruckte Rechnung dann um einen Cent ab. Abhilfe: „Korrigierte Kopie mit RUNDEN“ erzeugen und künftig diese Vorlage verwenden.':
    'Rounding: the formulas in {0} do not round (e.g. ={1}). With odd amounts the printed invoice is then a cent off. Remedy: create a “Corrected copy with ROUND” and use it as your template from now on.',

  // Recomputation: both figures are named, the document's labels pass through
  'Position {*}: In der Spalte Rabatt steht „{*}“, der Gesamtpreis der Position ({*}) enthält den Rabatt aber nicht. Entweder den Rabatt im Gesamtpreis abziehen (Formel anpassen) oder die Rabatt-Angabe entfernen.':
    'Line item {0}: the discount column says “{1}”, but the line total ({2}) does not include the discount. Either deduct the discount in the line total (adjust the formula) or remove the discount.',
  'Position {*}: {*} = {*}, im Dokument steht {*}.': 'Line item {0}: {1} = {2}, the document says {3}.',
  '{*} × {*} − Rabatt {*}': '{0} × {1} − discount {2}',
  'Summe der Positionen {*} ≠ Nettobetrag im Dokument {*}.': 'Sum of line items {0} ≠ net amount in the document {1}.',
  'Kleinunternehmer (§ 19 UStG): Auf der Rechnung darf keine Umsatzsteuer ausgewiesen sein. Sonst wird sie trotzdem geschuldet (§ 14c UStG).':
    'Small business (§ 19 UStG): the invoice must not show any VAT. Otherwise it is owed all the same (section 14c UStG).',
  'Innergemeinschaftliche Lieferung: Auf der Rechnung darf keine Umsatzsteuer ausgewiesen sein.':
    'Intra-Community supply: the invoice must not show any VAT.',
  'Für diesen Empfängertyp darf keine Umsatzsteuer ausgewiesen sein (Reverse-Charge bzw. nicht steuerbar). Bitte Kundentyp oder Rechnung prüfen.':
    'For this recipient type no VAT may be shown (reverse charge or not taxable). Please check the customer type or the invoice.',
  'Steuerfreie und steuerpflichtige Positionen: Die Zuordnung ist nicht eindeutig. Bitte bei den steuerfreien Positionen „steuerfrei“ in die Bezeichnung schreiben oder eine Spalte „USt“ mit 0 % bzw. dem Steuersatz anlegen.':
    'Tax-exempt and taxable line items: the assignment is not clear. Please write “steuerfrei” (tax-exempt) in the description of the exempt line items, or add a column “USt” with 0 % or the tax rate.',
  'Kein Umsatzsteuersatz gefunden (z. B. „MwSt. 19 %“ im Summenblock oder eine Spalte „USt“).':
    'No VAT rate found (e.g. “MwSt. 19 %” or “VAT 19 %” in the totals block, or a column “USt”).',
  '0 % Umsatzsteuer bei einem inländischen Empfänger: Auf der Rechnung fehlt der Grund. Bei steuerfreien Umsätzen z. B. „Steuerfrei nach § 4 Nr. 14 UStG“, bei Kleinunternehmern „Gemäß § 19 UStG wird keine Umsatzsteuer berechnet“.':
    '0 % VAT for a domestic recipient: the invoice does not give the reason. For tax-exempt supplies e.g. “Steuerfrei nach § 4 Nr. 14 UStG”, for small businesses “Gemäß § 19 UStG wird keine Umsatzsteuer berechnet”.',
  'Mehrere Steuersätze: Die Zuordnung zu den Positionen ist nicht eindeutig. Bitte in der Bezeichnung den Satz angeben, z. B. „(7 %)“.':
    'Several tax rates: the assignment to the line items is not clear. Please give the rate in the description, e.g. “(7 %)”.',
  'Rabatt bzw. Zuschlag auf die ganze Rechnung bei mehreren Steuersätzen unterstützt das Werkzeug noch nicht. Bitte je Steuersatz als eigene Position ausweisen.':
    'An allowance or charge on the whole invoice with several tax rates is not supported yet. Please show it as a line item of its own per tax rate.',
  '{*}: {*} % von {*} sind {*}, im Dokument steht {*}.': '“{0}”: {1} % of {2} is {3}, the document says {4}.',
  'Die Rechnung lässt sich nicht nachrechnen: {*}': 'The invoice cannot be recomputed: {0}',
  '{*}: berechnet {*} (Positionen {*}), im Dokument {*}.': '“{0}”: computed {1} (line items {2}), in the document {3}.',
  '{*}: berechnet {*}, im Dokument {*}.': '“{0}”: computed {1}, in the document {2}.',
  'Gesamtbetrag: berechnet {*}, im Dokument {*}.': 'Total amount: computed {0}, in the document {1}.',
  'Gesamtbetrag: berechnet {*}, im Dokument {*}. Für Schlussrechnungen gilt: erst den vollen Rechnungsbetrag (netto + Umsatzsteuer) ausweisen, dann die bereits gezahlten Abschläge brutto abziehen.':
    'Total amount: computed {0}, in the document {1}. For final invoices: first show the full invoice amount (net + VAT), then deduct the prepayments already made, gross.',
  '{*}: {*} − bereits gezahlt {*} = {*}, im Dokument {*}.': '“{0}”: {1} − already paid {2} = {3}, in the document {4}.',
  'Die bereits gezahlten Beträge ({*}) sind höher als der Rechnungsbetrag ({*}). Bitte die Schlussrechnung prüfen.':
    'The amounts already paid ({0}) are higher than the invoice amount ({1}). Please check the final invoice.',
  'Unbekannter Empfängertyp: {*}': 'Unknown recipient type: {0}',
  'Betrag ist keine endliche Zahl: {*}': 'The amount is not a finite number: {0}',
  'Ungültiges Datum: {*}': 'Invalid date: {0}',
  'Ungültige Anzahl Tage: {*}': 'Invalid number of days: {0}',
});
