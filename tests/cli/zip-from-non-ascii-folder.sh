#!/usr/bin/env bash
# The zip for Windows users as a user meets it: made from the build, each file in it once
# (zipinfo and unzip -l list the same names, none twice), unpacked with unzip into a folder
# whose name is not ASCII without a single question; its texts read on Windows (CR LF; the
# README and the manual plain ASCII, without tabs, the manual with every option of --help
# whole, the notes for PowerShell and cmd, nothing about Linux; windows.txt is
# docs/windows.md); and the quorvel-report.exe in it run there (under the emulator) writes
# the golden report, both to a name in that folder and, from the folder above, to a name
# through it.
#   zip-from-non-ascii-folder.sh SOURCE_FOLDER BUILD_FOLDER [EMULATOR...]
set -euo pipefail
source=$1 build=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$source/scripts/windows-zip.sh" --no-build "$build" >/dev/null
zips=("$build"/quorvel-report-*-windows-x86_64.zip)
[ ${#zips[@]} -eq 1 ] || { echo "not one zip: ${zips[*]}"; exit 1; }
zip=${zips[0]}
top=$(basename "$zip" .zip)

expected=$(printf '%s\n' LICENSE.txt README.txt quorvel-report-manual.txt quorvel-report.exe \
  windows.txt |
  sed "s|^|$top/|")
listed=$(zipinfo -1 "$zip" | LC_ALL=C sort)
twice=$(uniq -d <<<"$listed")
[ -z "$twice" ] || { echo "the zip holds these more than once:"; echo "$twice"; exit 1; }
[ "$listed" = "$expected" ] || { printf 'the zip holds:\n%s\nexpected:\n%s\n' "$listed" "$expected"; exit 1; }
# unzip's own count of what it holds: its last line says "N files".
count=$(unzip -l "$zip" | tail -n 1 | awk '{print $2}')
[ "$count" = "$(wc -l <<<"$expected")" ] || { echo "unzip -l counts $count files"; exit 1; }

folder="$work/Prüfung Ωmega 測試"
mkdir "$folder"
# No standard input: a question (a name met twice) would end unzip with status 1.
if ! said=$(unzip -q "$zip" -d "$folder" </dev/null 2>&1) || [ -n "$said" ]; then
  echo "unzip did not unpack the zip quietly:"
  echo "$said"
  exit 1
fi
unpacked="$folder/$top"

fail() {
  echo "$1"
  status=1
}
status=0
cd "$unpacked"
for text in README.txt quorvel-report-manual.txt LICENSE.txt windows.txt; do
  [ -s "$text" ] || fail "$text is empty"
  # Every line ends in CR LF: no LF alone, no CR alone.
  if tr -d '\n' <"$text" | tr '\r' '\n' | cmp -s - <(tr -d '\r' <"$text"); then :; else
    fail "$text: not every line ends in CR LF"
  fi
done
for text in README.txt quorvel-report-manual.txt; do
  if LC_ALL=C grep -n '[^ -~'$'\r'']' "$text" | head -5 | grep .; then
    fail "$text: bytes that are not printable ASCII (above)"
  fi
  awk '{ sub(/\r$/, "") } length > 80 { print FILENAME ": line " NR " has " length " columns"; bad = 1 }
       END { exit bad }' "$text" || status=1
done
manual=quorvel-report-manual.txt
options=$(cd "$folder" && "$@" "$top/quorvel-report.exe" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ "$(wc -l <<<"$options")" -ge 20 ] || fail "--help names only: $options"
for option in $options; do
  grep -qF -- "$option" "$manual" || fail "$manual: $option is not found whole"
done
# A word broken at its hyphen ("quorvel-" at a line's end) is missed by a search.
if grep -n '[A-Za-z]-'$'\r''$' "$manual"; then fail "$manual: words broken at a hyphen (above)"; fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" DIAGNOSTICS "PATHS ON WINDOWS" \
  "POWERSHELL AND CMD" EXAMPLES COPYRIGHT; do
  grep -qx "$section"$'\r' "$manual" || fail "$manual: no section $section"
done
for linux in ENVIRONMENT DISPLAY XDG_CONFIG_HOME QT_QPA_PLATFORM FILES bash zsh /usr man1 \
  "quorvel(1)"; do
  if grep -nwF -- "$linux" "$manual"; then fail "$manual: Linux only: $linux"; fi
done
for note in "--rpm '60,5'" '$LASTEXITCODE' '%ERRORLEVEL%' '"\" separates folders'; do
  grep -qF -- "$note" "$manual" || fail "$manual: no $note"
done
grep -qF -- "--rpm '60,5'" README.txt || fail "README.txt: no comma note for PowerShell"
# Every underline (a line of "=" or "-" under a text) is as long as the text above it.
awk '{ sub(/\r$/, "") } NR > 1 && /^(=+|-+)$/ && prev != "" && length != length(prev) {
       print "README.txt: line " NR ", an underline of " length " under " length(prev); bad = 1 }
     { prev = $0 } END { exit bad }' README.txt || status=1
cmp <(printf '\xEF\xBB\xBF'; sed 's/$/\r/' "$source/docs/windows.md") windows.txt ||
  fail "windows.txt is not docs/windows.md"
cmp <(sed 's/$/\r/' "$source/LICENSE") LICENSE.txt || fail "LICENSE.txt is not LICENSE"
cd - >/dev/null
[ $status -eq 0 ] || exit 1

golden="$source/tests/report/default_report.txt"
(cd "$unpacked" && "$@" ./quorvel-report.exe "Bericht ä.txt")
cmp "$golden" "$unpacked/Bericht ä.txt"
(cd "$folder" && "$@" "$top/quorvel-report.exe" "$top/Résultat 2.txt")
cmp "$golden" "$unpacked/Résultat 2.txt"
echo "the report of the zip's program in '${unpacked#"$work"/}' is the golden one"
