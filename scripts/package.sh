#!/usr/bin/env bash
# The packages of a release: the two Debian packages from debian/ in build-debian/, with
# lintian and the check that a second build gives the same bytes (scripts/build-debian.sh,
# as root, which installs the Build-Depends), and, when the Windows build exists
# (build-windows/), the zip of the batch command for Windows (scripts/windows-zip.sh).
#   package.sh [--once]    --once: one Debian build, no reproducibility check
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
scripts/build-debian.sh "$@" || status=$?
scripts/windows-zip.sh
exit $status
