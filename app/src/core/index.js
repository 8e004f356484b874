// Module exports: each file of this module adds one line here.
export * from './zahlen.js';
export * from './tabellen.js';
export * from './bytes.js';
export * from './kompression.js';
export * from './zip.js';
export * from './rechnung.js';
export * from './cii.js';
export * from './pdf/objekte.js';
export * from './pdf/parser.js';
export * from './pdf/praediktor.js';
export * from './pdf/filter.js';
export * from './pdf/xref.js';
export * from './pdf/dokument.js';
export * from './pdf/text.js';
export * from './pdf/info.js';
