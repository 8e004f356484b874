// Which letterhead line names the firm: taglines never, two names only by evidence.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import './umgebung.js';
import { istSpruch } from '../../src/eng/absender-name.js';
import { absenderAus } from '../../src/eng/absender.js';

test('a line that reads as a slogan or a sentence fragment, and one that reads as a name', () => {
  const spruch = ['Ihr Partner für Haus und Garten', 'Meisterbetrieb seit 1987', 'Qualität aus Meisterhand', 'Wir bauen für Sie!',
    'Heizung · Sanitär · Solar', 'Rund um Strom und Licht', 'Quality you can trust', 'Your partner in print', 'Since 1990 in Bremen',
    'Frische Backwaren täglich', 'Gegr. 1902'];
  const name = ['Gartenbau Lehmann', 'Hotel am See', 'Grünwerk Garten- und Landschaftsbau', 'Praxis für Ergotherapie',
    'Bank of Scotland', 'Elektro Krämer e.K.', 'Müller & Söhne GmbH', 'Dr. Anna Fischer', 'nordlicht', 'Meisterhafte Gartenpflege',
    'Weber IT-Beratung', 'Studio am Markt', 'Café Luna'];
  for (const z of spruch) assert.equal(istSpruch(z), true, z);
  for (const z of name) assert.equal(istSpruch(z), false, z);
});

const kopf = (...zeilen) => zeilen.map((text, i) => ({ i, cont: 'header', text }));
const fuss = (text, i) => ({ i, cont: 'footer', text });

test('right or refused: a tagline beside the name never becomes the seller, two names only by evidence', () => {
  const str = ['Am Anger 4', '04109 Leipzig'];
  const faelle = [
    // [case, items, expected firm, expected candidates]
    ['tagline under the name', kopf('Gartenbau Lehmann', 'Ihr Partner für Haus und Garten', ...str), 'Gartenbau Lehmann'],
    ['tagline above the name', kopf('Ihr Partner für Haus und Garten', 'Gartenbau Lehmann', ...str), 'Gartenbau Lehmann'],
    ['founding year under the name', kopf('Schreinerei Vogt', 'Meisterbetrieb seit 1987', ...str), 'Schreinerei Vogt'],
    ['list of trades under the name', kopf('Elektro Hahn', 'Strom · Licht · Sicherheit', ...str), 'Elektro Hahn'],
    ['legal form beats the nearer line', kopf('Lehmann Gärten GmbH', 'Meisterhafte Gartenpflege', ...str), 'Lehmann Gärten GmbH'],
    ['the owner line under the name', kopf('Meisterhafte Gartenpflege', 'Lehmann Gärten', 'Inh. Olaf Lehmann', ...str), 'Lehmann Gärten'],
    ['the mail domain', [...kopf('Lehmann Gärten', 'Meisterhafte Gartenpflege', ...str), fuss('post@lehmann-gaerten.de', 9)], 'Lehmann Gärten'],
    ['the web domain, with a sub-domain', [...kopf('Meisterhafte Gartenpflege', 'Lehmann Gärten', ...str), fuss('www.shop.lehmann-gaerten.de', 9)], 'Lehmann Gärten'],
    ['the account holder', [...kopf('Lehmann Gärten', 'Meisterhafte Gartenpflege', ...str), fuss('Kontoinhaber: Lehmann Gärten · IBAN DE02 1203 0000 0000 2020 51', 9)], 'Lehmann Gärten'],
    ['the name repeated in the footer', [...kopf('Meisterhafte Gartenpflege', 'Lehmann Gärten', ...str), fuss('Lehmann Gärten · Am Anger 4 · 04109 Leipzig', 9)], 'Lehmann Gärten'],
    // Refused: two lines that read as a name and nothing in the document chooses.
    ['nothing chooses', kopf('Lehmann Gärten', 'Meisterhafte Gartenpflege', ...str), undefined, ['Lehmann Gärten', 'Meisterhafte Gartenpflege']],
    ['a mail provider is no evidence', [...kopf('Lehmann Gärten', 'Meisterhafte Gartenpflege', ...str), fuss('lehmann@gmail.com', 9)], undefined,
      ['Lehmann Gärten', 'Meisterhafte Gartenpflege']],
    // Only a tagline above the street: no name at all, never the tagline.
    ['only a tagline', kopf('Ihr Partner für Haus und Garten', ...str), undefined, undefined],
    // A line with a small word ("aus", "kleinen") may be a fragment or a name: it competes, never wins alone.
    ['only a fragment', kopf('Qualität aus Meisterhand', ...str), undefined, undefined],
    ['a fragment beside the name, nothing choosing', kopf('Gartenbau Lehmann', 'Qualität aus Meisterhand', ...str), undefined,
      ['Gartenbau Lehmann', 'Qualität aus Meisterhand']],
    ['a name with a small adjective beside a capitalised tagline', kopf('Haus der kleinen Forscher', 'Bildung & Spiel', ...str), undefined,
      ['Haus der kleinen Forscher', 'Bildung & Spiel']],
    ['a fragment beside the name, the domain decides', [...kopf('Gartenbau Lehmann', 'Qualität aus Meisterhand', ...str), fuss('info@gartenbau-lehmann.de', 9)],
      'Gartenbau Lehmann'],
    ['a word of the name is a part of the domain', [...kopf('Kanzlei Ostermann', 'Steuerberatung mit Weitblick', ...str), fuss('kanzlei@ostermann-steuer.de', 9)],
      'Kanzlei Ostermann'],
  ];
  for (const [name, items, firma, kandidaten] of faelle) {
    const r = absenderAus(items, []);
    assert.deepEqual([r.firma, r.firmaKandidaten], [firma, kandidaten], name);
    if (firma || kandidaten) assert.deepEqual([r.strasse, r.plz], ['Am Anger 4', '04109'], name);
  }
});

