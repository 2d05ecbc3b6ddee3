#!/usr/bin/env bash
# check-man-options.sh PROGRAM MANPAGE: every option that `PROGRAM --help` lists has its own
# entry in the manual page, and an option whose help line ends in a [default] shows that
# default in its entry too; the outcomes that the help lists for study rows are named.
set -euo pipefail
program=$1 man=$2
help=$("$program" --help)
# The roff source as plain words: "\-" to "-", font changes and the .B/.BI requests dropped.
plain=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/^\.BI\{0,1\} //' "$man")
status=0 count=0
while IFS= read -r line; do
  option=$(sed -E 's/^  (--[a-z-]*).*/\1/' <<<"$line")
  entry=$(awk -v o="$option" '$1 == o { on = 1; found = 1; next }
                              on && /^\.(TP|SH|PP)/ { exit }
                              on { print }
                              END { if (!found) exit 1 }' <<<"$plain") || {
    echo "$man: no entry for $option" >&2
    status=1
    continue
  }
  count=$((count + 1))
  if [[ $line =~ (\[[^]]*\])$ ]] && ! grep -qF -- "${BASH_REMATCH[1]}" <<<"$entry"; then
    echo "$man: the entry for $option lacks its default ${BASH_REMATCH[1]}" >&2
    status=1
  fi
done < <(grep -E '^  --' <<<"$help")
[ "$count" -gt 0 ] || { echo "no options found in $program --help" >&2; exit 1; }
# The outcomes that the help lists for the rows' outcome column are each named in the page.
outcomes=$(tr -s ' \n' ' ' <<<"$help" | grep -o 'outcome ([^)]*)' | sed -e 's/^outcome (//' -e 's/)$//') || true
if [ -n "$outcomes" ]; then
  while IFS= read -r outcome; do
    grep -qF -- "$outcome" <<<"$plain" || {
      echo "$man: the outcome $outcome of --help is not named" >&2
      status=1
    }
  done < <(sed 's/, /\n/g' <<<"$outcomes")
fi
exit $status
