// Module exports: each file of this module adds one line here.
export * from './zahlen.js';
export * from './tabellen.js';
export * from './bytes.js';
export * from './kompression.js';
export * from './zip.js';
export * from './rechnung.js';
export * from './cii.js';
