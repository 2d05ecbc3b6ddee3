#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what .clang-format makes of it, and names it.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.h' '*.cpp' 2>/dev/null || find . -path ./build\* -prune -o \( -name '*.h' -o -name '*.cpp' \) -print)
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/quorvel-format.$$; then
  grep -o '^[^: ]*\.\(h\|cpp\):[0-9]*:[0-9]*: ' /tmp/quorvel-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /' >&2
  rm -f /tmp/quorvel-format.$$
  echo "Run: clang-format -i <file> (style in .clang-format)" >&2
  exit 1
fi
rm -f /tmp/quorvel-format.$$
echo "format: all ${#files[@]} C++ files follow .clang-format"
