#!/usr/bin/env bash
# Brings the bar up: on the user's display when there is one; otherwise on a private Xvfb,
# where it saves a screenshot to build/screenshot.png, prints its path and stops after a few
# seconds.
set -euo pipefail

bar="${1:?usage: run-bar.sh <path-to-quillet>}"
bar="$(realpath "$bar")"
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=lib-xvfb.sh
. "$root/tools/lib-xvfb.sh"
shot="$root/build/screenshot.png"
linger="${QUILLET_LINGER:-4}"

if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
  exec "$bar"
fi

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "run-bar: $tool is missing (make deps installs it)" >&2; exit 1; }
done

work="$(mktemp -d)"
chmod 700 "$work"
mkdir -m 700 "$work/runtime" "$work/config"
bar_pid=""

cleanup() {
  stop_pid "$bar_pid" 10
  stop_pid "$wm_pid" 5
  stop_pid "$xvfb_pid" 5
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# No display to use: a private X server.
start_xvfb "$work"
echo "run-bar: no display reachable; using a private Xvfb on $DISPLAY"

# A window manager, when there is one, gives the bar its small caption as a user would see it.
if command -v openbox >/dev/null; then
  start_openbox "$work"
fi

# The private display is a session of its own: its own runtime and config folders, so the bar
# neither wakes a bar of another session nor touches the user's autostart entries.
XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" "$bar" &
bar_pid=$!

if ! timeout 20 xdotool search --sync --onlyvisible --name Quillet >/dev/null; then
  echo "run-bar: the bar's window did not appear" >&2
  exit 1
fi
sleep 1 # let it paint

mkdir -p "$(dirname "$shot")"
import -window root "$shot"
echo "$shot"

sleep "$linger"
# SIGTERM is the end of the session for the bar: it saves and ends in order.
kill -TERM "$bar_pid"
for ((i = 0; i < 100; i++)); do
  kill -0 "$bar_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$bar_pid" 2>/dev/null; then
  echo "run-bar: the bar did not end after SIGTERM" >&2
  exit 1
fi
status=0
wait "$bar_pid" || status=$?
bar_pid=""
echo "run-bar: the bar ended (status $status)"
exit "$status"
