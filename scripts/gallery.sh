#!/usr/bin/env bash
# Captures a representative frame of every scene and sub-scene of the built demo at scale 2
# into DIR, with the game's own headless mode (scripted keys, a fixed seed, frame capture):
#   scripts/gallery.sh DIR [NAME...]
# (with NAMEs, only those frames).
# It builds the game and the demo first when they are missing or stale. Each frame is a run of
# its own on a fresh copy of the demo: the keys that lead to the scene, the capture at the last
# turn and the state dumped there, which must show the scene named. A capture that did not
# happen or a scene that was not reached stops the script with an error naming the frame, so a
# change to the demo or the game that moves a scene is noticed rather than shot wrong.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 1 ]; then
  echo "usage: scripts/gallery.sh DIR [NAME...]" >&2
  exit 2
fi
out="$1"
shift
only=" $* "
mkdir -p "$out"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" release vyr vyr-pack vyr-rankd >/dev/null
bash "$root/scripts/make-demo.sh"
game="$root/build/release/vyr"
demo="$root/build/demo"

work="$(mktemp -d)"
service_pid=""
cleanup() {
  if [ -n "$service_pid" ]; then kill "$service_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The battle frames' road meets area 1's first encounters after a few steps (seeds 7 and 16),
# as the road was written: a copy of the demo keeps that area's random battles as they were,
# whatever battles and encounter factor the story gives it.
battle_demo="$work/battle-demo"
cp -r "$root/content/demo" "$work/battle-content"
python3 - "$work/battle-content/areas/kitchen-range.json" <<'EOF'
import json
import sys

path = sys.argv[1]
area = json.load(open(path))
area["encounters"] = [0, 1, 2] * 3
area["encounter_factor"] = 1
json.dump(area, open(path, "w"))
EOF
"$root/build/release/tools/vyr-pack/vyr-pack" build "$work/battle-content" --out "$battle_demo" \
  --quiet

# The network menu's pages need a ranking service: the project's own, started on a free
# loopback port with a certificate made for it and the demo's ranking battles. `online` is the
# config.ini that points a run at it.
online=""
start_service() {
  local dir="$work/rankd" port="" tries
  bash "$root/tools/vyr-rankd/make-cert.sh" "$dir" >/dev/null
  "$root/build/release/tools/vyr-pack/vyr-pack" rank "$root/content/demo" --out "$dir" >/dev/null
  : >"$dir/out"  # there before the service opens it, for the wait below
  "$root/build/release/tools/vyr-rankd/vyr-rankd" --data-dir "$dir" --listen 127.0.0.1:0 \
    --cert "$dir/server.pem" --key "$dir/server.key" --today 20270315 >"$dir/out" 2>&1 &
  service_pid=$!
  for ((tries = 0; tries < 100; tries++)); do
    port="$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$dir/out")"
    [ -n "$port" ] && break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "gallery: the ranking service did not start:" >&2
    cat "$dir/out" >&2
    exit 1
  fi
  online="[online]\nbase_url = https://127.0.0.1:$port\nca_file = $dir/ca.pem\n"
}

# shot NAME SEED TURNS CHECK KEYS: runs the demo for TURNS turns with KEYS (the --input lines,
# "\n" between them), captures turn TURNS - 1 as DIR/NAME.png, and requires the Python
# expression CHECK over the dumped state `s` to hold.
# `shot_data`, when set, names another built data folder to run on in place of the demo.
shot() {
  local name="$1" seed="$2" turns="$3" check="$4" keys="$5"
  if [ "$only" != "  " ] && [[ "$only" != *" $name "* ]]; then return 0; fi
  local data="$work/data" capture="$work/capture"
  rm -rf "$data" "$capture"
  mkdir -p "$data"
  cp "${shot_data:-$demo}/Vyr.jar" "${shot_data:-$demo}/Vyr.sp" "$data/"
  if [ -n "$online" ]; then printf '%b' "$online" >"$data/config.ini"; fi
  printf '%b' "$keys" >"$work/keys.txt"
  local last=$((turns - 1))
  if ! "$game" --headless --data-dir "$data" --scale 2 --seed "$seed" --input "$work/keys.txt" \
    --frames "$turns" --capture "$capture" --capture-frames "$last" \
    --dump-state "$work/state.json" >"$work/log" 2>&1; then
    echo "gallery: $name: the game failed:" >&2
    tail -n 20 "$work/log" >&2
    exit 1
  fi
  local frame
  frame="$(printf '%s/frame-%06d.png' "$capture" "$last")"
  if [ ! -s "$frame" ]; then
    echo "gallery: $name: no frame was captured at turn $last" >&2
    exit 1
  fi
  if ! python3 - "$work/state.json" "$check" "$name" <<'EOF'; then
import json
import sys

state_path, check, name = sys.argv[1:4]
s = json.load(open(state_path))
if not eval(check, {}, {"s": s}):
    summary = {k: s.get(k) for k in (
        "GameMode", "HubState", "CurrentPlace", "CurrentArea", "MenuPage", "OptionsOpen",
        "ShopSubState", "TraderState", "BoardPhase", "NetworkPage", "DialogueState")}
    summary["BattleScene"] = s.get("BattleScene")
    summary["MessageLines"] = s.get("MessageLines")
    sys.exit(f"gallery: {name}: the scene was not reached ({check} does not hold): {summary}")
EOF
    exit 1
  fi
  cp "$frame" "$out/$name.png"
  echo "$name"
}

