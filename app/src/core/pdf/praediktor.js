// Undoes the PNG predictors (Predictor 10 and above) of Flate-encoded data.

export const PRAEDIKTOR_FEHLER = 'PDF: Die Predictor-Angaben eines Streams sind ungültig.';

function ganz(x, standard, erlaubt) {
  if (x === undefined) return standard;
  if (!Number.isInteger(x) || !erlaubt(x)) throw new Error(PRAEDIKTOR_FEHLER);
  return x;
}

export function pngPraediktor(daten, { columns, colors, bits } = {}) {
  const spalten = ganz(columns, 1, (x) => x >= 1 && x <= 1 << 24);
  const farben = ganz(colors, 1, (x) => x >= 1 && x <= 32);
  const bpc = ganz(bits, 8, (x) => [1, 2, 4, 8, 16].includes(x));
  const zeile = Math.ceil((spalten * farben * bpc) / 8);
  const bpp = Math.max(1, Math.ceil((farben * bpc) / 8));
  const zeilen = Math.floor(daten.length / (zeile + 1));
  const aus = new Uint8Array(zeilen * zeile);
  for (let r = 0; r < zeilen; r++) {
    const art = daten[r * (zeile + 1)];
    const q = r * (zeile + 1) + 1;
    const o = r * zeile;
    for (let i = 0; i < zeile; i++) {
      const x = daten[q + i];
      const links = i >= bpp ? aus[o + i - bpp] : 0;
      const oben = r > 0 ? aus[o - zeile + i] : 0;
      const obenLinks = r > 0 && i >= bpp ? aus[o - zeile + i - bpp] : 0;
      let w;
      switch (art) {
        case 1: w = x + links; break;
        case 2: w = x + oben; break;
        case 3: w = x + ((links + oben) >> 1); break;
        case 4: {
          const pa = Math.abs(oben - obenLinks);
          const pb = Math.abs(links - obenLinks);
          const pc = Math.abs(links + oben - 2 * obenLinks);
          w = x + (pa <= pb && pa <= pc ? links : pb <= pc ? oben : obenLinks);
          break;
        }
        default: w = x;
      }
      aus[o + i] = w & 255;
    }
  }
  return aus;
}
