// The headless batch ("tarvelo --stapel"): the page opened with ?stapel=1 lists INPUT, waits
// for the pre-checks, runs START's steps and reports every invoice to the host, which prints
// them. In any other run the host refuses the first report and nothing happens.
import { apiJson } from './api.js';
import { ABL } from './stapel-zustand.js';
import { STAPEL_HAKEN } from './stapel-haken.js';
import { eingangLaden, eingangFertig, stapelStart } from './stapel.js';

const melden = (art, text, code) => apiJson('api/stapel', { art, text, ...(code === undefined ? {} : { code }) });

/** The line of one run entry, as the command prints it. */
export function eintragZeile(r) {
  const name = r.e?.f?.name ?? '';
  if (r.ok) {
    const dateien = (r.erg?.bericht?.dateien ?? []).map((d) => d.name).join(', ');
    return '✓ ' + name + ' → ' + dateien + (r.probleme?.length ? ' (' + r.probleme.join(' ') + ')' : '');
  }
  return (r.uebersprungen ? '– ' + name + ' (nicht verarbeitet): ' : '✕ ' + name + ': ') + (r.grund ?? []).join(' ');
}

/** The summary line and the exit status of a run record. */
export function laufSchluss(lauf) {
  const alle = lauf.eintraege ?? [];
  const fertig = alle.filter((e) => e.ok).length;
  const offen = alle.length - fertig;
  const text = 'Lauf: ' + fertig + ' von ' + alle.length + (alle.length === 1 ? ' Rechnung' : ' Rechnungen') + ' verarbeitet'
    + (offen ? ', ' + offen + (offen === 1 ? ' bleibt' : ' bleiben') + ' in INPUT' : '')
    + (lauf.datei ? ' · Prüfbericht: OUTPUT\\Prüfberichte\\' + lauf.datei : ' · Prüfbericht des Laufs konnte nicht gespeichert werden: ' + lauf.dateiFehler);
  return { text, code: offen || !lauf.datei ? 1 : 0 };
}

async function kopflos() {
  try {
    await melden('beginn', '');
  } catch {
    return;
  }
  try {
    do {
      await eingangFertig();
      if (ABL.liste.some((e) => e.status === 'pruefe')) await eingangLaden();
    } while (ABL.laedt || ABL.liste.some((e) => e.status === 'pruefe'));
    if (ABL.fehlerListe) {
      await melden('ende', ABL.fehlerListe, 2);
      return;
    }
    if (!ABL.liste.length) {
      await melden('ende', 'INPUT ist leer.', 0);
      return;
    }
    STAPEL_HAKEN.melde.push((art, x) => {
      if (art === 'beginn') melden('fortschritt', '[' + x.n + '/' + x.gesamt + '] ' + x.e.f.name).catch(() => {});
      if (art === 'eintrag') melden('zeile', eintragZeile(x)).catch(() => {});
    });
    const lauf = await stapelStart();
    for (const r of (lauf?.eintraege ?? []).filter((x) => x.uebersprungen)) await melden('zeile', eintragZeile(r));
    const s = lauf ? laufSchluss(lauf) : { text: 'Der Lauf konnte nicht beginnen.', code: 2 };
    await melden('ende', s.text, s.code);
  } catch (e) {
    await melden('ende', e && e.message ? e.message : String(e), 2).catch(() => {});
  }
}

if (typeof location !== 'undefined' && new URLSearchParams(location.search).get('stapel') === '1') STAPEL_HAKEN.bereit.push(kopflos);
