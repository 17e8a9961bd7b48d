#!/usr/bin/env bash
# Builds the package of one commit (default HEAD) twice with scripts/package.sh,
# from two clones at paths of different lengths, and compares the bytes. Prints
# both SHA-256 sums; fails, naming the members that differ, when they are not
# the same.
set -euo pipefail
cd "$(dirname "$0")/.."
commit=$(git rev-parse "${1:-HEAD}")

work=$(mktemp -d /tmp/ravudivu-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT
first="$work/a"
second="$work/second/checked-out/at-another-path"
for tree in "$first" "$second"; do
  git clone -q --no-checkout "$(pwd)" "$tree"
  git -C "$tree" checkout -q "$commit"
  echo "== Paket aus $tree"
  bash "$tree/scripts/package.sh" >"$work/log" 2>&1 || {
    cat "$work/log"
    exit 1
  }
done

debs=("$first"/build/release/ravudivu_*.deb "$second"/build/release/ravudivu_*.deb)
sha256sum "${debs[@]}"
if cmp -s "${debs[0]}" "${debs[1]}"; then
  echo "Beide Pakete von $commit sind Byte für Byte gleich."
  exit 0
fi

# Where they differ: each member of the archive, and each file in data.tar.
for i in 0 1; do
  mkdir -p "$work/x$i"
  (cd "$work/x$i" && ar x "${debs[$i]}" && mkdir data && tar -xf data.tar.* -C data &&
    { sha256sum debian-binary control.tar.* data.tar.*; find data -type f -exec sha256sum {} +; } |
    sort -k2 >../sums$i)
done
echo "Die Pakete von $commit unterscheiden sich:" >&2
diff "$work/sums0" "$work/sums1" >&2 || true
exit 1
