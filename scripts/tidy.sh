#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over the program's own sources: codes/,
# textmode/, vt/, model/, console/, posix/, app/ and main.cpp. Fails on any warning. Needs clang-tidy (Debian:
# clang-tidy) and the compile commands of a configured build (default build/dev).
# Given the browser build (build/web), it checks web/ and the folders that build
# takes, as emscripten compiles them: clang-tidy is the same clang 14, given
# the target, system root and defines em++ adds (em++ --cflags).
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
files=("^$root/(codes|textmode|vt|model|console|posix|app)/.*\.cpp\$" "^$root/main\.cpp\$")
extra=()
if grep -q 'web-toolchain\.cmake' "$build/CMakeCache.txt" 2>/dev/null; then
  files=("^$root/(codes|textmode|vt|model|console|web|app)/.*\.cpp\$")
  # The backend's -mllvm options mean nothing to clang-tidy's front end.
  for flag in $(NODE_PATH=/usr/share/nodejs em++ --cflags | sed -E 's/-mllvm [^ ]+//g'); do
    extra+=("-extra-arg-before=$flag")
  done
  # That check is about statics in headers under -fno-threadsafe-statics, which
  # emscripten sets: harmless on a page with one thread, and it takes the
  # constexpr members of Cp437Text's templates for dynamic ones.
  extra+=("-checks=-bugprone-dynamic-static-initializers")
fi
run-clang-tidy -p "$build" -quiet -j "$(nproc)" "${extra[@]}" "${files[@]}" >"$log" 2>&1 || status=$?
# Only the findings, without colours: not the command lines and counts.
sed 's/\x1b\[[0-9;]*m//g' "$log" |
  grep -v -E '^clang-tidy(-[0-9]+)? |^[0-9]+ warnings? generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' ||
  true
if [ "$status" -ne 0 ]; then
  echo "clang-tidy hat Befunde (siehe oben); bitte beheben." >&2
fi
exit "$status"
