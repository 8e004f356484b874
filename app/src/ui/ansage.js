// What a screen reader hears without moving the focus: one polite live region for results
// and refusals (the region is in the page; the language layer translates what lands in it).
import { $ } from './basis.js';

let uhr = null;
/** Announces a short text; the same text twice in a row is announced twice. */
export function ansagen(text) {
  const el = $('ansage');
  if (!el) return;
  el.textContent = '';
  clearTimeout(uhr);
  uhr = setTimeout(() => { el.textContent = String(text ?? ''); }, 60);
}
