#!/usr/bin/env bash
# Takes docs/study.png: the main window and the study window of build/quorvel side by side,
# framed by a window manager on a virtual X display, with a die pressure in the study
# window's settings so that the design answers show. At scale 2 it takes docs/study@2x.png,
# the same windows drawn at twice the size (QT_SCALE_FACTOR).
# Usage: docs/study.sh [build-dir] [scale]   (defaults: build, 1)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scale=${2:-1}
case $scale in
1) out=docs/study.png ;;
2) out=docs/study@2x.png ;;
*) echo "Scale 1 or 2, not $scale" >&2; exit 2 ;;
esac

source scripts/deps.sh
quorvel_ensure_packages xvfb x11-utils xdotool imagemagick openbox
program=$(realpath "$build/quorvel")
[ -x "$program" ] || { echo "No $program: build first (cmake --build --preset dev)" >&2; exit 1; }

source scripts/xvfb.sh
quorvel_screenshot_scratch "${TMPDIR:-/tmp}/quorvel-study-shot"
mkdir -p "$scratch/work" "$scratch/config/quorvel"

# The study window's own settings: MPa, and a die that the default screw holds (the die
# pressure is kept in kgf/cm2: 3 kgf/cm2 is 0.294 MPa).
cat >"$scratch/config/quorvel/quorvel.conf" <<'CONF'
[Units]
Pressure=mpa
Flow=l-h
[Design]
DiePressure=3
CONF

quorvel_start_xvfb "$scratch" "$((1900 * scale))x$((1000 * scale))x24"
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 0.5

(cd "$scratch/work" && XDG_CONFIG_HOME="$scratch/config" QT_SCALE_FACTOR=$scale exec "$program" --study) &
app_pid=$!

# quorvel_window NAME: the id of the viewable top-level window with that exact name.
quorvel_window() {
  local info
  for _ in $(seq 200); do
    if info=$(xwininfo -name "$1" 2>/dev/null) && grep -q 'IsViewable' <<<"$info"; then
      awk '/Window id:/ {print $4; exit}' <<<"$info"
      return 0
    fi
    sleep 0.05
  done
  echo "The window \"$1\" did not come up" >&2
  return 1
}
main=$(quorvel_window Quorvel)
study=$(quorvel_window "Quorvel Study")
xdotool windowmove "$main" $((8 * scale)) $((30 * scale))
main_width=$(xwininfo -id "$main" | awk '/Width:/ {print $2}')
xdotool windowmove "$study" $((main_width + 24 * scale)) $((30 * scale))
xdotool windowsize "$study" $((1280 * scale)) $((920 * scale)) # both columns
sleep 0.8 # let both repaint where they now are
/usr/bin/import -window root "$scratch/root.png"
/usr/bin/convert "$scratch/root.png" -trim +repage "$out"
echo "Wrote $out"
