// Runs every *.test.js below the given folders with node's test runner.
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { spawnSync } from 'node:child_process';

const dateien = [];
function sammle(dir) {
  for (const name of readdirSync(dir).sort()) {
    const p = join(dir, name);
    if (name === 'node_modules' || name === 'fixtures-out') continue;
    if (statSync(p).isDirectory()) sammle(p);
    else if (name.endsWith('.test.js')) dateien.push(p);
  }
}
for (const d of process.argv.slice(2)) sammle(d);
if (dateien.length === 0) {
  console.error('keine Testdateien gefunden in ' + process.argv.slice(2).join(' '));
  process.exit(1);
}
const r = spawnSync(process.execPath, ['--test', '--test-concurrency=' + (process.env.TEST_JOBS || 4), ...dateien], { stdio: 'inherit' });
process.exit(r.status ?? 1);
