// Where the workflow, template and form parts of the page plug into the start sequence.
export const HAKEN = {
  daten: [],        // after master data and customers are drawn (the outgoing book)
  formular: [],     // after templates are loaded (the new-invoice form)
  verdrahten: [],   // the controls of the other tabs
  rechnungen: () => {}, // files dropped on the conversion tab
  muster: () => {},     // a sample invoice dropped on the template tab
  feedback: () => {},   // the feedback button
  ungespeichert: () => 0,        // how many invoices on the page are not stored yet
  vorSprachwechsel: async () => true, // asks and keeps the cards before the page reloads in another language
  verlassenErlaubt: false,       // set once the user agreed to leave (the reload must not ask again)
  bericht: () => {},    // (invoice number, report HTML) of a booked invoice: the outgoing book keeps it
};
