// German → English for the error-report panel, its report page and mail, and the feedback
// form's answers and mail.
export const PANEL = Object.freeze({
  '✉ Fehlerbericht an VANDREL senden': '✉ Send error report to VANDREL',
  'Fehlerbericht': 'Error report',
  'Fehlerbericht an VANDREL GmbH ({*})': 'Error report to VANDREL GmbH ({0})',
  'Rechnungsdatei „{*}“ anhängen. Sie enthält Daten deines Kunden und deine Rechnungsdaten; nur anhängen, wenn du dazu berechtigt bist. Ohne Haken enthält der Bericht nur Fehlermeldungen und technische Angaben (die Meldungen können Nummern und Beträge enthalten).':
    'Attach the invoice file “{0}”. It contains your customer’s data and your invoice data; attach it only if you are entitled to. Without the tick the report holds only error messages and technical details (the messages may contain numbers and amounts).',
  'Was ist passiert? (optional)': 'What happened? (optional)',
  'Es entsteht nur ein Entwurf in deinem eigenen Mailprogramm; gesendet wird erst, wenn du selbst auf Senden drückst. E-Mails sind meist unverschlüsselt. VANDREL nutzt den Bericht nur, um den Fehler zu untersuchen, und löscht ihn nach spätestens 90 Tagen (Nr. 6 der Nutzungsbedingungen).':
    'Only a draft is made in your own mail program; it is sent only when you press Send yourself. E-mail is usually unencrypted. VANDREL uses the report only to analyse the error and deletes it after 90 days at the latest (No. 6 of the terms of use).',
  'Entwurf wird erstellt …': 'Creating the draft …',
  // The report page
  'Fehlerbericht {*}': 'Error report {0}',
  'Fehler und Hinweise': 'Errors and notes',
  'Notiz: {*}': 'Note: {0}',
  'Technische Angaben': 'Technical details',
  'Größe': 'Size',
  'Programm': 'Program',
  'Office auf dem Rechner': 'Office on this computer',
  'Erstellt mit': 'Made with',
  'PDF erzeugt mit': 'PDF made by',
  'Tabelle': 'Spreadsheet',
  'Text': 'Text',
  'Zeitpunkt': 'Time',
  'Browser': 'Browser',
  'Tarvelo {*} (Programm, Windows)': 'Tarvelo {0} (program, Windows)',
  'Tarvelo {*} (HTML im Browser)': 'Tarvelo {0} (HTML in the browser)',
  'Programm, Windows': 'program, Windows',
  'HTML im Browser': 'HTML in the browser',
  'Erkannte Rechnungsdaten': 'Recognised invoice data',
  '{*} vom {*}': '{0} of {1}',
  'Netto {*} · USt {*} · Gesamt {*} (berechnet)': 'Net {0} · VAT {1} · Total {2} (calculated)',
  'Anhänge': 'Attachments',
  'Fehlerbericht.html und die Rechnungsdatei {*}': 'Fehlerbericht.html and the invoice file {0}',
  'Fehlerbericht.html (ohne Rechnungsdatei)': 'Fehlerbericht.html (without the invoice file)',
  // The report mail, line by line
  'Fehlerbericht Tarvelo {*}: {*}': 'Error report Tarvelo {0}: {1}',
  'Hallo VANDREL-Team,': 'Hello VANDREL team,',
  'beim Umwandeln einer Rechnung ist ein Fehler aufgetreten.': 'an error occurred while converting an invoice.',
  'Datei: {*}': 'File: {0}',
  'Zeitpunkt: {*}': 'Time: {0}',
  'Programm: Tarvelo {*}': 'Program: Tarvelo {0}',
  'Fehler:': 'Errors:',
  'Hinweise:': 'Notes:',
  'Anhang: Fehlerbericht.html und die Rechnungsdatei.': 'Attachment: Fehlerbericht.html and the invoice file.',
  'Anhang: Fehlerbericht.html (ohne Rechnungsdatei).': 'Attachment: Fehlerbericht.html (without the invoice file).',
  'Dieser Entwurf wurde vom Tarvelo erstellt. Bitte vor dem Senden prüfen.': 'This draft was made by Tarvelo. Please check it before sending.',
  'Bitte die gespeicherten Dateien anhängen.': 'Please attach the saved files.',
  // Answers
  '✓ Der E-Mail-Entwurf an {*} ist in Outlook geöffnet, mit Rechnungsdatei. Bitte prüfen und dort selbst auf „Senden“ klicken.':
    '✓ The e-mail draft to {0} is open in Outlook, with the invoice file. Please check it and click “Send” there yourself.',
  '✓ Der E-Mail-Entwurf an {*} ist in Outlook geöffnet. Bitte prüfen und dort selbst auf „Senden“ klicken.':
    '✓ The e-mail draft to {0} is open in Outlook. Please check it and click “Send” there yourself.',
  '✓ Dein Mailprogramm wurde mit einer E-Mail an {*} geöffnet. Die Anhänge liegen im geöffneten Ordner ({*}); bitte in die E-Mail ziehen, prüfen und selbst senden.':
    '✓ Your mail program was opened with an e-mail to {0}. The attachments are in the opened folder ({1}); please drag them into the e-mail, check it and send it yourself.',
  '✓ Bericht gespeichert und Mailprogramm geöffnet. Bitte die Dateien anhängen, prüfen und selbst senden.':
    '✓ Report saved and mail program opened. Please attach the files, check the mail and send it yourself.',
  '✓ Dein Mailprogramm ist mit dem Entwurf an {*} geöffnet. Bitte prüfen und dort selbst auf „Senden“ klicken.':
    '✓ Your mail program is open with the draft to {0}. Please check it and click “Send” there yourself.',
  '! Bitte zuerst eine Nachricht schreiben.': '! Please write a message first.',
  // Feedback mail
  'Feedback Tarvelo {*}: {*}': 'Feedback Tarvelo {0}: {1}',
  'Sprache': 'Language',
});
