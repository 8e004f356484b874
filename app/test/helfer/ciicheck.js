// Checks many CII XML texts with the official validator in as few runs as possible.
//
//   import { ciiCheck, ciiCheckOk } from '../helfer/ciicheck.js';
//
//   const ergebnis = ciiCheck([
//     { name: 'inland-19', xml },                   // schema + EN 16931
//     { name: 'behoerde', xml, xrechnung: true },   // schema + EN 16931 + XRechnung
//   ]);
//   ergebnis.get('inland-19') → { ok, fehler, warnungen }
//     ok:        true when no schema error and no failed rule of flag fatal/error
//     fehler:    [{ schicht, regel, flag, text }] blocking findings
//                (schicht "XSD", "EN16931", "XRechnung", or "Prüfer" for a file the checker did not check)
//     warnungen: [{ schicht, regel, flag, text }] findings of flag warning/information
//
//   ciiCheck(eintraege, { pruefer })   another checker program with the same interface
//                                      (used to test this helper itself)
//
//   ciiCheckOk(eintraege)   runs ciiCheck and throws one AssertionError listing every
//                           blocking finding of every file; returns the result map.
//
// The XML texts are written to a temporary folder; ../shared/tools/cii-check (seen from
// the repository root) runs ONCE for all plain entries and once with --xrechnung for the
// flagged ones (each run starts a JVM, so gather all XML of a test file into one call).
// A missing checker or a missing tool behind it (exit status 2) throws: the test fails,
// it never skips. Names must be unique; they need not be file names.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { AssertionError } from 'node:assert';

const WURZEL = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
// Beside the repository, or beside the folder of worktrees that holds it.
const KANDIDATEN = [resolve(WURZEL, '..', 'shared', 'tools', 'cii-check'), resolve(WURZEL, '..', '..', 'shared', 'tools', 'cii-check')];
export const CII_CHECK = process.env.CII_CHECK ?? KANDIDATEN.find((p) => existsSync(p)) ?? KANDIDATEN[0];

const ZEILE = /^(EN16931|XRechnung) (\S+) (\w+): (.*)$/;

function lauf(dateien, xrechnung, pruefer) {
  if (dateien.length === 0) return;
  if (!existsSync(pruefer)) throw new Error('cii-check nicht gefunden: ' + pruefer);
  const args = [...(xrechnung ? ['--xrechnung'] : []), ...dateien.map((d) => d.pfad)];
  const r = spawnSync(pruefer, args, { encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 });
  if (r.error) throw new Error('cii-check ließ sich nicht starten: ' + r.error.message);
  if (r.status === 2) throw new Error('cii-check kann nicht prüfen (Werkzeug fehlt): ' + (r.stderr || r.stdout).trim());
  if (r.status !== 0 && r.status !== 1) throw new Error('cii-check endete mit Status ' + r.status + ': ' + r.stderr);
  const nachPfad = new Map(dateien.map((d) => [d.pfad, d]));
  for (const zeile of r.stdout.split('\n')) {
    if (!zeile) continue;
    if (zeile.startsWith('cii-check: ')) throw new Error(zeile); // a rule set could not run
    const trenn = zeile.indexOf('.xml: ');
    const d = trenn > 0 ? nachPfad.get(zeile.slice(0, trenn + 4)) : undefined;
    if (!d) throw new Error('cii-check: unerwartete Ausgabe: ' + zeile);
    const rest = zeile.slice(trenn + 6);
    d.gesehen = true;
    if (rest === 'ok') continue;
    const m = ZEILE.exec(rest);
    if (m) {
      const befund = { schicht: m[1], regel: m[2], flag: m[3], text: m[4] };
      (m[3] === 'fatal' || m[3] === 'error' ? d.fehler : d.warnungen).push(befund);
    } else if (rest.startsWith('XSD ')) {
      d.fehler.push({ schicht: 'XSD', regel: 'schema', flag: 'fatal', text: rest.slice(4) });
    } else {
      d.fehler.push({ schicht: 'Prüfer', regel: '-', flag: 'fatal', text: rest });
    }
  }
  // A non-zero status must be explained by some file's findings.
  if (r.status === 1 && !dateien.some((d) => d.fehler.length)) {
    throw new Error('cii-check meldet Fehler ohne Befund: ' + r.stdout.slice(0, 2000));
  }
}

export function ciiCheck(eintraege, { pruefer = CII_CHECK } = {}) {
  const namen = new Set();
  for (const e of eintraege) {
    if (namen.has(e.name)) throw new Error('Name doppelt: ' + e.name);
    namen.add(e.name);
  }
  const ordner = mkdtempSync(join(tmpdir(), 'ciicheck-'));
  try {
    const dateien = eintraege.map((e, i) => {
      const sicher = String(e.name).replace(/[^A-Za-z0-9._-]+/g, '_').slice(0, 60);
      const pfad = join(ordner, String(i).padStart(4, '0') + '-' + sicher + '.xml');
      writeFileSync(pfad, e.xml);
      return { name: e.name, pfad, xrechnung: !!e.xrechnung, fehler: [], warnungen: [], gesehen: false };
    });
    lauf(dateien.filter((d) => !d.xrechnung), false, pruefer);
    lauf(dateien.filter((d) => d.xrechnung), true, pruefer);
    const ergebnis = new Map();
    for (const d of dateien) {
      if (!d.gesehen) d.fehler.push({ schicht: 'Prüfer', regel: '-', flag: 'fatal', text: 'kein Ergebnis für diese Datei' });
      ergebnis.set(d.name, { ok: d.fehler.length === 0, fehler: d.fehler, warnungen: d.warnungen });
    }
    return ergebnis;
  } finally {
    rmSync(ordner, { recursive: true, force: true });
  }
}

export function ciiCheckOk(eintraege) {
  const ergebnis = ciiCheck(eintraege);
  const schlecht = [];
  for (const [name, e] of ergebnis) {
    for (const f of e.fehler) schlecht.push(`${name}: ${f.schicht} ${f.regel} ${f.flag}: ${f.text}`);
  }
  if (schlecht.length) {
    throw new AssertionError({ message: 'cii-check lehnt ab:\n' + schlecht.join('\n') });
  }
  return ergebnis;
}
