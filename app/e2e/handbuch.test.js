// The manuals' pictures: the real page against the real host and real LibreOffice, walked
// once in German and once in English. Every run writes the screenshots into
// app/texte/bilder/ (NAME-de.png, NAME-en.png); the build carries them inline into the
// manuals, and the last test checks that the served manual and the one written out beside
// the browser edition show them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { inflateSync } from 'node:zlib';
import { starteHost, WURZEL } from './helfer/host.js';
import { starteBrowser, neueSeite } from './helfer/browser.js';
import { dokument, pdfaVon, hineinziehen, zustimmen, karte, erzeugen } from './ablauf-hilfe.js';
import { stapelRuhig, centDaneben } from './stapel-hilfe.js';
import * as G from '../test/fixtures/generator.js';
import { VERKAEUFER } from '../test/fixtures/korpus-hilfe.js';

const BILDER = join(WURZEL, 'app', 'texte', 'bilder');
const BREITE = 1100;
const HOEHE = 760;

// INPUT and OUTPUT under a fixed folder, so the folder names in the pictures stay the same
// from run to run; a second run at the same time takes a folder of its own.
const FEST = join(tmpdir(), 'Tarvelo-Handbuch');
let ablageWurzel = FEST;
let browser;
let briefDocx;
let rechnungDocx;
let pdfa;

before(async () => {
  mkdirSync(BILDER, { recursive: true });
  try {
    const pid = Number(readFileSync(join(FEST, 'pid'), 'utf8'));
    try { process.kill(pid, 0); ablageWurzel = join(tmpdir(), 'Tarvelo-Handbuch-' + process.pid); } catch { /* left over */ }
  } catch { /* none yet */ }
  rmSync(ablageWurzel, { recursive: true, force: true });
  mkdirSync(ablageWurzel, { recursive: true });
  writeFileSync(join(ablageWurzel, 'pid'), String(process.pid));
  browser = await starteBrowser();
  rechnungDocx = await dokument('d01-freiberufler-stunden');
  briefDocx = Buffer.from(await G.erzeuge({ inhalt: ['Sehr geehrte Damen und Herren,', 'anbei die Unterlagen zu unserem Gespräch.', 'Mit freundlichen Grüßen'] }, 'docx'));
  pdfa = pdfaVon([{ name: 'Rechnung 2026-0142.docx', bytes: rechnungDocx }]).get('Rechnung 2026-0142.docx');
});

after(async () => {
  await browser?.close();
  rmSync(ablageWurzel, { recursive: true, force: true });
});

const geschrieben = { de: [], en: [] };

/**
 * Header and pixel rows of an 8-bit RGB or RGBA PNG, with the row filters undone: the
 * encoder may pack the same picture with other filters from run to run.
 */
function bildpunkte(b) {
  const teile = [];
  let kopf = null;
  for (let p = 8; p + 12 <= b.length;) {
    const n = b.readUInt32BE(p);
    const art = b.toString('latin1', p + 4, p + 8);
    if (art === 'IHDR') kopf = b.subarray(p + 8, p + 8 + n);
    if (art === 'IDAT') teile.push(b.subarray(p + 8, p + 8 + n));
    p += 12 + n;
  }
  const breite = kopf.readUInt32BE(0);
  const hoehe = kopf.readUInt32BE(4);
  const bpp = { 2: 3, 6: 4 }[kopf[9]];
  if (kopf[8] !== 8 || !bpp || kopf[12] !== 0) throw new Error('kein einfaches PNG');
  const roh = inflateSync(Buffer.concat(teile));
  const zeile = breite * bpp;
  const aus = Buffer.alloc(zeile * hoehe);
  for (let y = 0; y < hoehe; y++) {
    const f = roh[y * (zeile + 1)];
    const ein = roh.subarray(y * (zeile + 1) + 1, (y + 1) * (zeile + 1));
    const o = y * zeile;
    for (let x = 0; x < zeile; x++) {
      const l = x >= bpp ? aus[o + x - bpp] : 0;
      const u = y ? aus[o - zeile + x] : 0;
      const ul = y && x >= bpp ? aus[o - zeile + x - bpp] : 0;
      let v = ein[x];
      if (f === 1) v += l;
      else if (f === 2) v += u;
      else if (f === 3) v += (l + u) >> 1;
      else if (f === 4) {
        const pa = Math.abs(u - ul), pb = Math.abs(l - ul), pc = Math.abs(l + u - 2 * ul);
        v += pa <= pb && pa <= pc ? l : pb <= pc ? u : ul;
      }
      aus[o + x] = v & 0xff;
    }
  }
  return { kopf, daten: aus };
}
// The same picture: same size, and the pixels that differ differ only slightly (text in a
// field is sometimes smoothed a little differently from run to run); a changed word or figure
// changes pixels from ink to paper and makes it a new picture.
const LEICHT = 32;
function gleicheBildpunkte(a, b) {
  try {
    const x = bildpunkte(a);
    const y = bildpunkte(b);
    if (!x.kopf.equals(y.kopf)) return false;
    for (let i = 0; i < x.daten.length; i++) {
      if (Math.abs(x.daten[i] - y.daten[i]) > LEICHT) return false;
    }
    return true;
  } catch {
    return false;
  }
}

