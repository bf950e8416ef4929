#!/usr/bin/env bash
# Fails when a C++ source of the project is not formatted by the checked-in .clang-format.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
((${#files[@]})) || exit 0
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/vyr-format.txt; then
  grep -E '^[^ ].*: (error|warning)' /tmp/vyr-format.txt | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  echo "Run: clang-format -i on the files above" >&2
  exit 1
fi
