// The English dictionary against the messages the engine really produces: every message
// of the check, the recognition, the recomputation and the document readers comes out
// completely English, with its variable parts (amounts, numbers, names) unchanged.
import '../eng/umgebung.js';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import * as ER from '../../src/core/index.js';
import * as ENG from '../../src/eng/index.js';
import { uebersetzer, norm, englischeNotation } from '../../src/i18n/uebersetzen.js';
import { EN } from '../../src/i18n/woerterbuch.js';
import { verarbeite } from '../../src/ui/ablauf-verarbeite.js';
import { save } from '../../src/ui/speicher.js';
import * as G from '../fixtures/generator.js';
import { KORPUS } from '../fixtures/korpus.js';
import { KORPUS_ERKENNUNG } from '../fixtures/korpus-erkennung.js';
import { verkaeufer, rechnung, kunde, position } from '../core/beispiele.js';

const { tr, trText } = uebersetzer(EN, true);

// Words that only a German sentence has. Quoted terms (“…”, „…“) stay German on purpose:
// they are what the user must write on the invoice or finds in the document.
const DEUTSCH = /(?<![\p{L}])(der|die|das|und|ist|nicht|fehlt|bitte|mit|von|den|dem|des|eine?[nm]?|für|oder|wurde|keine?|steht|im|zur|zum|sind|bei|nach|gefunden|bereits|Rechnung|Positionen?|Empfängers?|Umsatzsteuer|berechnet|Dokument|Datei|beschädigt|Summe|Betrag|Stammdaten|Behörde|Lieferung|zulässig|Pflicht)(?![\p{L}])/iu;

/** German left in an English text once its values and quoted terms are taken out. */
function deutschRest(en, werte = []) {
  let t = en;
  for (const w of werte) t = t.split(String(w)).join(' ');
  t = t.replace(/“[^”“]*[”“]/g, ' ').replace(/„[^“]*“/g, ' ').replace(/§[^,;:)]*?(UStG|UStDV)/g, ' ');
  const m = DEUTSCH.exec(t) ?? /[äöüß]/i.exec(t);
  return m ? m[0] : null;
}

// Amounts, dates and numbers in a message: they must come through untouched.
const zahlen = (de) => de.match(/-?\d[\d.,]*(?: €)?/g) ?? [];

// A figure comes out in English notation; what the document printed (quoted) stays as it is.
const inEnglisch = (de, w) => (de.includes('„' + w + '“') ? String(w) : englischeNotation(String(w)));

function pruefeEnglisch(de, werte = zahlen(de)) {
  const en = trText(de);
  assert.notEqual(en, de, 'not translated: ' + de);
  const erwartet = werte.map((w) => inEnglisch(de, w));
  const rest = deutschRest(en, erwartet);
  assert.equal(rest, null, `German “${rest}” left in: ${en}\n(from: ${de})`);
  for (const w of erwartet) assert.ok(en.includes(w), `value ${w} lost in: ${en}`);
  return en;
}

// ---------------------------------------------------------------- the check

