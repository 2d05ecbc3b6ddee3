#!/usr/bin/env bash
# check-metainfo.sh METAINFO VERSION CHANGELOG: the AppStream validator, pedantic and without
# the network, passes with no error, warning or info (its one pedantic hint, the upper case
# in the reverse-DNS id, is the id the project chose); the newest release is VERSION, as in
# the Debian changelog (which may hold the next version, UNRELEASED, above it), and every
# release has notes; the releases are the changelog's released entries, each on its day; the
# manual and the screenshots are the tree's README and its pictures at this version's tag.
set -euo pipefail
metainfo=$1 version=$2 changelog=$3
status=0
output=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) || status=$?
printf '%s\n' "$output"
if [ $status -ne 0 ] || grep -E '^[EWI]: ' <<<"$output" ||
   grep -E '^P: ' <<<"$output" | grep -v 'cid-contains-uppercase-letter'; then
  echo "$metainfo: not clean under appstreamcli validate --pedantic" >&2
  exit 1
fi
newest=$(grep -oE '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || { echo "newest release $newest, project $version" >&2; exit 1; }
# The Debian changelog's newest released entry is VERSION; above it at most one entry of the
# next version, still UNRELEASED.
entries=$(grep -E '^quorvel \(' "$changelog")
first=$(head -1 <<<"$entries")
if [[ $first == *") UNRELEASED;"* ]]; then
  next=$(sed -E 's/^quorvel \(([^)]*)\).*/\1/' <<<"$first")
  dpkg --compare-versions "$next" gt "$version" ||
    { echo "$changelog: UNRELEASED $next is not above $version" >&2; exit 1; }
  first=$(sed -n 2p <<<"$entries")
fi
[[ $first == "quorvel ($version) "* && $first != *UNRELEASED* ]] ||
  { echo "$changelog: the newest released entry is not $version: $first" >&2; exit 1; }
releases=$(grep -c '<release ' "$metainfo")
notes=$(awk '/<release /,/<\/release>/' "$metainfo" | grep -c '<description>')
[ "$releases" -ge 2 ] && [ "$notes" -eq "$releases" ] ||
  { echo "$releases releases, $notes with notes" >&2; exit 1; }
# One release per released entry of the changelog, newest first, each on the entry's day (UTC).
changelog_releases=$(awk '
    /^quorvel \(/ { version = $2; gsub(/[()]/, "", version); released = ($3 != "UNRELEASED;") }
    /^ -- / && released { sub(/^ -- .*>  /, ""); print version "\t" $0 }' "$changelog" |
  while IFS=$'\t' read -r v when; do echo "$v $(date -u -d "$when" +%F)"; done)
metainfo_releases=$(grep -oE '<release version="[^"]*" date="[^"]*"' "$metainfo" |
  sed -E 's/.*version="([^"]*)" date="([^"]*)"/\1 \2/')
[ "$(wc -l <<<"$changelog_releases")" -ge 2 ] ||
  { echo "$changelog: released entries not read: $changelog_releases" >&2; exit 1; }
diff -u <(echo "$changelog_releases") <(echo "$metainfo_releases") >&2 ||
  { echo "the releases differ (- $changelog, + $metainfo)" >&2; exit 1; }
# The manual and every screenshot are files of the source tree at this version's tag: the
# README and the pictures it shows, each at its size, the first the default.
tree=$(dirname "$changelog")/..
help=$(grep -oE '<url type="help">[^<]*' "$metainfo" | sed 's/.*>//')
[[ $help == */blob/v$version/README.md ]] ||
  { echo "$metainfo: the help address $help is not README.md at v$version" >&2; exit 1; }
images=$(grep -oE '<image type="source" width="[0-9]+" height="[0-9]+">[^<]*' "$metainfo" |
  sed -E 's/.*width="([0-9]+)" height="([0-9]+)">(.*)/\1 \2 \3/')
[ "$(grep -c '<image' "$metainfo")" -eq "$(grep -c . <<<"$images")" ] &&
  [ "$(grep -c '<screenshot' "$metainfo")" -ge 1 ] ||
  { echo "$metainfo: a screenshot without a source image of stated size" >&2; exit 1; }
grep -A1 '<screenshots>' "$metainfo" | grep -q '<screenshot type="default">' ||
  { echo "$metainfo: the first screenshot is not the default" >&2; exit 1; }
while read -r width height url; do
  path=${url#*/v"$version"/}
  [[ $url == https://*/v$version/$path && -f $tree/$path ]] ||
    { echo "$metainfo: $url is no file of the tree at v$version" >&2; exit 1; }
  # A PNG's size: its header's two 32-bit big-endian numbers from byte 16.
  size=$(od -An -tu1 -j16 -N8 "$tree/$path" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  [ "$size" = "$width $height" ] ||
    { echo "$metainfo: $path is $size, the metainfo says $width $height" >&2; exit 1; }
  grep -qF "]($path)" "$tree/README.md" ||
    { echo "$metainfo: $path is not a picture the README shows" >&2; exit 1; }
done <<<"$images"
