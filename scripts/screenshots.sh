#!/usr/bin/env bash
# Photographs the program in real terminals with their stock colours (black on
# white) under Xvfb: the title, a prompt with its cursor, the shell after the
# end; xterm also at 80x24 (the resize request) and with GNU screen inside;
# alacritty and qterminal in their own dark themes.
# Needs: xvfb xterm rxvt-unicode mlterm alacritty qterminal xdotool imagemagick screen.
# Usage: [SCREENSHOT_DISPLAY=n] scripts/screenshots.sh [binary] [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."
binary=$(realpath "${1:-build/dev/ravudivu}")
out=${2:-build/screenshots}
mkdir -p "$out"
out=$(realpath "$out")

for tool in Xvfb xterm urxvt mlterm alacritty qterminal xdotool import screen; do
  command -v "$tool" >/dev/null || {
    echo "Es fehlt $tool: bitte apt-get install xvfb xterm rxvt-unicode mlterm alacritty qterminal xdotool imagemagick screen" >&2
    exit 1
  }
done

display=:${SCREENSHOT_DISPLAY:-$((90 + RANDOM % 100))}
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# What the terminal runs: the program, then a line of the shell's own text.
cat >"$work/run.sh" <<EOF
#!/bin/sh
# A terminal that cannot be started at 80x25 (qterminal) is resized first.
if [ -n "\${WAIT_FOR_80X25:-}" ]; then
  for i in \$(seq 50); do [ "\$(stty size)" = "25 80" ] && break; sleep 0.1; done
fi
stty size > "$work/size-before"
"$binary"
stty size > "$work/size-after"
echo "Text der Shell nach dem Ende: Vorder- und Hintergrund des Terminals"
exec sleep 60
EOF
chmod +x "$work/run.sh"
printf 'startup_message off\ndeflogin off\n' >"$work/screenrc"
mkdir -m 700 "$work/screens"

# No window manager: the terminal's window gets the focus itself.
window() {
  local id
  id=$(xdotool search --onlyvisible --class 'xterm|URxvt|mlterm|Alacritty|qterminal' | head -n 1)
  xdotool mousemove 40 40 windowfocus "$id" >/dev/null 2>&1 || true
  echo "$id"
}
shot() { import -window "$(window)" "$out/$1.png"; echo "$out/$1.png"; }
key() { xdotool type --delay 60 "$1"; sleep "${2:-0.6}"; }

# name, rows, then the terminal's command line (its program is run.sh)
photograph() {
  local name=$1 rows=$2
  shift 2
  "$@" &
  local pid=$!
  sleep 2.5
  # qterminal has no size option: 820x600 pixels hold 80x25 of its cells.
  [ "$1" = qterminal ] && { xdotool windowsize "$(window)" 820 600; sleep 1; }
  window >/dev/null
  shot "$name-1-title"
  key 1 1.5
  shot "$name-2-prompt"
  key $'14.2\r1\r100\r1\r' 3
  shot "$name-3-question"
  key n 3
  key x 2
  # Still running: the size message refuses keys, Ctrl+C is its way out.
  [ -e "$work/size-after" ] || { xdotool key ctrl+c; sleep 1; }
  shot "$name-4-after-end"
  echo "$name: $(cat "$work/size-before" 2>/dev/null) -> $(cat "$work/size-after" 2>/dev/null)"
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  rm -f "$work/size-before" "$work/size-after"
}

photograph xterm 25 xterm -geometry 80x25+0+0 -e "$work/run.sh"
photograph urxvt 25 urxvt -geometry 80x25+0+0 -e "$work/run.sh"
photograph mlterm 25 mlterm --geometry 80x25+0+0 -e "$work/run.sh"
# Stock xterm refuses window operations: the size message. Allowed, it grows.
photograph xterm-80x24 24 xterm -geometry 80x24+0+0 -e "$work/run.sh"
photograph xterm-80x24-allowed 24 xterm -xrm 'XTerm*allowWindowOps: true' -geometry 80x24+0+0 \
  -e "$work/run.sh"
photograph xterm-screen 25 xterm -geometry 80x25+0+0 -e \
  env SCREENDIR="$work/screens" screen -c "$work/screenrc" "$work/run.sh"
# Both draw with OpenGL: software rendering where there is no GPU (Xvfb).
LIBGL_ALWAYS_SOFTWARE=1 photograph alacritty 25 alacritty -o window.dimensions.columns=80 \
  -o window.dimensions.lines=25 -e "$work/run.sh"
LIBGL_ALWAYS_SOFTWARE=1 WAIT_FOR_80X25=1 photograph qterminal 25 qterminal -e "$work/run.sh"
