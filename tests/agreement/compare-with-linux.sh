#!/usr/bin/env bash
# The Windows build against the Linux build over 1000 random cases: each driver runs the
# same case file in one process, then the Linux driver compares the two outputs (reports
# byte for byte, rows within 1 ulp per number, at most 1 % of the rows differing) and
# prints the figures.
#   compare-with-linux.sh LINUX_DRIVER WORK_FOLDER WINDOWS_DRIVER [EMULATOR...]
# Exit status 77 (skipped) when the Linux driver has not been built.
set -euo pipefail
linux=$1 work=$2 windows=$3
shift 3
if [ ! -x "$linux" ]; then
  echo "no Linux build of the agreement driver at $linux (build the dev preset first)"
  exit 77
fi
mkdir -p "$work"
cd "$work"
"$linux" make-cases 20261215 1000 cases.txt
"$linux" run cases.txt linux.txt
"$@" "$windows" run cases.txt windows.txt
"$linux" compare linux.txt windows.txt
