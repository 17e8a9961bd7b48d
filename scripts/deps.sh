#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when run as root;
# otherwise names the ones that are missing.
set -euo pipefail

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libvterm-dev
          pulseaudio pulseaudio-utils console-data python3 mandoc groff)
for option in "$@"; do
  case "$option" in
    --with-fuzz) packages+=(clang libclang-rt-14-dev clang-tidy) ;;
    --with-package) packages+=(lintian desktop-file-utils) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Es fehlen Pakete: ${missing[*]}" >&2
  echo "Bitte installieren: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
