#!/usr/bin/env bash
# check-completion.sh PROGRAM BASH_FILE ZSH_FILE: the shell completions offer every option
# that `PROGRAM --help` lists and no other, the listed words after --format, --units,
# --flow-units, --length-units and --viscosity-units (also as --option=), and NAME= of every
# input and measured-output= after --sweep; bash sources its file cleanly and zsh reads its
# own. Then bash (alone and with bash-completion) and zsh on a pseudo-terminal complete names
# with blanks, quotes and non-ASCII characters and "--option=" values as a user types them
# (complete-in-pty.py).
set -euo pipefail
program=$1 bash_file=$2 zsh_file=$3
help=$("$program" --help)
status=0
fail() {
  echo "$*" >&2
  status=1
}

# What bash offers for the words of a command line, the last one being completed.
offered() {
  bash --norc --noprofile -c '
    set -u
    source "$1" || exit 1
    shift
    compopt() { :; } # only valid inside a real completion
    COMP_WORDS=(quorvel-report "$@")
    COMP_CWORD=$#
    _quorvel_report
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort' bash "$bash_file" "$@"
}

registered=$(bash --norc --noprofile -c 'source "$1" && complete -p quorvel-report' bash "$bash_file" 2>&1) ||
  fail "bash cannot source $bash_file: $registered"
[[ $registered == *"-F _quorvel_report quorvel-report"* ]] || fail "not registered: $registered"

expected=$(grep -oE '^  --[a-z-]*' <<<"$help" | sed 's/^  //' | LC_ALL=C sort)
[ "$(wc -l <<<"$expected")" -gt 10 ] || fail "too few options in --help: $expected"
diff -u <(echo "$expected") <(offered --) || fail "options offered differ from --help (- help, + offered)"
diff -u <(grep -E '^--b' <<<"$expected") <(offered --b) || fail "the prefix --b is not narrowed"

# The words of an option whose help line reads "  --NAME a|b|c ...".
for option in format units flow-units length-units viscosity-units; do
  words=$(sed -nE "s/^  --$option ([a-z0-9|-]+) .*/\1/p" <<<"$help" | tr '|' '\n' | LC_ALL=C sort)
  [ -n "$words" ] || fail "no words for --$option in --help"
  diff -u <(echo "$words") <(offered "--$option" "") || fail "words after --$option differ"
  # bash splits "--option=" into three words
  diff -u <(echo "$words") <(offered "--$option" = "") || fail "words after --$option= differ"
done
inputs=$(sed -nE 's/^  --([a-z-]+) TEXT .*/\1=/p' <<<"$help" | LC_ALL=C sort)
[ "$(wc -l <<<"$inputs")" -eq 9 ] || fail "expected nine inputs in --help: $inputs"
# The measured output is swept as well, though it is no input.
grep -q 'measured-output in the --flow-units unit' <<<"$help" || fail "--help says not that measured-output is swept"
swept=$(printf '%s\nmeasured-output=\n' "$inputs" | LC_ALL=C sort)
diff -u <(echo "$swept") <(offered --sweep "") || fail "words after --sweep differ"
[ -z "$(offered --rpm "")" ] || fail "something offered as the text of --rpm"
[ -z "$(offered --rpm = "")" ] || fail "something offered as the text of --rpm="

# zsh: every option has its entry in the _arguments list, and zsh reads it when installed.
for option in $expected; do
  [ "$option" = -- ] && continue
  grep -qE "'(\\*|\\(- \\*\\))?$option=?\\[" "$zsh_file" || fail "$zsh_file: no entry for $option"
done
head -1 "$zsh_file" | grep -qx '#compdef quorvel-report' || fail "$zsh_file: no #compdef line"
# The shells themselves (scripts/deps.sh installs them with the test packages).
for need in zsh python3; do
  command -v "$need" >/dev/null || fail "$need is missing (package $need)"
done
[ -f /usr/share/bash-completion/bash_completion ] || fail "bash-completion is missing"
[ $status -eq 0 ] || exit $status
zsh -n "$zsh_file" || fail "zsh cannot read $zsh_file"
for shell in bash bash-completion zsh; do
  python3 "$(dirname "$0")/complete-in-pty.py" "$shell" "$bash_file" "$zsh_file" || status=1
done
exit $status
