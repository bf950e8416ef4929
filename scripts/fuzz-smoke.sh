#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a few seconds on its seed corpus, then
# plays the monkey (fuzz/monkey.py: random keys on the whole game, built with the sanitizers,
# on the demo data) for a few rounds. FUZZ_SECONDS and MONKEY_SECONDS make the runs longer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${FUZZ_SECONDS:-10}"
shopt -s nullglob
targets=("$root"/fuzz/*.cpp)
((${#targets[@]})) || exit 0
bash "$root/scripts/build.sh" fuzz
# One target per core at a time: each still runs its full time on a core of its own.
jobs="$(nproc)"
declare -A running=()
# Waits for one target to end; a failed one shows its log's end and stops the run.
reap() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  local name="${running[$pid]}"
  unset "running[$pid]"
  if ((status != 0)); then
    tail -n 40 "$root/build/fuzz/$name.log"
    echo "fuzz target $name failed" >&2
    kill "${!running[@]}" 2>/dev/null || true
    exit 1
  fi
}
for src in "${targets[@]}"; do
  name="$(basename "$src" .cpp)"
  corpus="$root/build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="$root/fuzz/seeds/$name"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  ((${#running[@]} < jobs)) || reap
  echo "fuzz: $name"
  "$root/build/fuzz/fuzz/$name" -max_total_time="$seconds" -print_final_stats=0 "$corpus" \
    >"$root/build/fuzz/$name.log" 2>&1 &
  running[$!]="$name"
done
while ((${#running[@]})); do reap; done

# The monkey plays on the demo data, built by the fuzz flavour's own content builder.
demo="$root/build/fuzz/demo"
rm -rf "$demo"
"$root/build/fuzz/tools/vyr-pack/vyr-pack" build "$root/content/demo" --out "$demo" --quiet
echo "fuzz: monkey"
python3 "$root/fuzz/monkey.py" "$root/build/fuzz/vyr" "$demo" --seconds "${MONKEY_SECONDS:-20}" \
  --turns "${MONKEY_TURNS:-800}" --keep "$root/build/fuzz/monkey-failure" ||
  { echo "the monkey found a fault (its data is in build/fuzz/monkey-failure)" >&2; exit 1; }
