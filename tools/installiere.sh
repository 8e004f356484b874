#!/usr/bin/env bash
# Installs what building and testing Tarvelo needs, only where it is missing.
#   tools/installiere.sh run    build tools and a browser for the app window
#   tools/installiere.sh test   everything the tests need as well (the Windows build included)
#   tools/installiere.sh windows   the cross compiler for Tarvelo.exe and Wine to run it
set -euo pipefail
art=${1:-run}
cd "$(dirname "$0")/.."

brauche=(g++ cmake make curl xz-utils nlohmann-json3-dev zlib1g-dev libssl-dev nodejs npm)
if [ "$art" = test ]; then
  brauche+=(libgtest-dev chromium libreoffice-writer libreoffice-calc default-jre-headless maven
            libsaxonhe-java libxml2-utils poppler-utils qpdf fonts-dejavu-core fonts-liberation unzip)
fi

if [ "$art" = test ] || [ "$art" = windows ]; then
  # mingw-w64 with POSIX threads and its zlib; GoogleTest's sources for the Windows tests; Wine.
  brauche+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine wine64)
fi

fehlt=()
for p in "${brauche[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || fehlt+=("$p")
done
# node and npm may come from outside Debian's packages: their commands are enough.
neu=()
for p in "${fehlt[@]}"; do
  case $p in
    nodejs) command -v node >/dev/null || neu+=("$p") ;;
    npm) command -v npm >/dev/null || neu+=("$p") ;;
    g++) command -v g++ >/dev/null || neu+=("$p") ;;
    cmake) command -v cmake >/dev/null || neu+=("$p") ;;
    default-jre-headless) command -v java >/dev/null || neu+=("$p") ;;
    maven) command -v mvn >/dev/null || neu+=("$p") ;;
    *) neu+=("$p") ;;
  esac
done
if [ ${#neu[@]} -gt 0 ]; then
  echo "Installiere: ${neu[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${neu[@]}"
fi

# The HTTP library: one pinned header from Debian's source package.
tools/hole-httplib.sh

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi

if [ "$art" = test ]; then
  [ -x tools/verapdf.sh ] && tools/verapdf.sh installiere
fi
