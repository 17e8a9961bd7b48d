#!/usr/bin/env bash
# The manual pages as the build made them: no finding from mandoc's lint or
# from groff's warnings, the build's version in the title line, every section.
# Usage: lint_man_pages.sh VERSION EN_PAGE DE_PAGE
set -uo pipefail
version="$1"
en="$2"
de="$3"
for tool in mandoc groff; do
  command -v "$tool" >/dev/null || {
    echo "$tool fehlt. Bitte installieren: sudo apt-get install mandoc groff" >&2
    exit 1
  }
done

status=0
fail() {
  echo "$1" >&2
  status=1
}
check_sections() {
  local page="$1"
  shift
  for section in "$@"; do
    grep -qx "\.SH \"\?$section\"\?" "$page" || fail "$page: Abschnitt $section fehlt"
  done
}

for page in "$en" "$de"; do
  findings=$(mandoc -T lint -W style "$page" 2>&1) || true
  [ -z "$findings" ] || fail "$findings"
  findings=$(groff -man -ww -z "$page" 2>&1) || fail "$page: groff scheitert"
  [ -z "$findings" ] || fail "$findings"
  grep -q "^\.TH RAVUDIVU 1 [0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\} \"ravudivu $version\"" "$page" ||
    fail "$page: Titelzeile ohne Abschnitt 1, ISO-Datum und Version $version"
done
check_sections "$en" NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "PIPED INPUT" "PLAIN CALCULATION" \
  ENVIRONMENT "EXIT STATUS" BUGS "SEE ALSO" COPYRIGHT
check_sections "$de" NAME '\\(:UBERSICHT' BESCHREIBUNG OPTIONEN TASTEN "EINGABE AUS EINER DATEI" \
  "RECHNEN OHNE BILDSCHIRM" UMGEBUNG EXIT-STATUS FEHLER "SIEHE AUCH" COPYRIGHT
for page in "$en" "$de"; do
  for env in TERM LANG NO_COLOR PULSE_SERVER; do
    grep -q "^\.B[R]\? $env" "$page" || fail "$page: Umgebungsvariable $env fehlt"
  done
done
exit "$status"
