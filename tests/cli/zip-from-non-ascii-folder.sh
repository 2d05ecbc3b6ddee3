#!/usr/bin/env bash
# The zip for Windows users as a user meets it: made from the build, unpacked into a folder
# whose name is not ASCII, and the quorvel-report.exe in it run there (under the emulator)
# writes the golden report, both to a name in that folder and, from the folder above, to a
# name through it.
#   zip-from-non-ascii-folder.sh SOURCE_FOLDER BUILD_FOLDER [EMULATOR...]
set -euo pipefail
source=$1 build=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$source/scripts/windows-zip.sh" --no-build "$build" >/dev/null
zips=("$build"/quorvel-report-*-windows-x86_64.zip)
folder="$work/Prüfung Ωmega 測試"
mkdir "$folder"
(cd "$folder" && cmake -E tar xf "${zips[0]}")
unpacked=("$folder"/quorvel-report-*-windows-x86_64)
contents=$(cd "$unpacked" && LC_ALL=C ls | tr '\n' ' ')
expected="LICENSE.txt README.txt quorvel-report-manual.txt quorvel-report.exe "
[ "$contents" = "$expected" ] || { echo "the zip holds: $contents"; exit 1; }

golden="$source/tests/report/default_report.txt"
(cd "$unpacked" && "$@" ./quorvel-report.exe "Bericht ä.txt")
cmp "$golden" "$unpacked/Bericht ä.txt"
(cd "$folder" && "$@" "${unpacked##*/}/quorvel-report.exe" "${unpacked##*/}/Résultat 2.txt")
cmp "$golden" "$unpacked/Résultat 2.txt"
echo "the report of the zip's program in '${unpacked#"$work"/}' is the golden one"