# Scene numbers of GameMode.
title=-2 battle=1 chip_select=2 field=3 terminal=4 hub=5 board=6 shop=7 trader=8 network=9
tuner=10

# --- Roads: the keys that lead from the title to a scene, by turn. ---
# "START GAME", the opening's messages and the room's arrival: the hub's icon menu from 150.
opening='1 press A\n40 press A\n65 press A\n90 press A\n115 press A\n140 press A\n'
# The talk icon, the sister speaks, B leaves her (the icon cursor stays on talk).
talk='160 press RIGHT\n162 press A\n164 press A\n190 press A\n192 press B\n'
# The jack-in icon, the home computer, the confirmation: the field's area 0 from about 290.
jack_in='200 press RIGHT\n202 press A\n204 press A\n206 press A\n230 press A\n'
# Down, right and down onto the exit into area 1, then a few steps that pass its encounter
# threshold: seed 7 meets two Dotmites, seed 16 an encounter these keys lose.
walk='300 hold DOWN 42\n345 hold RIGHT 108\n456 hold DOWN 12\n'
to_battle="$opening$talk$jack_in$walk"'500 hold DOWN 6\n510 hold LEFT 30\n'
road="$opening$talk$jack_in$walk"

shot title 1 120 "s['GameMode'] == $title" ''
shot settings-overlay 1 8 "s['SettingsOverlay']['Open']" '3 press F1\n'
shot opening 1 52 "s['GameMode'] == $hub and s['Script']['running'] != -1" '1 press A\n'
shot hub-icon-menu 1 158 "s['GameMode'] == $hub and s['HubState'] == 0" "$opening"
shot hub-destination-list 1 170 "s['HubState'] == 1" "$opening"'160 press A\n'
shot hub-talk-selection 1 170 "s['HubState'] == 2" "$opening"'160 press RIGHT\n162 press A\n'
shot hub-person-talks 1 186 "s['GameMode'] == $hub and s['Script']['running'] != -1" \
  "$opening"'160 press RIGHT\n162 press A\n164 press A\n'
shot hub-jack-in-list 1 170 "s['HubState'] == 3" \
  "$opening"'160 press RIGHT\n162 press RIGHT\n164 press A\n'
shot field-area-0 1 330 "s['GameMode'] == $field and s['CurrentArea'] == 0" "$opening$talk$jack_in"
shot hub-jack-in-transition 1 238 "s['GameMode'] == $hub and s['JackCounter'] > 0" \
  "$opening$talk$jack_in"
shot field-area-1 1 495 "s['GameMode'] == $field and s['CurrentArea'] == 1" "$road"
shot field-jack-out-question 1 520 "s['GameMode'] == $field and s['FieldMessage'] != 0" \
  "$road"'500 press R\n'
