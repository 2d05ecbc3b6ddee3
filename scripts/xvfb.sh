# Sourced by bench/startup.sh and the screenshot scripts of docs/: a virtual X screen on a
# free display.
# quorvel_start_xvfb SCRATCH GEOMETRY: starts Xvfb, exports DISPLAY, sets xvfb_pid, and gives
# the programs a private runtime folder and no D-Bus session bus (Qt's question for the
# accessibility bus would otherwise make libdbus start one for each program).
quorvel_start_xvfb() {
  local scratch=$1 geometry=$2
  # -noreset: without it the server resets when its last client leaves, and a program started
  # just then (the next run of a benchmark, on a loaded machine) finds no display.
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset 3>"$scratch/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(cat "$scratch/display")"
  export DBUS_SESSION_BUS_ADDRESS=disabled: XDG_RUNTIME_DIR="$scratch/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# quorvel_screenshot_scratch FOLDER: makes FOLDER anew (a fixed path, since the folder list
# shows it) and, when the script ends, stops the program, the window manager and Xvfb
# (app_pid, wm_pid, xvfb_pid, as the script sets them) and removes the folder.
quorvel_screenshot_scratch() {
  scratch=$1
  rm -rf "$scratch"
  mkdir -p "$scratch"
  xvfb_pid= wm_pid= app_pid=
  trap quorvel_screenshot_cleanup EXIT
}
quorvel_screenshot_cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
