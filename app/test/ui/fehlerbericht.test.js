import '../eng/umgebung.js';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fbMail, fbMailto, fbHtml, fbSenden, fbKnopf, fbPanel, FB } from '../../src/ui/fehlerbericht.js';
import { feedbackMail } from '../../src/ui/feedback.js';
import { PRG } from '../../src/ui/programm.js';
import { rechnung, position } from '../core/beispiele.js';

const text = (html) => html.replace(/<[^>]+>/g, '').replace(/&amp;/g, '&').replace(/&quot;/g, '"');
const JETZT = new Date(2026, 11, 12, 10, 58, 30);

const quelle = (mehr = {}) => ({
  name: 'Rechnung 7.docx', groesse: 20480, datei: async () => new Uint8Array([80, 75, 3, 4, 1, 2, 3]).buffer,
  err: ['Nettobetrag: gedruckt 100,00 €, berechnet 100,01 €'], warn: [],
  a: { inv: rechnung({ positionen: [position()] }), ersteller: 'ms', motorName: 'LibreOffice', excel: false }, ...mehr,
});

test('the report mail lists file, time, errors, warnings and note, and says what goes along', () => {
  const ohne = fbMail(quelle(), false, '', JETZT);
  assert.equal(ohne.betreff, 'Fehlerbericht Tarvelo 2.0.3: Rechnung 7.docx');
  assert.deepEqual(ohne.text.split('\n'), [
    'Hallo VANDREL-Team,', '', 'beim Umwandeln einer Rechnung ist ein Fehler aufgetreten.', '',
    'Datei: Rechnung 7.docx', 'Zeitpunkt: 12.12.2026, 10:58:30', 'Programm: Tarvelo 2.0.3', '', 'Fehler:',
    '- Nettobetrag: gedruckt 100,00 €, berechnet 100,01 €', '',
    'Anhang: Fehlerbericht.html (ohne Rechnungsdatei).', '', 'Dieser Entwurf wurde vom Tarvelo erstellt. Bitte vor dem Senden prüfen.',
  ]);
  const mit = fbMail(quelle({ err: [], warn: ['Rundung prüfen'] }), true, 'Beim Ziehen passiert', JETZT).text;
  assert.match(mit, /\nFehler:\n-\n\nHinweise:\n- Rundung prüfen\n\nNotiz: Beim Ziehen passiert\n\nAnhang: Fehlerbericht\.html und die Rechnungsdatei\.\n/);
});

test('without the tick the report page holds no invoice data beyond the messages; with it the recognised data and sums', () => {
  const ohne = text(fbHtml(quelle(), false, '', JETZT));
  assert.ok(ohne.includes('✕ Nettobetrag: gedruckt 100,00 €, berechnet 100,01 €'));
  assert.ok(ohne.includes('Größe20 KB'), ohne);
  assert.ok(ohne.includes('Erstellt mitMicrosoft Office') && ohne.includes('PDF erzeugt mitLibreOffice') && ohne.includes('FormatText'));
  assert.ok(!ohne.includes('Erkannte Rechnungsdaten'));
  assert.ok(ohne.includes('Fehlerbericht.html (ohne Rechnungsdatei)'));
  const mit = text(fbHtml(quelle(), true, 'Notiz eins', JETZT));
  assert.ok(mit.includes('Erkannte Rechnungsdaten'));
  assert.ok(mit.includes('Notiz: Notiz eins'));
  assert.match(mit, /Netto [\d.,]+ € · USt [\d.,]+ € · Gesamt [\d.,]+ € \(berechnet\)/);
  assert.ok(mit.includes('Fehlerbericht.html und die Rechnungsdatei Rechnung 7.docx'));
});

// A panel box as the click handler finds it: the tick, the note, the buttons and the result area.
function box(haken, notiz = '') {
  const knopf = { disabled: false };
  const res = { innerHTML: '' };
  const teile = { '[data-fbgo]': knopf, '[data-fbres]': res, '[data-fbhaken]': { checked: haken }, '[data-fbnotiz]': { value: notiz } };
  return { knopf, res, querySelector: (s) => teile[s] ?? null };
}

test('program mode: one attachment without the tick, two with it, the second the invoice file byte for byte', async (t) => {
  const gesendet = [];
  t.mock.method(globalThis, 'fetch', async (pfad, opt) => {
    gesendet.push({ pfad, body: JSON.parse(opt.body) });
    return new Response(JSON.stringify({ weg: 'mailto', an: 'x', ordner: '/tmp/OUTPUT/Fehlerberichte/2026' }), { status: 200 });
  });
  PRG.da = true;
  try {
    fbKnopf('k1', quelle());
    const b1 = box(false);
    await fbSenden('k1', b1);
    const b2 = box(true, '  n  ');
    await fbSenden('k1', b2);
    assert.equal(gesendet[0].pfad, 'api/fehlerbericht');
    assert.deepEqual(gesendet[0].body.anhaenge.map((x) => x.name), ['Fehlerbericht.html']);
    assert.deepEqual(gesendet[1].body.anhaenge.map((x) => x.name), ['Fehlerbericht.html', 'Rechnung 7.docx']);
    assert.deepEqual([...Buffer.from(gesendet[1].body.anhaenge[1].b64, 'base64')], [80, 75, 3, 4, 1, 2, 3]);
    assert.ok(gesendet[1].body.text.includes('\nNotiz: n\n'));
    assert.ok(b2.res.innerHTML.includes('Die Anhänge liegen im geöffneten Ordner (/tmp/OUTPUT/Fehlerberichte/2026)'));
    assert.equal(b2.knopf.disabled, true, 'after a success the button stays disabled');
  } finally {
    PRG.da = false;
  }
});

