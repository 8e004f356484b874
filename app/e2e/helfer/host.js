// Starts the real host for a browser test: temp data and filing folders, no browser of
// its own, fixed language. The host serves one fixed port, so starts are serialised
// across test processes by a lock folder, and a start waits for the port to be free.
// The lock belongs to the network namespace: runs in namespaces of their own (unshare -n)
// each have their own port and do not wait for one another.
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, readlinkSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { request } from 'node:http';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

export const WURZEL = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
export const HOST_PROGRAMM = join(WURZEL, 'build', 'tarvelo');
export const ADRESSE = 'http://127.0.0.1:47019';

/** The network namespace's number ("net:[4026531840]"), or '' where there is none to read. */
function netzKennung() {
  try { return readlinkSync('/proc/self/ns/net').replace(/\D/g, ''); } catch { return ''; }
}
const KENNUNG = netzKennung();
export const SPERRE = join(tmpdir(), 'tarvelo-e2e-port' + (KENNUNG ? '-' + KENNUNG : '') + '.sperre');

const warte = (ms) => new Promise((r) => setTimeout(r, ms));

function lebt(pid) {
  try { process.kill(pid, 0); return true; } catch { return false; }
}

async function sperren(bisMs = 240000) {
  const ende = Date.now() + bisMs;
  for (;;) {
    try {
      mkdirSync(SPERRE);
      writeFileSync(join(SPERRE, 'pid'), String(process.pid));
      return;
    } catch (e) {
      if (e.code !== 'EEXIST') throw e;
      let pid = 0;
      try { pid = Number(readFileSync(join(SPERRE, 'pid'), 'utf8')); } catch { /* being written */ }
      if (pid && !lebt(pid)) rmSync(SPERRE, { recursive: true, force: true });
      else if (Date.now() > ende) throw new Error('Die Sperre für den Host-Port wurde nicht frei: ' + SPERRE);
      else await warte(200);
    }
  }
}

function entsperren() {
  try {
    if (Number(readFileSync(join(SPERRE, 'pid'), 'utf8')) === process.pid) rmSync(SPERRE, { recursive: true, force: true });
  } catch { /* not ours */ }
}

/**
 * Runs `fn` while holding the port lock and with the port free, for a test that starts the
 * program itself (a command-line run) instead of through starteHost.
 */
export async function mitPort(fn) {
  await sperren();
  try {
    const ende = Date.now() + 90000;
    while (await portBelegt()) {
      if (Date.now() > ende) throw new Error('Port 47019 ist belegt und wird nicht frei.');
      await warte(250);
    }
    return await fn();
  } finally {
    entsperren();
  }
}

/** True while something accepts connections on the host's port. */
function portBelegt() {
  return new Promise((ok) => {
    const s = connect({ host: '127.0.0.1', port: 47019 });
    s.once('connect', () => { s.destroy(); ok(true); });
    s.once('error', () => ok(false));
  });
}

/**
 * One request to the host on a connection of its own that is closed after the answer.
 * fetch keeps its connections open, and an idle open connection holds the host's
 * shutdown for about two seconds. Resolves with {status, kopf, text, json()}.
 */
export function hostAnfrage(adresse, { method = 'GET', body = '', headers = {}, timeout = 5000 } = {}) {
  return new Promise((ok, fehl) => {
    const daten = Buffer.from(body);
    const r = request(adresse, {
      method, agent: false, timeout,
      headers: { Connection: 'close', 'Content-Length': daten.length, ...headers },
    }, (a) => {
      const teile = [];
      a.on('data', (d) => teile.push(d));
      a.on('end', () => {
        const text = Buffer.concat(teile).toString('utf8');
        ok({ status: a.statusCode, kopf: a.headers, text, json: () => JSON.parse(text) });
      });
      a.on('error', fehl);
    });
    r.on('timeout', () => r.destroy(new Error('Keine Antwort von ' + adresse)));
    r.on('error', fehl);
    r.end(daten);
  });
}

async function ping() {
  try {
    return (await hostAnfrage(ADRESSE + '/ping', { timeout: 1000 })).text.startsWith('kvx ');
  } catch {
    return false;
  }
}

