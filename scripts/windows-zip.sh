#!/usr/bin/env bash
# The batch command for Windows users: build-windows/quorvel-report-VERSION-windows-x86_64.zip
# with quorvel-report.exe, README.txt, LICENSE.txt and the manual page rendered as text, all
# in one folder of the zip's name. The text files get CR LF line ends. Needs the Windows build
# (cmake --preset windows); says so and does nothing without it. Called by package.sh.
#   windows-zip.sh [--no-build] [BUILD_FOLDER]    (default build-windows; --no-build takes
#                                                  the .exe as it is, for the tests)
set -euo pipefail
build_first=1
if [ "${1:-}" = --no-build ]; then
  build_first=0
  shift
fi
build=$(realpath -m "${1:-$(dirname "$0")/../build-windows}")
cd "$(dirname "$0")/.."
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "no Windows build in $build/ (cmake --preset windows): no zip"
  exit 0
fi
source scripts/deps.sh
quorvel_ensure_packages groff-base bsdextrautils # groff and col for the manual as text
[ $build_first -eq 0 ] || cmake --build "$build" -j "$(nproc)" --target quorvel-report

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
date=$(sed -n 's/^set(QUORVEL_RELEASE_DATE "\(.*\)")$/\1/p' dist/CMakeLists.txt)
name="quorvel-report-$version-windows-x86_64"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"

crlf() { sed 's/$/\r/'; }
cp "$build/quorvel-report.exe" "$stage/$name/"
crlf <LICENSE >"$stage/$name/LICENSE.txt"
sed "s/@VERSION@/$version/" dist/windows/README.txt | crlf >"$stage/$name/README.txt"
sed -e "s/@PROJECT_VERSION@/$version/" -e "s/@QUORVEL_RELEASE_DATE@/$date/" \
  docs/man/quorvel-report.1.in | groff -man -Tutf8 2>/dev/null | col -b | crlf \
  >"$stage/$name/quorvel-report-manual.txt"

# The same inputs give the same bytes: fixed times, names in a fixed order.
touch -d "$date 12:00:00 UTC" "$stage/$name" "$stage/$name"/*
zip="$build/$name.zip"
rm -f "$zip"
(cd "$stage" && cmake -E tar cf "$zip" --format=zip --mtime="$date 12:00:00 UTC" \
  "$name" "$name/LICENSE.txt" "$name/README.txt" "$name/quorvel-report-manual.txt" \
  "$name/quorvel-report.exe")
echo "zip:      $zip ($(du -h "$zip" | cut -f1))"
