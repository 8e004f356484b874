// Module exports: each file of this module adds one line here.
export * from './notation.js';
export * from './modell.js';
export * from './anzeige.js';
export * from './docx.js';
export * from './xlsx.js';
export * from './odf.js';
export * from './tabelle.js';
export * from './erkenne.js';
export * from './erkenne-felder.js';
export * from './erkenne-zahlung.js';
export * from './erkenne-adresse.js';
export * from './erkenne-steuer.js';
export * from './bauen.js';
export * from './absender.js';
export * from './paket.js';
export * from './vorlage.js';
export * from './vorlage-fuellen.js';
