# shellcheck shell=bash disable=SC2034  # xvfb_pid and wm_pid are the caller's to stop
# Sourced by run-bar.sh and screenshots.sh: a private X server and window manager for a script
# that must not use (or has no) display of its own. Messages start with the script's name.
# The caller's clean-up ends what these start: stop_pid "$wm_pid" ...; stop_pid "$xvfb_pid" ...

xvfb_pid=""
wm_pid=""

# Ends a process: SIGTERM, then SIGKILL if it is still there after the given seconds.
stop_pid() { # pid (may be empty), seconds
  local pid="$1" seconds="$2" i
  [[ -n "$pid" ]] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((i = 0; i < seconds * 10; i++)); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
    sleep 0.1
  done
  echo "$(basename "$0" .sh): process $pid did not end; killing it" >&2
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# Starts Xvfb (1280x800, 24 bits, no TCP) and exports DISPLAY once it accepts clients; its
# display number and log go to the given private folder. Further arguments go to Xvfb.
start_xvfb() { # folder, Xvfb arguments...
  local folder="$1" me i
  shift
  me="$(basename "$0" .sh)"
  # Xvfb writes its display number to fd 3 once it is ready.
  Xvfb -displayfd 3 -nolisten tcp "$@" -screen 0 1280x800x24 3>"$folder/display" 2>"$folder/xvfb.log" &
  xvfb_pid=$!
  for ((i = 0; i < 100; i++)); do
    [[ -s "$folder/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$folder/xvfb.log" >&2; echo "$me: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
  done
  [[ -s "$folder/display" ]] || { echo "$me: Xvfb gave no display number" >&2; exit 1; }
  DISPLAY=":$(tr -d '[:space:]' <"$folder/display")"
  export DISPLAY
}

# Starts openbox on $DISPLAY and waits (up to five seconds) until it manages the screen.
start_openbox() { # folder for its log
  local i
  openbox --sm-disable >"$1/openbox.log" 2>&1 &
  wm_pid=$!
  for ((i = 0; i < 50; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
}
