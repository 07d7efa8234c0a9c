#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, in a private prefix made on first use.
#
#   wine-run.sh --prefix DIR PROGRAM.exe [ARGS...]   run it (exit code passed through)
#   wine-run.sh --prefix DIR --setup                 make the prefix if it is missing and bring
#                                                    its server and services up
#   wine-run.sh --prefix DIR --shutdown              wait for running programs, stop the
#                                                    prefix's wineserver and delete the prefix
#
# The prefix uses Wine's null display driver: windows, window messages, hotkeys and synthetic
# input all work without an X server, and nothing ever appears on a real screen. Runs share the
# prefix (one wineserver); a lock beside it keeps --shutdown from pulling it away under a run.
set -euo pipefail

prefix=""
if [[ "${1:-}" == "--prefix" ]]; then
  prefix="${2:?--prefix needs a folder}"
  shift 2
fi
[[ -n "$prefix" ]] || prefix="${QUILLET_WINEPREFIX:-}"
if [[ -z "$prefix" ]]; then
  echo "wine-run.sh: no prefix (use --prefix DIR or QUILLET_WINEPREFIX)" >&2
  exit 2
fi
[[ $# -gt 0 ]] || { echo "wine-run.sh: nothing to run" >&2; exit 2; }

mkdir -p "$(dirname "$prefix")"
prefix="$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")"

# Debian installs the 64-bit loader outside PATH; /usr/bin/wine would also look for wine32.
wine=""
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
  if [[ -n "$candidate" && -x "$candidate" ]]; then wine="$candidate"; break; fi
done
wineserver=""
for candidate in /usr/lib/wine/wineserver64 "$(command -v wineserver || true)"; do
  if [[ -n "$candidate" && -x "$candidate" ]]; then wineserver="$candidate"; break; fi
done
if [[ -z "$wine" || -z "$wineserver" ]]; then
  echo "wine-run.sh: Wine is not installed (make deps installs it)" >&2
  exit 2
fi

export WINEPREFIX="$prefix"
export WINEARCH=win64
export WINEDEBUG="${QUILLET_WINEDEBUG:--all}"
# No Mono/Gecko install prompts, and no menu entries or file associations in the user's home.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
unset WAYLAND_DISPLAY

ready="$prefix/.quillet-ready-fonts"
exec {lock}>"$prefix.lock"

make_prefix() {
  rm -rf "$prefix"
  "$wine" wineboot -i </dev/null >/dev/null 2>&1 {lock}>&- || true
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1 {lock}>&-
  bash "$(dirname "${BASH_SOURCE[0]}")/wine-fonts.sh" "$wine" {lock}>&-
  # Wait until the first boot's background work has finished and the server has gone.
  "$wineserver" -w </dev/null >/dev/null 2>&1 {lock}>&-
  touch "$ready"
}

ensure_prefix() {
  flock -s "$lock"
  [[ -e "$ready" ]] && return 0
  flock -x "$lock"
  [[ -e "$ready" ]] || make_prefix
  flock -s "$lock"
}

# A server that outlives each program by a while: otherwise every run pays for Wine's start-up
# (seconds) again. --shutdown, or the quiet period, ends it. Started here, away from our caller's
# output (see below); when one already runs this does nothing.
start_server() {
  "$wineserver" -p"${QUILLET_WINESERVER_LINGER:-60}" </dev/null >/dev/null 2>&1 {lock}>&- || true
}

case "$1" in
  --setup)
    ensure_prefix
    start_server
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1 {lock}>&- || true
    exit 0
    ;;
  --shutdown)
    flock -x "$lock"
    if [[ -d "$prefix" ]]; then
      "$wineserver" -k </dev/null >/dev/null 2>&1 {lock}>&- || true
      "$wineserver" -w </dev/null >/dev/null 2>&1 {lock}>&- || true
      rm -rf "$prefix"
    fi
    exit 0
    ;;
esac

ensure_prefix
start_server

# Wine starts its own services (explorer, services.exe, ...) from the first program that needs
# them, and they keep that program's output open until the server goes. Whoever reads our output
# (ctest) would wait for them: so the program writes to files here, which are passed on after.
out="$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")"
err="$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")"
trap 'rm -f "$out" "$err"' EXIT
status=0
"$wine" "$@" >"$out" 2>"$err" {lock}>&- || status=$?
cat "$out"
cat "$err" >&2
if [[ $status -ne 0 && ! -s "$out" && ! -s "$err" ]]; then
  echo "wine-run.sh: $1 ended with status $status and no output" >&2
fi
exit "$status"
