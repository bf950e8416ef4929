#!/usr/bin/env bash
# Keeps the source folders a stack whose includes only point down (or sideways within a
# folder), and SDL at the edge. Before it checks src/ it proves on a scratch tree that it
# rejects an include running up the stack, so a broken pattern cannot pass silently.
#   check-layers.sh            self-check, then check the project's src/
#   check-layers.sh DIR        check DIR (a tree laid out like src/) only
set -euo pipefail

# The folders each folder may include, itself included. Bottom to top: runtime; config and
# resources (each on runtime only, not on each other); online; the scene folders in their
# order: scripts (the script machine and the message window), world (field, hub and the
# hand-overs), boot, then network (the network menu) and subscenes (not on each other); battle,
# menu and title (none on another); host, which sees everything.
declare -A allowed=(
  [runtime]="runtime"
  [config]="config runtime"
  [resources]="resources runtime"
  [online]="online resources config runtime"
  [scripts]="scripts online resources config runtime"
  [world]="world scripts online resources config runtime"
  [boot]="boot world scripts online resources config runtime"
  [network]="network boot world scripts online resources config runtime"
  [subscenes]="subscenes boot world scripts online resources config runtime"
  [battle]="battle network subscenes boot world scripts online resources config runtime"
  [menu]="menu network subscenes boot world scripts online resources config runtime"
  [title]="title network subscenes boot world scripts online resources config runtime"
  [host]="host title battle menu network subscenes boot world scripts online resources config runtime"
)
# Only these may include SDL (or the overlay library built on it).
sdl_folders="runtime host config"

# Prints every offending include of the tree at $1; returns 1 if there was one.
check_tree() {
  local src="$1" bad=0 dir folder file line target
  for dir in "$src"/*/; do
    folder="$(basename "$dir")"
    if [ -z "${allowed[$folder]+set}" ]; then
      echo "$src/$folder: folder missing from the layer table in scripts/check-layers.sh" >&2
      bad=1
      continue
    fi
    while IFS= read -r file; do
      while IFS= read -r line; do
        target="${line#*\"}"
        target="${target%%/*}"
        if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
          echo "$file: $folder may not include $target: $line" >&2
          bad=1
        fi
      done < <(grep -E '^\s*#\s*include\s*"[a-z_]+/' "$file" || true)
      if [[ " $sdl_folders " != *" $folder "* ]] &&
        grep -qE '^\s*#\s*include\s*[<"](SDL|SDL_[a-z]+|imgui[a-z_]*)\.h[>"]' "$file"; then
        echo "$file: SDL included outside src/runtime, src/host and src/config" >&2
        bad=1
      fi
    done < <(find "$dir" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
  done
  return "$bad"
}

# A scratch tree with one legal include of each kind and then one illegal include of each
# kind: the legal tree must pass and every illegal one must fail.
self_check() {
  local scratch status=0
  scratch="$(mktemp -d)"
  mkdir -p "$scratch"/{runtime,config,resources,scripts,world,subscenes,battle,title,host}
  echo '#include "runtime/log.h"' >"$scratch/resources/a.cpp"
  echo '#include "resources/a.h"' >"$scratch/scripts/a.cpp"
  echo '#include "scripts/scripts.h"' >"$scratch/world/a.cpp"
  echo '#include "world/hub.h"' >"$scratch/subscenes/a.cpp"
  echo '#include "subscenes/ingame_options.h"' >"$scratch/title/a.cpp"
  echo '#include <SDL.h>' >"$scratch/host/a.cpp"
  if ! check_tree "$scratch" 2>/dev/null; then
    echo "check-layers self-check: a legal tree was rejected" >&2
    status=1
  fi
  local wrong
  for wrong in 'resources/b.cpp:#include "world/scene_flow.h"' \
    'runtime/b.cpp:#include "config/pc_settings.h"' \
    'config/b.cpp:#include "resources/archive.h"' \
    'scripts/b.h:  #include "world/field.h"' \
    'world/b.cpp:#include "subscenes/shop.h"' \
    'subscenes/b.cpp:#include "network/network_menu.h"' \
    'battle/b.cpp:#include "title/title.h"' \
    'title/b.cpp:#include "host/game_main.h"' \
    'world/b.cpp:#include <SDL.h>'; do
    echo "${wrong#*:}" >"$scratch/${wrong%%:*}"
    if check_tree "$scratch" 2>/dev/null; then
      echo "check-layers self-check: ${wrong%%:*} with ${wrong#*:} was not rejected" >&2
      status=1
    fi
    rm "$scratch/${wrong%%:*}"
  done
  rm -rf "$scratch"
  return "$status"
}

if [ $# -gt 0 ]; then
  check_tree "$1"
  exit
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
self_check
if ! check_tree "$root/src"; then
  echo "Includes must point down the stack: see the table in scripts/check-layers.sh" >&2
  exit 1
fi
