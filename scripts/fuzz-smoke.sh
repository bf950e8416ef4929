#!/usr/bin/env bash
# Runs each fuzz target for a few seconds on its seed corpus, and plays the monkey
# (fuzz/monkey.py: random keys on the whole game, built with the sanitizers, on the demo data)
# for a few rounds, after building what the run needs.
#   scripts/fuzz-smoke.sh [--flavour asan|fuzz] [--build-only]
# The targets come from the optimised fuzz flavour (build/fuzz) unless --flavour names another
# with them: the test command uses the test flavour's (build/asan), which it builds anyway.
# FUZZ_SECONDS and MONKEY_SECONDS make the runs longer; --build-only builds and stops there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
flavour=fuzz
build_only=
while (($#)); do
  case "$1" in
    --flavour) flavour="${2:?--flavour needs a build flavour}"; shift 2 ;;
    --build-only) build_only=1; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
seconds="${FUZZ_SECONDS:-10}"
shopt -s nullglob
targets=("$root"/fuzz/*.cpp)
((${#targets[@]})) || exit 0
names=()
for src in "${targets[@]}"; do names+=("$(basename "$src" .cpp)"); done
# Only what the run uses: the targets, the game and the content builder the monkey plays with.
bash "$root/scripts/build.sh" "$flavour" vyr vyr-pack "${names[@]}"
if [ -n "$build_only" ]; then exit 0; fi
out="$root/build/$flavour"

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
      echo "the monkey found a fault (its data is in build/$flavour/monkey-failure)" >&2
    else
      echo "fuzz target $name failed" >&2
    fi
    kill "${!running[@]}" 2>/dev/null || true
    exit 1
  fi
  if [ "$name" = monkey ]; then cat "$out/monkey.log"; fi
}
# start NAME COMMAND...: runs COMMAND in the background with its output in build/FLAVOUR/NAME.log.
start() {
  local name="$1"
  shift
  ((${#running[@]} < jobs)) || reap
  echo "fuzz: $name"
  "$@" >"$out/$name.log" 2>&1 &
  running[$!]="$name"
}

# The monkey plays on the demo data, built by the flavour's own content builder.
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
