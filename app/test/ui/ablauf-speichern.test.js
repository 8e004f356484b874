import '../eng/umgebung.js';
import { test, before, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { speichere, ablageHtml, buchEintrag, erzeugeE, NOTIZEN } from '../../src/ui/ablauf-speichern.js';
import { PRG } from '../../src/ui/programm.js';
import { load, save } from '../../src/ui/speicher.js';
import { verkaeufer, rechnung, kunde } from '../core/beispiele.js';
import { fixturePdfs } from '../../../tools/fixture-pdfs.mjs';

let PDFA;
before(async () => { PDFA = new Uint8Array(readFileSync((await fixturePdfs()).pdfA2b)); });

const echtesFetch = globalThis.fetch;
afterEach(() => { globalThis.fetch = echtesFetch; PRG.da = false; NOTIZEN.length = 0; });

test('in program mode each file goes to the host: Word documents to INPUT, results to OUTPUT; the host\'s refusal becomes the note', async () => {
  PRG.da = true;
  const anfragen = [];
  globalThis.fetch = async (pfad, opt) => {
    anfragen.push({ pfad, methode: opt.method, laenge: opt.body.length });
    if (pfad.includes('R%C3%BCck.pdf')) {
      return new Response(JSON.stringify({ fehler: '„Rück.pdf“ gibt es im OUTPUT-Ordner schon. Es wird nichts überschrieben.' }), { status: 409 });
    }
    return new Response('{"pfad":"x"}', { status: 200 });
  };
  assert.equal(await speichere('Neu & Co.docx', new Uint8Array(3), 'application/octet-stream'), true);
  assert.equal(await speichere('a.pdf', new Uint8Array(5), 'application/pdf'), true);
  assert.equal(await speichere('Rück.pdf', new Uint8Array(1), 'application/pdf'), false);
  assert.deepEqual(anfragen, [
    { pfad: 'api/ausgang?name=Neu%20%26%20Co.docx&ziel=eingang', methode: 'POST', laenge: 3 },
    { pfad: 'api/ausgang?name=a.pdf', methode: 'POST', laenge: 5 },
    { pfad: 'api/ausgang?name=R%C3%BCck.pdf', methode: 'POST', laenge: 1 },
  ]);
  const html = ablageHtml();
  assert.equal(html, '<div class="msg ok">✓ <b data-notr>Neu &amp; Co.docx</b> – gespeichert in INPUT</div>'
    + '<div class="msg ok">✓ <b data-notr>a.pdf</b> – gespeichert in OUTPUT</div>'
    + '<div class="msg warn">! <b data-notr>Rück.pdf</b> – „Rück.pdf“ gibt es im OUTPUT-Ordner schon. Es wird nichts überschrieben.</div>');
  assert.equal(ablageHtml(), '', 'the notes are cleared once shown');
});

test('the book keeps one entry per invoice number, newest first', () => {
  save('buch', [{ nr: 'A-1', status: 'alt' }, { nr: 'A-2', status: 'ZUGFeRD-PDF fertig' }]);
  const inv = { nr: 'A-1', typ: '380', datum: '2026-12-05', format: 'zugferd', kunde: { name: 'Kunde AG' } };
  const e = buchEintrag(inv, { brutto: 119 }, 'ZUGFeRD-PDF fertig', '<xml/>');
  const b = load('buch', []);
  assert.deepEqual(b.map((x) => [x.nr, x.status]), [['A-1', 'ZUGFeRD-PDF fertig'], ['A-2', 'ZUGFeRD-PDF fertig']]);
  assert.deepEqual({ ...e, erstellt: undefined }, {
    nr: 'A-1', typ: '380', datum: '2026-12-05', kunde: 'Kunde AG', brutto: 119, format: 'zugferd', status: 'ZUGFeRD-PDF fertig', xml: '<xml/>', erstellt: undefined,
  });
  assert.ok(Math.abs(Date.parse(e.erstellt) - Date.now()) < 5000);
});

// The card as far as the button needs it: the button, the result area, the row it stands in.
function karte() {
  const k = { knopf: { disabled: false }, erg: { innerHTML: '' }, aktionWeg: false };
  k.el = { querySelector: (sel) => ({ '[data-erzeuge]': k.knopf, '.erg': k.erg, '.aktion': { remove() { k.aktionWeg = true; } } })[sel] ?? null };
  return k;
}

test('the card\'s button: all files stored, some, or none; only a complete result is recorded and closes the job', async () => {
  const XR_NOTIZ = 'Die XML-Datei daneben ist dieselbe Rechnung als XRechnung';
  // In program mode a single conversion files its check report too, as the batch does.
  const BERICHT = 'RE 7 - Prüfbericht.html&ziel=bericht';
  const faelle = [
    { fall: 'ZUGFeRD with the additional XRechnung', inv: { bestellnr: 'PO-77' }, abgelehnt: null,
      gespeichert: ['RE 7.pdf', 'RE 7.xml', BERICHT], ok: true, text: [XR_NOTIZ, 'data-xr-einst', 'XRechnung 3.0 zusätzlich gespeichert', 'Dateiname unverändert: '] },
    { fall: 'ZUGFeRD alone', inv: { bestellnr: 'PO-77', kunde: kunde({ email: '' }) }, abgelehnt: null,
      gespeichert: ['RE 7.pdf', BERICHT], ok: true, text: ['Diese ZUGFeRD-PDF versenden und unverändert archivieren.</div>', 'Keine zusätzliche XRechnung, es fehlt: E-Mail-Adresse des Empfängers'] },
    { fall: 'XRechnung for an authority', inv: { empfaengerTyp: 'behoerde', format: 'xrechnung', kunde: kunde({ leitwegId: '04011000-1234512345-06' }) }, abgelehnt: null,
      gespeichert: ['RE 7.xml', 'RE 7.pdf', BERICHT], ok: true, text: ['Das XML ist die Rechnung. Reiche es über das Portal des Auftraggebers ein.', 'XRechnung 3.0 mit Leitweg-ID 04011000-1234512345-06'] },
    { fall: 'the second file refused', inv: { bestellnr: 'PO-77' }, abgelehnt: 'RE%207.xml',
      gespeichert: ['RE 7.pdf'], ok: false, text: ['Nicht alle Dateien wurden gespeichert.'] },
    { fall: 'the first file refused', inv: { bestellnr: 'PO-77' }, abgelehnt: 'RE%207.pdf',
      gespeichert: [], ok: false, text: ['Nichts geändert.'] },
  ];
  for (const f of faelle) {
    save('buch', []);
    save('optionen', {});
    PRG.da = true;
    const gespeichert = [];
    globalThis.fetch = async (pfad) => {
      if (f.abgelehnt && pfad.includes(f.abgelehnt)) return new Response(JSON.stringify({ fehler: 'Gibt es schon.' }), { status: 409 });
      gespeichert.push(decodeURIComponent(pfad.replace(/^api\/ausgang\?name=/, '')));
      return new Response('{}', { status: 200 });
    };
    const k = karte();
    const a = { id: 'aerz01', docx: { name: 'RE 7.docx' }, inv: rechnung(f.inv), stamm: verkaeufer(), pdfU8: PDFA, zuPdfA: false, pdf: { name: 'RE 7.pdf' }, el: k.el };
    assert.equal(await erzeugeE(a), f.ok, f.fall);
    assert.deepEqual(gespeichert, f.gespeichert, f.fall);
    for (const t of f.text) assert.ok(k.erg.innerHTML.includes(t), f.fall + ': ' + t + '\n' + k.erg.innerHTML);
    if (f.ok) assert.ok(k.erg.innerHTML.includes('RE 7 - Prüfbericht.html</b> – gespeichert in OUTPUT\\Prüfberichte'), f.fall);
    // The closing note says how to send and keep the file; the summary does not say it again.
    assert.ok(!k.erg.innerHTML.includes('8 Jahre archivieren'), f.fall);
    const buch = load('buch', []);
    assert.deepEqual([buch.length, !!a.fertig, k.knopf.disabled, k.aktionWeg], f.ok ? [1, true, true, true] : [0, false, false, false], f.fall);
    if (!f.ok) assert.doesNotMatch(k.erg.innerHTML, /Zusammenfassung/, f.fall);
    else assert.equal(buch[0].xml, a.ergebnis.xml, f.fall);
  }
});
