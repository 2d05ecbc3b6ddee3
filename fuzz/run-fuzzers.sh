#!/usr/bin/env bash
# fuzz/run-fuzzers.sh MINUTES [TARGET...]: builds the libFuzzer targets (preset "fuzz", clang)
# and runs each for MINUTES minutes of the clock, one process at the lowest priority, on its
# corpus in fuzz/corpus/TARGET/. New inputs that reach new code are merged into that corpus,
# kept minimal. Prints one Markdown row per target for the table in docs/fuzzing.md, with the
# CPU-minutes the target was given (on a loaded machine fewer than MINUTES); a finding
# (crash, leak, timeout) stops that target, is kept as build-fuzz/fuzz/TARGET-crash-..., and
# makes the script exit 1. Not part of ./test.sh.
# TARGET: text_to_number, chart_layout, option_table, case_reader, die_melt_text (default:
# all five). The case reader takes inputs up to the case files' own limit of 1 MiB.
set -euo pipefail
minutes=${1:?usage: fuzz/run-fuzzers.sh MINUTES [TARGET...]}
[[ $minutes =~ ^[0-9]+$ ]] || { echo "MINUTES must be a whole number" >&2; exit 2; }
shift
cd "$(dirname "$0")/.."
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(text_to_number chart_layout option_table case_reader die_melt_text)

cmake --preset fuzz >/dev/null
nice -n 10 cmake --build --preset fuzz -j2 --target "${targets[@]/#/quorvel_fuzz_}" >/dev/null

# The user and system seconds of the children waited for so far, from the shell's `times`
# (written to a file: in a command substitution it would be the subshell's).
cpu_seconds() { awk 'NR == 2 { t = 0; for (i = 1; i <= 2; ++i) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] } print t }' "$1"; }

status=0
echo "| date | target | minutes | runs | corpus | result |"
echo "|---|---|---|---|---|---|"
for target in "${targets[@]}"; do
  program=build-fuzz/fuzz/quorvel_fuzz_$target
  corpus=fuzz/corpus/$target
  found=build-fuzz/fuzz/$target-new
  log=build-fuzz/fuzz/$target.log
  mkdir -p "$corpus"
  # The case reader starts from the example cases.
  [ "$target" = case_reader ] && [ -z "$(ls -A "$corpus")" ] && cp examples/*.toml "$corpus"/
  rm -rf "$found" && mkdir -p "$found"
  options=(-max_total_time=$((minutes * 60)) -timeout=30 -rss_limit_mb=2048
           -artifact_prefix=build-fuzz/fuzz/$target- -print_final_stats=1)
  dict=fuzz/$target.dict
  [ "$target" = case_reader ] && dict=fuzz/case.dict && options+=(-max_len=1048576)
  [ -f "$dict" ] && options+=(-dict="$dict")
  # New inputs go to a folder of their own, merged into the corpus below.
  result=none
  times >"$log.times"
  before=$(cpu_seconds "$log.times")
  if ! nice -n 19 "$program" "${options[@]}" "$found" "$corpus" >"$log" 2>&1; then
    result="FINDING: see $log"
    status=1
  fi
  times >"$log.times"
  cpu=$(awk -v a="$(cpu_seconds "$log.times")" -v b="$before" 'BEGIN { printf "%.1f", (a - b) / 60 }')
  nice -n 19 "$program" -merge=1 "$corpus" "$found" >>"$log" 2>&1 || true
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  echo "| $(date -u +%F) | $target | $cpu | ${runs:-?} | $(ls "$corpus" | wc -l) files | $result |"
done
exit $status
