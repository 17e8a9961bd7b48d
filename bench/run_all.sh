#!/usr/bin/env bash
# Builds the benchmarks in the bench preset (a release build), runs every one of them and prints
# one table of their figures. Each benchmark's full output stays in logs/ next
# to the benchmarks. Takes a little over three minutes; nothing here judges a time, the
# table only sets each figure beside its goal.
#
#   bash bench/run_all.sh                 build (bench preset), then run
#   bash bench/run_all.sh --no-build DIR  run the benchmarks already built in DIR
set -euo pipefail
cd "$(dirname "$0")/.."

benches=(frame_bench program_bench paste_bench tune_bench tty_input_idle_bench)
if [ "${1:-}" = "--no-build" ]; then
  dir=${2:?"--no-build needs the directory of the built benchmarks"}
else
  cmake --preset bench >/dev/null
  cmake --build --preset bench -j"$(nproc)" --target ravudivu title_floor title_floor_dynamic "${benches[@]}" >/dev/null
  dir=build/bench/bench
fi

logs=$dir/logs
mkdir -p "$logs"
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
for bench in "${benches[@]}"; do
  echo "running $bench ..." >&2
  if ! "$dir/$bench" >"$logs/$bench.txt" 2>&1; then
    echo "@figure|$bench|FAILED, see $logs/$bench.txt|runs to its end|NO" >>"$figures"
  fi
  grep '^@figure|' "$logs/$bench.txt" >>"$figures" || true
done

echo
awk -F'|' '
  { what[NR] = $2; measured[NR] = $3; goal[NR] = $4; met[NR] = $5
    if (length($2) > w1) w1 = length($2)
    if (length($3) > w2) w2 = length($3)
    if (length($4) > w3) w3 = length($4) }
  END {
    if (w1 < 6) w1 = 6; if (w2 < 8) w2 = 8; if (w3 < 4) w3 = 4
    line = sprintf("%" w1 "s-+-%" w2 "s-+-%" w3 "s-+-%4s", "", "", "", "")
    gsub(/ /, "-", line)
    printf "%-" w1 "s | %-" w2 "s | %-" w3 "s | %s\n", "figure", "measured", "goal", "met?"
    print line
    for (i = 1; i <= NR; i++)
      printf "%-" w1 "s | %-" w2 "s | %-" w3 "s | %s\n", what[i], measured[i], goal[i], met[i]
  }' "$figures"
echo
echo "Full output of each benchmark: $logs/"
