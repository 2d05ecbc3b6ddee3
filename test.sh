#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build.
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
