#!/usr/bin/env bash
# Builds the release package with CPack and checks it: lintian must report no
# error and no warning, the desktop entry must validate. Needs lintian and
# desktop-file-utils (scripts/deps.sh --with-package installs them).
# The same commit gives the same bytes, wherever it is checked out
# (scripts/reproducible.sh proves it).
set -euo pipefail
cd "$(dirname "$0")/.."

# Every time stamp in the package is the commit's, or outside a git checkout
# that of the changelog's newest entry; a SOURCE_DATE_EPOCH given wins.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l debian/changelog -S Timestamp)
fi
export SOURCE_DATE_EPOCH

for tool in lintian desktop-file-validate; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool fehlt. Bitte installieren: bash scripts/deps.sh --with-package" >&2
    exit 1
  fi
done

cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
(cd build/release && rm -f ./*.deb && cpack -G DEB >/dev/null)
deb=$(ls build/release/ravudivu_*.deb)
echo "Paket: $deb"

desktop-file-validate packaging/ravudivu.desktop
# As root lintian says so on stderr; that is no finding.
lintian --fail-on error,warning --display-info "$deb" 2> >(grep -v 'running with root privileges' >&2)
echo "lintian: keine Fehler und keine Warnungen"
