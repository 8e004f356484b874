// Recognition measurement: how many invoices of a set are read exactly, refused or read
// wrongly (a wrong one would become a wrong e-invoice), each as the generator writes it.
//   node app/bench/messung.js [korpus|formen|neu|neu2|alle]  this tree's engine
//   MOTOR=/path/to/app/src node app/bench/messung.js neu  another engine (an older commit's
//                                                         app/src), on this tree's fixtures
//   MIT_LO=1 ...                                           also every LibreOffice copy the entries name
// "formen" are the class fixtures of the rules (fixtures/korpus-formen.js); "neu" is the set of
// layouts written after the rules (fixtures/korpus-neu.js), "neu2" a second such set
// (fixtures/korpus-neu2.js).
import '../test/eng/umgebung.js';
import { resolve, dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { existsSync } from 'node:fs';
import { erzeuge } from '../test/fixtures/generator.js';
import { KORPUS } from '../test/fixtures/korpus.js';
import { KORPUS_ERKENNUNG } from '../test/fixtures/korpus-erkennung.js';
import { ERWARTET } from '../test/fixtures/erwartet.js';
import { verarbeite, einordnen } from '../test/eng/korpus-lauf.js';
import { fassungen } from '../test/eng/korpus-hilfe.js';

const hier = dirname(fileURLToPath(import.meta.url));
const src = resolve(process.env.MOTOR ?? resolve(hier, '../src'));
const lade = (p) => import(pathToFileURL(resolve(src, p)).href);
const ER = await lade('core/index.js');
const ENG = await lade('eng/index.js');
const { erkenne } = await lade('eng/erkenne.js');
const { zuRechnung, nachrechnen, zerlegeAdresse } = await lade('eng/bauen.js');
const { absender, firmaUnklarText } = await lade('eng/absender.js');
const motor = {
  ER, erkenne, zuRechnung, nachrechnen, zerlegeAdresse, absender, firmaUnklarText,
  oeffner: { docx: ENG.oeffne, odt: ENG.oeffneOdt, xlsx: ENG.oeffneXlsx, ods: ENG.oeffneOds },
};

const welche = process.argv[2] ?? 'alle';
// sets added later; absent in older trees
async function satz(datei, liste, erwartet) {
  const pfad = resolve(hier, '../test/fixtures', datei);
  if (!existsSync(pfad)) return [[], {}];
  const m = await import(pathToFileURL(pfad).href);
  return [m[liste], m[erwartet]];
}
const [FORMEN, ERWARTET_FORMEN] = await satz('korpus-formen.js', 'KORPUS_FORMEN', 'ERWARTET_FORMEN');
const [NEU, ERWARTET_NEU] = await satz('korpus-neu.js', 'KORPUS_NEU', 'ERWARTET_NEU');
const [NEU2, ERWARTET_NEU2] = await satz('korpus-neu2.js', 'KORPUS_NEU2', 'ERWARTET_NEU2');
const saetze = {
  korpus: [['Korpus', [...KORPUS, ...KORPUS_ERKENNUNG], ERWARTET]],
  formen: [['Formen', FORMEN, ERWARTET_FORMEN]],
  neu: [['Neue Layouts', NEU, ERWARTET_NEU]],
  neu2: [['Neue Layouts 2', NEU2, ERWARTET_NEU2]],
};
saetze.alle = [...saetze.korpus, ...saetze.formen, ...saetze.neu, ...saetze.neu2];

for (const [titel, liste, erwartet] of saetze[welche]) {
  const zahl = { exakt: 0, abgelehnt: 0, falsch: 0 };
  const zeilen = [];
  const varianten = process.env.MIT_LO
    ? await fassungen(liste)
    : await Promise.all(liste.map(async (e) => ({ name: `${e.id} (${e.format})`, format: e.format, bytes: await erzeuge(e.desc, e.format), eintrag: e })));
  for (const v of varianten) {
    const e = v.eintrag;
    let k;
    try {
      const r = await verarbeite(motor, e, v.format, v.bytes);
      k = einordnen(v.name, erwartet[e.id], r, e.erwartet?.pos);
    } catch (err) {
      k = { klasse: 'abgelehnt', grund: 'Ausnahme: ' + err.message };
    }
    zahl[k.klasse]++;
    zeilen.push(`${k.klasse.padEnd(9)} ${v.name}${k.grund ? '  — ' + k.grund.slice(0, 160) : ''}`);
  }
  console.log(`${titel} (Motor ${src}):`);
  console.log(zeilen.join('\n'));
  console.log(`${titel}: ${zahl.exakt} exakt, ${zahl.abgelehnt} abgelehnt, ${zahl.falsch} falsch von ${zeilen.length}\n`);
}
