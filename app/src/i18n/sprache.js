// Which language the page speaks: the stored choice, else the system language the host
// put into the page, else the browser's first preferred language.
const SCHLUESSEL = 'kvx-sprache';

function gespeicherteWahl() {
  try {
    const w = globalThis.localStorage?.getItem(SCHLUESSEL);
    return w === 'de' || w === 'en' ? w : 'auto';
  } catch {
    return 'auto';
  }
}

function systemSprache() {
  const s = globalThis.KVX_SYS;
  return s === 'de' || s === 'en' ? s : '';
}

/** Automatic language from the host's system language or the browser's languages. */
export function automatisch(sys, sprachen) {
  if (sys === 'de' || sys === 'en') return sys;
  const erste = (sprachen && sprachen.find((s) => s)) || 'de';
  return /^de(\b|[-_]|$)/i.test(erste) ? 'de' : 'en';
}

/** Language in force for a choice ("auto", "de", "en"). */
export function sprachWahl(wahl, autoSprache) {
  return wahl === 'de' || wahl === 'en' ? wahl : autoSprache;
}

function browserSprachen() {
  const n = globalThis.navigator;
  if (!n) return [];
  return [...(n.languages || []), n.language].filter(Boolean);
}

export const SYS = systemSprache();
export const wahl = gespeicherteWahl();
export const auto = automatisch(SYS, browserSprachen());
export const LANG = sprachWahl(wahl, auto);

if (globalThis.document?.documentElement) globalThis.document.documentElement.lang = LANG;

/** Stores the choice and reloads the page, which then starts in that language. */
export function setzen(neu) {
  const w = neu === 'de' || neu === 'en' ? neu : 'auto';
  try {
    globalThis.localStorage.setItem(SCHLUESSEL, w);
  } catch {
    // Without storage the choice cannot outlive the reload; the page keeps its language.
  }
  globalThis.location?.reload();
}
