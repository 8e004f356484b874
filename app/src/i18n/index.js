// Module exports: each file of this module adds one line here.
export * from './sprache.js';
export * from './uebersetzen.js';
export * from './woerterbuch.js';
export * from './woerterbuch-pruefung.js';
export * from './woerterbuch-dateien.js';
export * from './woerterbuch-ablauf.js';
export * from './woerterbuch-seite.js';
export * from './woerterbuch-vorlage.js';
export * from './woerterbuch-stapel.js';
export * from './woerterbuch-erkennung.js';
export * from './woerterbuch-panel.js';
export * from './woerterbuch-absender.js';
export * from './woerterbuch-zahlung.js';
