#!/bin/sh
# cmake/wine-run.sh against a stand-in for Wine that fails to start a program a given number
# of times: a launch that failed is started again, and said so; a test that failed, a crash
# and a program that is not a GoogleTest program are run once.
# Usage: wine-run-retry.sh WINE_RUN_SH
set -u
wine_run=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/wine-run-retry.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/prefix"

# The stand-in: each call counted; the first $FAIL_STARTS calls end as a launch that failed
# ($START_STATUS, nothing on stdout, $START_MESSAGE on stderr), the later ones as the
# program ($RUN_OUT on stdout, $RUN_ERR on stderr, $RUN_STATUS).
cat >"$work/bin/wine" <<'WINE'
#!/bin/sh
n=$(($(cat "$CALLS" 2>/dev/null || echo 0) + 1))
echo "$n" >"$CALLS"
if [ "$n" -le "$FAIL_STARTS" ]; then
  [ -n "$START_MESSAGE" ] && echo "$START_MESSAGE" >&2
  exit "$START_STATUS"
fi
[ -n "$RUN_OUT" ] && echo "$RUN_OUT"
[ -n "$RUN_ERR" ] && echo "$RUN_ERR" >&2
exit "$RUN_STATUS"
WINE
chmod +x "$work/bin/wine"

failures=0
# name | failed starts | start status | start message | program's stdout | stderr | status |
# gtest argument | expected status | expected calls | expected retry line ("" for none)
check() {
  name=$1
  rm -f "$work/calls"
  out=$(PATH="$work/bin:$PATH" CALLS="$work/calls" QUORVEL_WINEPREFIX="$work/prefix" \
    WINEPREFIX= FAIL_STARTS=$2 START_STATUS=$3 START_MESSAGE=$4 RUN_OUT=$5 RUN_ERR=$6 \
    RUN_STATUS=$7 sh "$wine_run" test.exe $8 2>"$work/err")
  status=$?
  calls=$(cat "$work/calls")
  ok=true
  [ "$status" = "$9" ] || ok=false
  [ "$calls" = "${10}" ] || ok=false
  if [ -n "${11}" ]; then
    grep -qF "${11}" "$work/err" || ok=false
  elif grep -q 'starting it again' "$work/err"; then
    ok=false
  fi
  # What the program wrote reaches the caller once, from the run that counted.
  [ "$out" = "$5" ] || [ "$9" != "$7" ] || ok=false
  if $ok; then
    echo "ok: $name"
  else
    echo "FAILED: $name: status $status (expected $9), calls $calls (expected ${10})," \
      "stdout '$out', stderr:"
    sed 's/^/  /' "$work/err"
    failures=$((failures + 1))
  fi
}

T=--gtest_filter=UlpDistance.CountsTheDoublesBetween
check "starts at the second try" 1 53 "" "[ PASSED ]" "" 0 $T 0 2 "retry 1 of 2"
check "a loader message, then starts" 1 1 "wine: could not load kernel32.dll, status c0000135" \
  "[ PASSED ]" "" 0 $T 0 2 "retry 1 of 2"
check "never starts: the status of the last try" 5 53 "" "[ PASSED ]" "" 0 $T 53 3 \
  "retry 2 of 2"
check "a test that fails runs once" 0 0 "" "[  FAILED  ] UlpDistance" "" 1 $T 1 1 ""
check "a silent failure with words of the program runs once" 0 0 "" "" "assertion failed" 3 \
  $T 3 1 ""
check "a crash runs once" 1 5 \
  "wine: Unhandled page fault on write access to 0000000000000000 at address 0000000140001549" \
  "" "" 0 $T 5 1 ""
check "not a GoogleTest program: runs once" 1 53 "" "" "" 0 --version 53 1 ""
check "started at once: no retry" 0 0 "" "[ PASSED ]" "" 0 $T 0 1 ""

[ "$failures" -eq 0 ]
