// The page's storage: JSON records in local storage under one prefix, templates and the
// result folder in IndexedDB. Without local storage everything lives in memory for the
// life of the page, so the page keeps working and says so.
import { T } from '../i18n/index.js';

export const KEY = 'tarvelo-v1';
const DB_NAME = KEY;
const STORE = 'kv';

const speicherMap = new Map();
let lokalOk = null;
let meldung = (text) => console.warn(text);

/** Where a failed save is reported (the page shows it as a toast). */
export function setzeSpeicherMeldung(fn) { meldung = fn; }

function ls() {
  try { return globalThis.localStorage || null; } catch { return null; }
}

/** Writes and removes a probe key once; false means the memory fallback is in force. */
export function lokalVerfuegbar() {
  if (lokalOk === null) {
    try {
      const s = ls();
      s.setItem(KEY + '-t', '1');
      s.removeItem(KEY + '-t');
      lokalOk = true;
    } catch {
      lokalOk = false;
    }
  }
  return lokalOk;
}

export function load(name, vorgabe) {
  const k = KEY + '-' + name;
  let text = speicherMap.has(k) ? speicherMap.get(k) : null;
  if (text === null && lokalVerfuegbar()) {
    try { text = ls().getItem(k); } catch { text = null; }
  }
  if (text == null) return vorgabe;
  try {
    const v = JSON.parse(text);
    return v === null || v === undefined ? vorgabe : v;
  } catch {
    return vorgabe;
  }
}

/** The XRechnung option: absent counts as on. */
export const xrZusatzAn = () => load('optionen', {})?.xrZusatz !== false;

export function save(name, wert) {
  const k = KEY + '-' + name;
  const text = JSON.stringify(wert);
  if (!lokalVerfuegbar()) {
    speicherMap.set(k, text);
    return;
  }
  try {
    ls().setItem(k, text);
    speicherMap.delete(k);
  } catch (e) {
    // Storage full or refused: keep the value for this session and say so.
    speicherMap.set(k, text);
    meldung(T('Speichern im Browser fehlgeschlagen: {0}', e && e.message ? e.message : String(e)));
  }
}

/** Removes every record of the page (the language choice has its own key and stays). */
export function allesEntfernen() {
  speicherMap.clear();
  const s = lokalVerfuegbar() ? ls() : null;
  if (!s) return;
  const weg = [];
  for (let i = 0; i < s.length; i++) {
    const k = s.key(i);
    if (k && k.startsWith(KEY)) weg.push(k);
  }
  for (const k of weg) s.removeItem(k);
}

function oeffneDb() {
  return new Promise((ok, fehl) => {
    const idb = globalThis.indexedDB;
    if (!idb) { fehl(new Error('IndexedDB ist nicht verfügbar.')); return; }
    const r = idb.open(DB_NAME, 1);
    r.onupgradeneeded = () => { if (!r.result.objectStoreNames.contains(STORE)) r.result.createObjectStore(STORE); };
    r.onsuccess = () => ok(r.result);
    r.onerror = () => fehl(r.error || new Error('Die Datenbank ließ sich nicht öffnen.'));
    r.onblocked = () => fehl(new Error('Die Datenbank ist blockiert.'));
  });
}

export async function idbGet(schluessel) {
  const db = await oeffneDb();
  try {
    return await new Promise((ok, fehl) => {
      const r = db.transaction(STORE, 'readonly').objectStore(STORE).get(schluessel);
      r.onsuccess = () => ok(r.result);
      r.onerror = () => fehl(r.error);
    });
  } finally {
    db.close();
  }
}

/** Writes a value; undefined deletes the key. Resolves when the transaction completes. */
export async function idbSet(schluessel, wert) {
  const db = await oeffneDb();
  try {
    await new Promise((ok, fehl) => {
      const tx = db.transaction(STORE, 'readwrite');
      const st = tx.objectStore(STORE);
      if (wert === undefined) st.delete(schluessel); else st.put(wert, schluessel);
      tx.oncomplete = () => ok();
      tx.onerror = () => fehl(tx.error);
      tx.onabort = () => fehl(tx.error || new Error('Speichern abgebrochen.'));
    });
  } finally {
    db.close();
  }
}

export function dbLoeschen() {
  return new Promise((ok) => {
    const idb = globalThis.indexedDB;
    if (!idb) { ok(); return; }
    const r = idb.deleteDatabase(DB_NAME);
    r.onsuccess = r.onerror = r.onblocked = () => ok();
  });
}

// The template list is drawn by the template tab; it registers its drawing here.
let vorlagenZeichnen = () => {};
export function beiVorlagen(fn) { vorlagenZeichnen = fn; }

/** The learnt templates, or an empty list when the database cannot be read. */
export async function vorlagenLaden() {
  let liste = [];
  try {
    const v = await idbGet('vorlagen');
    if (Array.isArray(v)) liste = v;
  } catch { /* no database: no templates */ }
  VORLAGEN.liste = liste;
  vorlagenZeichnen(liste);
  return liste;
}

export async function vorlagenSpeichern(liste) {
  VORLAGEN.liste = liste;
  await idbSet('vorlagen', liste);
  vorlagenZeichnen(liste);
}

/** The template list in use; filled at start by `vorlagenLaden`. */
export const VORLAGEN = { liste: [] };
