#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when run as root;
# otherwise names the ones that are missing.
set -euo pipefail

# screen and locales: the end-to-end roads in GNU screen and in a Latin-1 locale.
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libvterm-dev
          pulseaudio pulseaudio-utils console-data python3 mandoc groff screen locales)
for option in "$@"; do
  case "$option" in
    --with-fuzz) packages+=(clang libclang-rt-14-dev clang-tidy) ;;
    # The CPack package's checks, and the Debian source package's build.
    --with-package) packages+=(lintian desktop-file-utils build-essential dpkg-dev debhelper groff-base) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Es fehlen Pakete: ${missing[*]}" >&2
    echo "Bitte installieren: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

# The Latin-1 locale of the end-to-end road.
if ! locale -a 2>/dev/null | grep -qx 'de_DE.iso88591'; then
  if [ "$(id -u)" -eq 0 ]; then
    localedef -i de_DE -f ISO-8859-1 de_DE.ISO-8859-1
  else
    echo "Es fehlt die Locale de_DE.ISO-8859-1." >&2
    echo "Bitte erzeugen: sudo localedef -i de_DE -f ISO-8859-1 de_DE.ISO-8859-1" >&2
    exit 1
  fi
fi