demo="$battle_demo" shot battle-chip-select 7 541 "s['GameMode'] == $chip_select" "$to_battle"
# The regular chip, a Spark Bolt dealt into slot 0, confirmed on the upper button (LEFT from
# slot 0), then the buster and the chips fight on.
picks='545 press A\n547 press LEFT\n549 press A\n'
fight() {  # fight TURN CYCLES NEW_CHIPS: a chip, a charged shot and a step, CYCLES times
  local turn="$1" cycles="$2" new="$3" c rows=(UP DOWN DOWN UP)
  for ((c = 0; c < cycles; c++)); do
    printf '%d press A\\n%d hold B 45\\n%d press %s\\n' "$turn" $((turn + 3)) $((turn + 51)) \
      "${rows[c % 4]}"
    turn=$((turn + 54))
    if [ "$new" = 1 ] && ((c % 3 == 2)); then
      printf '%d press R\\n%d press A\\n%d press LEFT\\n%d press A\\n' "$turn" $((turn + 12)) \
        $((turn + 14)) $((turn + 16))
      turn=$((turn + 36))
    fi
  done
}
won="$to_battle$picks$(fight 576 4 0)"
# A navi that takes no chip and never fights back is deleted.
lost="$to_battle"'545 press LEFT\n547 press A\n'
demo="$battle_demo" shot battle 7 600 "s['GameMode'] == $battle and s['BattleScene']['ResultsStep'] == 0" "$won"
demo="$battle_demo" shot battle-results 7 710 "s['GameMode'] == $battle and s['BattleScene']['ResultsStep'] > 0" "$won"
demo="$battle_demo" shot battle-game-over 16 1120 "s['GameMode'] == $battle and s['BattleScene']['GameOverShown'] == 1" \
  "$lost"

# The sister's second talk looks out at Maple Street: the cut-away with its banner.
shot hub-cut-away 1 260 "s['GameMode'] == $hub and s['CutAwayPlace'] != -1" \
  "$opening$talk"'200 press A\n203 press A\n230 press A\n'

# The terminal menu, opened with START in the room: its top page, then each entry's page.
menu="$opening"'160 press START\n'
shot menu-top 1 175 "s['GameMode'] == $terminal and s['MenuPage'] == 0" "$menu"
shot menu-folders 1 180 "s['MenuPage'] == 1" "$menu"'166 press A\n'
shot menu-folder-edit 1 185 "s['MenuPage'] == 2" "$menu"'166 press A\n170 press A\n'
shot menu-folder-pack 1 190 "s['MenuPage'] == 3" "$menu"'166 press A\n170 press A\n174 press A\n'
shot menu-library 1 180 "s['MenuPage'] == 4" "$menu"'166 press DOWN\n168 press A\n'
shot menu-navi 1 185 "s['MenuPage'] == 6" "$menu"'166 press DOWN\n168 press DOWN\n170 press DOWN\n172 press A\n'
shot menu-skill-list 1 190 "s['MenuPage'] == 7" \
  "$menu"'166 press DOWN\n168 press DOWN\n170 press DOWN\n172 press A\n176 press A\n'
shot menu-mail 1 190 "s['MenuPage'] == 5" \
  "$menu"'166 press DOWN\n168 press DOWN\n170 press DOWN\n172 press DOWN\n174 press A\n'
shot menu-save-question 1 200 "s['GameMode'] == $terminal and s['MenuSubState'] >= 0" \
  "$menu"'166 press UP\n168 press A\n'
# The in-game options, from the terminal menu's top page and from the title.
shot options 1 185 "s['OptionsOpen'] != 0" "$menu"'170 press START\n'
shot options-from-title 1 130 "s['OptionsOpen'] != 0" '110 press DOWN\n112 press A\n'

# The Net Cafe: the destination list's second entry from the room, its arrival message.
cafe="$opening"'160 press A\n164 press DOWN\n168 press A\n210 press A\n'
# The shopkeeper (the talk icon, his slot) asks about his counters in turn from 340, one every
# 46 turns: NO (RIGHT, A) to the first SKIP of them, then YES.
counter() {
  local skip="$1" turn=340 k
  printf '250 press RIGHT\\n253 press A\\n256 press RIGHT\\n259 press A\\n300 press A\\n'
  for ((k = 0; k < skip; k++)); do
    printf '%d press RIGHT\\n%d press A\\n' "$turn" $((turn + 3))
    turn=$((turn + 46))
  done
  printf '%d press A\\n' "$turn"
}
shot hub-cafe 1 250 "s['CurrentPlace'] == 4 and s['HubState'] == 0" "$cafe"
# The clerk (the talk icon, his slot) brings the mail: the notice replaces the icon menu.
shot hub-mail-notice 1 340 "s['CurrentPlace'] == 4 and s['MailNotice'] != 0" \
  "$cafe"'250 press RIGHT\n253 press A\n256 press A\n285 press A\n310 press A\n'
shot hub-cafe-shopkeeper 1 330 "s['CurrentPlace'] == 4 and s['Script']['running'] != -1" \
  "$cafe$(counter 0)"
shot shop-varnos 1 390 "s['GameMode'] == $shop and s['ShopSubState'] == 0" "$cafe$(counter 0)"
shot shop-buy-question 1 420 "s['GameMode'] == $shop and s['ShopSubState'] != 0" \
  "$cafe$(counter 0)"'395 press A\n'
