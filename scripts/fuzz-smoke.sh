#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a few seconds on its seed corpus.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
shopt -s nullglob
targets=("$root"/fuzz/*.cpp)
((${#targets[@]})) || exit 0
bash "$root/scripts/build.sh" fuzz
for src in "${targets[@]}"; do
  name="$(basename "$src" .cpp)"
  corpus="$root/build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="$root/fuzz/seeds/$name"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  echo "fuzz: $name"
  "$root/build/fuzz/fuzz/$name" -max_total_time=10 -print_final_stats=0 "$corpus" >"$root/build/fuzz/$name.log" 2>&1 || {
    tail -n 40 "$root/build/fuzz/$name.log"; echo "fuzz target $name failed" >&2; exit 1; }
done
