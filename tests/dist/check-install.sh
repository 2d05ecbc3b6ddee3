#!/usr/bin/env bash
# check-install.sh BUILD_DIR EXPECTED_LIST DEFAULT_REPORT: installs the build into a scratch
# prefix and checks that it holds exactly the files of EXPECTED_LIST (with APP_ID for the
# application id), that the installed batch command writes the default report byte for byte,
# that both installed programs give the same version text, that the README's links lead to
# installed files, and that the "report" component (the quorvel-report package) holds the
# batch command's files alone (with the README and its documents but neither the pictures of
# the windows nor the notes on fuzzing), without the Qt libraries.
set -euo pipefail
build=$1 expected=$2 report=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null

(cd "$scratch/prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort) >"$scratch/installed"
# Built for debhelper (QUORVEL_DOC_NOTES=OFF), the install leaves the copyright files and
# the changelogs to it.
sed "s/APP_ID/$QUORVEL_APP_ID/" "$expected" |
  if [ "${QUORVEL_DOC_NOTES:-ON}" = OFF ]; then grep -vE '/(copyright|changelog\.gz)$'; else cat; fi |
  LC_ALL=C sort >"$scratch/expected"
if ! diff -u "$scratch/expected" "$scratch/installed"; then
  echo "installed files differ from $expected (- expected, + installed)" >&2
  exit 1
fi

mkdir "$scratch/run"
(cd "$scratch/run" && "$scratch/prefix/bin/quorvel-report" out.txt)
cmp "$report" "$scratch/run/out.txt"

report_version=$("$scratch/prefix/bin/quorvel-report" --version)
window_version=$("$scratch/prefix/bin/quorvel" --version)
if [ "$window_version" != "quorvel ${report_version#quorvel-report }" ]; then
  printf 'version texts differ:\n%s\n--\n%s\n' "$report_version" "$window_version" >&2
  exit 1
fi
doc="$scratch/prefix/share/doc/quorvel-report"
# docs/fuzzing.md is about the fuzz targets, which only the source tree has.
for link in $(grep -oE '\]\([^)#:]+\)' "$doc/README.md" | sed -E 's/^\]\((.*)\)$/\1/'); do
  [ "$link" = docs/fuzzing.md ] && continue
  [ -f "$doc/$link" ] || { echo "README link $link leads nowhere in $doc" >&2; exit 1; }
done

listed() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort); }
cmake --install "$build" --component report --prefix "$scratch/report" >/dev/null
# The pictures of the windows are the window's, though beside the README.
if ! diff -u <(grep quorvel-report "$scratch/expected" | grep -v '\.png$') <(listed "$scratch/report"); then
  echo "the report component differs from the quorvel-report lines (- expected, + installed)" >&2
  exit 1
fi
if readelf -d "$scratch/report/bin/quorvel-report" | grep -i 'NEEDED.*qt'; then
  echo "quorvel-report needs a Qt library" >&2
  exit 1
fi
echo "install: $(wc -l <"$scratch/installed") files as expected; default report identical"
