// Number forms of the CII XML. Internal to the engine: ER does not re-export them,
// the XML writer imports them directly.

/** Fixed point with d decimals, decimal point, no grouping (2860.00). */
export function fmtXml(n, d = 2) {
  return Number(n).toFixed(d);
}

/** Quantity: up to 4 decimals, no trailing zeros. */
export function fmtQtyXml(n) {
  let t = Number(n).toFixed(4);
  t = t.replace(/0+$/, '').replace(/\.$/, '');
  return t === '-0' ? '0' : t;
}

/** Unit price: 2 to 4 decimals. */
export function fmtPriceXml(n) {
  let t = Number(n).toFixed(4);
  while (t.endsWith('0') && t.length - t.indexOf('.') - 1 > 2) t = t.slice(0, -1);
  return t;
}
