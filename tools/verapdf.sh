#!/usr/bin/env bash
# veraPDF for the tests: installed from Maven Central into .cache/verapdf/ and run there.
#   tools/verapdf.sh installiere         fetch veraPDF and its dependencies (quick when present)
#   tools/verapdf.sh pruefe FILE...      check every FILE as PDF/A-3B in one JVM start
# `pruefe` prints one tab-separated line per file: "OK<TAB>file" or
# "FEHLER<TAB>file<TAB>rule rule ..." (rules as clause-test, e.g. 6.6.2.1-1, or ABBRUCH:reason),
# then "ENDE<TAB>passed<TAB>failed"; exit status 0 only when every file passes.
set -euo pipefail
VERSION=${VERAPDF_VERSION:-1.28.2}
wurzel=$(cd "$(dirname "$0")/.." && pwd)
ziel=${VERAPDF_CACHE:-$wurzel/.cache/verapdf}
lib=$ziel/$VERSION/lib
fertig=$ziel/$VERSION/fertig

installiere() {
  [ -f "$fertig" ] && return 0
  command -v mvn >/dev/null || { echo "verapdf.sh: Maven (mvn) fehlt" >&2; exit 1; }
  command -v java >/dev/null || { echo "verapdf.sh: Java fehlt" >&2; exit 1; }
  mkdir -p "$ziel/$VERSION"
  arbeit=$(mktemp -d "$ziel/$VERSION/pom.XXXXXX")
  trap 'rm -rf "$arbeit"' EXIT
  cat >"$arbeit/pom.xml" <<POM
<?xml version="1.0" encoding="UTF-8"?>
<project xmlns="http://maven.apache.org/POM/4.0.0">
  <modelVersion>4.0.0</modelVersion>
  <groupId>tarvelo.werkzeug</groupId>
  <artifactId>verapdf-lauf</artifactId>
  <version>1</version>
  <packaging>pom</packaging>
  <dependencies>
    <dependency>
      <groupId>org.verapdf.apps</groupId>
      <artifactId>greenfield-apps</artifactId>
      <version>$VERSION</version>
    </dependency>
  </dependencies>
</project>
POM
  # Each run fills a folder of its own; the finished one is moved into place in one step.
  mvn -q -B -Dstyle.color=never -f "$arbeit/pom.xml" \
    org.apache.maven.plugins:maven-dependency-plugin:3.6.1:copy-dependencies \
    -DoutputDirectory="$arbeit/lib" -DincludeScope=runtime
  ls "$arbeit"/lib/greenfield-apps-*.jar >/dev/null
  if [ -f "$fertig" ]; then rm -rf "$arbeit"; return 0; fi
  rm -rf "$lib"
  mv "$arbeit/lib" "$lib"
  rm -rf "$arbeit"
  touch "$fertig"
}

pruefe() {
  [ $# -gt 0 ] || { echo "verapdf.sh pruefe: keine Dateien" >&2; exit 2; }
  [ -f "$fertig" ] || { echo "verapdf.sh: veraPDF ist nicht installiert (tools/verapdf.sh installiere)" >&2; exit 3; }
  bericht=$(mktemp)
  trap 'rm -f "$bericht" "$bericht.err"' EXIT
  # veraPDF's own exit status also signals failed files; the report below is what counts.
  java -Xss4m -cp "$lib/*" org.verapdf.apps.GreenfieldCliWrapper \
    --flavour 3b --format xml --maxfailuresdisplayed 5 --nonpdfext "$@" >"$bericht" 2>"$bericht.err" || true
  grep -q '<job>' "$bericht" || cat "$bericht.err" >&2
  auswerten "$bericht" "$@"
}

# Reads veraPDF's XML report and prints one line per file.
auswerten() {
  local bericht=$1; shift
  node - "$bericht" "$@" <<'JS'
const fs = require('fs');
const [bericht, ...dateien] = process.argv.slice(2);
const text = fs.readFileSync(bericht, 'utf8');
const path = require('path');
const ergebnis = new Map();
const jobRe = /<job>([\s\S]*?)<\/job>/g;
let m;
while ((m = jobRe.exec(text))) {
  const job = m[1];
  const name = (/<item size="\d+">\s*<name>([^<]*)<\/name>/.exec(job) || [])[1];
  if (!name) continue;
  const datei = name.replace(/&amp;/g, '&').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&apos;/g, "'");
  const regeln = [];
  const ruleRe = /<rule ([^>]*)>/g;
  let r;
  while ((r = ruleRe.exec(job))) {
    const a = r[1];
    if (!/status="failed"/.test(a)) continue;
    const cl = (/clause="([^"]*)"/.exec(a) || [])[1];
    const tn = (/testNumber="([^"]*)"/.exec(a) || [])[1];
    regeln.push(cl + '-' + tn);
  }
  let ok = /<validationReport [^>]*isCompliant="true"/.test(job);
  if (!/<validationReport /.test(job)) {
    const fehler = (/<exceptionMessage>([\s\S]*?)<\/exceptionMessage>/.exec(job) || [])[1];
    regeln.push('ABBRUCH:' + (fehler || 'kein Bericht').replace(/\s+/g, ' ').slice(0, 200));
    ok = false;
  }
  ergebnis.set(path.resolve(datei), { ok, regeln });
}
let gut = 0, schlecht = 0;
for (const d of dateien) {
  const e = ergebnis.get(path.resolve(d)) || { ok: false, regeln: ['ABBRUCH:nicht geprüft'] };
  if (e.ok && e.regeln.length === 0) { gut++; console.log('OK\t' + d); }
  else { schlecht++; console.log('FEHLER\t' + d + '\t' + (e.regeln.join(' ') || 'nicht-konform')); }
}
console.log('ENDE\t' + gut + '\t' + schlecht);
process.exit(schlecht ? 1 : 0);
JS
}

case ${1:-} in
  installiere) installiere ;;
  pruefe) shift; pruefe "$@" ;;
  *) echo "Aufruf: tools/verapdf.sh installiere | pruefe DATEI..." >&2; exit 2 ;;
esac