test('every check of an invoice and of the seller speaks English, position numbers kept', () => {
  const leer = ER.pruefe({ positionen: [{ menge: '0', preis: '-1', bezeichnung: '**' }] }, { iban: 'DE00' });
  const faelle = [
    leer,
    ER.pruefe(rechnung({ von: '2026-12-01', bis: '2026-11-01' }), verkaeufer()),
    ER.pruefe(rechnung({ empfaengerTyp: 'eu', kunde: kunde({ land: 'DE' }) }), verkaeufer({ ustid: '' })),
    ER.pruefe(rechnung({ empfaengerTyp: 'privat', steuerfall: 'igl', kunde: kunde({ land: 'CH' }) }), verkaeufer({ ustid: '' })),
    ER.pruefe(rechnung({ steuerfall: 'kleinunternehmer' }), verkaeufer()),
    ER.pruefe(rechnung({ steuerfall: 'steuerfrei', vorausbezahlt: '500', vorausText: '' }), verkaeufer()),
    ER.pruefe(rechnung({ empfaengerTyp: 'drittland', kunde: kunde({ land: 'FR' }) }), verkaeufer()),
    ER.pruefe(rechnung({ empfaengerTyp: 'behoerde', format: 'xrechnung', kunde: kunde({ email: '' }) }), verkaeufer({ kontakt: '', tel: '', email: '' })),
    ER.pruefe(rechnung({ typ: '381' }), verkaeufer()),
    ER.pruefe(rechnung({ format: 'pdf' }), verkaeufer()),
    ER.pruefe(rechnung({ format: 'pdf', positionen: [position({ preis: 10 })] }), verkaeufer()),
    ER.pruefe(rechnung({ empfaengerTyp: 'behoerde', format: 'zugferd', kunde: kunde({ leitwegId: '04011000-1234512345-35' }) }), verkaeufer()),
    ER.pruefe(rechnung({ empfaengerTyp: 'inland', format: 'xrechnung', kunde: kunde({ land: 'AT' }) }), verkaeufer()),
  ];
  const alle = faelle.flatMap((v) => [...v.err, ...v.warn]);
  assert.ok(leer.err.some((m) => m.startsWith('Position 1:')), 'the broken line is named by its number');
  // Only the line numbers vary; the amounts and dates in the legal texts are fixed.
  for (const de of new Set(alle)) pruefeEnglisch(de, (de.match(/^Position (\d+):/) ?? []).slice(1));
  assert.equal(tr('Position 12: Preis fehlt.'), 'Line item 12: price missing.');
});

