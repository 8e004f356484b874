// Which line of a letterhead names the firm. A letterhead often sets a tagline beside the
// name ("Ihr Partner für Haus und Garten", "Meisterbetrieb seit 1987"); a wrong seller
// name in an e-invoice is worse than none, so a line is taken only when it reads as a
// name, and between two such lines only by evidence from the document itself.
import { kompakt } from './modell.js';

const FORM = '(?:GmbH & Co\\.? KG|UG \\(haftungsbeschränkt\\)|gGmbH|GmbH|AG|UG|e\\. ?K\\.|e\\. ?Kfm\\.|KG|OHG|GbR|PartGmbB|PartG|e\\. ?V\\.|SE|mbH|Ltd\\.?|Inc\\.?|LLC|B\\.V\\.|S\\.A\\.?|s\\.r\\.o\\.)';
export const RECHTSFORM_RE = new RegExp(`(?<![\\p{L}\\p{N}])${FORM}(?=\\s|$|[,.·|•▷])`, 'u');

// Lower-case words that join the parts of a name ("Hotel am See", "Garten- und
// Landschaftsbau", "Bank of Scotland"). Any other lower-case word is a verb, an adjective
// or a preposition: in German a name's words are nouns, in English they are capitalised.
const BINDEWORT = new Set(['und', 'u.', 'am', 'an', 'im', 'in', 'zum', 'zur', 'der', 'die', 'das', 'den', 'dem', 'des',
  'von', 'vom', 'van', 'de', 'la', 'le', 'di', 'da', 'du', 'of', 'the', 'and', 'at', 'on', 'e', 'y', 'et', 'co.', 'mbh']);
// Words that address the reader or speak for the firm: a name never does.
const ANREDE_RE = /(?<![\p{L}])(?:Ihr|Ihre|Ihren|Ihrem|Ihrer|Sie|Wir|uns|unser|unsere|unseren|Your|you|We|our|us)(?![\p{L}])/u;
// "seit 1987", "since 1990", "gegr. 1902", "est. 1990": a founding year is a tagline.
const JAHR_RE = /(?<![\p{L}])(?:seit|since|gegr\.|gegründet|est\.|established|founded)\s*(?:\d{4}|\d{2})(?!\d)|(?<![\p{L}])(?:seit|since)\s+über/iu;

/**
 * How surely a line reads as a slogan or a sentence fragment: "stark" when it addresses the
 * reader, speaks for the firm, ends like a sentence, gives a founding year or lists trades;
 * "schwach" when it only holds a lower-case word (a preposition, a verb, an adjective — but
 * "Haus der kleinen Forscher" is a name, so such a line still competes, it just never wins
 * without evidence); null for a line that reads as a name.
 */
export function spruchArt(zeile) {
  const t = String(zeile ?? '').trim();
  if (!t) return 'stark';
  if (RECHTSFORM_RE.test(t)) return null;
  if (/[!?…]$/.test(t) || ANREDE_RE.test(t) || JAHR_RE.test(t)) return 'stark';
  // A list of trades ("Heizung – Sanitär – Solar") describes the work, it names nobody.
  const teile = t.split(/\s*[·|•●▷–,/+]\s*|\s+-\s+/).filter(Boolean);
  if (teile.length >= 3 && teile.every((x) => !/\s/.test(x))) return 'stark';
  const woerter = t.split(/\s+/);
  // A single word in small letters is a brand ("nordlicht"); among other words it is not.
  if (woerter.length < 2) return null;
  const klein = woerter.filter((w) => /^\p{Ll}+[.,:;]?$/u.test(w) && !BINDEWORT.has(w.toLowerCase()));
  // "Praxis für Ergotherapie" is a name, "Ihr Partner für …" was caught above; one "für"
  // or "for" alone does not make a slogan, any other lower-case word does.
  return klein.some((w) => !/^(?:für|for)$/.test(w)) || klein.length > 1 ? 'schwach' : null;
}

/** Whether a line reads as a slogan or a sentence fragment rather than a name. */
export const istSpruch = (zeile) => spruchArt(zeile) !== null;

const PERSON_RE = /^(?:(?:Dr|Prof)\.\s+)?\p{Lu}\p{Ll}+(?:-\p{Lu}\p{Ll}+)?\s+\p{Lu}\p{Ll}+(?:-\p{Lu}\p{Ll}+)?$/u;
export const istPerson = (t) => PERSON_RE.test(String(t ?? '').trim());

// Letters only, umlauts written out, for comparing a name with a mail or web domain.
function buchstaben(t) {
  return String(t ?? '').toLowerCase().replace(/ä/g, 'ae').replace(/ö/g, 'oe').replace(/ü/g, 'ue').replace(/ß/g, 'ss')
    .replace(/[^a-z0-9]/g, '');
}
// Mail providers: their domain says nothing about the firm.
const ANBIETER = new Set(['gmail', 'googlemail', 'gmx', 'web', 'tonline', 'outlook', 'hotmail', 'yahoo', 'icloud', 'posteo',
  'freenet', 'mail', 'aol', 'arcor', 'live', 'me', 'protonmail', 'mailbox', 'ionos', 'email']);
