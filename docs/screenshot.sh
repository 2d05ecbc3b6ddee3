#!/usr/bin/env bash
# Takes docs/screenshot.png: the main window of build/quorvel, framed by a window manager on a
# virtual X display, started in a scratch folder with a few files so that the browser has
# something to show.
# Usage: docs/screenshot.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=docs/screenshot.png

source scripts/deps.sh
quorvel_ensure_packages xvfb x11-utils imagemagick openbox
program=$(realpath "$build/quorvel")
[ -x "$program" ] || { echo "No $program: build first (cmake --build --preset dev)" >&2; exit 1; }

source scripts/xvfb.sh
quorvel_screenshot_scratch "${TMPDIR:-/tmp}/quorvel-screenshot"

# A virtual screen on a free display number.
quorvel_start_xvfb "$scratch" 800x600x24
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 0.5

folder="$scratch/extruder-study"
mkdir -p "$folder/archive" "$folder/trials"
printf 'x\r\n' >"$folder/result.txt"
printf 'x\r\n' >"$folder/pump-zone-0.39.txt"
printf 'x\r\n' >"$folder/pump-zone-0.45.txt"
(cd "$folder" && exec "$program") &
app_pid=$!

window=
for _ in $(seq 200); do
  if info=$(xwininfo -name Quorvel 2>/dev/null) && grep -q 'IsViewable' <<<"$info"; then
    window=$(awk '/Window id:/ {print $4; exit}' <<<"$info")
    break
  fi
  sleep 0.05
done
[ -n "$window" ] || { echo "The window did not come up" >&2; exit 1; }
sleep 0.5 # let the first paint finish
/usr/bin/import -frame -window "$window" "$out"
echo "Wrote $out"
