#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a few seconds on its seed corpus, and
# plays the monkey (fuzz/monkey.py: random keys on the whole game, built with the sanitizers,
# on the demo data) for a few rounds. FUZZ_SECONDS and MONKEY_SECONDS make the runs longer;
# --build-only builds what the run needs and stops there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${FUZZ_SECONDS:-10}"
shopt -s nullglob
targets=("$root"/fuzz/*.cpp)
((${#targets[@]})) || exit 0
names=()
for src in "${targets[@]}"; do names+=("$(basename "$src" .cpp)"); done
# Only what the run uses: the targets, the game and the content builder the monkey plays with.
bash "$root/scripts/build.sh" fuzz vyr vyr-pack "${names[@]}"
if [ "${1:-}" = --build-only ]; then exit 0; fi
out="$root/build/fuzz"

# One run per core at a time, each still for its full time on a core of its own; the monkey,
# the longest, goes first so that the targets fill the other cores meanwhile.
jobs="$(nproc)"
declare -A running=()
# Waits for one run to end; a failed one shows its log's end and stops the whole run.
reap() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  local name="${running[$pid]}"
  unset "running[$pid]"
  if ((status != 0)); then
    tail -n 40 "$out/$name.log"
    if [ "$name" = monkey ]; then
      echo "the monkey found a fault (its data is in build/fuzz/monkey-failure)" >&2
    else
      echo "fuzz target $name failed" >&2
    fi
    kill "${!running[@]}" 2>/dev/null || true
    exit 1
  fi
  if [ "$name" = monkey ]; then cat "$out/monkey.log"; fi
}
# start NAME COMMAND...: runs COMMAND in the background with its output in build/fuzz/NAME.log.
start() {
  local name="$1"
  shift
  ((${#running[@]} < jobs)) || reap
  echo "fuzz: $name"
  "$@" >"$out/$name.log" 2>&1 &
  running[$!]="$name"
}

# The monkey plays on the demo data, built by the fuzz flavour's own content builder.
demo="$out/demo"
rm -rf "$demo"
"$out/tools/vyr-pack/vyr-pack" build "$root/content/demo" --out "$demo" --quiet
start monkey python3 "$root/fuzz/monkey.py" "$out/vyr" "$demo" --seconds "${MONKEY_SECONDS:-20}" \
  --turns "${MONKEY_TURNS:-800}" --keep "$out/monkey-failure"
for name in "${names[@]}"; do
  corpus="$out/corpus/$name"
  mkdir -p "$corpus"
  seeds="$root/fuzz/seeds/$name"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  start "$name" "$out/fuzz/$name" -max_total_time="$seconds" -print_final_stats=0 "$corpus"
done
while ((${#running[@]})); do reap; done
