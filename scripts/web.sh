#!/usr/bin/env bash
# Builds the browser edition and serves it on http://127.0.0.1:8080/ until
# Ctrl+C. Any static web server can serve build/web/site the same way.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --with-web
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)"
echo "ravudivu im Browser: http://127.0.0.1:8080/"
exec python3 -m http.server 8080 --bind 127.0.0.1 --directory build/web/site
