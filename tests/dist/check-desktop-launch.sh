#!/usr/bin/env bash
# check-desktop-launch.sh PROGRAM DESKTOP_FILE: starts the window program on a virtual X
# screen as a launcher does (DESKTOP_STARTUP_ID set) and checks that its window's WM_CLASS
# is the desktop entry's StartupWMClass, that the entry asks for startup notification, and
# that the program answers it: a _NET_STARTUP_INFO message on the root window (Qt sends
# "remove: ID=..." when the first window shows), and none when started without an ID.
set -euo pipefail
program=$1 desktop=$2
cd "$(dirname "$0")/../.."
scratch=$(mktemp -d)
source scripts/xvfb.sh
quorvel_start_xvfb "$scratch" 640x480x24
pids=("$xvfb_pid")
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$scratch"' EXIT

key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key StartupNotify)" = true ] || { echo "$desktop: StartupNotify is not true" >&2; exit 1; }
expected=$(key StartupWMClass)
[ -n "$expected" ] || { echo "$desktop: no StartupWMClass" >&2; exit 1; }

title=Quorvel
# Starts the program on the X screen (whatever platform the tests run on otherwise), waits
# for its window named $title, prints its WM_CLASS (nothing when none showed), ends it.
launch() {
  env -u QT_QPA_PLATFORM "$@" >/dev/null 2>&1 &
  local pid=$! class=
  for _ in $(seq 300); do # up to half a minute or so: a sanitizer build starts slowly
    for window in $(xwininfo -root -children | grep -oE '^ +0x[0-9a-f]+'); do
      if xprop -id "$window" WM_NAME 2>/dev/null | grep -qF "\"$title\""; then
        class=$(xprop -id "$window" WM_CLASS)
        break 2
      fi
    done
    sleep 0.1
  done
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$class"
}

xev -root -event property >"$scratch/with-id" 2>&1 &
pids+=($!)
sleep 0.3
class=$(launch env DESKTOP_STARTUP_ID=quorvel-check_TIME0 "$program")
kill "${pids[1]}"
# WM_CLASS(STRING) = "instance", "class": a launcher matches either against StartupWMClass.
if [[ $class != *"\"$expected\""* ]]; then
  echo "window class '$class' does not name '$expected'" >&2
  exit 1
fi
grep -q '_NET_STARTUP_INFO_BEGIN' "$scratch/with-id" || {
  echo "no startup notification message from the window" >&2
  exit 1
}

xev -root -event property >"$scratch/without-id" 2>&1 &
pids+=($!)
sleep 0.3
launch env -u DESKTOP_STARTUP_ID "$program" >/dev/null
if grep -q '_NET_STARTUP_INFO' "$scratch/without-id"; then
  echo "startup messages without a startup id: the check above proves nothing" >&2
  exit 1
fi
# The Study action (the launcher's menu) runs the program with --study, which opens the
# study window; its settings go to the scratch folder, not to the user's.
[ "$(key Actions)" = "Study;" ] || { echo "$desktop: Actions is not Study;" >&2; exit 1; }
read -r -a study <<<"$(sed -n '/^\[Desktop Action Study\]/,/^\[/s/^Exec=//p' "$desktop")"
[ "${study[*]}" = "quorvel --study" ] ||
  { echo "$desktop: the Study action runs '${study[*]}'" >&2; exit 1; }
title="Quorvel Study"
study_class=$(launch env -u DESKTOP_STARTUP_ID XDG_CONFIG_HOME="$scratch/config" "$program" \
  "${study[@]:1}")
[ -n "$study_class" ] || { echo "the Study action opened no study window" >&2; exit 1; }
echo "window class $class; startup notification answered; the Study action opens the study window"
