// German → English for the messages about the seller's and the buyer's blocks.
export const ABSENDER = Object.freeze({
  'Firmenname nicht eindeutig: Im Briefkopf stehen „{*}“ und „{*}“, und nichts in der Rechnung zeigt, welche Zeile der Firmenname ist. Bitte den Namen mit Rechtsform oder zusätzlich in der Fußzeile schreiben oder einmalig unter Einstellungen hinterlegen.':
    'Company name not clear: the letterhead shows “{0}” and “{1}”, and nothing in the invoice shows which line is the company name. Please write the name with its legal form or also in the footer, or enter it once under Settings.',
  'Empfängeranschrift unvollständig: Über „{*}“ steht kein Name des Empfängers. Bitte den Namen des Kunden direkt über die Straße schreiben.':
    "Recipient's address incomplete: there is no recipient name above “{0}”. Please write the customer's name directly above the street.",
});
