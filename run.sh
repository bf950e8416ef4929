#!/usr/bin/env bash
# Sets up what is missing, builds the game and starts it. Without --data-dir the game plays
# the project's own demo data. Further options are passed to the game (see --help).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$root/scripts/setup.sh"
# Only the game and the content builder the demo needs; the first build takes a few minutes.
if [ ! -x "$root/build/release/vyr" ]; then
  echo "Building the game and its demo content builder (the first time takes a few minutes)..."
fi
bash "$root/scripts/build.sh" release vyr vyr-pack
bash "$root/scripts/make-demo.sh"
args=("$@")
if [[ " $* " != *" --data-dir "* ]] && [ -d "$root/build/demo" ]; then
  args=(--data-dir "$root/build/demo" "${args[@]}")
fi
exec "$root/build/release/vyr" "${args[@]}"
