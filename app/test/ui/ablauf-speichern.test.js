import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { speichere, ablageHtml, buchEintrag, NOTIZEN } from '../../src/ui/ablauf-speichern.js';
import { PRG } from '../../src/ui/programm.js';
import { load, save } from '../../src/ui/speicher.js';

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