test('a host refusal and an unreadable invoice file are shown and enable the button again', async (t) => {
  t.mock.method(globalThis, 'fetch', async () => new Response(JSON.stringify({ fehler: 'Ungültiger Anhang: a/b' }), { status: 400 }));
  PRG.da = true;
  try {
    fbKnopf('k2', quelle());
    const b = box(false);
    await fbSenden('k2', b);
    assert.ok(b.res.innerHTML.includes('✕ Ungültiger Anhang: a/b'));
    assert.equal(b.knopf.disabled, false);
    fbKnopf('k3', quelle({ datei: async () => { throw new Error('Die Datei ist nicht mehr lesbar.'); } }));
    const b3 = box(true);
    await fbSenden('k3', b3);
    assert.ok(b3.res.innerHTML.includes('✕ Die Datei ist nicht mehr lesbar.'));
  } finally {
    PRG.da = false;
  }
});

test('browser edition: the mail body is cut to 1,500 characters before the request to attach the saved files', () => {
  const { betreff, text } = fbMail(quelle({ err: ['x'.repeat(3000)] }), false, '', JETZT);
  const adresse = fbMailto(betreff, text);
  assert.ok(adresse.startsWith('mailto:tarvelo@vandrel.de?subject=Fehlerbericht%20Tarvelo%202.0.3%3A%20Rechnung%207.docx&body='));
  const body = decodeURIComponent(adresse.split('&body=')[1]);
  assert.equal(body, text.slice(0, 1500) + '\n\nBitte die gespeicherten Dateien anhängen.');
  assert.ok(text.length > 1500);
});

test('the panel names the file, leaves the tick off and carries the key on every control', () => {
  FB.set('s:a"b.xlsx', quelle({ name: 'a"b.xlsx' }));
  const h = fbPanel('s:a"b.xlsx');
  assert.ok(h.includes('Rechnungsdatei „a&quot;b.xlsx“ anhängen.'));
  assert.ok(!/checked/.test(h));
  for (const a of ['data-fbhaken', 'data-fbnotiz', 'data-fbgo', 'data-fbweg', 'data-fbres']) assert.ok(h.includes(a + '="s:a&quot;b.xlsx"'), a);
});

test('feedback: kind, a two-line short line as one line, technical details only when ticked', () => {
  const m = feedbackMail({ art: 'Frage', kurz: 'Zeile eins\nZeile zwei', text: '  Wie geht das?  ', technik: false });
  assert.equal(m.betreff, 'Feedback Tarvelo 2.0.3: Frage oder Problem – Zeile eins Zeile zwei');
  assert.equal(m.text, 'Hallo VANDREL-Team,\n\nWie geht das?\n');
  const t = feedbackMail({ art: 'unbekannt', kurz: '', text: 'Danke', technik: true });
  assert.equal(t.betreff, 'Feedback Tarvelo 2.0.3: Idee oder Wunsch');
  assert.match(t.text, /\n-- Technische Angaben --\nProgramm: Tarvelo 2\.0\.3 \(HTML im Browser\)\nSprache: Deutsch\nOffice auf dem Rechner: –\n$/);
});

test('in English the report mail and the panel texts come out English line by line', async () => {
  const { uebersetzer } = await import('../../src/i18n/uebersetzen.js');
  const { EN } = await import('../../src/i18n/woerterbuch.js');
  const { trText } = uebersetzer(EN, true);
  const m = fbMail(quelle({ warn: ['Rundung prüfen'] }), true, 'x', JETZT);
  const en = m.text.split('\n').map((z) => (z ? trText(z) : z));
  assert.deepEqual(en.slice(0, 9), ['Hello VANDREL team,', '', 'an error occurred while converting an invoice.', '',
    // dates in the interface language's notation
    'File: Rechnung 7.docx', 'Time: Dec 12, 2026, 10:58:30', 'Program: Tarvelo 2.0.3', '', 'Errors:']);
  assert.ok(en.includes('Attachment: Fehlerbericht.html and the invoice file.'));
  assert.ok(en.includes('This draft was made by Tarvelo. Please check it before sending.'));
  assert.equal(trText(m.betreff), 'Error report Tarvelo 2.0.3: Rechnung 7.docx');
  assert.equal(trText('✓ Dein Mailprogramm wurde mit einer E-Mail an a@b.de geöffnet. Die Anhänge liegen im geöffneten Ordner (/x/y); bitte in die E-Mail ziehen, prüfen und selbst senden.'),
    '✓ Your mail program was opened with an e-mail to a@b.de. The attachments are in the opened folder (/x/y); please drag them into the e-mail, check it and send it yourself.');
});