/**
 * A screenshot written as bilder/NAME-LANG.png (left alone when its pixels did not visibly change): of the viewport when `ziel` is the page,
 * else of that element with a small margin. For an element the viewport is first made as
 * tall as the page, so neither the sticky header nor the fixed footer covers a tall card.
 */
async function bild(seite, name, sprache, element) {
  const datei = join(BILDER, `${name}-${sprache}.png`);
  const opt = { type: 'png', animations: 'disabled', caret: 'hide' };
  // No focus ring: a picture of the same page stays the same file from run to run.
  await seite.evaluate(() => document.activeElement?.blur?.());
  if (element) {
    const hoch = await seite.evaluate(() => document.documentElement.scrollHeight);
    await seite.setViewportSize({ width: BREITE, height: Math.max(HOEHE, hoch + 40) });
    const r = await element.evaluate((e) => {
      window.scrollTo(0, 0);
      const b = e.getBoundingClientRect();
      return { x: b.left, y: b.top, width: b.width, height: b.height };
    });
    const rand = 8;
    const x = Math.max(0, r.x - rand);
    const y = Math.max(0, r.y - rand);
    opt.clip = { x, y, width: Math.min(BREITE - x, r.width + 2 * rand), height: r.height + 2 * rand };
  }
  const png = await seite.screenshot(opt);
  if (element) await seite.setViewportSize({ width: BREITE, height: HOEHE });
  if (!existsSync(datei) || !gleicheBildpunkte(readFileSync(datei), png)) writeFileSync(datei, png);
  geschrieben[sprache].push(name);
  return png;
}

const TEXTE = {
  de: {
    rechnung: 'Rechnung 2026-0142.docx', brief: 'Brief an Kunden.docx',
    notiz: 'Die Datei kam per E-Mail vom Kunden.',
    vorlage: 'Weber Rechnung',
    neu: {
      felder: { e_nr: '2027-0001', e_k_name: 'Bergmann & Söhne GmbH', e_k_strasse: 'Am Hafen 7', e_k_plz: '20457', e_k_ort: 'Hamburg',
        e_datum: '2027-01-15', e_faellig: '2027-01-29', e_von: '2027-01-04', e_bis: '2027-01-12' },
      posten: [['3', 'Std.', 'Beratung Lagerlogistik', '120', '19'], ['1', 'Pausch.', 'Reisekosten Hamburg', '85', '19']],
    },
    stapel: [
      ['Bad Schmidt.docx', () => dokument('d02-handwerker-material-lohn')],
      ['Kaffee Oktober.ods', () => dokument('s10-ods-kaffee')],
      ['Müller Dezember.docx', centDaneben],
    ],
    feedback: 'Schön wäre eine Übersicht der offenen Rechnungen nach Fälligkeit.',
  },
  en: {
    rechnung: 'Invoice 2026-0142.docx', brief: 'Letter to customer.docx',
    notiz: 'The customer sent this file by e-mail.',
    vorlage: 'Weber invoice',
    neu: {
      felder: { e_nr: '2027-0001', e_k_name: 'Bergmann & Söhne GmbH', e_k_strasse: 'Am Hafen 7', e_k_plz: '20457', e_k_ort: 'Hamburg',
        e_datum: '2027-01-15', e_faellig: '2027-01-29', e_von: '2027-01-04', e_bis: '2027-01-12' },
      posten: [['3', 'Std.', 'Beratung Lagerlogistik', '120', '19'], ['1', 'Pausch.', 'Reisekosten Hamburg', '85', '19']],
    },
    stapel: [
      ['Bathroom Schmidt.docx', () => dokument('d02-handwerker-material-lohn')],
      ['Coffee October.ods', () => dokument('s10-ods-kaffee')],
      ['Mueller December.docx', centDaneben],
    ],
    feedback: 'An overview of the open invoices by due date would be nice.',
  },
};

