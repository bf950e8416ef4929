#!/usr/bin/env bash
# Prints the battle simulator's figures for the demo's encounters, set by set as the encounter
# plan numbers them: for each encounter the wins of the simulator's simple player out of SEEDS
# seeds (the demo save's navi and folder), the mean frames and HP left of the battles won, and
# its viruses as kind.level.
#   scripts/battle-figures.sh [SEEDS] [FIRST-LAST ...]
# SEEDS defaults to 20; ranges default to the whole plan. VYR_FLAVOUR=asan uses the sanitizer
# build's tools in place of the release build's (built when missing).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seeds="${1:-20}"
shift $(($# > 0 ? 1 : 0))
flavour="${VYR_FLAVOUR:-release}"
bash "$root/scripts/build.sh" "$flavour" vyr-pack vyr-battle-sim >/dev/null
tools="$root/build/$flavour/tools"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$tools/vyr-pack/vyr-pack" build "$root/content/demo" --out "$data" --quiet

sets=("$@")
if [ ${#sets[@]} -eq 0 ]; then
  sets=("0-8 first encounters" "10-18 area 0" "20-28 area 1" "30-38 area 2" "40-48 area 3"
        "50-58 area 4" "60-68 area 5" "70-78 spare set (area 6)" "80-88 spare set (area 7)"
        "90-98 spare set (area 8)" "100-109 chapter 1 scripted, boss and series"
        "120-129 chapter 2 scripted, boss and series" "293-293 navi rematch"
        "296-299 navi rematches" "300-351 special encounters (navi-type kinds 21..33)")
fi
for set in "${sets[@]}"; do
  range="${set%% *}"
  title="${set#* }"
  [ "$title" = "$set" ] && title="encounters $range"
  echo "== $title"
  "$tools/vyr-battle-sim/vyr-battle-sim" --data "$data" --encounters "$range" --seeds "$seeds"
done