// String and template literals of a source file, with "${…}" as "{*}".
function literale(src) {
  const aus = [];
  let i = 0;
  let vorher = '';
  const regexDa = () => /^$|[(,=:[!&|?{};+\-*%<>~^]$|^(return|typeof|case|of|in|throw)$/.test(vorher);
  while (i < src.length) {
    const c = src[i];
    if (c === '/' && src[i + 1] === '/') { i = src.indexOf('\n', i); if (i < 0) break; continue; }
    if (c === '/' && src[i + 1] === '*') { i = src.indexOf('*/', i + 2) + 2; continue; }
    if (c === '\'' || c === '"' || c === '`') {
      let t = '';
      for (i++; i < src.length && src[i] !== c; i++) {
        if (src[i] === '\\') { t += src[++i]; continue; }
        if (c === '`' && src[i] === '$' && src[i + 1] === '{') {
          let tiefe = 0;
          for (; i < src.length; i++) { if (src[i] === '{') tiefe++; else if (src[i] === '}' && --tiefe === 0) break; }
          t += '{*}';
          continue;
        }
        t += src[i];
      }
      i++;
      aus.push(t);
      vorher = 'x';
      continue;
    }
    if (c === '/' && regexDa()) {
      let klasse = false;
      for (i++; i < src.length; i++) {
        if (src[i] === '\\') { i++; continue; }
        if (src[i] === '[') klasse = true;
        else if (src[i] === ']') klasse = false;
        else if (src[i] === '/' && !klasse) break;
      }
      i++;
      vorher = 'x';
      continue;
    }
    if (/\s/.test(c)) { i++; continue; }
    if (/[\w$]/.test(c)) { let w = ''; while (i < src.length && /[\w$]/.test(src[i])) w += src[i++]; vorher = w; continue; }
    vorher = c;
    i++;
  }
  return aus;
}

test('every message written in the check\'s source has its English entry, so a new rule cannot ship untranslated', () => {
  const quelle = readFileSync(new URL('../../src/core/pruefe.js', import.meta.url), 'utf8');
  // In the check, every text with a blank is a message for the user; codes and keys have none.
  const meldungen = literale(quelle).filter((t) => /\s/.test(t.trim()));
  assert.ok(meldungen.includes('Position {*}: Preis fehlt.'), 'template literals are collected in their pattern form');
  assert.ok(meldungen.some((t) => t.startsWith('Reine PDF an ein inländisches Unternehmen')), 'both branches of a choice are collected');
  const schluessel = new Set(Object.keys(EN).map(norm));
  const ohne = meldungen.filter((t) => !schluessel.has(norm(t)));
  assert.deepEqual(ohne, [], 'messages without an English entry');
  // The tokenizer itself: a regular expression with quotes and a comment with one are no texts.
  assert.deepEqual(literale("const r = /'a b'/g; // 'c d'\nx.push(`E ${n + 1}: ${'f'} g.`, 'h i');"), ['E {*}: {*} g.', 'h i']);
});

// ---------------------------------------------------------------- recognition and recomputation

const OEFFNER = { docx: ENG.oeffne, odt: ENG.oeffneOdt, xlsx: ENG.oeffneXlsx, ods: ENG.oeffneOds };
const eintrag = (id) => [...KORPUS, ...KORPUS_ERKENNUNG].find((e) => e.id === id);

async function erkennung(id) {
  const e = eintrag(id);
  return ENG.erkenne(await OEFFNER[e.format](await G.erzeuge(e.desc, e.format)), {}, null);
}

async function rechneNach(id, aendern, typ = 'inland') {
  const erk = await erkennung(id);
  aendern(erk.f, erk);
  const inv = ENG.zuRechnung(erk);
  inv.kunde = ENG.zerlegeAdresse(erk.f.adresse);
  return { meldungen: ENG.nachrechnen(inv, erk, typ), erk };
}

const cent = (v) => ER.sum2([v, 0.01]);

test('recomputation of corpus invoices with a cent off: each difference in English with both figures as printed', async () => {
  const faelle = [
    ['d01-freiberufler-stunden', (f) => { f.pos[1].netto = cent(f.pos[1].netto); }],
    ['d01-freiberufler-stunden', (f) => { f.ust[0].b.v = cent(f.ust[0].b.v); }],
    ['d02-handwerker-material-lohn', (f) => { f.brutto.b.v = cent(f.brutto.b.v); }],
    ['e02-bau-schlussrechnung', (f) => { f.rest.b.v = cent(f.rest.b.v); }],
    ['e02-bau-schlussrechnung', (f) => { f.brutto.b.v = f.rest.b.v; }],
    ['d01-freiberufler-stunden', (f) => { f.ust = []; }],
    ['e09-hotel-zwei-saetze', (f) => { f.ust[0].b.v = cent(f.ust[0].b.v); }],
    ['d05-rabatt-spalte', (f) => { const p = f.pos.find((x) => x.rabattTxt); p.netto = cent(p.netto); }],
    ['d05-rabatt-spalte', (f) => { const p = f.pos.find((x) => x.rabattTxt); p.netto = ER.mulRound2(ER.parseDec(p.menge), ER.parseDec(p.preis)); }],
  ];
  const gesehen = [];
  for (const [id, aendern] of faelle) {
    const { meldungen, erk } = await rechneNach(id, aendern);
    assert.ok(meldungen.length, id + ': the change is noticed');
    // The labels come from the document: they pass through as the document wrote them.
    const f = erk.f;
    const labels = [...(f.ust ?? []), ...(f.zuab ?? []), f.rest, f.nettoNach].map((s) => s?.label).filter(Boolean);
    for (const de of meldungen) {
      const werte = [...zahlen(de), ...labels.filter((l) => de.startsWith(l + ':'))];
      gesehen.push(pruefeEnglisch(de, werte));
    }
  }
  assert.ok(gesehen.some((t) => /^Line item 2: .* = .*, the document says .*\.$/.test(t)), gesehen.join('\n'));
  assert.ok(gesehen.some((t) => /^Total amount: computed .*\. For final invoices: first show the full invoice amount/.test(t)), gesehen.join('\n'));
  assert.ok(gesehen.some((t) => / − discount /.test(t)), 'a line discount is named in English: ' + gesehen.join('\n'));
});

test('recognition of documents that are no invoice or lack its header: every refusal in English', async () => {
  const brief = { inhalt: ['Sehr geehrte Damen und Herren,', 'anbei die Unterlagen.'] };
  const ohneKopf = { inhalt: ['Angebot', { tabelle: [['Menge', 'Bezeichnung', 'Preis', 'Betrag'], ['2', 'Beratung', '100,00', '200,00']] }, 'Summe 200,00'] };
  const meldungen = [];
  for (const desc of [brief, ohneKopf]) {
    const erk = ENG.erkenne(await ENG.oeffne(await G.erzeuge(desc, 'docx')), {}, null);
    assert.ok(erk.err.length, JSON.stringify(desc));
    meldungen.push(...erk.err, ...erk.warn);
  }
  assert.ok(meldungen.some((m) => m.startsWith('Rechnungsnummer nicht gefunden')), meldungen.join('\n'));
  for (const de of meldungen) pruefeEnglisch(de, []);
  assert.equal(tr(ENG.W_FAELLIG).startsWith('No due date found'), true);
  const lastschrift = ENG.E_LS_MANDAT('Der Betrag wird per SEPA-Lastschrift von Ihrem Konto eingezogen.');
  pruefeEnglisch(lastschrift, ['Der Betrag wird per SEPA-Lastschrift von Ihrem Konto eingezogen.']);
  assert.match(tr(lastschrift), /^The invoice announces a direct debit .* but names no mandate reference/);
  const widerspruch = ENG.E_BEZAHLT_OFFEN('Betrag dankend erhalten.', 'Bitte überweisen Sie bis 19.12.2026.');
  pruefeEnglisch(widerspruch, ['Betrag dankend erhalten.', 'Bitte überweisen Sie bis 19.12.2026.']);
});

test('refusals of a table whose header and numbers contradict, of a day the calendar lacks and of an ambiguous date are English', async () => {
  const desc = { inhalt: ['Rechnung Nr. 7', 'Datum: 31.02.2026', { tabelle: [['Tätigkeit', 'Std. gesamt', 'Stundensatz', 'Betrag'],
    ['Beratung', '3', '95,00', '285,00'], ['Workshop', '2,5', '120,00', '300,00'], ['Doku', '4', '80,00', '320,01']] }, 'Gesamtbetrag 905,01 €'] };
  const erk = ENG.erkenne(await ENG.oeffne(await G.erzeuge(desc, 'docx')), {}, null);
  const spalte = erk.err.find((m) => m.startsWith('Spalte „Std. gesamt“'));
  const datum = erk.err.find((m) => m.startsWith('Das Datum „31.02.2026“'));
  assert.ok(spalte && datum, erk.err.join('\n'));
  assert.match(pruefeEnglisch(spalte, ['Std. gesamt', '4']), /^Column “Std\. gesamt”: its heading names the line amount, its numbers point to the quantity/);
  assert.match(pruefeEnglisch(datum, ['31.02.2026', '02/2026', '28']), /^The date “31\.02\.2026” does not exist/);
  const zwei = ENG.erkenne(await ENG.oeffne(await G.erzeuge({ inhalt: ['Rechnung Nr. 7', 'Datum: 03/04/2026', desc.inhalt[2], 'Gesamtbetrag 905,00 €'] }, 'docx')), {}, null);
  const z = zwei.err.find((m) => m.startsWith('Das Datum „03/04/2026“'));
  assert.match(pruefeEnglisch(z, ['03/04/2026', '3.4.2026', '4.3.2026']), /^The date “03\/04\/2026” is ambiguous/);
});

// ---------------------------------------------------------------- damaged files

test('damaged and wrong files: the reading errors come out in English with the member and sheet names unchanged', async () => {
  const docx = await G.erzeuge({ inhalt: ['Rechnung'] }, 'docx');
  const bombe = G.packeRoh([{ name: 'word/document.xml', roh: await G.nullenBombe(2), groesse: 1000 }]);
  const fehler = async (f) => { try { await f(); } catch (e) { return e.message; } assert.fail('no error'); };
  const faelle = [
    [() => ER.unzip(new Uint8Array(200).fill(7)), []],
    [() => ER.unzip(docx.subarray(0, docx.length - 30)), []],
    [() => ER.unzip(bombe, { maxEintrag: 1024 * 1024 }), ['word/document.xml']],
    [async () => ENG.oeffne(await G.packe([{ name: 'a.txt', text: 'x y' }])), []],
    [async () => ENG.oeffneXlsx(await G.packe([{ name: 'a.txt', text: 'x y' }])), []],
    [async () => ENG.oeffneOdt(await G.packe([{ name: 'mimetype', text: 'application/vnd.oasis.opendocument.text', store: true }])), []],
    [async () => ENG.oeffne(await G.packe([{ name: 'word/document.xml', text: '<w:document><w:body>' }])), ['word/document.xml']],
    [() => ER.pdfInfo(ER.bytes('kein PDF, nur Text')), []],
    [() => ER.pdfInfo(ER.bytes('%PDF-1.7\n1 0 obj\n<< /Type /Catalog >>\nendobj\n')), []],
  ];
  for (const [f, namen] of faelle) {
    const de = await fehler(f);
    pruefeEnglisch(de, [...zahlen(de), ...namen]);
  }
});

test('the workflow reports a damaged document in English, as the card shows it', async () => {
  save('stamm', {});
  const datei = (name, b) => ({ name, arrayBuffer: async () => b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength) });
  const kaputt = (await G.erzeuge({ inhalt: ['Rechnung'] }, 'docx')).subarray(0, 400);
  for (const [name, bytes] of [['Rechnung 7.docx', kaputt], ['Liste.xlsx', await G.packe([{ name: 'x.xml', text: '<a/>' }])]]) {
    const { err } = await verarbeite({ id: 'awb1', docx: datei(name, bytes), pdf: null }, { still: true });
    assert.ok(err.length, name);
    for (const de of err) pruefeEnglisch('✕ ' + de);
  }
});

// ---------------------------------------------------------------- host answers

test('the host\'s refusals that reach the page, also wrapped by the page, are English', () => {
  const faelle = [
    ['„Rechnung 7.pdf“ gibt es im OUTPUT-Ordner schon. Es wird nichts überschrieben.', ['Rechnung 7.pdf']],
    ['PDF über LibreOffice: LibreOffice hat keine Datei erzeugt (Zeitüberschreitung) ', ['LibreOffice']],
    ['PDF über Word: Word konnte die Rechnung nicht öffnen: Fehlercode 0x800A1066', ['Word', '0x800A1066']],
    ['PDF über Excel: Office kennt ExportAsFixedFormat nicht (0x80020006)', ['Excel', 'ExportAsFixedFormat', '0x80020006']],
    ['Schreiben fehlgeschlagen: /srv/OUTPUT/R.pdf: unvollständig geschrieben', ['/srv/OUTPUT/R.pdf']],
    ['Der gewählte OUTPUT-Ordner „N:\\Rechnungen\\OUTPUT“ ist nicht erreichbar. Ist das Netzlaufwerk verbunden? Unter Einstellungen kannst du einen anderen Ordner wählen oder auf den Standard zurücksetzen.',
      ['OUTPUT', 'N:\\Rechnungen\\OUTPUT']],
    ['„D:\\Akten“ ist nicht erreichbar oder nicht beschreibbar. Bei Netzlaufwerken: Ist das Laufwerk verbunden und hast du Schreibrechte?', ['D:\\Akten']],
    ['Office ist noch mit einer anderen Rechnung beschäftigt. Bitte gleich noch einmal versuchen.', []],
    ['Das Original konnte nicht verschoben werden (ist es noch in Word oder Excel geöffnet?). Es bleibt in INPUT. EACCES', ['EACCES']],
    ['INPUT und OUTPUT müssen zwei getrennte Ordner sein und dürfen nicht ineinander liegen.', []],
    ['Lesekopie: Auf diesem Rechner ist kein passendes Office installiert (Microsoft Office, LibreOffice oder OpenOffice). Bitte die PDF/A selbst speichern und mit gleichem Namen dazulegen.', []],
  ];
  for (const [de, werte] of faelle) pruefeEnglisch(de, werte);
  assert.equal(tr('– gespeichert in OUTPUT'), '– saved in OUTPUT');
});

// ---------------------------------------------------------------- card texts and reports

// Text nodes of an HTML page outside the parts marked data-notr, as the page's observer sees them.
function sichtbareTexte(html) {
  const ganz = html.startsWith('<!DOCTYPE') ? html : '<html><body>' + html + '</body></html>';
  const doc = new DOMParser().parseFromString(ganz, 'text/html');
  const aus = [];
  const besuche = (n) => {
    for (let c = n.firstChild; c; c = c.nextSibling) {
      if (c.nodeType === 3 && c.nodeValue.trim()) aus.push(c.nodeValue);
      else if (c.nodeType === 1 && !c.hasAttribute('data-notr') && !['style', 'script'].includes(c.localName)) {
        for (const a of ['title', 'alt', 'placeholder', 'aria-label']) if (c.getAttribute(a)) aus.push(c.getAttribute(a));
        besuche(c);
      }
    }
  };
  besuche(doc);
  return aus;
}

/** Every visible text of a page that is still German after translation, with its English form. */
function deutscheReste(html, inhalt) {
  const reste = [];
  for (const t of sichtbareTexte(html)) {
    const en = tr(t);
    const rest = deutschRest(en, [...inhalt, ...zahlen(t)]);
    if (rest) reste.push(`${rest}: ${en.trim()}  ←  ${t.trim()}`);
  }
  return reste;
}

test('the summary, the invoice report and the run report have no German text left in English', async () => {
  const { sonderPunkte, pruefbericht, posTabelle } = await import('../../src/ui/bericht.js');
  const { rechnungsberichtHtml, laufberichtHtml, fertigInhalt, xrNotizHtml } = await import('../../src/ui/bericht-seite.js');
  const { xrFehltText } = await import('../../src/ui/ablauf-ergebnis.js');
  const s = verkaeufer();
  // Document contents the page shows unchanged (names, the document's own words), and the
  // folder names, which are German on every system.
  const inhalt = [s.firma, s.strasse, s.ort, 'Kunde AG', 'München', 'Versand', 'Reisekosten', 'Beratung', 'Rechnung 7.docx', 'Rechnung 7.pdf',
    'Rechnung 7.xml', 'Kaputt.docx', 'Rechnung 7 - Prüfbericht.html', 'Steuerfrei nach § 4 Nr. 14 UStG', 'Originale', 'Prüfberichte'];
  const mit = (mehr) => {
    const inv = rechnung({
      positionen: [
        position({ menge: '2', preis: '950', nettoDoc: 1710, rabatt: { prozent: 10, betrag: 190, basis: 1900, txt: '10 %', passt: true } }),
        position({ menge: '1', einheit: 'Pausch.', bezeichnung: 'Reisekosten', preis: '180', nettoDoc: 180 }),
      ],
      zuab: [{ zuschlag: true, prozent: null, betrag: 12.5, grund: 'Versand', label: 'zzgl. Versand', rate: 19, basis: 1890 }],
      skonto: [{ tage: 10, prozent: 2 }],
      ...mehr,
    });
    return { inv, c: ER.berechne(inv) };
  };
  const faelle = [
    mit({}),
    mit({ steuerfall: 'kleinunternehmer', positionen: [position({ ust: 0 })], zuab: [] }),
    mit({ steuerfall: 'steuerfrei', befreiungsgrund: 'Steuerfrei nach § 4 Nr. 14 UStG', positionen: [position({ ust: 0 })], zuab: [] }),
    mit({ steuerfall: 'igl', empfaengerTyp: 'eu', kunde: kunde({ land: 'AT', ustid: 'ATU12345678' }), positionen: [position({ ust: 0 })], zuab: [] }),
    mit({ empfaengerTyp: 'eu', kunde: kunde({ land: 'FR', ustid: 'FR12345678901' }), positionen: [position({ ust: 0 })], zuab: [] }),
    mit({ typ: '875', vorausbezahlt: 500, vorausText: 'Abschlag 1 500,00 EUR.', zuab: [{ zuschlag: false, prozent: 3, betrag: 56.7, grund: 'Rabatt', label: 'Rabatt 3 %', rate: 19, basis: 1890 }] }),
    mit({ format: 'xrechnung', empfaengerTyp: 'behoerde', kunde: kunde({ leitwegId: '04011000-1234512345-35' }) }),
  ];
  // The gaps for the additional XRechnung as the check really names them.
  const xrFehlt = xrFehltText(ER.pruefe({ ...faelle[0].inv, format: 'xrechnung', kunde: kunde({ email: '' }) }, verkaeufer({ kontakt: '', tel: '', email: '' })).err);
  assert.ok(xrFehlt.length >= 3, xrFehlt.join(' | '));
  const berichte = [
    { pdfa: '3B', dateien: [{ name: 'Rechnung 7.pdf', txt: 'ZUGFeRD-PDF mit XML' }, { name: 'Rechnung 7.xml', txt: 'XRechnung, zusätzlich' }], xrZusatz: { ref: 'PO-77', art: 'Bestellnummer' } },
    { pdfa: '3B', dateien: [{ name: 'Rechnung 7.pdf', txt: 'ZUGFeRD-PDF mit XML' }], xrFehlt: xrFehlt.map((x) => tr(x)) },
  ];
  const jobs = [
    { docx: { name: 'Rechnung 7.docx' }, stamm: s, pdfAuto: true, motorName: 'LibreOffice', ersteller: 'lo' },
    { docx: { name: 'Rechnung 7.docx' }, stamm: verkaeufer({ ustid: '' }), pdf: { name: 'Rechnung 7.pdf' } },
    { docx: { name: 'Rechnung 7.docx' }, stamm: s, pdfAuto: true, motorName: 'LibreOffice', ersteller: 'ms',
      layoutHinweis: 'Die Rechnung wurde mit Microsoft Office erstellt, die PDF hat aber LibreOffice erzeugt, weil Microsoft Office auf diesem Rechner nicht installiert ist. Layout bitte prüfen (Schriften, Zeilenumbrüche, Seitenumbruch).' },
  ];
  const reste = [];
  faelle.forEach(({ inv, c }, i) => {
    const a = { ...jobs[i % jobs.length], inv };
    const b = berichte[i % berichte.length];
    assert.ok(sonderPunkte(inv, c).length || i === 0 || i === 4 || i === 6, 'special points are part of the case ' + i);
    reste.push(...deutscheReste(pruefbericht(a, inv, c, b) + posTabelle(inv), inhalt));
    const eintrag = {
      ok: true, e: { f: { name: 'Rechnung 7.docx' } }, a, erg: { c, bericht: b },
      warn: ['Keine IBAN in der Rechnung gefunden. Ins XML kommt die IBAN aus deinen Firmendaten.'],
      verschoben: ['Rechnung 7.docx'], berichtDatei: 'Rechnung 7 - Prüfbericht.html',
    };
    reste.push(...deutscheReste(rechnungsberichtHtml(eintrag), inhalt), ...deutscheReste(fertigInhalt(eintrag), inhalt));
    const weg = { ok: false, e: { f: { name: 'Kaputt.docx' } }, a: {}, grund: ['Rechnungsnummer nicht gefunden. Erwartet z. B. „Rechnung Nr.: …“ oder „Rechnungsnummer …“.'] };
    const start = new Date(2026, 11, 12, 10, 58, 30);
    reste.push(...deutscheReste(laufberichtHtml({ start, ende: start, eintraege: i % 2 ? [eintrag, weg, { ...weg, uebersprungen: true }] : [eintrag] }), inhalt));
  });
  reste.push(...deutscheReste(xrNotizHtml(), inhalt));
  assert.deepEqual([...new Set(reste)], []);
});

test('the pieces of the card around its marked-up values, and the notes on stored files', () => {
  const faelle = [
    ['Die PDF ist da. Jetzt noch die passende', 'The PDF is here. Now add the matching'],
    ['+ PDF aus LibreOffice · Vorlage „', '+ PDF from LibreOffice · template “'],
    [' · Empfänger automatisch übernommen', ' · recipient taken over automatically'],
    ['⏳ Excel erstellt im Hintergrund die PDF … (das dauert einige Sekunden)', '⏳ Excel is making the PDF in the background … (this takes a few seconds)'],
    ['aus Word (als PDF/A gespeichert). Einfach oben dazuziehen.', 'from Word (saved as PDF/A). Just add it above.'],
    ['MwSt. 19 % (Reverse-Charge)', 'VAT 19 % (reverse charge)'],
    ['· MwSt. 0 % (Kleinunternehmer, § 19 UStG) 0,00 €', '· VAT 0 % (small business, § 19 UStG) €0.00'],
    ['– gespeichert in „Rechnungen 2026“', '– saved in “Rechnungen 2026”'],
    ['– nicht gespeichert (Datei existiert bereits)', '– not saved (the file already exists)'],
    ['– Speichern im Ordner fehlgeschlagen (NotAllowedError). Die Datei wurde stattdessen heruntergeladen.',
      '– Saving in the folder failed (NotAllowedError). The file was downloaded instead.'],
    ['– „R.pdf“ gibt es im OUTPUT-Ordner schon. Es wird nichts überschrieben.', '– “R.pdf” already exists in the OUTPUT folder. Nothing is overwritten.'],
    ['Im Ordner „Belege“ gibt es „R 7.pdf“ schon.\n\nÜberschreiben? Eine bereits versendete Rechnung darf nicht ersetzt werden (GoBD).',
      'The folder “Belege” already contains “R 7.pdf”. Overwrite it? An invoice already sent must not be replaced (GoBD).'],
    ['Ignoriert (nur .docx .doc .odt .rtf .xlsx .xls .ods und PDF): a.zip, b.txt', 'Ignored (only .docx .doc .odt .rtf .xlsx .xls .ods and PDF): a.zip, b.txt'],
  ];
  for (const [de, en] of faelle) assert.equal(trText(de), en, de);
});

// ---------------------------------------------------------------- the dictionary as a whole

test('every entry wins for its own text: exact keys as written, each pattern over sample values, every part used once', () => {
  const fehler = [];
  for (const [de, en] of Object.entries(EN)) {
    const teile = de.split('{*}').length - 1;
    if (!teile) {
      // Compared without the margins: a few texts carry a leading blank for joining with `T`.
      if (norm(tr(de)) !== norm(en)) fehler.push(`${de} → ${tr(de)} (expected ${en})`);
      continue;
    }
    const genutzt = [...en.matchAll(/\{(\d+)\}/g)].map((m) => Number(m[1])).sort((a, b) => a - b);
    if (genutzt.join() !== [...Array(teile).keys()].join()) fehler.push(`${de}: parts ${genutzt} in “${en}”`);
    let i = 0;
    const probe = de.replace(/\{\*\}/g, () => 'W' + (++i) + 'q');
    const erwartet = en.replace(/\{(\d+)\}/g, (_, n) => 'W' + (Number(n) + 1) + 'q');
    if (norm(tr(probe)) !== norm(erwartet)) fehler.push(`${probe} → ${tr(probe)} (expected ${erwartet})`);
  }
  assert.deepEqual(fehler, []);
});