/**
 * Starts build/tarvelo. Returns {prozess, daten, ablage, token, basis, log(), stop()}.
 * `env` adds or overrides environment variables; `localAppData` reuses a data folder.
 * Another program (the Windows build under Wine) comes with `befehl` (program and its first
 * arguments), `datenOrdner` (where it keeps its data folder) and `pfadFuer` (how it writes a
 * path of this machine).
 */
export async function starteHost(opt = {}) {
  if (!opt.befehl && !existsSync(HOST_PROGRAMM)) throw new Error('build/tarvelo fehlt: zuerst "make host" ausführen.');
  // Another program (another test run's host) may take the port between the check and
  // the start; the new host then ends at once, and a second try follows.
  for (let versuch = 1; ; versuch++) {
    try {
      return await einStart(opt);
    } catch (e) {
      if (!e.portVerloren || versuch >= 3) throw e;
      await warte(1000);
    }
  }
}

async function einStart({ env = {}, localAppData, befehl, datenOrdner, pfadFuer = (p) => p, startFrist = 20000 } = {}) {
  await sperren();
  try {
    const ende = Date.now() + 90000;
    while (await portBelegt()) {
      if (Date.now() > ende) throw new Error('Port 47019 ist belegt und wird nicht frei.');
      await warte(250);
    }
    const tmp = mkdtempSync(join(tmpdir(), 'tarvelo-e2e-'));
    const lad = localAppData || join(tmp, 'lad');
    const ablage = join(tmp, 'ablage');
    mkdirSync(ablage, { recursive: true });
    const daten = datenOrdner || join(lad, 'Tarvelo');
    // A data folder reused from an earlier run may still hold that run's session file.
    rmSync(join(daten, 'sitzung.txt'), { force: true });
    let ausgabe = '';
    const [programm, ...vorne] = befehl || [HOST_PROGRAMM];
    const prozess = spawn(programm, vorne, {
      env: { ...process.env, LOCALAPPDATA: pfadFuer(lad), KARVO_KEIN_BROWSER: '1', KARVO_ABLAGE: pfadFuer(ablage), KARVO_SPRACHE: 'de', ...env },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    prozess.stdout.on('data', (d) => { ausgabe += d; });
    prozess.stderr.on('data', (d) => { ausgabe += d; });
    const beendet = new Promise((r) => prozess.once('exit', (code, signal) => r({ code, signal })));
    let fertig = false;
    beendet.then(() => { fertig = true; });

    let token = '';
    const bis = Date.now() + startFrist;
    while (!token) {
      if (fertig) {
        const f = new Error('Der Host hat sich beim Start beendet:\n' + ausgabe);
        f.portVerloren = await portBelegt();
        if (!localAppData) rmSync(tmp, { recursive: true, force: true });
        throw f;
      }
      if (Date.now() > bis) { prozess.kill('SIGKILL'); throw new Error('Der Host meldet sich nicht:\n' + ausgabe); }
      try {
        const t = readFileSync(join(daten, 'sitzung.txt'), 'utf8').trim();
        if (/^[0-9a-f]{48}$/.test(t) && await ping()) token = t;
      } catch { /* not written yet */ }
      if (!token) await warte(100);
    }
    const basis = ADRESSE + '/' + token + '/';
    const host = {
      prozess, daten, ablage, token, basis, tmp, beendet,
      get laeuft() { return !fertig; },
      ausgabe: () => ausgabe,
      log: () => { try { return readFileSync(join(daten, 'protokoll.txt'), 'utf8'); } catch { return ''; } },
      /** A request to a route below the token base, as the page would make it (see hostAnfrage). */
      anfrage: (pfad, opt) => hostAnfrage(basis + pfad, opt),
      /** Ends the host through its end route (kills it after 10 s) and removes its own temp folder; a given data folder stays. */
      async stop({ aufraeumen = true } = {}) {
        try {
          if (!fertig) {
            try { await hostAnfrage(basis + 'api/ende', { method: 'POST', timeout: 3000 }); } catch { /* gone already */ }
            const t = setTimeout(() => prozess.kill('SIGKILL'), 10000);
            await beendet;
            clearTimeout(t);
          }
        } finally {
          entsperren();
          if (aufraeumen) rmSync(tmp, { recursive: true, force: true });
        }
      },
    };
    return host;
  } catch (e) {
    entsperren();
    throw e;
  }
}
