#!/usr/bin/env bash
# Configures and builds one flavour of the project: release (the game), asan (tests under
# the address and undefined-behaviour sanitizers) or fuzz (libFuzzer targets with clang).
# Further arguments name the targets to build (default: all of the flavour's).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
flavour="${1:-release}"
shift $(($# > 0 ? 1 : 0))
targets=("$@")
dir="$root/build/$flavour"
case "$flavour" in
  release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYR_TESTS=ON) ;;
  asan) args=(-DCMAKE_BUILD_TYPE=Debug -DVYR_SANITIZE=ON -DVYR_TESTS=ON) ;;
  fuzz) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYR_FUZZ=ON -DVYR_TESTS=OFF
              -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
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
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null
fi
if ((${#targets[@]})); then
  cmake --build "$dir" --target "${targets[@]}" -- --quiet
else
  cmake --build "$dir" -- --quiet
fi
