#!/bin/sh
# Runs a Windows program under Wine in a prefix of its own, so that the user's ~/.wine is
# never touched: QUORVEL_WINEPREFIX, else "wine" in the current folder's build tree (ctest
# runs each test from its build folder, which lies inside build-windows).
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
exec wine "$@"
