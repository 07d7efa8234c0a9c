#!/usr/bin/env bash
# Brings the bar up: on the user's display when there is one; otherwise on a private Xvfb,
# where it saves a screenshot to build/screenshot.png, prints its path and stops after a few
# seconds.
set -euo pipefail

bar="${1:?usage: run-bar.sh <path-to-quillet>}"
bar="$(realpath "$bar")"
root="$(cd "$(dirname "$0")/.." && pwd)"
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
xvfb_pid=""
wm_pid=""
bar_pid=""

stop() { # pid, seconds to wait before killing it
  local pid="$1" wait="$2" i
  [[ -n "$pid" ]] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((i = 0; i < wait * 10; i++)); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
    sleep 0.1
  done
  echo "run-bar: process $pid did not end; killing it" >&2
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  stop "$bar_pid" 10
  stop "$wm_pid" 5
  stop "$xvfb_pid" 5
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A private X server; it writes its display number to fd 3 once it accepts clients.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for ((i = 0; i < 100; i++)); do
  [[ -s "$work/display" ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "run-bar: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[[ -s "$work/display" ]] || { echo "run-bar: Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
echo "run-bar: no display reachable; using a private Xvfb on $DISPLAY"

# A window manager, when there is one, gives the bar its small caption as a user would see it.
if command -v openbox >/dev/null; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for ((i = 0; i < 50; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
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
