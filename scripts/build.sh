#!/usr/bin/env bash
# Configures and builds one flavour of the project: release (the game), asan (with clang: the
# tests and the fuzz targets under the address and undefined-behaviour sanitizers) or fuzz (the
# fuzz targets optimised, for long runs).
# Further arguments name the targets to build (default: all of the flavour's).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
flavour="${1:-release}"
shift $(($# > 0 ? 1 : 0))
targets=("$@")
dir="$root/build/$flavour"
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
case "$flavour" in
  release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYR_TESTS=ON) ;;
  # The test flavour also builds the fuzz targets, which the test command runs briefly: one
  # compile of every source serves both.
  asan) args=(-DCMAKE_BUILD_TYPE=Debug -DVYR_SANITIZE=ON -DVYR_FUZZ=ON -DVYR_TESTS=ON "${clang[@]}") ;;
  # Optimised, for long fuzz runs and their inputs-per-second figures.
  fuzz) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYR_SANITIZE=ON -DVYR_FUZZ=ON -DVYR_TESTS=OFF
              "${clang[@]}") ;;
  *) echo "unknown build flavour: $flavour" >&2; exit 2 ;;
esac
# A compiler cache, when one is installed, lets several work trees share compiled objects.
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"
  # The test suite is compiled with a precompiled header, whose users ccache only caches when
  # it may ignore the header's defines and time macros (the header has neither of its own).
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# A tree configured with other settings (an older flavour's compiler, say) is configured afresh;
# cmake alone would keep the compiler its cache names.
stamp="$dir/vyr-flavour-args"
if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "${args[*]}" ]; then
  fresh=()
  [ -f "$dir/CMakeCache.txt" ] && fresh=(--fresh)
  cmake "${fresh[@]}" -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null
  printf '%s' "${args[*]}" >"$stamp"
fi
if ((${#targets[@]})); then
  cmake --build "$dir" --target "${targets[@]}" -- --quiet
else
  cmake --build "$dir" -- --quiet
fi
