#!/usr/bin/env bash
# Installs what is missing for building and running, builds the two programs, and starts the
# Quorvel window.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
quorvel_ensure_packages "${QUORVEL_RUN_PACKAGES[@]}"
# A first configuration leaves the tests out (they need GoogleTest, which test.sh installs);
# a tree that test.sh has configured keeps its tests and only the programs are built here.
if [ ! -f build/CMakeCache.txt ]; then
  cmake --preset dev -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build --preset dev -j "$(nproc)" --target quorvel quorvel-report
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "No display found. Start the window under a virtual display with: xvfb-run ./run.sh" >&2
  exit 1
fi
exec build/quorvel
