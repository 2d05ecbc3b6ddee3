#!/bin/sh
# no-display.sh PROGRAM [DISPLAY]: starts the window program with no platform chosen and
# DISPLAY unset (or naming a display where no server listens); expects status 2 and a
# message that names both ways of starting it without a desktop.
program=$1
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
if [ $# -ge 2 ]; then
  set -- env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE DISPLAY="$2"
else
  set -- env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE -u DISPLAY
fi
(cd "$scratch" && "$@" timeout 20 "$program" >"$scratch/out" 2>"$scratch/err")
status=$?
cat "$scratch/err"
[ "$status" -eq 2 ] || { echo "exit status $status, expected 2"; exit 1; }
grep -q 'xvfb-run' "$scratch/err" || { echo "no xvfb-run in the message"; exit 1; }
grep -q -- '-platform offscreen' "$scratch/err" || { echo "no -platform offscreen"; exit 1; }
[ ! -s "$scratch/out" ] || { echo "output on stdout"; exit 1; }
