#!/usr/bin/env bash
# Builds the Debian source package and the binary package from it the
# distribution's way: dpkg-buildpackage in a copy of the tree (the tracked
# files as they are now), with the distribution's flags and the tests in the
# build; then lintian over all of it must report no error and no warning.
# The results and the build log land in build/debian/. Needs dpkg-dev,
# debhelper, lintian and the Build-Depends of debian/control
# (scripts/deps.sh --with-package installs them).
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in dpkg-buildpackage dh lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool fehlt. Bitte installieren: bash scripts/deps.sh --with-package" >&2
    exit 1
  fi
done
if ! dpkg-checkbuilddeps 2>/dev/null; then
  dpkg-checkbuilddeps || true
  echo "Es fehlen Build-Abhängigkeiten (siehe oben). Bitte installieren:" \
    "bash scripts/deps.sh --with-package" >&2
  exit 1
fi

version=$(dpkg-parsechangelog -S Version)
out=build/debian
work=$(mktemp -d /tmp/ravudivu-debian.XXXXXX)
trap 'rm -rf "$work"' EXIT
tree="$work/ravudivu-$version"
mkdir "$tree"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null -T - -cf - | tar -xf - -C "$tree"

case " ${DEB_BUILD_OPTIONS:-} " in
  *" parallel="*) ;;
  *) export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} parallel=$(nproc)" ;;
esac
rm -rf "$out"
mkdir -p "$out"
log="$out/build.log"
echo "dpkg-buildpackage -us -uc in $tree (Protokoll: $log)"
if ! (cd "$tree" && dpkg-buildpackage -us -uc) >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "dpkg-buildpackage ist gescheitert; das ganze Protokoll: $log" >&2
  exit 1
fi
# Every test that was skipped, with its reason.
grep -A1 ': Skipped$' "$log" || echo "Kein Test übersprungen."
grep -E '^[0-9]+% tests passed' "$log" || echo "Keine Tests (nocheck)."

find "$work" -maxdepth 1 -type f -exec cp {} "$out/" \;
ls "$out"
# As root lintian says so on stderr; that is no finding.
lintian --fail-on error,warning --display-info "$out/ravudivu_${version}_"*.changes \
  2> >(grep -v 'running with root privileges' >&2)
echo "lintian: keine Fehler und keine Warnungen"