// The seller of the sample invoice, typed into the settings as a user would.
const W = VERKAEUFER.weber;
const FIRMA = {
  firma: W.firma, strasse: W.strasse, plz: W.plz, ort: W.ort, kontakt: W.inhaber, tel: W.tel, email: W.mail,
  stnr: W.steuernr, ustid: W.ustid, iban: W.iban, bic: W.bic,
};

async function rundgang(sprache) {
  const t = TEXTE[sprache];
  const ablage = join(ablageWurzel, sprache, 'Tarvelo');
  mkdirSync(ablage, { recursive: true });
  const host = await starteHost({
    // the account and computer names the consent dialog shows, as on an office computer
    env: {
      KARVO_SPRACHE: sprache, KARVO_ABLAGE: ablage, LANG: 'de_DE.UTF-8', LC_ALL: 'de_DE.UTF-8', DISPLAY: '', WAYLAND_DISPLAY: '',
      USERNAME: 'anna', COMPUTERNAME: 'BUERO-PC',
    },
  });
  const seite = await neueSeite(browser, { locale: sprache === 'de' ? 'de-DE' : 'en-GB' });
  try {
    await seite.setViewportSize({ width: BREITE, height: HOEHE });
    await seite.goto(host.basis);
    await seite.waitForSelector('#zustimmung');
    await seite.check('#zHaken');
    await bild(seite, 'zustimmung', sprache);
    await seite.click('#zJa');
    await seite.waitForSelector('#zustimmung', { state: 'detached' });
    await seite.waitForSelector('html[data-bereit]', { state: 'attached' });
    await seite.waitForSelector('#beenden', { state: 'visible' });
    assert.equal(await seite.getAttribute('html', 'lang'), sprache);

    // Converting: one invoice that becomes an e-invoice, one letter that is refused.
    await hineinziehen(seite, [{ name: t.rechnung, bytes: rechnungDocx }]);
    const gut = await karte(seite, t.rechnung);
    await bild(seite, 'karte-geprueft', sprache, gut);
    await erzeugen(gut);
    assert.ok(existsSync(join(ablage, 'OUTPUT', t.rechnung.replace(/\.docx$/, '.pdf'))), 'the ZUGFeRD PDF is in OUTPUT');
    await bild(seite, 'karte-gespeichert', sprache, gut);
    await hineinziehen(seite, [{ name: t.brief, bytes: briefDocx }]);
    const schlecht = await karte(seite, t.brief);
    await bild(seite, 'karte-abgelehnt', sprache, schlecht);
    await seite.evaluate(() => window.scrollTo(0, 0));
    await bild(seite, 'umwandeln', sprache);

    // The batch: INPUT listed with its pre-check, START, the run's summary and a check report.
    const input = join(ablage, 'INPUT');
    for (const [name, bytes] of t.stapel) writeFileSync(join(input, name), await bytes());
    await seite.waitForFunction((n) => document.querySelectorAll('#stapelTabelle tr[data-stapel]').length === n, t.stapel.length, { timeout: 60000 });
    await stapelRuhig(seite);
    await bild(seite, 'stapel', sprache, await seite.$('#ablage'));
    await seite.click('#stapelStart');
    await seite.waitForSelector('#stapelBericht .msg', { timeout: 300000 });
    await bild(seite, 'stapel-fertig', sprache, await seite.$('#ablage'));
    const berichte = join(ablage, 'OUTPUT', 'Prüfberichte');
    const bericht = readdirSync(berichte).find((n) => n.endsWith(' - Prüfbericht.html'));
    assert.ok(bericht, 'a check report per invoice: ' + readdirSync(berichte).join(', '));
    const blatt = await neueSeite(browser, { locale: sprache === 'de' ? 'de-DE' : 'en-GB' });
    try {
      await blatt.setViewportSize({ width: BREITE, height: HOEHE });
      await blatt.goto(pathToFileURL(join(berichte, bericht)).href);
      await bild(blatt, 'pruefbericht', sprache);
    } finally {
      await blatt.context().close();
    }

    // The error report from the refused card, up to the preview; cancelled, nothing is sent.
    await (await schlecht.$('[data-fb]')).click();
    await schlecht.waitForSelector('.fbPanel');
    await (await schlecht.$('[data-fbnotiz]')).fill(t.notiz);
    await bild(seite, 'fehlerbericht', sprache, schlecht);
    await schlecht.$eval('[data-fbweg]', (b) => b.click());

    await seite.click('#nav [data-t="einst"]');
    for (const [feld, wert] of Object.entries(FIRMA)) await seite.fill('#s_' + feld, wert);
    await seite.evaluate(() => window.scrollTo(0, 0));
    await bild(seite, 'einstellungen', sprache);
    await bild(seite, 'ordner', sprache, await seite.$('#ordnerKarte'));

    // Templates: the converted Word invoice learnt as a template for new invoices.
    await seite.click('#nav [data-t="vorlagen"]');
    await seite.setInputFiles('#vorlageWahl', { name: t.rechnung, mimeType: 'application/octet-stream', buffer: rechnungDocx });
    await seite.waitForSelector('#lernKarte');
    await seite.fill('#vorlageName', t.vorlage);
    await bild(seite, 'vorlage-lernen', sprache, await seite.$('#lernKarte'));
    await seite.click('#vorlageSpeichern');
    await seite.waitForSelector('#gesetztePlatzhalter');
    await bild(seite, 'vorlagen', sprache, await seite.$('#vorlagenListe'));

    // A new invoice typed into the form, checked while typing, its .docx put into INPUT.
    await seite.click('#nav [data-t="erstellen"]');
    await seite.waitForSelector('#formularBox', { state: 'visible' });
    for (const [feld, wert] of Object.entries(t.neu.felder)) await seite.fill('#' + feld, wert);
    for (let i = 0; i < t.neu.posten.length; i++) {
      if (i) await seite.click('#posNeu');
      const [m, e, b, pr, u] = t.neu.posten[i];
      await seite.fill(`[data-p="${i}"][data-f="menge"]`, m);
      await seite.selectOption(`[data-p="${i}"][data-f="einheit"]`, e);
      await seite.fill(`[data-p="${i}"][data-f="bezeichnung"]`, b);
      await seite.fill(`[data-p="${i}"][data-f="preis"]`, pr);
      await seite.selectOption(`[data-p="${i}"][data-f="ust"]`, u);
    }
    await seite.waitForFunction(() => !document.getElementById('erzeugen')?.disabled);
    await bild(seite, 'neue-rechnung', sprache, await seite.$('#t-erstellen'));
    await seite.click('#erzeugen');
    await seite.waitForSelector('#erzeugenErg .msg');
    assert.ok(readdirSync(input).some((n) => n.endsWith('.docx')), 'the new invoice is in INPUT');

    // The outgoing book: the converted invoices and the one just created.
    await seite.click('#nav [data-t="buch"]');
    await seite.waitForSelector('#buchTabelle');
    await bild(seite, 'ausgangsbuch', sprache, await seite.$('#t-buch'));

    // The buyer of the converted invoice was taken over into the customers.
    await seite.click('#nav [data-t="kunden"]');
    await seite.waitForSelector('#kundenListe .kundenZeile');
    await bild(seite, 'kunden', sprache, await seite.$('#t-kunden .card'));

    await seite.click('#nav [data-t="hilfe"]');
    await seite.click('[data-zub="browser"]');
    await seite.waitForFunction(() => document.querySelector('#zubMsg .msg'));
    await bild(seite, 'hilfe', sprache, await seite.$('#zubehoer'));

    await seite.click('#nav [data-t="feedback"]');
    await seite.check('input[name="fbArt"][value="Idee"]');
    await seite.fill('#fbText', t.feedback);
    await seite.check('#fbTechnik');
    await bild(seite, 'feedback', sprache);
    assert.deepEqual(seite.fehler, []);

    // The browser edition the help tab wrote out, opened from disk, with the invoice and its PDF/A.
    const fassung = join(ablage, 'Zubehör', 'Browser-Fassung');
    const platte = await neueSeite(browser, { locale: sprache === 'de' ? 'de-DE' : 'en-GB' });
    try {
      await platte.setViewportSize({ width: BREITE, height: HOEHE });
      await platte.goto(pathToFileURL(join(fassung, 'Tarvelo.html')).href);
      await zustimmen(platte);
      const pdfName = t.rechnung.replace(/\.docx$/, '.pdf');
      await hineinziehen(platte, [{ name: t.rechnung, bytes: rechnungDocx }, { name: pdfName, bytes: pdfa }]);
      await karte(platte, t.rechnung);
      await platte.evaluate(() => window.scrollTo(0, 0));
      await bild(platte, 'browser-fassung', sprache);
      // The manual beside it shows its pictures from disk.
      const anleitung = sprache === 'de' ? 'Anleitung.html' : 'Anleitung-en.html';
      await platte.goto(pathToFileURL(join(fassung, anleitung)).href);
      const bilder = await platte.$$eval('img', (l) => l.map((i) => ({ src: i.getAttribute('src').slice(0, 22), w: i.naturalWidth })));
      assert.ok(bilder.length > 0, anleitung + ' shows pictures');
      for (const b of bilder) {
        assert.equal(b.src, 'data:image/png;base64,');
        assert.ok(b.w > 0, 'the picture is drawn');
      }
    } finally {
      await platte.context().close();
    }
    return { host };
  } catch (e) {
    await host.stop();
    throw e;
  } finally {
    await seite.context().close();
  }
}

