#!/usr/bin/env bash
# Makes the README's pictures of the bar: the bar with a query typed in, its open engine menu,
# Options and About. The bar runs from a temporary folder with the example engines.ini, on a
# private Xvfb with the openbox window manager, so the pictures look the same on every machine.
#   screenshots.sh <path-to-quillet> <output folder>
set -euo pipefail

bar="$(realpath "${1:?usage: screenshots.sh <path-to-quillet> <output folder>}")"
out="${2:?usage: screenshots.sh <path-to-quillet> <output folder>}"
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=lib-xvfb.sh
. "$root/tools/lib-xvfb.sh"
query="release notes bookworm"

for tool in Xvfb openbox xdotool xprop xwininfo import; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (make deps installs it)" >&2; exit 1; }
done
mkdir -p "$out"
out="$(realpath "$out")"

work="$(mktemp -d)"
chmod 700 "$work"
mkdir -m 700 "$work/runtime"
mkdir -p "$work/home/.config" "$work/home/.local/share" "$work/appdir" "$work/bin"
bar_pid=""

cleanup() {
  stop_pid "$bar_pid" 10
  stop_pid "$wm_pid" 10
  stop_pid "$xvfb_pid" 10
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The bar's own folder: a copy of the program, its readme and the example engines.
cp "$bar" "$work/appdir/quillet"
cp "$root/app/readme.txt" "$root/app/engines.ini" "$work/appdir/"
# Nothing typed here may reach a real browser.
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"

# A private X server with a white root window (-wr), and the window manager.
start_xvfb "$work" -wr
start_openbox "$work"

env -i PATH="$work/bin:$PATH" HOME="$work/home" LANG=C.UTF-8 DISPLAY="$DISPLAY" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_DATA_HOME="$work/home/.local/share" "$work/appdir/quillet" >"$work/quillet.log" 2>&1 &
bar_pid=$!

wid="$(timeout 20 xdotool search --sync --onlyvisible --name '^ Quillet ' | head -n 1)" \
  || { cat "$work/quillet.log" >&2; echo "screenshots: the bar's window did not appear" >&2; exit 1; }

# Prints "x y width height" of a window on the screen, its window-manager frame included.
frame_of() {
  local info extents left=0 right=0 top=0 bottom=0 x y w h
  info="$(xwininfo -id "$1")"
  x="$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")"
  y="$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")"
  w="$(sed -n 's/^ *Width: *//p' <<<"$info")"
  h="$(sed -n 's/^ *Height: *//p' <<<"$info")"
  extents="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')"
  [[ -n "$extents" ]] && IFS=, read -r left right top bottom <<<"$extents"
  echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# Saves the part of the screen around the given windows, with a margin.
shoot() { # file, window ids...
  local file="$1" x0=100000 y0=100000 x1=0 y1=0 x y w h margin=12
  shift
  for id in "$@"; do
    read -r x y w h <<<"$(frame_of "$id")"
    ((x < x0)) && x0=$x
    ((y < y0)) && y0=$y
    ((x + w > x1)) && x1=$((x + w))
    ((y + h > y1)) && y1=$((y + h))
  done
  x0=$((x0 - margin)) y0=$((y0 - margin)) x1=$((x1 + margin)) y1=$((y1 + margin))
  ((x0 < 0)) && x0=0
  ((y0 < 0)) && y0=0
  import -window root -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage "$file"
  echo "$file"
}

# A typed query ends the welcome hints and shows the bar as it is used.
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
for ((i = 0; i < 50; i++)); do
  [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$wid" ]] && break
  sleep 0.1
done
xdotool type --delay 40 -- "$query"
sleep 1
shoot "$out/bar.png" "$wid"

# F1 opens the engine menu: a further visible window of the same program.
xdotool key F1
menu=""
for ((i = 0; i < 100; i++)); do
  for id in $(xdotool search --onlyvisible --pid "$bar_pid" 2>/dev/null); do
    [[ "$id" != "$wid" ]] && menu="$id"
  done
  [[ -n "$menu" ]] && break
  sleep 0.1
done
[[ -n "$menu" ]] || { echo "screenshots: the engine menu did not open" >&2; exit 1; }
sleep 1
shoot "$out/engine-menu.png" "$wid" "$menu"
xdotool key Escape

# The dialogs, opened from the menu by their accelerators, each closed with Esc.
for dialog in "o Options options" "a About about"; do
  read -r key caption file <<<"$dialog"
  sleep 0.5
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
  xdotool key F1
  sleep 0.5
  xdotool key "$key"
  found="$(timeout 20 xdotool search --sync --onlyvisible --name "^$caption\$" | head -n 1)" \
    || { echo "screenshots: the $caption dialog did not open" >&2; exit 1; }
  sleep 1
  shoot "$out/$file.png" "$found"
  xdotool key Escape
done
