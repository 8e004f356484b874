// The compact form in which PDF text and document text are compared: no white space,
// the Unicode dashes as hyphen-minus, letter case kept.
export function kompakt(text) {
  return String(text ?? '').replace(/\s+/gu, '').replace(/[\u2010-\u2015]/g, '-');
}
