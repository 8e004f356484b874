// The verdict of a refused invoice: one line that says no e-invoice was made and the one
// thing the user does next; the detailed messages follow below it on the card.

export const KEINE_E_RECHNUNG = 'Keine E-Rechnung erstellt.';
export const DANN_ERNEUT = ', dann die Datei erneut hierher ziehen.';

// The first message that matches names the step; the order puts the causes that make the
// other messages moot first (no invoice at all, a file that cannot be read).
const SCHRITTE = [
  [/sieht nicht nach einer Rechnung aus/, 'Bitte die Rechnung selbst nehmen (mit Rechnungsnummer, Positionen und Gesamtbetrag)'],
  [/lässt sich nicht als PDF lesen|^Die PDF von .* lässt sich nicht lesen/, 'Bitte die PDF neu als PDF/A speichern'],
  [/lässt sich nicht (als .* )?öffnen|nicht lesen|beschädigt/, 'Bitte die Datei im Office-Programm öffnen und neu speichern'],
  [/Formeln ohne gespeicherte Ergebnisse/, 'Bitte die Datei einmal in Excel oder LibreOffice öffnen und speichern'],
  [/liest nur das Programm/, 'Bitte die Datei als .docx, .xlsx oder .odt speichern'],
  [/antwortet nicht|nicht erreichbar/, 'Bitte Tarvelo neu starten'],
  [/^Firmenname nicht eindeutig/, 'Bitte deinen Firmennamen unter „Einstellungen“ eintragen oder in der Rechnung eindeutig schreiben'],
  [/Firmenangaben|^Stammdaten:/, 'Bitte deine Firmenangaben in die Rechnung schreiben oder unter „Einstellungen“ hinterlegen'],
  [/sichtbare Blätter/, 'Bitte das Rechnungsblatt allein in einer Datei speichern'],
  [/Rechnungsdatum „.*“ steht nicht in der/, 'Bitte das Datum in der Rechnung fest eintragen'],
  [/keine PDF\/A/, 'Bitte die PDF als PDF/A speichern'],
  [/PDF passt nicht zur Rechnungsdatei|PDF enthält schon Anhänge/, 'Bitte die passende, frisch gespeicherte PDF dazulegen oder die PDF weglassen'],
  [/^PDF( über [^:]*)?:/, 'Bitte die PDF selbst als PDF/A speichern und mit gleichem Namen dazulegen'],
  [/Lastschrift/, 'Bitte die Rechnung ohne Lastschrift-Hinweis erstellen'],
  [/IBAN/, 'Bitte die IBAN in der Rechnung oder unter „Einstellungen“ berichtigen'],
  [/Leitweg-ID/, 'Bitte die Leitweg-ID des Auftraggebers in die Rechnung schreiben'],
  [/USt-IdNr\. des (Kunden|Empfängers)/, 'Bitte die USt-IdNr. des Kunden in die Rechnung schreiben'],
  [/Empfängeranschrift|des Empfängers fehlt/, 'Bitte die Anschrift des Kunden über die Positionstabelle schreiben'],
  [/Pflichthinweis|fehlt der Hinweis|fehlt der Grund/, 'Bitte den fehlenden Hinweis in die Rechnung schreiben'],
  [/Umsatzsteuer ausgewiesen|Steuersätze|Steuersatz|Zuordnung/, 'Bitte die Umsatzsteuer in der Rechnung berichtigen'],
  [/berechnet .*im Dokument|im Dokument steht|≠|nachrechnen|Rabatt|bereits gezahlt/, 'Bitte die Beträge in der Rechnung berichtigen'],
  [/Positionstabelle|Positionen|Position \d+/, 'Bitte die Positionstabelle in der Rechnung vervollständigen'],
  [/nicht gefunden|fehlt|fehlen|Pflicht/, 'Bitte die fehlende Angabe in der Rechnung ergänzen'],
];

export const SCHRITT_SONST = 'Bitte die unten genannten Punkte in der Rechnung beheben';

/** The one step to take for a list of blocking messages. */
export function naechsterSchritt(err) {
  for (const [muster, schritt] of SCHRITTE) if ((err ?? []).some((t) => muster.test(String(t)))) return schritt;
  return SCHRITT_SONST;
}

/** Every step the verdict may name (the dictionary holds each one). */
export const ALLE_SCHRITTE = Object.freeze([...SCHRITTE.map(([, s]) => s), SCHRITT_SONST]);

// The messages of recognition that, together, say the document is no invoice at all.
const KERN = [/^Rechnungsnummer nicht gefunden/, /^Keine Positionstabelle erkannt/, /^Gesamtbetrag .*nicht gefunden/, /^Rechnungsdatum nicht gefunden/];
const BETRAG = /\d[.,]\d{2}(?![\d])/;
const RECHNUNGSWORT = /(?<![\p{L}])(rechnung|rechnungs\p{L}*|invoice|gutschrift)(?![\p{L}])/iu;

/**
 * A document that lacks what every invoice has is some other letter: one sentence replaces
 * the list. Said when at least three of number, positions table, total and date are missing,
 * or when no positions table was found and the text holds neither an amount nor the word
 * invoice (a letter, a reminder without figures, a cover note).
 */
export function keineRechnung(err, name, text = null) {
  const fehlt = KERN.filter((m) => (err ?? []).some((t) => m.test(String(t)))).length;
  const ohneTabelle = (err ?? []).some((t) => KERN[1].test(String(t)));
  const brief = ohneTabelle && text !== null && !BETRAG.test(text) && !RECHNUNGSWORT.test(text);
  if (fehlt < 3 && !brief) return null;
  return '„' + name + '“ sieht nicht nach einer Rechnung aus: Rechnungsnummer, Positionen und Gesamtbetrag wurden nicht gefunden. Ein Brief oder Angebot wird nicht umgewandelt.';
}
