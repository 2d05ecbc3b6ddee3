#!/usr/bin/env bash
# Peak memory (maximum resident set) of one run with many --case options, one row each, at
# 5,000 and 20,000 cases, and their ratio: memory that grows with the number of cases, not
# with its square, gives a ratio near 4 or below (the process's own floor takes part).
# Usage: bench/many-cases.sh [BUILD]
set -euo pipefail
build=${1:-build}
exe="$(cd "$build" && pwd)/quorvel-report"
[ -x "$exe" ] || { echo "no $exe: build first" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
printf '[inputs]\nrpm = 80\n[question]\ndie-pressure = 4\n' >c.toml

# Peak resident kilobytes of the run with COUNT cases, its rows thrown away.
peak() {
  python3 - "$exe" "$1" <<'PY'
import resource, subprocess, sys
exe, count = sys.argv[1], int(sys.argv[2])
args = [exe] + ["--case", "c.toml"] * count + ["-"]
subprocess.run(args, stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
}

small=$(peak 5000)
large=$(peak 20000)
echo "5,000 cases: $((small / 1024)) MB; 20,000 cases: $((large / 1024)) MB; ratio" \
  "$(python3 -c "print(f'{$large / $small:.2f}')")"
