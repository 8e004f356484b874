// German page text → English. Keys are the texts exactly as the page shows them; "{*}"
// stands for a variable part that the English text takes up as {0}, {1}, …
// The messages of the check, of reading files and of the workflow have files of their own.
import { PRUEFUNG } from './woerterbuch-pruefung.js';
import { DATEIEN } from './woerterbuch-dateien.js';
import { ABLAUF } from './woerterbuch-ablauf.js';
import { SEITE } from './woerterbuch-seite.js';
import { VORLAGE } from './woerterbuch-vorlage.js';
import { STAPEL } from './woerterbuch-stapel.js';
import { ERKENNUNG } from './woerterbuch-erkennung.js';
import { PANEL } from './woerterbuch-panel.js';
import { ABSENDER } from './woerterbuch-absender.js';
import { ZAHLUNG } from './woerterbuch-zahlung.js';

const RAHMEN = {
  // Frame and tabs
  'Umwandeln': 'Convert',
  'Neue Rechnung': 'New invoice',
  'Vorlagen': 'Templates',
  'Ausgangsbuch': 'Invoice log',
  'Kunden': 'Customers',
  'Einstellungen': 'Settings',
  'Feedback & Ideen': 'Feedback & ideas',
  'Hilfe & Recht': 'Help & legal',
  'ZUGFeRD & XRechnung aus deinen Office-Rechnungen (Microsoft, LibreOffice, OpenOffice)':
    'ZUGFeRD & XRechnung from your office invoices (Microsoft, LibreOffice, OpenOffice)',
  'läuft lokal – keine Datenübertragung': 'runs locally – no data transfer',
  'Minimieren': 'Minimise',
  'Beenden': 'End',
  'Fenster in die Taskleiste legen': 'Minimise the window to the taskbar',
  'Programm vollständig beenden (alle Dienste und Prozesse)': 'End the program completely (all services and processes)',
  'Tarvelo · Version 2.0.3 (12/2026) · läuft offline': 'Tarvelo · Version 2.0.3 (12/2026) · runs offline',
  'VANDREL GmbH · kostenlos nutzbar · Tarvelo 2.0.3': 'VANDREL GmbH · free to use · Tarvelo 2.0.3',
  'Wird beendet …': 'Ending …',
  'Das Tarvelo wurde beendet. Dieses Fenster schließt sich gleich.': 'Tarvelo has ended. This window will close shortly.',
  // Dialogs
  'OK': 'OK',
  'Abbrechen': 'Cancel',
  // Consent
  'Nutzungsbedingungen – bitte lesen und zustimmen': 'Terms of use – please read and accept',
  'Fassung {*}': 'Version {0}',
  'Ablehnen und beenden': 'Decline and end',
  'Akzeptieren und starten': 'Accept and start',
  'English translation': 'English translation',
  'Deutsch (verbindlich)': 'Deutsch (verbindlich)',
  'Die Nutzung erfolgt auf eigene Gefahr.': 'Use is at your own risk.',
  'Ich habe die Nutzungsbedingungen (Fassung {*}) gelesen und akzeptiere sie. Mir ist bewusst:':
    'I have read and accept the terms of use (version {0}). I am aware:',
  'Tarvelo ist kostenlos. Die Nutzung erfolgt auf eigene Gefahr; VANDREL haftet nur für Vorsatz und grobe Fahrlässigkeit sowie für Schäden an Leben, Körper und Gesundheit.':
    'Tarvelo is free. Use is at your own risk; VANDREL is liable only for intent and gross negligence and for injury to life, body and health.',
  'Verbindlich ist die deutsche Fassung. Die englische Übersetzung dient nur der Information.':
    'The German version is binding. The English translation is for information only.',
  'Festgehalten werden Zeitpunkt und Fassung, der Windows-Benutzer „{*}“ und der Rechner „{*}“ – nur auf diesem Rechner. Erneut gefragt wird nur, wenn sich die Nutzungsbedingungen ändern.':
    'Recorded are the time and version, the Windows user “{0}” and the computer “{1}” – on this computer only. You are asked again only when the terms of use change.',
  'Festgehalten werden Zeitpunkt und Fassung – nur in diesem Browser. Erneut gefragt wird nur, wenn sich die Nutzungsbedingungen ändern.':
    'Recorded are the time and version – in this browser only. You are asked again only when the terms of use change.',
  'Ohne Zustimmung zu den Nutzungsbedingungen kann das Tarvelo nicht verwendet werden.':
    'Tarvelo cannot be used without accepting the terms of use.',
  'Das Programm wurde beendet.': 'The program has ended.',
  'Dieses Fenster kann geschlossen werden.': 'This window can be closed.',
  'Zustimmung zurücknehmen': 'Withdraw consent',
  'Zustimmung zu den Nutzungsbedingungen zurücknehmen?\nDas Werkzeug wird beendet und fragt beim nächsten Start wieder.':
    'Withdraw your consent to the terms of use?\nThe tool will end and ask again at the next start.',
  'Die Zustimmung wurde zurückgenommen.': 'Consent has been withdrawn.',
  'Bitte zuerst den Nutzungsbedingungen zustimmen.': 'Please accept the terms of use first.',
  'Die Zustimmung ist unvollständig oder bezieht sich nicht auf die aktuelle Fassung der Nutzungsbedingungen.':
    'The consent is incomplete or does not refer to the current version of the terms of use.',
  // Archive warning
  'Bitte zuerst entpacken': 'Please extract first',
  'Trotzdem fortfahren': 'Continue anyway',
  'Das Programm wurde beendet. Bitte die ZIP-Datei zuerst entpacken.': 'The program has ended. Please extract the ZIP file first.',
  // Start hint and storage
  'Dieser Browser erlaubt keinen lokalen Speicher. Bitte Chrome oder Edge verwenden.':
    'This browser does not allow local storage. Please use Chrome or Edge.',
  'Willkommen!': 'Welcome!',
  'Speichern im Browser fehlgeschlagen: {*}': 'Saving in the browser failed: {0}',
  // Settings
  'Firmendaten': 'Company details',
  'Firmenname (wie im Handelsregister) *': 'Company name (as registered) *',
  'Straße und Hausnummer *': 'Street and number *',
  'PLZ *': 'Postcode *',
  'Ort *': 'City *',
  'Land (ISO-Code, z. B. DE) *': 'Country (ISO code, e.g. DE) *',
  'Ansprechpartner (für XRechnung)': 'Contact person (for XRechnung)',
  'Telefon (für XRechnung)': 'Telephone (for XRechnung)',
  'E-Mail (für XRechnung)': 'E-mail (for XRechnung)',
  'Steuernummer': 'Tax number',
  'USt-IdNr.': 'VAT ID',
  'Geschäftsführung / Inhaber': 'Management / owner',
  'Handelsregister-Nr. (falls vorhanden)': 'Commercial register no. (if any)',
  'Registergericht': 'Register court',
  'IBAN *': 'IBAN *',
  'BIC': 'BIC',
  'XRechnung zusätzlich': 'Additional XRechnung',
  'Zu jeder ZUGFeRD-PDF auch eine XRechnung speichern, wenn alle Angaben dafür da sind':
    'Also save an XRechnung with every ZUGFeRD PDF when all data for it are present',
  'Aussehen': 'Appearance',
  'Name in der Kopfzeile': 'Name in the header',
  'Akzentfarbe': 'Accent colour',
  'Logo wählen': 'Choose logo',
  'entfernen': 'remove',
  'Bitte ein Logo unter 400 KB wählen.': 'Please choose a logo under 400 KB.',
  'Bitte ein Logo als PNG, JPEG oder SVG wählen.': 'Please choose a logo as PNG, JPEG or SVG.',
  'Sprache der Oberfläche': 'Interface language',
  'Speicherort für Ergebnisse': 'Where results are saved',
  'Aktiv:': 'Active:',
  'Kein Ordner gewählt – normaler Download-Ordner.': 'No folder chosen – normal download folder.',
  'Dieser Browser kann keinen Ordner direkt beschreiben. Dateien gehen in den Download-Ordner. Bitte Chrome oder Edge verwenden.':
    'This browser cannot write to a folder directly. Files go to the download folder. Please use Chrome or Edge.',
  'Ordner wählen': 'Choose folder',
  'Ordner entfernen (normaler Download)': 'Remove folder (normal download)',
  'Ohne Schreiberlaubnis kann das Werkzeug dort nicht speichern.': 'Without write permission the tool cannot save there.',
  'Ordner konnte nicht gewählt werden: {*}': 'The folder could not be chosen: {0}',
  'Sicherung': 'Backup',
  'Sicherung speichern': 'Save backup',
  'Sicherung einspielen': 'Restore backup',
  'Alle lokalen Daten löschen': 'Delete all local data',
  'Keine Sicherung dieses Werkzeugs.': 'Not a backup of this tool.',
  'Sicherung einspielen? Aktuelle Daten werden ersetzt.': 'Restore the backup? Current data will be replaced.',
  'Einspielen fehlgeschlagen: {*}': 'Restore failed: {0}',
  '✓ Sicherung eingespielt.': '✓ Backup restored.',
  'Wirklich ALLE lokalen Daten löschen (Firmendaten, Vorlagen, Kunden, Ausgangsbuch, Ordnerwahl)?\nVorher eine Sicherung speichern!':
    'Really delete ALL local data (company details, templates, customers, invoice log, folder choice)?\nSave a backup first!',
  // Customers
  'Kunde bearbeiten': 'Edit customer',
  'Kunde anlegen': 'Add customer',
  'Name / Firma': 'Name / company',
  'Zusatz': 'Additional line',
  'Straße': 'Street',
  'PLZ': 'Postcode',
  'Ort': 'City',
  'Empfängertyp': 'Recipient type',
  'Land': 'Country',
  'Ergebnis-Format': 'Result format',
  'ZUGFeRD-PDF': 'ZUGFeRD PDF',
  'XRechnung-XML + ZUGFeRD-PDF': 'XRechnung XML + ZUGFeRD PDF',
  'Leitweg-ID (Pflicht bei Behörden)': 'Leitweg-ID (required for public authorities)',
  'USt-IdNr. des Kunden (Pflicht bei Reverse-Charge)': "Customer's VAT ID (required for reverse charge)",
  'E-Mail für Rechnungen (optional)': 'E-mail for invoices (optional)',
  'Kunde speichern': 'Save customer',
  'Kunde speichern und weiter': 'Save customer and continue',
  'Wird nur lokal gespeichert.': 'Stored locally only.',
  'Name fehlt.': 'Name missing.',
  'Bitte eine gültige Leitweg-ID eintragen (vom Auftraggeber).': 'Please enter a valid Leitweg-ID (from the contracting authority).',
  'Bei Reverse-Charge ist die USt-IdNr. des Kunden Pflicht.': "For reverse charge the customer's VAT ID is required.",
  'Bearbeiten': 'Edit',
  'Kunden löschen?': 'Delete customer?',
  'Noch keine Kunden.': 'No customers yet.',
  '– neu / manuell –': '– new / manual –',
  'nur PDF': 'PDF only',
  'Unternehmen in Deutschland': 'Company in Germany',
  'Behörde / öffentlicher Auftraggeber': 'Public authority / public contracting body',
  'Unternehmen in der EU (Reverse-Charge)': 'Company in the EU (reverse charge)',
  'Unternehmen außerhalb der EU': 'Company outside the EU',
  'Privatperson': 'Private person',
  // Accessories
  'Anleitung öffnen': 'Open manual',
  'Nutzungsbedingungen': 'Terms of use',
  'Beispiele nach INPUT kopieren': 'Copy samples to INPUT',
  'Word-Makro speichern': 'Save Word macro',
  'Browser-Fassung speichern': 'Save browser edition',
  '✉ Weitergeben (E-Mail-Entwurf mit Link)': '✉ Recommend (e-mail draft with link)',
  'Download-Seite öffnen': 'Open download page',
  '✓ Die Download-Seite ist in deinem Browser geöffnet.': '✓ The download page is open in your browser.',
  '✓ Der E-Mail-Entwurf mit dem Link ist in Outlook geöffnet. Empfänger eintragen und selbst senden.':
    '✓ The e-mail draft with the link is open in Outlook. Enter the recipient and send it yourself.',
  '✓ Dein Mailprogramm ist mit dem Entwurf geöffnet. Empfänger eintragen und selbst senden.':
    '✓ Your mail program is open with the draft. Enter the recipient and send it yourself.',
  '✓ {*} Datei(en) abgelegt in {*}: {*}.': '✓ {0} file(s) placed in {1}: {2}.',
  '✓ Alles lag schon in {*}.': '✓ Everything was already in {0}.',
  // Program mode
  'Rechnung hierher ziehen (.docx .doc .odt .rtf .xlsx .xls .ods)': 'Drop the invoice here (.docx .doc .odt .rtf .xlsx .xls .ods)',
  'Die PDF/A entsteht automatisch. Mehrere Rechnungen gleichzeitig gehen auch. Eine selbst gespeicherte PDF/A darf weiterhin mit hinein.':
    'The PDF/A is made automatically. Several invoices at once work too. A PDF/A you saved yourself may still be added.',
  'Gefundene Office-Programme: {*}': 'Office programs found: {0}',
  'Auf diesem Rechner wurde kein Office gefunden (Microsoft Office, LibreOffice oder OpenOffice). Bitte die PDF/A selbst speichern und mit gleichem Namen dazulegen.':
    'No office program was found on this computer (Microsoft Office, LibreOffice or OpenOffice). Please save the PDF/A yourself and add it under the same name.',
  // Static page texts
  'Einfach eine Rechnung hineinziehen. Deine Firmendaten und den Empfänger liest das Werkzeug direkt aus der Rechnung, einrichten musst du nichts. Nur für „Neue Rechnung“ im Werkzeug werden die':
    'Simply drop an invoice in. The tool reads your company details and the recipient directly from the invoice; there is nothing to set up. Only “New invoice” in the tool needs the',
  'gebraucht.': '.',
  'Rechnung umwandeln': 'Convert an invoice',
  'Rechnung wie gewohnt schreiben und als PDF/A speichern (Word: „Speichern unter“ → PDF → Optionen → „PDF/A-kompatibel“).':
    'Write the invoice as usual and save it as PDF/A (Word: “Save as” → PDF → Options → “PDF/A compliant”).',
  'Die Rechnung (.docx .odt .xlsx .ods) und ihre PDF/A mit gleichem Namen zusammen hierher ziehen.':
    'Drop the invoice (.docx .odt .xlsx .ods) here together with its PDF/A of the same name.',
  'Prüfen, dann mit einem Klick die ZUGFeRD-PDF (und ggf. die XRechnung) speichern.':
    'Check, then save the ZUGFeRD PDF (and the XRechnung, if any) with one click.',
  'Rechnung und PDF/A hierher ziehen (.docx .odt .xlsx .ods + .pdf)': 'Drop the invoice and PDF/A here (.docx .odt .xlsx .ods + .pdf)',
  'Oder klicken und die Dateien auswählen. Mehrere Rechnungen gleichzeitig gehen auch.': 'Or click and choose the files. Several invoices at once work too.',
  'Rechnung wie gewohnt schreiben und speichern.': 'Write and save the invoice as usual.',
  'In den Ordner INPUT legen und START drücken – oder hier hineinziehen. Das Office-Programm macht die PDF unsichtbar.':
    'Put it into the INPUT folder and press START – or drop it here. The office program makes the PDF invisibly.',
  'Fehlt das Programm, mit dem eine Rechnung erstellt wurde, nimmt das Werkzeug ein anderes und weist auf eine Layout-Prüfung hin.':
    'If the program an invoice was made with is missing, the tool takes another one and asks for a layout check.',
  'Eine gelernte Word-Vorlage füllen und als Rechnung speichern. Die Firmendaten kommen aus den':
    'Fill a learnt Word template and save it as an invoice. The company details come from the',
  'Kunde': 'Customer',
  'Vorlage aus eigener Rechnung lernen': 'Learn a template from your own invoice',
  'Eine fertige eigene Rechnung hierher ziehen (.docx .xlsx .odt .ods)': 'Drop one of your own finished invoices here (.docx .xlsx .odt .ods)',
  'Das Werkzeug merkt sich dein Layout. Aus einer Word-Rechnung entsteht zugleich eine Vorlage für „Neue Rechnung“.':
    'The tool remembers your layout. A Word invoice also becomes a template for “New invoice”.',
  'Gelernte Vorlagen': 'Learnt templates',
  'Noch keine Vorlagen.': 'No templates yet.',
  'Kunden werden beim Umwandeln automatisch übernommen. Hier lassen sie sich ergänzen und bearbeiten.':
    'Customers are taken over automatically when converting. Here they can be added and edited.',
  'Nur nötig für „Neue Rechnung“ und für Angaben, die auf deinen Rechnungen fehlen. Was auf der Rechnung steht, hat immer Vorrang. * = Pflicht':
    'Needed only for “New invoice” and for details missing on your invoices. What the invoice says always wins. * = required',
  'Automatisch folgt der Anzeigesprache von Windows.': 'Automatic follows the Windows display language.',
  'Automatisch folgt der Sprache des Browsers.': 'Automatic follows the browser language.',
  'Erkannt: {*}.': 'Detected: {0}.',
  'Ordner INPUT und OUTPUT': 'INPUT and OUTPUT folders',
  'Firmendaten, Aussehen, Kunden, Ausgangsbuch, Einstellungen und Vorlagen in einer Datei sichern oder auf einem anderen Rechner einspielen.':
    'Save company details, appearance, customers, invoice log, settings and templates in one file, or restore them on another computer.',
  'Hier entsteht ein E-Mail-Entwurf an VANDREL in deinem eigenen Mailprogramm. Gesendet wird nur, wenn du selbst auf Senden drückst.':
    'This makes an e-mail draft to VANDREL in your own mail program. It is sent only when you press Send yourself.',
  'Worum geht es?': 'What is it about?',
  'Idee oder Wunsch': 'Idea or wish',
  'Verbesserung': 'Improvement',
  'Lob': 'Praise',
  'Frage oder Problem': 'Question or problem',
  'Kurz in einem Satz (optional)': 'In one sentence (optional)',
  'Deine Nachricht': 'Your message',
  'Technische Angaben anfügen (Programmversion, Sprache, installierte Office-Programme). Keine Rechnungsdaten.':
    'Add technical details (program version, language, installed office programs). No invoice data.',
  'Keine Rechnungsdaten hineinschreiben. Für Fehler bei einer bestimmten Rechnung gibt es an der Rechnung den Knopf „Fehlerbericht“.':
    'Do not write invoice data here. For errors with a particular invoice, use the “Error report” button at that invoice.',
  'E-Mail-Entwurf erstellen': 'Create e-mail draft',
  'Anleitung, Bedingungen und Zubehör': 'Manual, terms and accessories',
  'Alles steckt in dieser einen Datei. Beim Ablegen werden vorhandene Dateien nie überschrieben.':
    'Everything is inside this one file. Placing files never overwrites existing ones.',
  'LIESMICH': 'README',
  'Die Dateien landen im Ordner „Zubehör“ neben INPUT und OUTPUT (Beispiele direkt in INPUT). Das Programm selbst sendet nichts.':
    'The files go into the folder “Zubehör” beside INPUT and OUTPUT (samples directly into INPUT). The program itself sends nothing.',
  'Dies ist die Browser-Fassung. Die Programmfassung für Windows (mit automatischer PDF/A aus Word, Excel, LibreOffice und OpenOffice) gibt es auf der Download-Seite von VANDREL.':
    'This is the browser edition. The program edition for Windows (with automatic PDF/A from Word, Excel, LibreOffice and OpenOffice) is on VANDREL\'s download page.',
  'Welches Format für wen? (Rechtsstand Dezember 2026)': 'Which format for whom? (law as of December 2026)',
  'Empfänger': 'Recipient',
  'Format': 'Format',
  'Hintergrund': 'Background',
  'ZUGFeRD-PDF (EN 16931)': 'ZUGFeRD PDF (EN 16931)',
  'Seit 2025 Pflicht zum Empfang von E-Rechnungen; Versandpflicht ab 2027 (Umsatz über 800 000 €) bzw. 2028 für alle (§ 14 UStG, Wachstumschancengesetz).':
    'Receiving e-invoices is mandatory since 2025; sending them from 2027 (turnover above €800,000) or 2028 for everyone (section 14 UStG, Growth Opportunities Act).',
  'Behörden / öffentliche Auftraggeber': 'Public authorities / public contracting bodies',
  'XRechnung 3.0 mit Leitweg-ID (zusätzlich ZUGFeRD-PDF)': 'XRechnung 3.0 with Leitweg-ID (plus ZUGFeRD PDF)',
  'E-Rechnungsverordnung des Bundes und der Länder; die Leitweg-ID nennt der Auftraggeber.':
    'E-invoicing ordinances of the federation and the states; the contracting authority gives the Leitweg-ID.',
  'Unternehmen in der EU': 'Companies in the EU',
  'ZUGFeRD-PDF, Reverse-Charge': 'ZUGFeRD PDF, reverse charge',
  'Steuerschuldnerschaft des Leistungsempfängers; die USt-IdNr. des Kunden ist Pflicht (§ 13b UStG).':
    "The recipient owes the tax; the customer's VAT ID is required (section 13b UStG).",
  'Keine deutsche E-Rechnungspflicht; die PDF ist für jeden lesbar, die XML schadet nicht.':
    'No German e-invoicing duty; anyone can read the PDF, the XML does no harm.',
  'Privatpersonen': 'Private persons',
  'Keine E-Rechnungspflicht; eine normale PDF genügt, die eingebettete XML stört nicht.':
    'No e-invoicing duty; an ordinary PDF is enough, the embedded XML does not disturb.',
  'Was das Werkzeug in einer Word- oder Excel-Rechnung sucht': 'What the tool looks for in a Word or Excel invoice',
  'Rechnungsnummer, Rechnungsdatum, Leistungsdatum oder -zeitraum und Fälligkeit (oder ein Zahlungsziel in Tagen).':
    'Invoice number, invoice date, delivery date or service period and due date (or payment terms in days).',
  'Deine Firmendaten im Briefkopf, in der Absenderzeile oder in der Fußzeile: Name, Anschrift, Steuernummer oder USt-IdNr., IBAN.':
    'Your company details in the letterhead, the sender line or the footer: name, address, tax number or VAT ID, IBAN.',
  'Die Empfängeranschrift im Adressfeld.': "The recipient's address in the address field.",
  'Eine Positionstabelle mit Menge, Einheit, Bezeichnung, Einzelpreis und Betrag.': 'A table of line items with quantity, unit, description, unit price and amount.',
  'Den Summenblock: Nettobetrag, Umsatzsteuer je Satz, Bruttobetrag, ggf. Rabatte, Zuschläge und Anzahlungen.':
    'The totals block: net amount, VAT per rate, gross amount, and any allowances, charges and prepayments.',
  'Hinweise auf Sonderfälle: Reverse-Charge, Kleinunternehmer, steuerfrei, Skonto, Abschlags- und Schlussrechnung.':
    'Notes on special cases: reverse charge, small business, tax exempt, cash discount, partial and final invoice.',
  'Über Tarvelo': 'About Tarvelo',
  'Herausgeber: VANDREL GmbH. Kostenlos nutzbar für private und geschäftliche Zwecke nach den Nutzungsbedingungen (Fassung 2.0.1).':
    'Publisher: VANDREL GmbH. Free to use for private and business purposes under the terms of use (version 2.0.1).',
  'Die Nutzung erfolgt auf eigene Gefahr. Prüfe jede Rechnung vor dem Versand; das Werkzeug ersetzt keine Steuerberatung.':
    'Use is at your own risk. Check every invoice before sending it; the tool is no substitute for tax advice.',
  'Haftung & Lizenz': 'Liability & licence',
  'VANDREL haftet unbeschränkt nur für Vorsatz und grobe Fahrlässigkeit sowie für Schäden an Leben, Körper und Gesundheit; im Übrigen ist die Haftung ausgeschlossen (§ 521 BGB, unentgeltliche Überlassung). Verbindlich ist die deutsche Fassung der Nutzungsbedingungen.':
    'VANDREL is liable without limitation only for intent and gross negligence and for injury to life, body and health; any further liability is excluded (section 521 BGB, provided free of charge). The German version of the terms of use is binding.',
  'Weitergabe nur unverändert und unentgeltlich. Alle Daten bleiben auf deinem Rechner.': 'Pass it on only unchanged and free of charge. All data stay on your computer.',
  'VANDREL GmbH · kostenlos nutzbar': 'VANDREL GmbH · free to use',
  ' Schon vorhanden und nicht überschrieben: {*}.': ' Already there and not overwritten: {0}.',
  ' Sie erscheinen gleich unter „Umwandeln“.': ' They will appear under “Convert” in a moment.',
  ' Der Ordner ist im Explorer geöffnet.': ' The folder is open in the file manager.',
  'Logo': 'Logo',
  // Conversion card and results
  '! Layout bitte prüfen': '! Please check the layout',
  'Layout bitte prüfen': 'Please check the layout',
  'Abgelegt:': 'Stored:',
  'Abschlags-/Teilrechnung': 'Partial invoice',
  'Abschlagsrechnung (Bauleistung)': 'Partial invoice (construction work)',
  'Schlussrechnung (Bauleistung)': 'Final invoice (construction work)',
  'Teilschlussrechnung (Bauleistung)': 'Partial final invoice (construction work)',
  'Gutschrift/Korrektur': 'Credit note/correction',
  'Ansprechpartner': 'Contact person',
  'Bestellnummer': 'Order number',
  'Kundennummer': 'Customer number',
  'Käuferreferenz': 'Buyer reference',
  'Käuferreferenz (Bestellnummer oder Kundennummer in der Rechnung)': 'Buyer reference (order number or customer number in the invoice)',
  'Leistungszeitraum': 'Service period',
  'Leistungszeitraum · fällig': 'Service period · due',
  'Datum · fällig': 'Date · due',
  'Nettobetrag': 'Net amount',
  'Gesamtbetrag': 'Total amount',
  'Zahlbetrag': 'Amount due',
  'Summe Positionen': 'Sum of line items',
  'Summe verarbeitet': 'Total processed',
  'Rabatt auf die Rechnung': 'Allowance on the invoice',
  'Rabatte pro Position': 'Allowances per line item',
  'Telefonnummer': 'Telephone number',
  'Leitweg-ID': 'Leitweg-ID',
  'Wird gelesen …': 'Reading …',
  'Nichts geändert.': 'Nothing changed.',
  'Nicht alle Dateien wurden gespeichert.': 'Not all files were saved.',
  'Empfänger automatisch übernommen': 'Recipient taken over automatically',
  'E-Mail-Adresse des Empfängers': "Recipient's e-mail address",
  'E-Mail-Adresse des Empfängers (unter „Kunden“ eintragen)': "Recipient's e-mail address (enter it under “Customers”)",
  'Korrigierte Kopie mit RUNDEN erzeugen': 'Create a corrected copy with ROUND',
  'Ich bestätige, dass die PDF genau zu dieser Rechnungsdatei gehört.': 'I confirm that the PDF belongs exactly to this invoice file.',
  'Aus der PDF ließ sich kein Text lesen. Bitte selbst sicherstellen, dass sie zu dieser DOCX gehört.':
    'No text could be read from the PDF. Please make sure yourself that it belongs to this DOCX.',
  'Beigelegte PDF gehört zur Rechnung (Rechnungsnummer und Betrag gefunden)': 'The PDF added belongs to the invoice (invoice number and amount found)',
  'Die Excel-Datei enthält Formeln ohne gespeicherte Ergebnisse. Bitte die Datei einmal in Excel öffnen und speichern.':
    'The Excel file contains formulas without stored results. Please open the file in Excel once and save it.',
  'Die Formate .doc, .xls und .rtf liest nur das Programm (Tarvelo.exe). Alternativ in Word, Excel oder LibreOffice als .docx, .xlsx oder .odt speichern.':
    'Only the program (Tarvelo.exe) reads the formats .doc, .xls and .rtf. Alternatively save as .docx, .xlsx or .odt in Word, Excel or LibreOffice.',
  'Die PDF enthält schon Anhänge. Bitte die frisch gespeicherte PDF verwenden.': 'The PDF already has attachments. Please use the freshly saved PDF.',
  'Diese Datei unverändert versenden und 8 Jahre archivieren (GoBD).': 'Send this file unchanged and archive it for 8 years (GoBD).',
  'Diese ZUGFeRD-PDF versenden und unverändert archivieren.': 'Send this ZUGFeRD PDF and archive it unchanged.',
  'Empfehlung: Hinweis „Nicht im Inland steuerbare Leistung“ auf die Rechnung schreiben.':
    'Recommendation: write the note “Nicht im Inland steuerbare Leistung” (not taxable in Germany) on the invoice.',
  'Keine IBAN in der Rechnung gefunden. Ins XML kommt die IBAN aus deinen Firmendaten.': 'No IBAN found in the invoice. The XML gets the IBAN from your company details.',
  'Selbstprüfung der ZUGFeRD-PDF fehlgeschlagen. Bitte die Rechnung erneut verarbeiten.': 'The self-check of the ZUGFeRD PDF failed. Please process the invoice again.',
  'Weder deine USt-IdNr. noch deine Steuernummer stehen auf der Rechnung (Pflichtangabe nach § 14 Abs. 4 Nr. 2 UStG).':
    'Neither your VAT ID nor your tax number is on the invoice (mandatory under section 14 (4) no. 2 UStG).',
  'Reverse-Charge: Die USt-IdNr. des Kunden muss auf der Rechnung stehen (§ 14a Abs. 1 UStG).':
    "Reverse charge: the customer's VAT ID must be on the invoice (section 14a (1) UStG).",
  'Innergemeinschaftliche Lieferung: Die USt-IdNr. des Kunden muss auf der Rechnung stehen (§ 14a Abs. 3 UStG).':
    "Intra-Community supply: the customer's VAT ID must be on the invoice (section 14a (3) UStG).",
  'Unternehmen in der EU (innergemeinschaftliche Lieferung)': 'Company in the EU (intra-Community supply)',
  'XRechnung + ZUGFeRD-PDF': 'XRechnung + ZUGFeRD PDF',
  'XRechnung + ZUGFeRD-PDF erstellt': 'XRechnung + ZUGFeRD PDF created',
  'XRechnung und ZUGFeRD-PDF erzeugen und speichern': 'Create and save XRechnung and ZUGFeRD PDF',
  'ZUGFeRD-PDF erzeugen und speichern': 'Create and save ZUGFeRD PDF',
  'ZUGFeRD-PDF fertig': 'ZUGFeRD PDF done',
  'ZUGFeRD-PDF fertig, XRechnung zusätzlich': 'ZUGFeRD PDF done, additional XRechnung',
  'ZUGFeRD-PDF mit XML': 'ZUGFeRD PDF with XML',
  'XRechnung zusätzlich abschalten': 'Switch off the additional XRechnung',
  'XRechnung, zum Hochladen ins Portal': 'XRechnung, for uploading to the portal',
  'XRechnung, zusätzlich': 'XRechnung, additional',
  'XRechnung-XML': 'XRechnung XML',
  'Original, aus INPUT verschoben': 'Original, moved from INPUT',
  '✓ Rechnung gelesen und nachgerechnet: Positionen, Summen und Steuer stimmen mit dem Dokument überein.':
    '✓ Invoice read and recomputed: line items, totals and tax match the document.',
  '✓ in OUTPUT': '✓ in OUTPUT',
  '✕ Fehler, bleibt in INPUT': '✕ Error, stays in INPUT',
  '✕ nicht verarbeitet, bleibt in INPUT': '✕ not processed, stays in INPUT',
  // Countries
  'Deutschland': 'Germany', 'Österreich': 'Austria', 'Schweiz': 'Switzerland', 'Frankreich': 'France',
  'Niederlande': 'Netherlands', 'Belgien': 'Belgium', 'Luxemburg': 'Luxembourg', 'Italien': 'Italy',
  'Spanien': 'Spain', 'Polen': 'Poland', 'Tschechien': 'Czechia', 'Dänemark': 'Denmark', 'Schweden': 'Sweden',
  'Finnland': 'Finland', 'Irland': 'Ireland', 'Portugal': 'Portugal', 'Griechenland': 'Greece', 'Kroatien': 'Croatia',
  'Slowenien': 'Slovenia', 'Slowakei': 'Slovakia', 'Ungarn': 'Hungary', 'Rumänien': 'Romania', 'Bulgarien': 'Bulgaria',
  'Estland': 'Estonia', 'Lettland': 'Latvia', 'Litauen': 'Lithuania', 'Malta': 'Malta', 'Zypern': 'Cyprus',
  'Vereinigtes Königreich': 'United Kingdom', 'USA': 'USA', 'Norwegen': 'Norway', 'Ghana': 'Ghana',
  'Bosnien und Herzegowina': 'Bosnia and Herzegovina', 'Serbien': 'Serbia', 'Türkei': 'Turkey',
  'Vereinigte Arabische Emirate': 'United Arab Emirates',
  '{*} ({*})': '{0} ({1})',
  // Folder settings in program mode
  'INPUT-Ordner': 'INPUT folder',
  'OUTPUT-Ordner': 'OUTPUT folder',
  'selbst gewählt': 'chosen by you',
  'Standard (Dokumente)': 'Default (Documents)',
  'Standard (neben dem Programm)': 'Default (beside the program)',
  'Ordner wählen …': 'Choose folder …',
  'Pfad übernehmen': 'Use path',
  'Standard': 'Default',
  'Öffnen': 'Open',
  'Auch Netzlaufwerke gehen: mit Laufwerksbuchstabe (z. B. N:\\Rechnungen\\INPUT) oder als Netzwerkpfad (\\\\server\\freigabe\\INPUT). Ist ein gewählter Ordner nicht erreichbar, verarbeitet das Werkzeug nichts, bis er wieder da ist; es weicht nie auf einen anderen Ordner aus. In OUTPUT legt es die Unterordner Originale, Prüfberichte und Vorlagen an. Es wird nie etwas überschrieben.':
    'Network drives work too: with a drive letter (e.g. N:\\Rechnungen\\INPUT) or as a network path (\\\\server\\share\\INPUT). If a chosen folder cannot be reached, the tool processes nothing until it is back; it never falls back to another folder. In OUTPUT it creates the subfolders “Originale”, “Prüfberichte” and “Vorlagen”. Nothing is ever overwritten.',
  '✕ Bitte einen Ordner angeben.': '✕ Please enter a folder.',
  '⏳ Ordner wird geprüft …': '⏳ Checking the folder …',
  'Den Ordner gibt es noch nicht:\n{*}\n\nSoll er angelegt werden?': 'The folder does not exist yet:\n{0}\n\nShall it be created?',
  '{*}-Ordner ändern?\n\nNeu: {*}\nBisher: {*}\n\nDateien im bisherigen Ordner bleiben dort, es wird nichts verschoben.':
    'Change the {0} folder?\n\nNew: {1}\nSo far: {2}\n\nFiles in the previous folder stay there; nothing is moved.',
  '✓ Gespeichert. Die Liste wird neu geladen …': '✓ Saved. The list is being reloaded …',
  '⏳ Der Windows-Ordnerdialog ist geöffnet (eventuell hinter diesem Fenster). Dort kannst du auch einen neuen Ordner anlegen.':
    '⏳ The Windows folder dialog is open (perhaps behind this window). You can also create a new folder there.',
  '{*}-Ordner auf den Standard zurücksetzen (neben dem Programm)?\n\nDateien im bisherigen Ordner bleiben dort, es wird nichts verschoben.':
    'Reset the {0} folder to the default (beside the program)?\n\nFiles in the previous folder stay there; nothing is moved.',
  '✓ Zurückgesetzt. Die Liste wird neu geladen …': '✓ Reset. The list is being reloaded …',
  'Auch einzeln hineingezogene Rechnungen landen in': 'Invoices dropped in one by one also end up in',
  'Es wird nie etwas überschrieben.': 'Nothing is ever overwritten.',
  'Das Programm antwortet nicht: {*}': 'The program does not answer: {0}',
  'Fehler {*}': 'Error {0}',
};

export const EN = Object.freeze({ ...RAHMEN, ...PRUEFUNG, ...DATEIEN, ...ABLAUF, ...VORLAGE, ...STAPEL, ...PANEL, ...ABSENDER, ...ERKENNUNG, ...ZAHLUNG, ...SEITE });
