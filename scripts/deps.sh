#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when run as root;
# otherwise names the ones that are missing.
set -euo pipefail

# screen and locales: the end-to-end roads in GNU screen, in a Latin-1 and in a
# GB18030 locale.
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libvterm-dev
          pulseaudio pulseaudio-utils console-data python3 mandoc groff screen locales)
for option in "$@"; do
  case "$option" in
    --with-fuzz) packages+=(clang libclang-rt-14-dev clang-tidy) ;;
    # The CPack package's checks, and the Debian source package's build.
    --with-package) packages+=(lintian desktop-file-utils build-essential dpkg-dev debhelper groff-base) ;;
    # The browser edition: the compiler, the font and its subsetter, and the
    # browsers its end-to-end tests drive (node and npm: see below); WebKit
    # through its WebDriver, on a display of Xvfb.
    --with-web) packages+=(emscripten fonttools python3-brotli fonts-dejavu-core
                           chromium firefox-esr webkit2gtk-driver xvfb) ;;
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

# The multibyte locale of the end-to-end road: in GB18030 a character takes up to four bytes.
if ! locale -a 2>/dev/null | grep -qx 'zh_CN.gb18030'; then
  if [ "$(id -u)" -eq 0 ]; then
    localedef -i zh_CN -f GB18030 zh_CN.GB18030
  else
    echo "Es fehlt die Locale zh_CN.GB18030." >&2
    echo "Bitte erzeugen: sudo localedef -i zh_CN -f GB18030 zh_CN.GB18030" >&2
    exit 1
  fi
fi

# The page's npm packages, exactly as the lockfile pins them. Node and npm are
# taken as the machine has them; only where there is no node at all are
# Debian's installed.
for option in "$@"; do
  if [ "$option" = "--with-web" ]; then
    if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
      if [ "$(id -u)" -ne 0 ]; then
        echo "Es fehlen node und npm. Bitte installieren: sudo apt-get install nodejs npm" >&2
        exit 1
      fi
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
    fi
    web="$(cd "$(dirname "$0")/../web" && pwd)"
    if ! cmp -s "$web/package-lock.json" "$web/node_modules/.package-lock.json" 2>/dev/null; then
      (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
    fi
  fi
done