const DOMAIN_RE = /(?:@|(?<![\p{L}\p{N}.])www\.)([a-z0-9-]+(?:\.[a-z0-9-]+)+)/giu;
// The name part of a host: "mail.gartenbau-lehmann.de" → gartenbau-lehmann, "acme.co.uk" → acme.
function domainName(host) {
  const teile = host.toLowerCase().split('.').slice(0, -1);
  if (teile.length >= 2 && /^(?:co|com|org|net|ac|or|ne)$/.test(teile[teile.length - 1])) teile.pop();
  return teile[teile.length - 1] ?? '';
}
const KONTO_RE = /(?:Kontoinhaber(?:in)?|Konto\s*inhaber|Account\s*(?:holder|name)|Beneficiary|Zahlungsempfänger)\s*:?\s*([^\n·|•,;]{3,80})/giu;

/**
 * Evidence for the firm's name from the whole document: the mail and web domains, the
 * account holder, and every line (for names repeated elsewhere).
 */
export function belegeAus(zeilen) {
  const text = zeilen.map((z) => z.text).join('\n');
  const domains = new Set();
  for (const m of text.matchAll(DOMAIN_RE)) {
    const d = domainName(m[1]);
    if (buchstaben(d).length >= 4 && !ANBIETER.has(buchstaben(d))) domains.add(d);
  }
  const konto = [...text.matchAll(KONTO_RE)].map((m) => kompakt(m[1]));
  return { domains: [...domains], konto, zeilen };
}

/** Whether the document's mail or web domain, or its account holder, names this line. */
export function domainOderKonto(text, belege) {
  const k = kompakt(text);
  const b = buchstaben(text);
  return (k.length >= 5 && belege.konto.some((x) => x.startsWith(k) || (x.length >= 5 && k.startsWith(x))))
    || (b.length >= 4 && belege.domains.map(buchstaben).some((d) => b === d || b.includes(d) || d.includes(b)))
    // "Kanzlei Ostermann" and ostermann-steuer.de: a word of the name is a part of the domain.
    || String(text ?? '').split(/[\s-]+/).map(buchstaben).some((w) => w.length >= 5
      && belege.domains.some((d) => d.split('-').map(buchstaben).includes(w)));
}

/** What marks a candidate line as the name, as a list of reasons (empty: none). */
function belegeFuer(kand, belege, nachbarn) {
  const k = kompakt(kand.text);
  const gruende = [];
  if (RECHTSFORM_RE.test(kand.text)) gruende.push('rechtsform');
  if (domainOderKonto(kand.text, belege)) gruende.push('domain');
  // Repeated in another place of the document: the footer, the sender line, the closing.
  if (k.length >= 5 && belege.zeilen.some((z) => z.i !== kand.i
    && z.text.split(/\s*[·|•●▷,–]\s*|\t+|\s{3,}/).some((s) => kompakt(s) === k))) gruende.push('wiederholt');
  // "Malerbetrieb Sonne / Inh. Hans Meier": the owner's line stands under the firm's name.
  const unter = nachbarn.unter(kand);
  if (unter && /^(?:Inh(?:\.|aber(?:in)?)|Owner|Proprietor)(?![\p{L}])/iu.test(unter.text.trim())) gruende.push('inhaber');
  return gruende;
}

/**
 * The firm's name among the lines above the street (nearest first): {name} or
 * {kandidaten: [a, b]} when two lines read as a name and nothing tells them apart, or {}.
 */
export function nameWaehlen(oben, belege, nachbarn) {
  const form = oben.find((x) => RECHTSFORM_RE.test(x.text));
  if (form) return { name: form };
  let namen = oben.filter((x) => spruchArt(x.text) !== 'stark');
  // "Weber IT-Beratung / Jana Weber": the owner's name beside the business name that holds it.
  if (namen.length > 1) {
    const ohnePerson = namen.filter((x) => !(istPerson(x.text) && namen.some((y) => y !== x && !istPerson(y.text)
      && y.text.includes(x.text.trim().split(/\s+/).pop()))));
    if (ohnePerson.length) namen = ohnePerson;
  }
  const bewertet = namen.map((x) => ({ x, n: belegeFuer(x, belege, nachbarn).length, schwach: spruchArt(x.text) !== null }));
  const max = Math.max(0, ...bewertet.map((e) => e.n));
  const beste = bewertet.filter((e) => e.n === max);
  if (max > 0 && beste.length === 1) return { name: beste[0].x };
  // Without evidence: a single line that reads as a name, and no fragment beside it.
  if (max === 0 && bewertet.length === 1 && !bewertet[0].schwach) return { name: bewertet[0].x };
  if (bewertet.length < 2) return {};
  const [a, z] = (max > 0 ? beste : bewertet).slice(0, 2).map((e) => e.x).sort((p, q) => p.i - q.i || p.n - q.n);
  return { kandidaten: [a.text.trim(), z.text.trim()] };
}

/** The sentence for a letterhead whose name could not be told from a tagline. */
export const firmaUnklarText = ([a, b]) => 'Firmenname nicht eindeutig: Im Briefkopf stehen „' + a + '“ und „' + b
  + '“, und nichts in der Rechnung zeigt, welche Zeile der Firmenname ist. Bitte den Namen mit Rechtsform oder zusätzlich '
  + 'in der Fußzeile schreiben oder einmalig unter Einstellungen hinterlegen.';

/** The candidate that the master data's name confirms, or null. */
export function firmaAusStamm(kandidaten, firma) {
  const f = kompakt(firma);
  if (f.length < 3) return null;
  return (kandidaten ?? []).find((k) => kompakt(k) === f) ?? null;
}
