// Run as a child process by bombe.test.js: opens each office format with a ZIP bomb in
// the part its reader parses (the directory declares a few KB, the data inflate to
// gigabytes) and reports the message, the time (wall and processor) and the process's peak memory. One case
// per process (named by the second argument, all when none), so that the peak is its own.
import '../eng/umgebung.js';
import * as G from '../fixtures/generator.js';
import * as ENG from '../../src/eng/index.js';

const MB = 1024 * 1024;
const mb = Number(process.argv[2] ?? 2048);
const roh = process.argv[3] === 'docx-viele' ? null : await G.nullenBombe(mb);
const RECHNUNG = {
  text: { inhalt: ['Rechnung Nr. 1'] },
  blatt: { blaetter: [{ zeilen: [['Rechnung Nr. 1']] }] },
};
const FAELLE = [
  ['docx', ENG.oeffne, RECHNUNG.text, 'word/document.xml'],
  ['docx-kopf', ENG.oeffne, { ...RECHNUNG.text, kopf: ['Kopf'] }, 'word/header1.xml'],
  ['xlsx', ENG.oeffneXlsx, RECHNUNG.blatt, 'xl/worksheets/sheet1.xml'],
  ['xlsx-zeichnung', ENG.oeffneXlsx, { blaetter: [{ ...RECHNUNG.blatt.blaetter[0], formen: [{ zeile: 0, spalte: 2, absaetze: ['Box'] }] }] }, 'xl/drawings/drawing1.xml'],
  ['odt', ENG.oeffneOdt, RECHNUNG.text, 'content.xml'],
  ['ods', ENG.oeffneOds, RECHNUNG.blatt, 'content.xml'],
];
// Several parsed parts, each just under the cap for one part: together they pass the cap for all.
const knapp = process.argv[3] === 'docx-viele' ? await G.nullenBombe(30) : null;
const koepfe = { ...RECHNUNG.text, koepfe: [['1'], ['2'], ['3']], fuesse: [['4']] };
FAELLE.push(['docx-viele', ENG.oeffne, koepfe, /^word\/(header|footer)\d\.xml$/]);
const aus = { faelle: [] };
for (const [fall, leser, desc, teil] of FAELLE.filter(([f]) => !process.argv[3] || f === process.argv[3])) {
  const format = fall.split('-')[0];
  const bombe = (n) => (typeof teil === 'string' ? n === teil : teil.test(n));
  const teile = G.teile(desc, format).map((d) => (bombe(d.name) ? { name: d.name, roh: typeof teil === 'string' ? roh : knapp, groesse: 4096 } : d));
  const bytes = G.packeRoh(teile);
  const t0 = performance.now();
  const c0 = process.cpuUsage();
  const meldung = await leser(bytes).then(() => null, (f) => f.message);
  const cpu = process.cpuUsage(c0);
  aus.faelle.push({ fall, teil: String(teil), ms: Math.round(performance.now() - t0), cpuMs: Math.round((cpu.user + cpu.system) / 1000), meldung, gepacktMB: +(bytes.length / MB).toFixed(1) });
}
aus.spitzeMB = Math.round(process.resourceUsage().maxRSS / 1024);
process.stdout.write(JSON.stringify(aus));
