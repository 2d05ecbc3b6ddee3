#!/usr/bin/env bash
# The batch command for Windows users: build-windows/quorvel-report-VERSION-windows-x86_64.zip
# with quorvel-report.exe, README.txt, the manual written for Windows
# (quorvel-report-manual.txt: the manual page in plain ASCII without the Linux-only sections,
# with the Windows ones of dist/windows/manual-windows.txt), windows.txt (docs/windows.md)
# and LICENSE.txt, all in one folder of the zip's name. The text files get CR LF line ends.
# Needs the Windows build (cmake --preset windows); says so and does nothing without it.
# Called by package.sh.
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
quorvel_ensure_packages groff-base # groff for the manual as text
[ $build_first -eq 0 ] || cmake --build "$build" -j "$(nproc)" --target quorvel-report

# The manual page for Windows: plain ASCII (hyphens, no tabs), left-aligned, never broken
# at a hyphen (an option is found whole by a search), the Windows wording where the page has
# one (register "windows"); ENVIRONMENT, FILES, EXAMPLES and SEE ALSO, which are about Linux,
# give way to the Windows sections before COPYRIGHT.
windows_manual() {
  {
    printf '.ad l\n.cflags 0 -\\[hy]\n.char \\[S2] 2\n.char \\[S3] 3\n'
    sed -e "s/@PROJECT_VERSION@/$version/" -e "s/@QUORVEL_RELEASE_DATE@/$date/" \
      docs/man/quorvel-report.1.in
  } | groff -man -Tascii -rwindows=1 -rLL=78n -rHY=0 -P-cbou 2>/dev/null |
    awk -v windows=dist/windows/manual-windows.txt '
      /^[A-Z][A-Z ]*[A-Z]$/ {
        skip = ($0 == "ENVIRONMENT" || $0 == "FILES" || $0 == "EXAMPLES" || $0 == "SEE ALSO")
        if ($0 == "COPYRIGHT")
          while ((getline line < windows) > 0) print line
      }
      !skip' | crlf
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
date=$(sed -n 's/^set(QUORVEL_RELEASE_DATE "\(.*\)")$/\1/p' dist/CMakeLists.txt)
name="quorvel-report-$version-windows-x86_64"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"

crlf() { sed 's/$/\r/'; }
cp "$build/quorvel-report.exe" "$stage/$name/"
crlf <LICENSE >"$stage/$name/LICENSE.txt"
# A title's underline (a line of "=" or "-") as long as the title once the version is in.
sed "s/@VERSION@/$version/" dist/windows/README.txt |
  awk 'NR > 1 && /^(=+|-+)$/ && prev != "" { c = substr($0, 1, 1); $0 = prev; gsub(/./, c) }
       { print; prev = $0 }' | crlf >"$stage/$name/README.txt"
# Notepad before Windows 10 takes a file without a byte order mark for the ANSI code page.
{ printf '\xEF\xBB\xBF'; crlf <docs/windows.md; } >"$stage/$name/windows.txt"
windows_manual >"$stage/$name/quorvel-report-manual.txt"

# The same inputs give the same bytes: fixed times, names in a fixed order. Only the files
# are named: a folder given to tar brings its files along, so naming both stores each twice
# (and unzip then stops to ask whether to replace the first). The folder needs no entry of
# its own; every unzip makes it from the files' names.
touch -d "$date 12:00:00 UTC" "$stage/$name"/*
zip="$build/$name.zip"
rm -f "$zip"
(cd "$stage" && cmake -E tar cf "$zip" --format=zip --mtime="$date 12:00:00 UTC" \
  "$name/LICENSE.txt" "$name/README.txt" "$name/quorvel-report-manual.txt" \
  "$name/quorvel-report.exe" "$name/windows.txt")
echo "zip:      $zip ($(du -h "$zip" | cut -f1))"
