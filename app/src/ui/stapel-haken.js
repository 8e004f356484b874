// Where other parts of the page plug into the batch (kept apart to avoid import cycles):
// `korrKopie` (entry, redraw) makes the corrected copy of an entry's workbook; `melde`
// hears every step of a run (art, value); `bereit` runs once the batch card stands;
// `pause` (on) holds the INPUT listing while a panel such as the error report is open.
export const STAPEL_HAKEN = { korrKopie: null, melde: [], bereit: [], pause: null };
