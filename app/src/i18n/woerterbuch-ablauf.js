// German → English for the conversion workflow, the invoice card, the stored-file notes
// and the check reports. Texts that the page splits around a marked-up value (a file
// name, a number in bold) are keyed by the pieces as they stand between the tags.
export const ABLAUF = Object.freeze({
  // Opening and reading
  'Lesekopie: {*}': 'Reading copy: {0}',
  'Ignoriert (nur .docx .doc .odt .rtf .xlsx .xls .ods und PDF): {*}': 'Ignored (only .docx .doc .odt .rtf .xlsx .xls .ods and PDF): {0}',
  'Tipp: Die Beträge werden oft ungerundet weitergerechnet, gedruckt aber gerundet. Dann passen Summe und Steuer nicht mehr exakt zusammen. Abhilfe: die Formeln runden, z. B. =RUNDEN(Menge*Preis;2) und =RUNDEN(Zwischensumme*19%;2). Das erledigt der Knopf „Korrigierte Kopie mit RUNDEN“ für dich.':
    'Tip: amounts are often calculated on unrounded but printed rounded. Then the total and the tax no longer add up exactly. Remedy: round the formulas, e.g. =ROUND(Quantity*Price,2) and =ROUND(Subtotal*19%,2). The button “Corrected copy with ROUND” does that for you.',
  'Deine eigenen Firmenangaben stehen nicht vollständig in der Rechnung: {*} fehlt. Bitte in die Rechnung schreiben (z. B. in die Fußzeile) oder einmalig unter Einstellungen hinterlegen.':
    'Your own company details are not complete in the invoice: {0} missing. Please write it into the invoice (e.g. in the footer) or enter it once under Settings.',
  'Firmenname': 'Company name',
  'USt-IdNr. oder Steuernummer': 'VAT ID or tax number',
  'IBAN in der Rechnung ({*}) weicht von deinen Firmendaten ab ({*}). Das XML muss zur gedruckten Bankverbindung passen.':
    'The IBAN in the invoice ({0}) differs from your company details ({1}). The XML must match the printed bank details.',
  'Reverse-Charge: Auf der Rechnung fehlt der Pflichthinweis „Steuerschuldnerschaft des Leistungsempfängers“ (§ 14a Abs. 5 UStG).':
    'Reverse charge: the invoice lacks the mandatory note “Steuerschuldnerschaft des Leistungsempfängers” (reverse charge, section 14a (5) UStG).',
  'Die Rechnungsnummer {*} wurde schon umgewandelt ({*}). Nur erneut erzeugen, wenn die alte Fassung nicht versendet wurde.':
    'Invoice number {0} has already been converted ({1}). Create it again only if the old version was not sent.',
  '{*} erstellt im Hintergrund die PDF … (das dauert einige Sekunden)': '{0} is making the PDF in the background … (this takes a few seconds)',
  'Die Rechnung wurde mit {*} erstellt, die PDF hat aber {*} erzeugt, weil {*} auf diesem Rechner nicht installiert ist. Layout bitte prüfen (Schriften, Zeilenumbrüche, Seitenumbruch).':
    'The invoice was made with {0}, but the PDF was made by {1} because {2} is not installed on this computer. Please check the layout (fonts, line breaks, page break).',
  'Die Rechnung wurde mit einem anderen Programm erstellt, die PDF hat aber {*} erzeugt, weil es auf diesem Rechner nicht installiert ist. Layout bitte prüfen (Schriften, Zeilenumbrüche, Seitenumbruch).':
    'The invoice was made with another program, but the PDF was made by {0} because that program is not installed on this computer. Please check the layout (fonts, line breaks, page break).',
  'Die Arbeitsmappe hat {*} sichtbare Blätter. {*} würde alle Blätter in die PDF übernehmen. Bitte das Rechnungsblatt allein in einer Datei speichern.':
    'The workbook has {0} visible sheets. {1} would put all sheets into the PDF. Please save the invoice sheet alone in a file.',
  'Die Arbeitsmappe hat {*} sichtbare Blätter. {*} würde alle Blätter in die PDF übernehmen. Bitte das Rechnungsblatt allein in einer Datei speichern oder die anderen Blätter ausblenden.':
    'The workbook has {0} visible sheets. {1} would put all sheets into the PDF. Please save the invoice sheet alone in a file or hide the other sheets.',
  'PDF über {*}: {*}': 'PDF via {0}: {1}',
  'Die PDF ist keine PDF/A. In {*} beim Speichern als PDF unter „Optionen“ den Haken „PDF/A-kompatibel“ setzen.':
    'The PDF is not a PDF/A. In {0}, tick “PDF/A compliant” under “Options” when saving as PDF.',
  'Die PDF passt nicht zur Rechnungsdatei: Rechnungsnummer {*} und Gesamtbetrag {*} nicht in der PDF gefunden.':
    'The PDF does not match the invoice file: invoice number {0} and total amount {1} not found in the PDF.',
  'Die PDF passt nicht zur Rechnungsdatei: Rechnungsnummer {*} nicht in der PDF gefunden.':
    'The PDF does not match the invoice file: invoice number {0} not found in the PDF.',
  'Die PDF passt nicht zur Rechnungsdatei: Gesamtbetrag {*} nicht in der PDF gefunden.':
    'The PDF does not match the invoice file: total amount {0} not found in the PDF.',
  'Das Rechnungsdatum „{*}“ steht nicht in der von {*} erzeugten PDF. Vermutlich berechnet eine Formel wie HEUTE() das Datum beim Öffnen neu ({*}). Bitte das Datum in der Rechnung fest eintragen.':
    'The invoice date “{0}” is not in the PDF made by {1}. Probably a formula such as TODAY() recalculates the date on opening ({2}). Please enter the date in the invoice as a fixed value.',
  'Das Rechnungsdatum „{*}“ steht nicht in der von {*} erzeugten PDF. Vermutlich berechnet ein Datumsfeld das Datum beim Öffnen neu ({*}). Bitte das Datum in der Rechnung fest eintragen.':
    'The invoice date “{0}” is not in the PDF made by {1}. Probably a date field recalculates the date on opening ({2}). Please enter the date in the invoice as a fixed value.',

  // The invoice card
  'Rechnung': 'Invoice',
  '+ PDF aus {*}': '+ PDF from {0}',
  '+ PDF aus {*} · Vorlage „': '+ PDF from {0} · template “',
  '· Vorlage „': '· template “',
  'Ergebnis': 'Result',
  'Absender aus der Rechnung:': 'Sender from the invoice:',
  '· Empfänger automatisch übernommen': '· recipient taken over automatically',
  'abzgl. bereits gezahlt': 'less already paid',
  'Die PDF ist da. Jetzt noch die passende': 'The PDF is here. Now add the matching',
  'DOCX bzw. XLSX': 'DOCX or XLSX',
  'dazuziehen. Aus ihr liest das Werkzeug die Rechnungsdaten.': 'as well. The tool reads the invoice data from it.',
  'Für ZUGFeRD fehlt noch die': 'For ZUGFeRD, still missing is the',
  'aus {*} (als PDF/A gespeichert). Einfach oben dazuziehen.': 'from {0} (saved as PDF/A). Just add it above.',
  '✓ Rechnung gelesen und nachgerechnet: Positionen, Summen und Steuer stimmen mit dem Dokument überein. Die PDF hat {*} erzeugt, Rechnungsnummer, Datum und Betrag stimmen überein.':
    '✓ Invoice read and recomputed: line items, totals and tax match the document. The PDF was made by {0}; invoice number, date and amount match.',
  '✓ Rechnung gelesen und nachgerechnet: Positionen, Summen und Steuer stimmen mit dem Dokument überein. Die PDF gehört zur Rechnungsdatei.':
    '✓ Invoice read and recomputed: line items, totals and tax match the document. The PDF belongs to the invoice file.',
  // Tax lines: "MwSt. 19 %" with the note of its category
  'MwSt. {*}': 'VAT {0}',
  '· MwSt. {*}': '· VAT {0}',
  '{*} % (Reverse-Charge){*}': '{0} % (reverse charge){1}',
  '{*} % (nicht steuerbar){*}': '{0} % (not taxable){1}',
  '{*} % (innergemeinschaftliche Lieferung){*}': '{0} % (intra-Community supply){1}',
  '{*} % (Kleinunternehmer, § 19 UStG){*}': '{0} % (small business, § 19 UStG){1}',
  '{*} % (steuerfrei){*}': '{0} % (tax-exempt){1}',

  // Storing the files
  '– {*}': '– {0}',
  'gespeichert in INPUT': 'saved in INPUT',
  'gespeichert in OUTPUT': 'saved in OUTPUT',
  'gespeichert in „{*}“': 'saved in “{0}”',
  'nicht gespeichert (Datei existiert bereits)': 'not saved (the file already exists)',
  'Speichern im Ordner fehlgeschlagen ({*}). Die Datei wurde stattdessen heruntergeladen.':
    'Saving in the folder failed ({0}). The file was downloaded instead.',
  'keine Erlaubnis für den Ordner. Die Datei wurde stattdessen heruntergeladen.':
    'no permission for the folder. The file was downloaded instead.',
  'in den Download-Ordner geladen': 'downloaded to the download folder',
  'Im Ordner „{*}“ gibt es „{*}“ schon. Überschreiben? Eine bereits versendete Rechnung darf nicht ersetzt werden (GoBD).':
    'The folder “{0}” already contains “{1}”. Overwrite it? An invoice already sent must not be replaced (GoBD).',
  'Das XML ist die Rechnung. Reiche es über das Portal des Auftraggebers ein. Die mitgespeicherte ZUGFeRD-PDF (ebenfalls mit XML) kannst du als Lesekopie beilegen; manche Portale nehmen auch sie an.':
    "The XML is the invoice. Submit it through the contracting authority's portal. You can attach the ZUGFeRD PDF saved with it (also with XML) as a readable copy; some portals accept it too.",
  'Diese ZUGFeRD-PDF versenden und unverändert archivieren. Die XML-Datei daneben ist dieselbe Rechnung als XRechnung: nur verwenden, wenn der Empfänger ausdrücklich eine XRechnung verlangt, und nie beide Dateien schicken.':
    'Send this ZUGFeRD PDF and archive it unchanged. The XML file beside it is the same invoice as an XRechnung: use it only if the recipient expressly asks for an XRechnung, and never send both files.',
  'dein Ansprechpartner (in der Rechnung oder unter „Einstellungen“)': 'your contact person (in the invoice or under “Settings”)',
  'deine Telefonnummer (in der Rechnung oder unter „Einstellungen“)': 'your telephone number (in the invoice or under “Settings”)',
  'deine E-Mail-Adresse (in der Rechnung oder unter „Einstellungen“)': 'your e-mail address (in the invoice or under “Settings”)',

  // The summary of a converted invoice
  '✓ Zusammenfassung: Die E-Rechnung passt': '✓ Summary: the e-invoice is correct',
  'vom {*}': 'dated {0}',
  'Beträge': 'Amounts',
  'Positionen {*}': 'Line items {0}',
  'Netto {*}': 'Net {0}',
  'Gesamt {*}': 'Total {0}',
  'abzgl. bereits gezahlt {*}': 'less already paid {0}',
  'Zahlbetrag {*}': 'Amount due {0}',
  'Zuschlag': 'Charge',
  'Positionen, Summen und Steuer nachgerechnet: stimmen mit der Rechnung ({*}) überein':
    'Line items, totals and tax recomputed: they match the invoice ({0})',
  'PDF von {*} erzeugt, mit dem die Rechnung auch erstellt wurde (Layout 1:1 wie deine Rechnung); Rechnungsnummer, Datum und Betrag stehen in der PDF':
    'PDF made by {0}, which the invoice was also made with (layout exactly like your invoice); invoice number, date and amount are in the PDF',
  'PDF von {*} erzeugt (Layout 1:1 wie deine Rechnung); Rechnungsnummer, Datum und Betrag stehen in der PDF':
    'PDF made by {0} (layout exactly like your invoice); invoice number, date and amount are in the PDF',
  '{*} nachgerechnet und als Nachlass/Zuschlag nach EN 16931 ins XML übernommen':
    '{0}: recomputed and taken into the XML as allowance/charge under EN 16931',
  'PDF/A-{*} mit eingebettetem XML (factur-x.xml, Profil EN 16931); das XML wurde aus der fertigen Datei zurückgelesen und ist identisch':
    'PDF/A-{0} with embedded XML (factur-x.xml, profile EN 16931); the XML was read back from the finished file and is identical',
  'XRechnung 3.0 mit Leitweg-ID {*}': 'XRechnung 3.0 with Leitweg-ID {0}',
  'XRechnung 3.0 zusätzlich gespeichert, Käuferreferenz: {*} {*}. Nur verwenden, wenn der Empfänger eine XRechnung verlangt; nie beide Dateien schicken':
    'XRechnung 3.0 saved as well, buyer reference: {0} {1}. Use it only if the recipient asks for an XRechnung; never send both files',
  '– Keine zusätzliche XRechnung, es fehlt: {*}. Die ZUGFeRD-PDF ist davon nicht betroffen.':
    '– No additional XRechnung, missing: {0}. The ZUGFeRD PDF is not affected.',
  'Pflichtangaben vorhanden: Rechnungsnummer, Datum, Leistungszeitraum, Anschriften, USt-IdNr., Steuerbeträge':
    'Mandatory details present: invoice number, date, service period, addresses, VAT ID, tax amounts',
  'Pflichtangaben vorhanden: Rechnungsnummer, Datum, Leistungszeitraum, Anschriften, Steuernummer, Steuerbeträge':
    'Mandatory details present: invoice number, date, service period, addresses, tax number, tax amounts',
  'Absender aus der Rechnung: {*}': 'Sender from the invoice: {0}',
  'USt-IdNr. {*}': 'VAT ID {0}',
  'Steuernummer {*}': 'Tax number {0}',
  'Kleinunternehmer (§ 19 UStG): ohne Umsatzsteuer, im XML als steuerbefreit (Kategorie E) mit Hinweis':
    'Small business (§ 19 UStG): without VAT, in the XML as exempt (category E) with a note',
  'Steuerfreier Umsatz: Befreiungsgrund „{*}“ ins XML übernommen (Kategorie E)':
    'Tax-exempt supply: exemption reason “{0}” taken into the XML (category E)',
  'Innergemeinschaftliche Lieferung: steuerfrei (Kategorie K), USt-IdNr. beider Seiten und Lieferland im XML':
    "Intra-Community supply: tax-exempt (category K), both parties' VAT IDs and the country of delivery in the XML",
  'Skonto maschinenlesbar im XML: {*}': 'Cash discount machine-readable in the XML: {0}',
  '{*} % Skonto bei Zahlung innerhalb von {*} Tagen': '{0} % cash discount for payment within {1} days',
  'Rechnungsart: {*} (Code {*})': 'Invoice type: {0} (code {1})',
  'Bereits gezahlte Abschläge/Anzahlungen {*} abgezogen, Zahlbetrag {*} (im XML als BT-113/BT-115, Einzelheiten als Hinweis)':
    'Prepayments already made {0} deducted, amount due {1} (in the XML as BT-113/BT-115, details as a note)',
  '✓ Dateiname unverändert:': '✓ File name unchanged:',
  '({*}) und': '({0}) and',
  '({*})': '({0})',
  'nach Rabatt': 'after discount',
  'nach Rabatt {*}': 'after discount {0}',
  'Menge': 'Quantity',
  'Einheit': 'Unit',
  'Bezeichnung': 'Description',
  'Preis': 'Price',
  'USt': 'VAT',
  'Netto': 'Net',

  // Report pages
  'Prüfbericht {*}': 'Check report {0}',
  'Prüflauf vom {*}': 'Check run of {0}',
  '· erstellt am {*} · Version {*}': '· created on {0} · version {1}',
  '{*} · erstellt am {*} · Version {*}': '{0} · created on {1} · version {2}',
  'VANDREL GmbH · kostenlos nutzbar, Nutzung auf eigene Gefahr · www.vandrel.de': 'VANDREL GmbH · free to use, use at your own risk · www.vandrel.de',
  'Nutzungsbedingungen Fassung {*} per Haken akzeptiert am {*}.': 'Terms of use version {0} accepted by tick on {1}.',
  'Nutzungsbedingungen Fassung {*} per Haken akzeptiert am {*} von {*}.': 'Terms of use version {0} accepted by tick on {1} by {2}.',
  'Nutzungsbedingungen Fassung {*} per Haken akzeptiert am {*} auf {*}.': 'Terms of use version {0} accepted by tick on {1} on {2}.',
  'Nutzungsbedingungen Fassung {*} per Haken akzeptiert am {*} von {*} auf {*}.': 'Terms of use version {0} accepted by tick on {1} by {2} on {3}.',
  'Erstellt mit dem Tarvelo, vollständig auf diesem Rechner (ohne Internet). Der Bericht dokumentiert die automatische Prüfung; er ersetzt keine Steuerberatung. Die E-Rechnung unverändert versenden und 8 Jahre archivieren (GoBD).':
    'Made with Tarvelo, entirely on this computer (without internet). The report documents the automatic check; it is no substitute for tax advice. Send the e-invoice unchanged and archive it for 8 years (GoBD).',
  'Positionen': 'Line items',
  'Abgelegte Dateien': 'Stored files',
  'Hinweise': 'Notes',
  'dieser Prüfbericht': 'this check report',
  'Quelle: {*}': 'Source: {0}',
  'erstellt mit {*}': 'made with {0}',
  'PDF erzeugt mit {*}': 'PDF made with {0}',
  'PDF beigelegt: {*}': 'PDF added: {0}',
  '· aus INPUT verarbeitet': '· processed from INPUT',
  'Lauf: {*} von {*} Rechnung verarbeitet': 'Run: {0} of {1} invoice processed',
  'Lauf: {*} von {*} Rechnungen verarbeitet': 'Run: {0} of {1} invoices processed',
  'Lauf: {*} von {*} Rechnung verarbeitet, {*} bleibt in INPUT': 'Run: {0} of {1} invoice processed, {2} stays in INPUT',
  'Lauf: {*} von {*} Rechnungen verarbeitet, {*} bleibt in INPUT': 'Run: {0} of {1} invoices processed, {2} stays in INPUT',
  'Lauf: {*} von {*} Rechnungen verarbeitet, {*} bleiben in INPUT': 'Run: {0} of {1} invoices processed, {2} stay in INPUT',
  'Start': 'Start',
  'Ende': 'End',
  'Ablage': 'Filed in',
  'Datei': 'File',
  'Gesamt': 'Total',
  'Status': 'Status',
});