test('a line beyond a gap names the firm only when no line next to the street can', () => {
  const zelle = (text, ri, ci = 0) => ({ i: ri * 10 + ci, cont: 'xls', ri, ci, text });
  const faelle = [
    // A firm with a legal form far above (a group's name, say) does not beat the name at the street.
    [['Berger Holding GmbH', '', 'Kunstschmiede Berger', 'Hofstraße 7', '93047 Regensburg'], 'Kunstschmiede Berger'],
    // Without a name at the street, the block's name above the gap is taken.
    [['Kunstschmiede Berger', '', 'Hofstraße 7', '93047 Regensburg'], 'Kunstschmiede Berger'],
    // A cell of another column beside the block is no line of it.
    [[['Rechnung', 'Kunstschmiede Berger'], 'Werkstatt Nord', 'Hofstraße 7', '93047 Regensburg'], 'Werkstatt Nord'],
  ];
  for (const [zeilen, firma] of faelle) {
    const items = zeilen.flatMap((z, ri) => (Array.isArray(z) ? z.map((t, ci) => zelle(t, ri, ci)) : [zelle(z, ri)]))
      .filter((it) => it.text);
    assert.equal(absenderAus(items, []).firma, firma, zeilen.flat().join(' / '));
  }
});

test('the refusals about the blocks read in English with the names kept', async () => {
  const { uebersetzer } = await import('../../src/i18n/uebersetzen.js');
  const { EN } = await import('../../src/i18n/woerterbuch.js');
  const { adresseAus } = await import('../../src/eng/erkenne-adresse.js');
  const { firmaUnklarText } = await import('../../src/eng/absender.js');
  const { trText } = uebersetzer(EN, true);
  const ohneName = adresseAus(['Rechnungsempfänger:', 'Am Kai 12', '20457 Hamburg', '', 'Tabelle'].map((text, i) => ({ i, cont: 'body', text })), 4, {}, null, 4).fehler;
  const faelle = [
    [firmaUnklarText(['Lehmann Gärten', 'Meisterhafte Gartenpflege']), ['“Lehmann Gärten”', '“Meisterhafte Gartenpflege”', 'Company name not clear']],
    [ohneName, ['“Am Kai 12”', "Recipient's address incomplete"]],
  ];
  for (const [de, teile] of faelle) {
    const en = trText(de);
    for (const t of teile) assert.ok(en.includes(t), en);
    assert.doesNotMatch(en.replace(/“[^”]*”/g, ''), /[äöüß]|(?<![\p{L}])(?:der|die|und|nicht|Bitte)(?![\p{L}])/u, en);
  }
});
