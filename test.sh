#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, the
# AddressSanitizer + UndefinedBehaviorSanitizer build, then the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
quorvel_ensure_packages "${QUORVEL_RUN_PACKAGES[@]}" "${QUORVEL_TEST_PACKAGES[@]}"
jobs=$(nproc)
scripts/check-format.sh

cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
# Besides the unit tests: desktop entry and metainfo validators, manual pages against
# --help, and an install into a scratch prefix (file list, default report byte for byte).
QT_QPA_PLATFORM=offscreen ctest --preset dev -j "$jobs"

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --preset asan -j "$jobs"

# The Qt-free libraries and their tests cross-built for Windows and run under Wine, in a
# prefix inside the build folder. One wineserver serves the whole run (a cold start costs
# 1.5-2 s per test); Wine's own services start before ctest, because they keep the output
# pipes of the program that started them open and ctest would wait for them.
quorvel_ensure_packages "${QUORVEL_WINDOWS_PACKAGES[@]}"
start=$SECONDS
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
echo "Windows build: $((SECONDS - start)) s"
export WINEPREFIX="$PWD/build-windows/wine" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineserver -p </dev/null >/dev/null 2>&1 || true # one already serving this prefix will do
wine wineboot </dev/null >/dev/null 2>&1 || true # its status says nothing about our tests
start=$SECONDS
ctest --preset windows -j "$jobs"
echo "Windows tests under Wine: $((SECONDS - start)) s"
