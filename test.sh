#!/usr/bin/env bash
# Sets up what is missing, then builds and runs the whole test suite: format check, the unit
# and headless scene tests under the address and undefined-behaviour sanitizers, and a short
# run of every fuzz target.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/check-format.sh"
bash "$root/scripts/check-layers.sh"
# One build serves the tests and the fuzz targets' short run (clang, both sanitizers, the
# game's code instrumented for coverage); the optimised fuzz flavour is for long runs only.
bash "$root/scripts/build.sh" asan
export ASAN_OPTIONS=detect_leaks=0
(cd "$root/build/asan" && ctest --output-on-failure -j2 --timeout 600)
bash "$root/scripts/fuzz-smoke.sh" --flavour asan
