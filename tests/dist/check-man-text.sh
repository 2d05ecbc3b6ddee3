#!/usr/bin/env bash
# check-man-text.sh MANPAGE SECTION...: the page formats at 80 columns without a warning and
# without a longer line (examples included), has each named section, and speaks to users,
# not programmers: no programming-language terms in its text. Each file that FILES names is
# named by its absolute path (or one under an environment variable).
set -euo pipefail
man=$1
shift
# grotty without -c: plain characters, no overstrikes for bold and underline.
text=$(groff -man -Tutf8 -ww -rLL=80n -P-cbou "$man" 2>"${TMPDIR:-/tmp}/man-warnings.$$") || true
warnings=$(cat "${TMPDIR:-/tmp}/man-warnings.$$")
rm -f "${TMPDIR:-/tmp}/man-warnings.$$"
status=0
if [ -n "$warnings" ] || [ -z "$text" ]; then
  printf '%s: groff warns or writes nothing:\n%s\n' "$man" "$warnings" >&2
  status=1
fi
export LC_ALL=C.UTF-8
while IFS= read -r line; do
  if [ ${#line} -gt 80 ]; then
    printf '%s: line of %d columns:\n%s\n' "$man" ${#line} "$line" >&2
    status=1
  fi
done <<<"$text"
for section in "$@"; do
  grep -qx "$section" <<<"$text" || { echo "$man: no section $section" >&2; status=1; }
done
files=0
while IFS= read -r entry; do
  files=$((files + 1))
  [[ $entry == /* || $entry == \$* ]] || {
    echo "$man: FILES names $entry, not an absolute path" >&2
    status=1
  }
done < <(awk '/^\.SH / { files = ($2 == "FILES") } files && /^\.I / { print $2 }' "$man")
if [[ " $* " == *" FILES "* ]] && [ $files -eq 0 ]; then
  echo "$man: FILES names no file" >&2
  status=1
fi
if terms=$(grep -nwE 'std|double|float|bool|int|nullptr|size_t|lerp|stdout|stderr|enum' <<<"$text"); then
  printf '%s: programming terms in the text:\n%s\n' "$man" "$terms" >&2
  status=1
fi
exit $status
