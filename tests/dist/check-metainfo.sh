#!/usr/bin/env bash
# check-metainfo.sh METAINFO VERSION CHANGELOG: the AppStream validator, pedantic and without
# the network, passes with no error, warning or info (its one pedantic hint, the upper case
# in the reverse-DNS id, is the id the project chose); the newest release is VERSION, as in
# the Debian changelog (which may hold the next version, UNRELEASED, above it), and every
# release has notes; the releases are the changelog's released entries, each on its day; no
# screenshot points to a place that cannot load.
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
if grep -q '<screenshot' "$metainfo"; then
  echo "$metainfo: screenshots with no public home to load them from" >&2
  exit 1
fi
