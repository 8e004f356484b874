// German → English for the messages of reading positions tables by their arithmetic and
// of dates the calendar does not have or that can be read two ways.
const ROLLEN = {
  'die Menge': 'the quantity', 'den Einzelpreis': 'the unit price', 'den Betrag der Position': 'the line amount', 'etwas anderes': 'something else',
};
const spalte = {};
for (const [wde, wen] of Object.entries(ROLLEN)) {
  for (const [zde, zen] of Object.entries(ROLLEN)) {
    if (wde === zde) continue;
    spalte[`Spalte „{*}“: Die Überschrift nennt ${wde}, die Zahlen sprechen für ${zde}, aber Menge × Preis = Betrag geht in Zeile {*} der Tabelle nicht auf. Bitte Spaltenüberschriften und Beträge prüfen.`] =
      `Column “{0}”: its heading names ${wen}, its numbers point to ${zen}, but quantity × price = amount does not work out in row {1} of the table. Please check the column headings and the amounts.`;
  }
}

export const ERKENNUNG = Object.freeze({
  ...spalte,
  'Das Datum „{*}“ gibt es nicht: Der Monat {*} hat nur {*} Tage. Bitte das Datum in der Rechnung korrigieren.':
    'The date “{0}” does not exist: the month {1} has only {2} days. Please correct the date in the invoice.',
  'Das Datum „{*}“ ist nicht eindeutig: {*} oder {*}. Bitte Datumsangaben mit Punkten (TT.MM.JJJJ) oder mit dem Monatsnamen schreiben.':
    'The date “{0}” is ambiguous: {1} or {2} (day.month.year). Please write dates with dots (DD.MM.YYYY) or with the name of the month.',
});