// The pictures a manual's source names: <img src="bilder/NAME.png">.
const genannt = (datei) => [...readFileSync(join(WURZEL, 'app', 'texte', datei), 'utf8').matchAll(/<img\b[^>]*\ssrc="bilder\/([^"]+\.png)"/g)].map((m) => m[1]);

function pngMasse(b) {
  assert.deepEqual([...b.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], 'PNG signature');
  return { breite: b.readUInt32BE(16), hoehe: b.readUInt32BE(20) };
}

for (const [sprache, anleitung] of [['de', 'Anleitung.html'], ['en', 'Anleitung-en.html']]) {
  test(`${sprache}: the walk through the page writes its pictures, and the served manual carries each one inline`, async () => {
    const { host } = await rundgang(sprache);
    try {
      for (const name of geschrieben[sprache]) {
        const { breite } = pngMasse(readFileSync(join(BILDER, `${name}-${sprache}.png`)));
        assert.ok(breite <= BREITE, name + ' is at most the page width');
      }
      const namen = genannt(anleitung);
      assert.ok(namen.length > 0, anleitung + ' names pictures');
      for (const n of namen) {
        assert.ok(n.endsWith(`-${sprache}.png`), `${anleitung} shows ${n}, a picture of the other language`);
        assert.ok(geschrieben[sprache].includes(n.replace(/-\w\w\.png$/, '')), `${n} comes from this walk`);
      }
      const r = await host.anfrage(anleitung);
      assert.equal(r.status, 200);
      assert.doesNotMatch(r.text, /src="bilder\//, 'no picture left as a path');
      const inline = [...r.text.matchAll(/<img\b[^>]*\ssrc="data:image\/png;base64,([A-Za-z0-9+/=]+)"/g)].map((m) => Buffer.from(m[1], 'base64'));
      assert.equal(inline.length, namen.length);
      // The host carries the pictures of its build; they match the files of this worktree
      // whenever the build is newer than the last walk.
      inline.forEach((b) => pngMasse(b));
    } finally {
      await host.stop();
    }
  });
}
