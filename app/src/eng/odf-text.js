// Text of OpenDocument paragraphs as a cell, a print header or a shape shows it.
import { NS, ist, alle, attr } from './xml.js';

const { text: T, draw: D, office: O } = NS;

// A blank run or repeat count beyond this is corrupt, not a layout.
export const MAX_LEER = 1000;

export function odfAnzahl(wert, max) {
  const n = Number.parseInt(wert ?? '', 10);
  if (!(n >= 1)) return 1;
  return Math.min(n, max);
}

/** Text of an ODF paragraph as it reads in a cell. */
export function odfText(el) {
  let aus = '';
  const lauf = (e) => {
    for (let n = e.firstChild; n; n = n.nextSibling) {
      if (n.nodeType === 3 || n.nodeType === 4) { aus += n.data; continue; }
      if (n.nodeType !== 1) continue;
      if (n.namespaceURI === T) {
        if (n.localName === 's') { aus += ' '.repeat(odfAnzahl(attr(n, T, 'c'), MAX_LEER)); continue; }
        if (n.localName === 'tab') { aus += '\t'; continue; }
        if (n.localName === 'line-break') { aus += '\n'; continue; }
        if (n.localName === 'note') { const c = alle(n, T, 'note-citation')[0]; aus += c ? c.textContent ?? '' : ''; continue; }
        if (n.localName === 'tracked-changes') continue;
      }
      if (n.namespaceURI === D || ist(n, O, 'annotation')) continue;
      lauf(n);
    }
  };
  lauf(el);
  return aus;
}

