#!/usr/bin/env bash
# Fetches the one HTTP library header the host is built with: cpp-httplib,
# pinned by version and SHA-256, taken from Debian's source package through
# the Debian mirror this machine's apt already uses. The machine's apt
# sources are read, never changed. Windows builds use the same header.
#   tools/hole-httplib.sh          fetch when missing or wrong, then check
#   tools/hole-httplib.sh pfad     print the folder holding httplib.h
set -euo pipefail
cd "$(dirname "$0")/.."

VERSION=0.41.0
ARCHIV=cpp-httplib_${VERSION}+ds.orig.tar.xz
ARCHIV_SHA256=7acb492bffdd95165677d22145c2c4890e6432c5ef53d0f781defe8dec48f567
KOPF_SHA256=e9112546cbae828180f72c2ae6da4bfd8d15ae38138bd99b898e5e30128acc28
ZIEL=.cache/cpp-httplib-${VERSION}

if [ "${1:-}" = pfad ]; then
  echo "$PWD/$ZIEL"
  exit 0
fi

stimmt() { [ -f "$1" ] && [ "$(sha256sum "$1" | cut -d' ' -f1)" = "$2" ]; }

if stimmt "$ZIEL/httplib.h" "$KOPF_SHA256"; then exit 0; fi

for befehl in curl tar xz sha256sum; do
  if ! command -v "$befehl" >/dev/null; then
    echo "cpp-httplib $VERSION: $befehl fehlt (tools/installiere.sh run installiert es)." >&2
    exit 1
  fi
done

# The Debian mirrors apt is set up with, in the order apt lists them
# (one-line "deb URI suite" entries and deb822 "URIs:" fields).
spiegel() {
  local d
  for d in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$d" ] && awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }' "$d"
  done
  for d in /etc/apt/sources.list.d/*.sources; do
    [ -f "$d" ] && awk 'tolower($1) == "uris:" { for (i = 2; i <= NF; i++) print $i }' "$d"
  done
}

arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT
geholt=""
for s in $(spiegel | grep -E '/debian/?$' | sed 's:/*$::' | awk '!gesehen[$0]++'); do
  if curl -fsS --max-time 120 -o "$arbeit/$ARCHIV" "$s/pool/main/c/cpp-httplib/$ARCHIV" 2>/dev/null; then
    geholt=$s
    break
  fi
done
if [ -z "$geholt" ]; then
  echo "cpp-httplib $VERSION: $ARCHIV war über keinen Debian-Spiegel aus /etc/apt/sources.list* erreichbar." >&2
  exit 1
fi
if ! stimmt "$arbeit/$ARCHIV" "$ARCHIV_SHA256"; then
  echo "cpp-httplib $VERSION: $ARCHIV von $geholt hat eine falsche Prüfsumme." >&2
  exit 1
fi
tar -xJf "$arbeit/$ARCHIV" -C "$arbeit" "cpp-httplib-${VERSION}+ds/httplib.h" "cpp-httplib-${VERSION}+ds/LICENSE"
if ! stimmt "$arbeit/cpp-httplib-${VERSION}+ds/httplib.h" "$KOPF_SHA256"; then
  echo "cpp-httplib $VERSION: httplib.h im Archiv hat eine falsche Prüfsumme." >&2
  exit 1
fi
mkdir -p "$ZIEL"
cp "$arbeit/cpp-httplib-${VERSION}+ds/LICENSE" "$ZIEL/LICENSE"
cp "$arbeit/cpp-httplib-${VERSION}+ds/httplib.h" "$ZIEL/httplib.h.neu"
mv "$ZIEL/httplib.h.neu" "$ZIEL/httplib.h"
echo "cpp-httplib $VERSION von $geholt"
