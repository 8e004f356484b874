// The manuals' pictures: app/texte/bilder/NAME.png, named in a manual as
// <img src="bilder/NAME.png">. Wherever a manual leaves the repository (embedded into the
// program, written beside the browser edition, packed into the ZIP) it carries its pictures
// inline as data: addresses, so it shows them as one file without a folder beside it.
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

export const BILDER = 'bilder';
const PNG_KOPF = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const VERWEIS = /(<img\b[^>]*?\ssrc=")bilder\/([A-Za-z0-9._-]+\.png)(")/g;

/** True for the files that are manuals: Anleitung.html, Anleitung-en.html. */
export const istAnleitung = (name) => /^Anleitung[^/]*\.html$/.test(name);

/**
 * The manual with every picture it names replaced by the picture's data: address. A picture
 * that is missing or no PNG throws: a manual must not show a hole.
 */
export function bilderEinbetten(html, textordner, wer = 'Anleitung') {
  return html.replace(VERWEIS, (_, vor, name, nach) => {
    const pfad = join(textordner, BILDER, name);
    if (!existsSync(pfad)) throw new Error(`${wer}: das Bild ${BILDER}/${name} fehlt (es entsteht im Browsertest app/e2e/handbuch.test.js).`);
    const b = readFileSync(pfad);
    if (!b.subarray(0, 8).equals(PNG_KOPF)) throw new Error(`${wer}: ${BILDER}/${name} ist kein PNG.`);
    return vor + 'data:image/png;base64,' + b.toString('base64') + nach;
  });
}

/** The bytes of a file of the text folder as it leaves the repository. */
export function textFuerAusgabe(textordner, name) {
  const bytes = readFileSync(join(textordner, name));
  return istAnleitung(name) ? Buffer.from(bilderEinbetten(bytes.toString('utf8'), textordner, name), 'utf8') : bytes;
}
