#!/usr/bin/env bash
# Start-up of the Quorvel window against the toolkit's floor, a bare Qt Widgets window, on a
# virtual X display: the time from the start of the program until its window is mapped, and
# its peak resident memory once the first paint is done. Median of the runs, every program
# measured the same way, interleaved.
# Usage: bench/startup.sh [build-dir] [runs]     (defaults: build, 15)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-15}

if ! command -v Xvfb >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Xvfb is missing: sudo apt-get install xvfb" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb
fi

quorvel=$(realpath -m "$build/quorvel")
bare=$(realpath -m "$build/bench/ui/quorvel_bench_bare_window")
probe=$(realpath -m "$build/bench/ui/quorvel_bench_startup_probe")
for p in "$quorvel" "$bare" "$probe"; do
  [ -x "$p" ] || { echo "No $p: build first (cmake --build --preset dev)" >&2; exit 1; }
done

scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

source scripts/xvfb.sh
quorvel_start_xvfb "$scratch" 1024x768x24
unset QT_QPA_PLATFORM # every program alike: a real X screen, no D-Bus session bus
mkdir "$scratch/cwd" # the browser lists the current folder: an empty one for all
cd "$scratch/cwd"


measure() { "$probe" "$@" || { echo "probe failed for $*" >&2; exit 1; }; }

# Three programs, measured alike and interleaved: the bare window, the bare window with one
# label (the floor of any window that shows text), and Quorvel.
names=(bare label quorvel)
commands=("$bare" "$bare --label" "$quorvel")
for c in "${commands[@]}"; do measure $c >/dev/null; done # warm the file and font caches
for n in "${names[@]}"; do : >"$scratch/$n"; done
for ((i = 0; i < runs; ++i)); do
  for ((k = 0; k < 3; ++k)); do
    j=$(((i + k) % 3)) # rotate the order from run to run
    measure ${commands[j]} >>"$scratch/${names[j]}"
  done
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
declare -A ms kb
for n in "${names[@]}"; do
  ms[$n]=$(cut -d' ' -f1 "$scratch/$n" | median)
  kb[$n]=$(cut -d' ' -f2 "$scratch/$n" | median)
done

echo "Start-up to the mapped window, median of $runs runs (Xvfb, no D-Bus session bus):"
printf '  %-30s %9s %14s\n' program 'time ms' 'peak RSS kB'
printf '  %-30s %9.1f %14d\n' 'bare Qt window' "${ms[bare]}" "${kb[bare]}"
printf '  %-30s %9.1f %14d\n' 'bare Qt window with a label' "${ms[label]}" "${kb[label]}"
printf '  %-30s %9.1f %14d\n' quorvel "${ms[quorvel]}" "${kb[quorvel]}"
for floor in bare label; do
  awk -v qm="${ms[quorvel]}" -v fm="${ms[$floor]}" -v qk="${kb[quorvel]}" -v fk="${kb[$floor]}" -v f="$floor" \
    'BEGIN { printf "  quorvel / %-5s  time %.2fx  peak RSS %.2fx\n", f, qm / fm, qk / fk }'
done
