#!/usr/bin/env bash
# Builds everything in the developer preset and runs every test, then the
# browser edition: its unit tests under node and the site end to end in
# headless Chromium, Firefox and WebKit.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --with-web
cmake --preset dev >/dev/null
cmake --build --preset dev -j"$(nproc)"
ctest --preset dev -j"$(nproc)"

cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)"
ctest --preset web -j"$(nproc)"
node --test --test-concurrency=1 tests/web/e2e.test.js
