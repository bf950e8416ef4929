#!/usr/bin/env bash
# Sets up what is missing, then builds and runs the whole test suite: format check, the unit
# and headless scene tests under the address and undefined-behaviour sanitizers, and a short
# run of every fuzz target.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/check-format.sh"
bash "$root/scripts/check-layers.sh"
# The fuzz flavour builds at the lowest priority while the tests build and run: it takes the
# cores they leave idle (links, the last tests of a run) and is ready when the fuzz run starts.
# In a session of its own, so that stopping this script stops the whole build.
mkdir -p "$root/build"
fuzz_log="$root/build/fuzz-build.log"
setsid -w nice -n 19 bash "$root/scripts/fuzz-smoke.sh" --build-only >"$fuzz_log" 2>&1 &
fuzz_build=$!
trap 'kill -- -"$fuzz_build" 2>/dev/null || true' EXIT
bash "$root/scripts/build.sh" asan
export ASAN_OPTIONS=detect_leaks=0
(cd "$root/build/asan" && ctest --output-on-failure -j2 --timeout 600)
if ! wait "$fuzz_build"; then
  tail -n 40 "$fuzz_log"
  echo "the fuzz flavour did not build (its log is build/fuzz-build.log)" >&2
  exit 1
fi
bash "$root/scripts/fuzz-smoke.sh"
