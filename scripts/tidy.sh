#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over the program's own sources: codes/,
# textmode/, vt/, model/, console/, posix/, web/, app/ and main.cpp. Fails on any warning. Needs clang-tidy (Debian:
# clang-tidy) and the compile commands of a configured build (default build/dev).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"

if ! command -v run-clang-tidy >/dev/null || ! command -v clang-tidy >/dev/null; then
  echo "clang-tidy fehlt. Bitte installieren: sudo apt-get install clang-tidy" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  cmake --preset dev >/dev/null
fi

root="$(pwd)"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -p "$build" -quiet -j "$(nproc)" \
  "^$root/(codes|textmode|vt|model|console|posix|web|app)/.*\.cpp\$" "^$root/main\.cpp\$" >"$log" 2>&1 || status=$?
# Only the findings, without colours: not the command lines and counts.
sed 's/\x1b\[[0-9;]*m//g' "$log" |
  grep -v -E '^clang-tidy(-[0-9]+)? |^[0-9]+ warnings? generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' ||
  true
if [ "$status" -ne 0 ]; then
  echo "clang-tidy hat Befunde (siehe oben); bitte beheben." >&2
fi
exit "$status"
