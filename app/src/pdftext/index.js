// Module exports: each file of this module adds one line here.
export * from './cmap.js';
export * from './kompakt.js';
export * from './pdftext.js';
