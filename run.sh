#!/usr/bin/env bash
# Installs what is missing, builds, and starts the Quorvel window.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
quorvel_ensure_packages "${QUORVEL_RUN_PACKAGES[@]}" "${QUORVEL_TEST_PACKAGES[@]}"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "No display found. Start the window under a virtual display with: xvfb-run ./run.sh" >&2
  exit 1
fi
exec build/quorvel
