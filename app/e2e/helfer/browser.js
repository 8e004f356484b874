// Launches the system's Chromium headless for browser tests.
import { chromium } from 'playwright-core';
import { existsSync } from 'node:fs';
import { delimiter, join } from 'node:path';

export function chromiumPfad() {
  if (existsSync('/usr/bin/chromium')) return '/usr/bin/chromium';
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = join(dir, name);
      if (dir && existsSync(p)) return p;
    }
  }
  throw new Error('Chromium wurde nicht gefunden (/usr/bin/chromium oder auf PATH).');
}

const ARGS = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'];

/** A headless browser; running as root Chromium needs its sandbox switched off. */
export function starteBrowser() {
  const args = [...ARGS];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: chromiumPfad(), headless: true, args });
}

/** A fresh page in its own context; page errors are collected in `fehler`. */
export async function neueSeite(browser, { locale = 'de-DE' } = {}) {
  const kontext = await browser.newContext({ locale, acceptDownloads: true });
  const seite = await kontext.newPage();
  seite.fehler = [];
  seite.on('pageerror', (e) => seite.fehler.push(e.message));
  return seite;
}

/** Ticks and accepts the consent dialog and waits until the page has finished starting. */
export async function zustimmen(seite) {
  await seite.waitForSelector('#zustimmung');
  await seite.check('#zHaken');
  await seite.click('#zJa');
  await seite.waitForSelector('#zustimmung', { state: 'detached' });
  await seite.waitForSelector('html[data-bereit]', { state: 'attached' });
}