shot shop-skorlets 1 436 "s['GameMode'] == $shop" "$cafe$(counter 1)"
shot shop-chip-counter 1 482 "s['GameMode'] == $shop" "$cafe$(counter 2)"
shot chip-trader 1 528 "s['GameMode'] == $trader" "$cafe$(counter 3)"
shot item-tuner 1 574 "s['GameMode'] == $tuner" "$cafe$(counter 4)"
# The terminal's jack-in list: the request board and the chip trader.
terminal_list="$cafe"'250 press RIGHT\n252 press RIGHT\n254 press A\n'
shot hub-cafe-terminal-list 1 270 "s['HubState'] == 3" "$terminal_list"
shot request-board 1 310 "s['GameMode'] == $board" "$terminal_list"'270 press A\n'
shot request-board-page 1 360 "s['GameMode'] == $board and s['BoardPhase'] > 3" \
  "$terminal_list"'270 press A\n310 press A\n'

# The network menu, through the ranking terminal's attendant in the room (the talk icon, her
# slot). Without a ranking service the registration ends in the service's silence.
network_menu="$opening"'160 press RIGHT\n163 press A\n166 press RIGHT\n169 press A\n'
shot network-register-question 1 245 "s['GameMode'] == $network and s['ChoiceMode'] != 0" \
  "$network_menu"'210 press A\n'
shot network-no-service 1 330 "s['GameMode'] == $network and s['NetworkStep'] == 8" \
  "$network_menu"'210 press A\n250 press A\n'

# With the service: the entry page, registering (A, yes, then A) leads to the standing; Update
# Ranking (DOWN, A, yes) sends the record and shows the month's top ten, whose first row's
# folder opens with A, yes.
if [ "$only" = "  " ] || [[ "$only" == *" network-"* ]]; then start_service; fi
to_menu="$opening"'230 press RIGHT\n232 press A\n234 press RIGHT\n236 press A\n'
registered="$to_menu"'260 press A\n262 press A\n280 press A\n'
shot network-entry 7 258 "s['GameMode'] == $network and s['NetworkPage'] == -1" "$to_menu"
shot network-standing 7 298 "s['GameMode'] == $network and s['NetworkPage'] == 0" "$registered"
shot network-top-ten 7 321 "s['GameMode'] == $network and s['NetworkPage'] == 1" \
  "$registered"'300 press DOWN\n302 press A\n304 press A\n320 press A\n'
shot network-ranked-folder 7 340 "s['GameMode'] == $network and s['NetworkPage'] == 2" \
  "$registered"'300 press DOWN\n302 press A\n304 press A\n320 press A\n322 press A\n'

# The score breakdown after a ranking series, on a copy of the demo whose navi has 2000 HP so
# that the blind keys below live through the month's ten battles (seed 7 wins them by turn
# 3828). A chip cycle at a time: R for the selection, A and LEFT in turn to pick chips and
# confirm, then a charged shot.
series() {
  local turn=332 until=3830 i
  while ((turn < until)); do
    printf '%d press R\\n' "$turn"
    turn=$((turn + 14))
    if ((turn < until)); then printf '%d press A\\n' "$turn"; fi
    turn=$((turn + 2))
    for ((i = 0; i < 6; i++, turn += 4)); do
      if ((turn < until)); then printf '%d press LEFT\\n' "$turn"; fi
      if ((turn + 2 < until)); then printf '%d press A\\n' $((turn + 2)); fi
    done
    if ((turn < until)); then printf '%d hold B 45\\n' "$turn"; fi
    turn=$((turn + 51))
  done
}
if [ "$only" = "  " ] || [[ "$only" == *" network-score "* ]]; then
  seasoned="$work/seasoned"
  mkdir -p "$seasoned"
  cp -r "$root/content/demo" "$seasoned/content"
  python3 -c 'import json, sys
m = json.load(open(sys.argv[1]))
m["save"]["3"] = m["save"]["4"] = 2000  # HP and maximum HP
json.dump(m, open(sys.argv[1], "w"), indent=1)' "$seasoned/content/pack.json"
  "$root/build/release/tools/vyr-pack/vyr-pack" build "$seasoned/content" --out "$seasoned/data" \
    --quiet
  shot_data="$seasoned/data" shot network-score 7 3931 \
    "s['GameMode'] == $network and s['NetworkPage'] == 3 and s['NetworkStep'] == 1" \
    "$to_menu"'260 press A\n262 press A\n280 press A\n300 press A\n302 press A\n304 press A\n'"$(series)"
fi
