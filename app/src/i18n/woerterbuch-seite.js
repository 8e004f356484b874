// German → English for the page as users meet it: the verdict of a refused card and its
// next step, the queue and progress of many files, the questions before work is lost,
// what the page announces, and the sentences that wrap a reader's or the browser's failure.
export const SEITE = Object.freeze({
  // The verdict and the one next step
  'Keine E-Rechnung erstellt.': 'No e-invoice created.',
  '{*}, dann die Datei erneut hierher ziehen.': '{0}, then drag the file here again.',
  'Bitte die Rechnung selbst nehmen (mit Rechnungsnummer, Positionen und Gesamtbetrag)': 'Please take the invoice itself (with invoice number, line items and total)',
  'Bitte die Datei im Office-Programm öffnen und neu speichern': 'Please open the file in the office program and save it again',
  'Bitte die Datei einmal in Excel oder LibreOffice öffnen und speichern': 'Please open the file once in Excel or LibreOffice and save it',
  'Bitte die Datei als .docx, .xlsx oder .odt speichern': 'Please save the file as .docx, .xlsx or .odt',
  'Bitte Tarvelo neu starten': 'Please restart Tarvelo',
  'Bitte deine Firmenangaben in die Rechnung schreiben oder unter „Einstellungen“ hinterlegen': 'Please write your company details into the invoice or enter them under “Settings”',
  'Bitte deinen Firmennamen unter „Einstellungen“ eintragen oder in der Rechnung eindeutig schreiben': 'Please enter your company name under “Settings” or write it unambiguously in the invoice',
  'Bitte das Rechnungsblatt allein in einer Datei speichern': 'Please save the invoice sheet alone in a file',
  'Bitte das Datum in der Rechnung fest eintragen': 'Please type the date into the invoice as fixed text',
  'Bitte die PDF als PDF/A speichern': 'Please save the PDF as PDF/A',
  'Bitte die passende, frisch gespeicherte PDF dazulegen oder die PDF weglassen': 'Please add the matching, freshly saved PDF or leave the PDF out',
  'Bitte die PDF selbst als PDF/A speichern und mit gleichem Namen dazulegen': 'Please save the PDF as PDF/A yourself and add it under the same name',
  'Bitte die Rechnung ohne Lastschrift-Hinweis erstellen': 'Please make the invoice without the direct-debit note',
  'Bitte die IBAN in der Rechnung oder unter „Einstellungen“ berichtigen': 'Please correct the IBAN in the invoice or under “Settings”',
  'Bitte die Leitweg-ID des Auftraggebers in die Rechnung schreiben': 'Please write the client’s Leitweg-ID into the invoice',
  'Bitte die USt-IdNr. des Kunden in die Rechnung schreiben': 'Please write the customer’s VAT ID into the invoice',
  'Bitte die Anschrift des Kunden über die Positionstabelle schreiben': 'Please write the customer’s address above the line items table',
  'Bitte den fehlenden Hinweis in die Rechnung schreiben': 'Please write the missing note into the invoice',
  'Bitte die Umsatzsteuer in der Rechnung berichtigen': 'Please correct the VAT in the invoice',
  'Bitte die Beträge in der Rechnung berichtigen': 'Please correct the amounts in the invoice',
  'Bitte die Positionstabelle in der Rechnung vervollständigen': 'Please complete the line items table in the invoice',
  'Bitte die fehlende Angabe in der Rechnung ergänzen': 'Please add the missing detail to the invoice',
  'Bitte die unten genannten Punkte in der Rechnung beheben': 'Please fix the points listed below in the invoice',

  // Refusals in sentences that say what to do
  '„{*}“ sieht nicht nach einer Rechnung aus: Rechnungsnummer, Positionen und Gesamtbetrag wurden nicht gefunden. Ein Brief oder Angebot wird nicht umgewandelt.':
    '“{0}” does not look like an invoice: no invoice number, line items or total were found. A letter or quotation is not converted.',
  'In der Rechnung fehlt eine deiner eigenen Firmenangaben: {*}. Bitte in die Rechnung schreiben (z. B. in die Fußzeile) oder einmalig unter „Einstellungen“ hinterlegen.':
    'One of your own company details is missing from the invoice: {0}. Please write it into the invoice (e.g. in the footer) or enter it once under “Settings”.',
  'In der Rechnung fehlen deine eigenen Firmenangaben: {*}. Bitte in die Rechnung schreiben (z. B. in die Fußzeile) oder einmalig unter „Einstellungen“ hinterlegen.':
    'Your own company details are missing from the invoice: {0}. Please write them into the invoice (e.g. in the footer) or enter them once under “Settings”.',
  'IBAN': 'IBAN',
  '„{*}“ lässt sich nicht als {*} öffnen. Grund: {*} Bitte die Datei im Office-Programm öffnen, neu speichern und erneut hierher ziehen.':
    '“{0}” cannot be opened as {1}. Reason: {2} Please open the file in the office program, save it again and drag it here again.',
  '„{*}“ lässt sich nicht als PDF lesen. Grund: {*} Bitte die PDF neu als PDF/A speichern und erneut hierher ziehen.':
    '“{0}” cannot be read as a PDF. Reason: {1} Please save the PDF again as PDF/A and drag it here again.',
  'Die PDF von {*} lässt sich nicht lesen. Grund: {*} Bitte die Datei erneut hierher ziehen; hilft das nicht, die PDF selbst als PDF/A speichern und dazulegen.':
    'The PDF made by {0} cannot be read. Reason: {1} Please drag the file here again; if that does not help, save the PDF as PDF/A yourself and add it.',
  'Bitte die PDF neu als PDF/A speichern': 'Please save the PDF again as PDF/A',
  'Tipp: Die Beträge werden oft ungerundet weitergerechnet, gedruckt aber gerundet. Dann passen Summe und Steuer nicht mehr exakt zusammen. Abhilfe: die Formeln runden, z. B. =RUNDEN(Menge*Preis;2) und =RUNDEN(Zwischensumme*19%;2).':
    'Tip: amounts are often calculated on unrounded but printed rounded. Then the total and the tax no longer add up exactly. Remedy: round the formulas, e.g. =ROUND(Quantity*Price,2) and =ROUND(Subtotal*19%,2).',
  'Word-Dokument': 'a Word document',
  'Excel-Arbeitsmappe': 'an Excel workbook',
  'OpenDocument-Text': 'an OpenDocument text',
  'OpenDocument-Tabelle': 'an OpenDocument spreadsheet',
  'Office-Datei': 'an office file',
  'Das Programm antwortet nicht: Die Verbindung zu Tarvelo ist unterbrochen. Bitte prüfen, ob Tarvelo noch läuft, und es sonst neu starten.':
    'The program does not answer: the connection to Tarvelo is broken. Please check that Tarvelo is still running, and otherwise start it again.',
  'Das Programm hat die Anfrage abgelehnt (Fehler {*}). Bitte es noch einmal versuchen; hilft das nicht, Tarvelo neu starten.':
    'The program refused the request (error {0}). Please try again; if that does not help, restart Tarvelo.',

  // Many files at once
  'wartet ({*} von {*})': 'waiting ({0} of {1})',
  '{*} Dateien angenommen, die Prüfung beginnt …': '{0} files accepted, the check begins …',
  'Datei {*} von {*} wird geprüft: {*}': 'Checking file {0} of {1}: {2}',
  'Fertig: {*} Dateien geprüft. Bereit zum Speichern: {*}, abgelehnt: {*}, gespeichert: {*}, noch offen: {*}.':
    'Done: {0} files checked. Ready to store: {1}, refused: {2}, stored: {3}, still open: {4}.',
  'Alle speichern': 'Store all',
  'Alle speichern ({*})': 'Store all ({0})',
  'Speichern: {*} von {*} …': 'Storing: {0} of {1} …',

  // What the page announces
  '{*}: geprüft, bereit zum Speichern.': '{0}: checked, ready to store.',
  '{*}: geprüft, es fehlt noch die PDF.': '{0}: checked, the PDF is still missing.',
  '{*}: Keine E-Rechnung erstellt. {*}': '{0}: No e-invoice created. {1}',
  '✓ Rechnung {*} gespeichert.': '✓ Invoice {0} stored.',
  'Rechnung {*}: {*}': 'Invoice {0}: {1}',
  '✕ Rechnung {*}: {*}': '✕ Invoice {0}: {1}',

  // Before work is lost
  'Die Sprache wechseln? Die Seite lädt dazu neu. Noch nicht gespeicherte Rechnungen: {*}. Sie bleiben erhalten und werden neu geprüft.':
    'Switch the language? The page reloads for it. Invoices not stored yet: {0}. They are kept and checked again.',
  'Noch nicht gespeicherte Rechnungen: {*}. Trotzdem beenden? Sie gehen dabei verloren.':
    'Invoices not stored yet: {0}. End anyway? They will be lost.',

  '✓ Dateinamen: ': '✓ File names: ',

  'Bitte den genannten Grund beheben (eine gleichnamige Datei in OUTPUT zum Beispiel umbenennen oder verschieben) und dann erneut speichern.':
    'Please remove the reason named above (for example rename or move a file of the same name in OUTPUT) and then store again.',
  'Bitte den genannten Grund beheben und dann erneut speichern; schon gespeicherte Dateien werden dabei nicht überschrieben.':
    'Please remove the reason named above and then store again; files already stored are not overwritten.',

  // The check report of a single conversion
  'gespeichert in OUTPUT\\Prüfberichte': 'saved in OUTPUT\\Prüfberichte',
  'Prüfbericht nicht gespeichert: {*} Die E-Rechnung ist davon nicht betroffen.': 'Check report not saved: {0} The e-invoice is not affected.',
});
