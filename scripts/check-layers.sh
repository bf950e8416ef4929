#!/usr/bin/env bash
# SDL stays at the edge: only src/runtime, src/host and src/config may include it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
if hits=$(grep -rnE '#include\s*[<"](SDL|SDL_[a-z]+)\.h[>"]' src/game src/resources src/online src/battle src/menu 2>/dev/null); then
  echo "SDL included outside src/runtime, src/host and src/config:" >&2
  echo "$hits" >&2
  exit 1
fi
