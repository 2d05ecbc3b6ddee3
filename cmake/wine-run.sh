#!/bin/sh
# Runs a Windows program under Wine in a prefix of its own, so that the user's ~/.wine is
# never touched: QUORVEL_WINEPREFIX, else "wine" in the current folder's build tree (ctest
# runs each test from its build folder, which lies inside build-windows).
#
# A GoogleTest program (an argument starting with --gtest_) that Wine fails to start is
# started again, up to QUORVEL_WINE_LAUNCH_RETRIES times (2 unless set), each retry said on
# standard error. Failing to start means: a status other than 0, nothing at all on standard
# output (such a program writes its first line there before any test runs), and on standard
# error nothing but Wine's own loader messages. A test that fails, or a program that crashes
# (Wine reports an unhandled exception and a backtrace), is never run again. Where an output
# goes to a terminal the program is run as it is, since it may make its console of it.
if [ -z "${WINEPREFIX:-}" ]; then
  if [ -n "${QUORVEL_WINEPREFIX:-}" ]; then
    WINEPREFIX=$QUORVEL_WINEPREFIX
  else
    dir=$(pwd)
    while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
    if [ "$dir" = / ]; then
      echo "wine-run.sh: not inside a build tree; set QUORVEL_WINEPREFIX" >&2
      exit 125
    fi
    WINEPREFIX=$dir/wine
  fi
fi
export WINEPREFIX
export WINEDEBUG=-all
# No desktop integration and no "wine32 is missing" hints in the test output.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

gtest=false
for arg in "$@"; do
  case $arg in --gtest_*) gtest=true ;; esac
done
if ! $gtest || [ -t 1 ] || [ -t 2 ]; then
  exec wine "$@"
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exec wine "$@"
trap 'rm -rf "$tmp"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# True when the last run never started: see above.
launch_failed() {
  [ "$status" -ne 0 ] && [ ! -s "$tmp/out" ] || return 1
  grep -q 'Unhandled' "$tmp/err" && return 1
  ! grep -v -e '^wine: ' -e '^wine client error' -e '^preloader: ' "$tmp/err" | grep -q .
}

retries=${QUORVEL_WINE_LAUNCH_RETRIES:-2}
attempt=0
while :; do
  # Both outputs pass through as they come, and a copy of each is kept.
  { { wine "$@"; echo $? >"$tmp/status"; } 2>&1 1>&3 3>&- | tee "$tmp/err" >&2; } 3>&1 |
    tee "$tmp/out"
  status=$(cat "$tmp/status" 2>/dev/null || echo 125)
  if [ "$attempt" -ge "$retries" ] || ! launch_failed; then
    exit "$status"
  fi
  attempt=$((attempt + 1))
  echo "wine-run.sh: Wine did not start the program (exit status $status, no output);" \
    "starting it again, retry $attempt of $retries" >&2
  sleep 1
done
