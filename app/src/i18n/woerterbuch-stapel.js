// German → English for the batch card (INPUT → START → OUTPUT), its progress and the
// corrected copy of a workbook. File names, numbers and paths are marked not to translate.
export const STAPEL = Object.freeze({
  'Einzeln umwandeln: Rechnung hineinziehen': 'Convert one by one: drop an invoice',
  // The sentence is split around the bold folder name: "… into the INPUT folder. They …".
  'Rechnungen (.docx .doc .odt .rtf .xlsx .xls .ods) in den Ordner': 'Put invoices (.docx .doc .odt .rtf .xlsx .xls .ods) into the',
  'legen. Sie erscheinen hier automatisch mit Vorprüfung.': 'folder. They appear here automatically with a pre-check.',
  'verarbeitet alle bereiten Rechnungen: E-Rechnung, Original und Prüfbericht landen geprüft in': 'processes every ready invoice: e-invoice, original and check report land checked in',
  '. Rechnungen mit Fehlern bleiben in INPUT. Es wird nie etwas überschrieben oder gelöscht.': '. Invoices with errors stay in INPUT. Nothing is ever overwritten or deleted.',
  'Hinweis:': 'Note:',
  'Neben dem Programm darf nicht geschrieben werden, deshalb liegen die Ordner unter Dokumente.': 'Nothing may be written beside the program, so the folders lie under Documents.',
  'INPUT öffnen': 'Open INPUT',
  'OUTPUT öffnen': 'Open OUTPUT',
  'Prüfberichte öffnen': 'Open check reports',
  'Liste aktualisieren': 'Refresh list',
  'wird geprüft …': 'being checked …',
  '✓ bereit': '✓ ready',
  '✕ bleibt in INPUT': '✕ stays in INPUT',
  '⏳ läuft …': '⏳ running …',
  '✓ in OUTPUT': '✓ in OUTPUT',
  '⏳ Verarbeitung läuft …': '⏳ Processing …',
  '⏳ Vorprüfung läuft …': '⏳ Pre-check running …',
  '▶ START ({*} Rechnung)': '▶ START ({0} invoice)',
  '▶ START ({*} Rechnungen)': '▶ START ({0} invoices)',
  'Bitte warten, Office arbeitet im Hintergrund.': 'Please wait, Office is working in the background.',
  '{*} mit Fehler, bleibt in INPUT (nach dem Korrigieren automatisch neu geprüft)': '{0} with errors, stays in INPUT (checked again automatically after correcting)',
  '{*} mit Fehler, bleiben in INPUT (nach dem Korrigieren automatisch neu geprüft)': '{0} with errors, stay in INPUT (checked again automatically after correcting)',
  'PDF ohne Rechnungsdatei: {*}': 'PDF without invoice file: {0}',
  'Nicht unterstützt: {*}': 'Not supported: {0}',
  'INPUT ist leer. Rechnungen in den Ordner INPUT legen, sie erscheinen hier automatisch.': 'INPUT is empty. Put invoices into the INPUT folder, they appear here automatically.',
  'Kein passendes Office installiert. Bitte die PDF/A selbst speichern und als „{*}.pdf“ mit in INPUT legen.':
    'No suitable Office installed. Please save the PDF/A yourself and put it into INPUT as “{0}.pdf”.',
  'Die Datei ist gerade in einem Office-Programm geöffnet. Bitte dort schließen, dann wird sie verarbeitet.':
    'The file is currently open in an office program. Please close it there, then it will be processed.',
  'In OUTPUT gibt es schon: {*}. Es wird nichts überschrieben. Schon verarbeitet? Dann die Datei aus INPUT nehmen.':
    'OUTPUT already has: {0}. Nothing is overwritten. Already processed? Then take the file out of INPUT.',
  'Es wurde keine PDF erzeugt.': 'No PDF was made.',
  'Aus der PDF ließ sich kein Text lesen, die Zuordnung zur Rechnung ist nicht prüfbar. Bitte diese Rechnung einzeln hineinziehen und bestätigen.':
    'No text could be read from the PDF, so it cannot be checked against the invoice. Please drop this invoice on its own and confirm.',
  '{*} Bereits in OUTPUT geschrieben: {*}.': '{0} Already written to OUTPUT: {1}.',
  'Prüfbericht: {*}': 'Check report: {0}',
  '✓ Prüfbericht dieses Laufs gespeichert: OUTPUT\\Prüfberichte\\': '✓ Check report of this run saved: OUTPUT\\Prüfberichte\\',
  '✕ Prüfbericht des Laufs konnte nicht gespeichert werden: {*}': '✕ The check report of the run could not be saved: {0}',
  'öffnen': 'open',
  'Der Lauf wurde mit „Stopp“ angehalten, bevor diese Rechnung an der Reihe war.': 'The run was stopped with “Stop” before this invoice had its turn.',
  'Stopp': 'Stop',
  'Hält nach dieser Rechnung an …': 'Stopping after this invoice …',
  'Rechnung {*} von {*}': 'Invoice {0} of {1}',
  'bisher {*}': 'so far {0}',
  'noch etwa {*}': 'about {0} left',
  'Korrigierte Kopie mit RUNDEN erzeugen': 'Make corrected copy with ROUND',
  '✓ Korrigierte Kopie gespeichert: OUTPUT\\Vorlagen\\': '✓ Corrected copy saved: OUTPUT\\Vorlagen\\',
  'Geändert: {*} (jetzt mit RUNDEN auf 2 Stellen). Dein Original ist unverändert. Bitte die Kopie in {*} öffnen, die Beträge prüfen und speichern; sie rechnet dabei neu. Ab dann diese Datei als Vorlage verwenden.':
    'Changed: {0} (now with ROUND to 2 places). Your original is unchanged. Please open the copy in {1}, check the amounts and save it; it recalculates on the way. From then on use this file as the template.',
  'Geändert: {*} (jetzt mit RUNDEN auf 2 Stellen). Dein Original ist unverändert. Bitte die Kopie in {*} öffnen, die Beträge prüfen und speichern; sie rechnet dabei neu. Ab dann diese Datei als Vorlage verwenden. Für diese Rechnung: die gespeicherte Kopie nach INPUT legen und das Original aus INPUT nehmen.':
    'Changed: {0} (now with ROUND to 2 places). Your original is unchanged. Please open the copy in {1}, check the amounts and save it; it recalculates on the way. From then on use this file as the template. For this invoice: put the saved copy into INPUT and take the original out of INPUT.',
  '✕ Die Arbeitsmappe ist nicht mehr geladen. Bitte die Datei erneut hineinziehen.': '✕ The workbook is no longer loaded. Please drop the file again.',
});
