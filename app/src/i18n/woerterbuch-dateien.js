// German → English for what goes wrong while reading a document, a ZIP or a PDF, while
// making the ZUGFeRD PDF, and for the host's answers that reach the page.
export const DATEIEN = Object.freeze({
  // Word, Excel and OpenDocument files
  'Das ist keine Word-Datei (DOCX).': 'This is not a Word file (DOCX).',
  'Das ist keine Excel-Datei (XLSX).': 'This is not an Excel file (XLSX).',
  'Das ist kein Textdokument (.odt).': 'This is not a text document (.odt).',
  'Das ist keine Tabelle (.ods).': 'This is not a spreadsheet (.ods).',
  'Die OpenDocument-Datei ist beschädigt (content.xml fehlt).': 'The OpenDocument file is damaged (content.xml is missing).',
  'Die .odt-Datei ist zu groß oder wiederholt Tabellen zu oft, um sie als Rechnung zu lesen.':
    'The .odt file is too large or repeats tables too often to be read as an invoice.',
  'Kein Text in der .odt gefunden.': 'No text found in the .odt.',
  'Die Word-Datei wird nicht gelesen: ihr Hauptteil ist in einem unbekannten Format („{*}“).':
    'The Word file is not read: its main part is in an unknown format (“{0}”).',
  'Die Excel-Datei wird nicht gelesen: ihre Arbeitsmappe ist in einem unbekannten Format („{*}“).':
    'The Excel file is not read: its workbook is in an unknown format (“{0}”).',
  'Die .ods-Datei hat zu viele Zellen, um sie als Rechnung zu lesen.': 'The .ods file has too many cells to be read as an invoice.',
  'Kein sichtbares Tabellenblatt mit Inhalt gefunden.': 'No visible worksheet with content found.',
  'Kein sichtbares Tabellenblatt gefunden.': 'No visible worksheet found.',
  'Das gewählte Tabellenblatt gibt es nicht.': 'The chosen worksheet does not exist.',
  'Die Excel-Datei ist beschädigt: eine Zelle im Blatt „{*}“ hat keinen gültigen Zellbezug.':
    'The Excel file is damaged: a cell in the sheet “{0}” has no valid cell reference.',
  'Die Excel-Datei hat zu viele Zellen, um sie als Rechnung zu lesen.': 'The Excel file has too many cells to be read as an invoice.',
  'Das Tabellenblatt „{*}“ ist zu groß, um es als Rechnung zu lesen (Zellen bis Zeile {*}, Spalte {*}).':
    'The worksheet “{0}” is too large to be read as an invoice (cells up to row {1}, column {2}).',
  'Der ZIP-Eintrag „{*}“ wurde nicht entpackt.': 'The ZIP entry “{0}” was not unpacked.',
  'Die Datei ist beschädigt: „{*}“ ist kein gültiges XML.': 'The file is damaged: “{0}” is not valid XML.',
  'Die Datei ist beschädigt: „{*}“ ist zu tief verschachtelt.': 'The file is damaged: “{0}” is nested too deeply.',
  'Die Datei wird nicht gelesen: „{*}“ enthält eine DOCTYPE-Deklaration mit Entitäten.':
    'The file is not read: “{0}” contains a DOCTYPE declaration with entities.',
  'Diese Umgebung kann kein XML lesen (DOMParser fehlt).': 'This environment cannot read XML (DOMParser is missing).',
  // ZIP container
  'Keine gültige DOCX/ZIP-Datei.': 'Not a valid DOCX/ZIP file.',
  'ZIP-Verzeichnis defekt.': 'The ZIP directory is damaged.',
  'ZIP-Eintrag „{*}“ ist beschädigt (Kopf außerhalb der Datei).': 'ZIP entry “{0}” is damaged (header outside the file).',
  'ZIP-Eintrag „{*}“ ist beschädigt (Daten außerhalb der Datei).': 'ZIP entry “{0}” is damaged (data outside the file).',
  'ZIP-Eintrag „{*}“ ist beschädigt und lässt sich nicht entpacken.': 'ZIP entry “{0}” is damaged and cannot be unpacked.',
  'ZIP-Eintrag „{*}“ ist entpackt größer als {*} – so groß ist keine Rechnung.':
    'ZIP entry “{0}” is larger than {1} when unpacked – no invoice is that large.',
  'Die ZIP-Datei ist entpackt größer als {*} – so groß ist keine Rechnung.':
    'The ZIP file is larger than {0} when unpacked – no invoice is that large.',
  'ZIP-Kompression {*} nicht unterstützt.': 'ZIP compression {0} is not supported.',
  'Zu viele Einträge für eine ZIP-Datei.': 'Too many entries for a ZIP file.',
  'Komprimierte Daten sind beschädigt und lassen sich nicht entpacken.': 'Compressed data are damaged and cannot be unpacked.',
  'Entpackte Daten sind größer als {*} Bytes.': 'Unpacked data are larger than {0} bytes.',
  // PDF reader
  'Das ist keine PDF-Datei.': 'This is not a PDF file.',
  'Die PDF ist verschlüsselt – bitte ohne Kennwort/Schutz exportieren.': 'The PDF is encrypted – please export it without password/protection.',
  'PDF ohne Querverweistabelle (startxref).': 'PDF without cross-reference table (startxref).',
  'PDF: {*}': 'PDF: {0}',
  'PDF: Querverweis-Stream erwartet.': 'PDF: cross-reference stream expected.',
  'PDF: Querverweistabelle fehlerhaft.': 'PDF: cross-reference table faulty.',
  'PDF: Querverweis-Stream fehlerhaft.': 'PDF: cross-reference stream faulty.',
  'PDF: Objekt erwartet bei {*}': 'PDF: object expected at {0}',
  'PDF: Objekt {*} verweist im Kreis auf sich selbst.': 'PDF: object {0} refers to itself in a circle.',
  'PDF: Objekt {*} steht nicht an der angegebenen Stelle.': 'PDF: object {0} is not at the stated position.',
  'PDF: Objekt {*} nicht im Objekt-Stream.': 'PDF: object {0} is not in the object stream.',
  'PDF: Objekt-Stream {*} fehlt oder ist kein Stream.': 'PDF: object stream {0} is missing or is not a stream.',
  'PDF: Objekt-Stream {*} ist ungültig.': 'PDF: object stream {0} is invalid.',
  'PDF: Das Objekt ist kein Stream.': 'PDF: the object is not a stream.',
  'PDF: Ein Stream bei Position {*} hat kein Ende (endstream).': 'PDF: a stream at position {0} has no end (endstream).',
  'PDF: Ein Stream ist entpackt größer als {*} MB.': 'PDF: a stream is larger than {0} MB when unpacked.',
  'PDF: Die komprimierten Daten eines Streams sind beschädigt.': "PDF: a stream's compressed data are damaged.",
  'PDF-Filter {*} wird nicht unterstützt.': 'PDF filter {0} is not supported.',
  'PDF: Der Katalog (Root) fehlt oder ist ungültig.': 'PDF: the catalogue (Root) is missing or invalid.',
  'PDF: unerwartetes Ende der Daten bei {*}': 'PDF: unexpected end of data at {0}',
  'PDF: Schlüssel erwartet bei {*}': 'PDF: key expected at {0}',
  'PDF: zu tief verschachtelte Werte bei {*}': 'PDF: values nested too deeply at {0}',
  'PDF: Objekt ohne Ende bei {*}': 'PDF: object without end at {0}',
  'PDF: Zeichenkette ohne Ende bei {*}': 'PDF: string without end at {0}',
  'PDF: ungültige Hex-Zeichenkette bei {*}': 'PDF: invalid hex string at {0}',
  'PDF: unerwartetes Zeichen bei {*}': 'PDF: unexpected character at {0}',
  'PDF: Die Predictor-Angaben eines Streams sind ungültig.': "PDF: a stream's predictor parameters are invalid.",
  // ZUGFeRD PDF
  'Die PDF ist keine PDF/A. Bitte in Word beim Speichern als PDF unter „Optionen“ den Haken „PDF/A-kompatibel“ setzen.':
    'The PDF is not a PDF/A. Please tick “PDF/A compliant” under “Options” when saving as PDF in Word.',
  'Der PDF fehlt der Farbprofil-Eintrag (OutputIntent) – keine gültige PDF/A.': 'The PDF lacks the colour profile entry (OutputIntent) – not a valid PDF/A.',
  'Die PDF enthält bereits Anhänge. Bitte die frische PDF aus Word verwenden.': 'The PDF already has attachments. Please use the fresh PDF from Word.',
  'PDF: Die Datei ist beschädigt – sie nennt mehr Objekte, als eine PDF haben kann.':
    'PDF: the file is damaged – it names more objects than a PDF can have.',
  'Unbekannte PDF/A-Version: {*}': 'Unknown PDF/A version: {0}',
  'PDF-Version {*} ist für PDF/A-3 zu neu.': 'PDF version {0} is too new for PDF/A-3.',
  'Der Anhang der PDF ist beschädigt und lässt sich nicht lesen.': "The PDF's attachment is damaged and cannot be read.",
  'Die Schrift {*} ist nicht in die PDF eingebettet. Bitte in der Rechnung eine einbettbare Schrift verwenden (z. B. Arial, Calibri, Segoe UI).':
    'The font {0} is not embedded in the PDF. Please use an embeddable font in the invoice (e.g. Arial, Calibri, Segoe UI).',
  'Die PDF enthält Elemente, die in PDF/A nicht erlaubt sind ({*}).': 'The PDF contains elements that are not allowed in PDF/A ({0}).',
  'PDF: Die Datei ist beschädigt – neu geschrieben würde sie ein Vielfaches größer.':
    'PDF: the file is damaged – written anew it would be many times larger.',
  'XMP-Metadaten der PDF sind unvollständig.': "The PDF's XMP metadata are incomplete.",
  'Diese PDF enthält bereits ZUGFeRD-Daten. Bitte die frische PDF aus Word verwenden.':
    'This PDF already contains ZUGFeRD data. Please use the fresh PDF from Word.',

  // Host answers
  'Dieses Dateiformat wird nicht unterstützt. Möglich sind .docx, .doc, .odt, .rtf, .xlsx, .xls und .ods.':
    'This file format is not supported. Possible are .docx, .doc, .odt, .rtf, .xlsx, .xls and .ods.',
  'Die Datei ist leer oder größer als 50 MB.': 'The file is empty or larger than 50 MB.',
  'Auf diesem Rechner ist kein passendes Office installiert (Microsoft Office, LibreOffice oder OpenOffice). Bitte die PDF/A selbst speichern und mit gleichem Namen dazulegen.':
    'No suitable office program is installed on this computer (Microsoft Office, LibreOffice or OpenOffice). Please save the PDF/A yourself and add it under the same name.',
  'Temporärer Ordner: {*}': 'Temporary folder: {0}',
  '{*} hat keine Datei erzeugt.': '{0} did not produce a file.',
  '{*} hat keine Datei erzeugt. {*}': '{0} did not produce a file. {1}',
  '{*} hat keine Datei erzeugt ({*}) {*}': '{0} did not produce a file ({1}) {2}',
  '{*} hat keine Datei erzeugt ({*})': '{0} did not produce a file ({1})',
  'Zeitüberschreitung': 'timeout',
  '{*} ist auf diesem Rechner nicht installiert.': '{0} is not installed on this computer.',
  '{*} ließ sich nicht starten: {*}': '{0} could not be started: {1}',
  'Office ist noch mit einer anderen Rechnung beschäftigt. Bitte gleich noch einmal versuchen.':
    'Office is still busy with another invoice. Please try again in a moment.',
  'Word bzw. Excel antwortet nicht. Eventuell wartet ein verstecktes Fenster auf eine Eingabe. Bitte im Task-Manager „Microsoft Word“ bzw. „Microsoft Excel“ beenden und es erneut versuchen.':
    'Word or Excel is not responding. A hidden window may be waiting for input. Please end “Microsoft Word” or “Microsoft Excel” in the Task Manager and try again.',
  'interner Fehler bei der Office-Steuerung: {*}': 'internal error in the Office control: {0}',
  'interner Fehler bei der Office-Steuerung: unbekannter Fehler': 'internal error in the Office control: unknown error',
  'Microsoft Word ist auf diesem Rechner nicht verfügbar.': 'Microsoft Word is not available on this computer.',
  'Microsoft Excel ist auf diesem Rechner nicht verfügbar.': 'Microsoft Excel is not available on this computer.',
  'Outlook (Desktop) ist auf diesem Rechner nicht verfügbar.': 'Outlook (desktop) is not available on this computer.',
  'Word konnte die Rechnung nicht öffnen: {*}': 'Word could not open the invoice: {0}',
  'Excel konnte die Rechnung nicht öffnen: {*}': 'Excel could not open the invoice: {0}',
  'Word konnte keine PDF/A erzeugen: {*}': 'Word could not produce a PDF/A: {0}',
  'Word konnte keine Lesekopie erzeugen: {*}': 'Word could not produce a reading copy: {0}',
  'Excel konnte keine PDF erzeugen: {*}': 'Excel could not produce a PDF: {0}',
  'Excel konnte keine Lesekopie erzeugen: {*}': 'Excel could not produce a reading copy: {0}',
  'Word hat keine Datei erzeugt.': 'Word did not produce a file.',
  'Excel hat keine Datei erzeugt.': 'Excel did not produce a file.',
  'Outlook hat keine E-Mail angelegt.': 'Outlook did not create an e-mail.',
  'Tabellenblatt nicht gefunden': 'worksheet not found',
  'Interner Fehler: {*}': 'Internal error: {0}',
  'Ungültiger Fehlerbericht.': 'Invalid error report.',
  'Ungültige Nachricht.': 'Invalid message.',
  'Ungültiger Anhang: {*}': 'Invalid attachment: {0}',
  'Die Zustimmung konnte nicht protokolliert werden: {*}': 'The consent could not be recorded: {0}',
  'INPUT und OUTPUT müssen zwei getrennte Ordner sein und dürfen nicht ineinander liegen.':
    'INPUT and OUTPUT must be two separate folders and must not lie inside each other.',
  'Die Ordnerwahl konnte nicht gespeichert werden: {*}': 'The folder choice could not be saved: {0}',
  'Der Windows-Ordnerdialog ist nicht verfügbar. Bitte den Pfad von Hand eintragen.':
    'The Windows folder dialog is not available. Please enter the path by hand.',
  'Ungültige Anfrage.': 'Invalid request.',
  'Bitte einen Ordner angeben.': 'Please enter a folder.',
  'Bitte einen vollständigen Pfad angeben, z. B. D:\\Rechnungen\\INPUT oder \\\\server\\freigabe\\INPUT.':
    'Please enter a complete path, e.g. D:\\Rechnungen\\INPUT or \\\\server\\share\\INPUT.',
  '„{*}“ ist nicht erreichbar. Bei Netzlaufwerken: Ist das Laufwerk verbunden?':
    '“{0}” cannot be reached. For network drives: is the drive connected?',
  '„{*}“ ist eine Datei, kein Ordner.': '“{0}” is a file, not a folder.',
  '„{*}“ ist nicht erreichbar oder nicht beschreibbar. Bei Netzlaufwerken: Ist das Laufwerk verbunden und hast du Schreibrechte?':
    '“{0}” cannot be reached or cannot be written to. For network drives: is the drive connected and do you have write permission?',
  'Der gewählte {*}-Ordner „{*}“ ist nicht erreichbar. Ist das Netzlaufwerk verbunden? Unter Einstellungen kannst du einen anderen Ordner wählen oder auf den Standard zurücksetzen.':
    'The chosen {0} folder “{1}” cannot be reached. Is the network drive connected? Under Settings you can choose another folder or reset to the default.',
  'Die Ordner INPUT und OUTPUT konnten weder neben dem Programm noch unter Dokumente angelegt werden.':
    'The INPUT and OUTPUT folders could be created neither beside the program nor under Documents.',
  'Ungültiger Dateiname.': 'Invalid file name.',
  'Ungültiger Dateiname: {*}': 'Invalid file name: {0}',
  '„{*}“ liegt nicht mehr im INPUT-Ordner.': '“{0}” is no longer in the INPUT folder.',
  'Die Datei ist größer als 50 MB.': 'The file is larger than 50 MB.',
  'Lesen nicht möglich: {*}': 'Reading not possible: {0}',
  'In INPUT werden nur Word-Rechnungen abgelegt.': 'Only Word invoices are stored in INPUT.',
  'Leere oder zu große Datei.': 'Empty or too large file.',
  '„{*}“ gibt es im {*}-Ordner schon. Es wird nichts überschrieben.': '“{0}” already exists in the {1} folder. Nothing is overwritten.',
  'Schreiben nicht möglich: {*}': 'Writing not possible: {0}',
  'Schreiben fehlgeschlagen: {*}': 'Writing failed: {0}',
  'Kopie unvollständig': 'copy incomplete',
  '{*}: unvollständig geschrieben': '{0}: written incompletely',
  'unvollständig geschrieben': 'written incompletely',
  'mkdir {*}: kein Ordner': 'mkdir {0}: not a folder',
  'Office kennt {*} nicht (0x{*})': 'Office does not know {0} (0x{1})',
  '{*} fehlgeschlagen (0x{*})': '{0} failed (0x{1})',
  '{*} ist nicht registriert': '{0} is not registered',
  '{*}: kein Objekt': '{0}: no object',
  'Fehlercode 0x{*}': 'error code 0x{0}',
  '„{*}“ liegt schon in OUTPUT\\Originale. Das Original bleibt in INPUT.': '“{0}” is already in OUTPUT\\Originale. The original stays in INPUT.',
  'Das Original konnte nicht verschoben werden (ist es noch in Word oder Excel geöffnet?). Es bleibt in INPUT. {*}':
    'The original could not be moved (is it still open in Word or Excel?). It stays in INPUT. {0}',
  'Das Original konnte nicht verschoben werden (ist es noch in Word oder Excel geöffnet?). Es bleibt in INPUT.':
    'The original could not be moved (is it still open in Word or Excel?). It stays in INPUT.',
});
