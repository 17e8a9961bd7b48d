#!/usr/bin/env bash
# Builds the release binary and starts it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v cmake >/dev/null || ! command -v g++ >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq cmake g++ make >/dev/null
  else
    echo "Bitte installieren: sudo apt-get install cmake g++ make" >&2
    exit 1
  fi
fi
echo "ravudivu wird gebaut (Release, build/release) und dann in diesem Terminal gestartet …" >&2
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target ravudivu >/dev/null
exec build/release/ravudivu "$@"
