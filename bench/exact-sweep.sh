#!/usr/bin/env bash
# CPU seconds of a 10^5-case sweep with a die pressure, its answers on the exact pump zone
# against the same on the closed form, as a ratio: first with n and the helix angle the same
# in every row (a sweep of the pump depth, one exact table for all), then with n changing
# every row (a table for each; 2000 rows). Both models write the exact columns, so the
# closed form's sweep pays for the tables too; the sweep without design columns is the floor.
# Usage: bench/exact-sweep.sh [BUILD]
set -euo pipefail
build=${1:-build}
exe="$build/quorvel-report"
[ -x "$exe" ] || { echo "no $exe: build first" >&2; exit 1; }

# CPU seconds (user + system) of one command, its output thrown away.
cpu() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys
before = resource.getrusage(resource.RUSAGE_CHILDREN)
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
after = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime:.3f}")
PY
}

same=(--sweep pump-depth=0.31:1.2:100000 --die-pressure 4)
bare=$(cpu "$exe" --sweep pump-depth=0.31:1.2:100000 -)
echo "10^5 rows without design columns: ${bare} s"
closed=$(cpu "$exe" "${same[@]}" --answer-model closed-form -)
exact=$(cpu "$exe" "${same[@]}" --answer-model exact -)
echo "same n and angle, 10^5 rows: closed form ${closed} s, exact ${exact} s, ratio" \
  "$(python3 -c "print(f'{$exact / $closed:.2f}')")"

varying=(--sweep power-law-index=0.2:0.9:2000 --die-pressure 1)
closed=$(cpu "$exe" "${varying[@]}" --answer-model closed-form -)
exact=$(cpu "$exe" "${varying[@]}" --answer-model exact -)
echo "n changing every row, 2000 rows: closed form ${closed} s, exact ${exact} s, ratio" \
  "$(python3 -c "print(f'{$exact / $closed:.1f}')"), $(python3 -c "print(f'{($exact) / 2000 * 1e3:.2f}')") ms a row"
