#!/usr/bin/env python3
"""The monkey: random key sequences played on the whole game, headless, on the demo data.

Each round draws a seed, turns it into a key script (presses and holds of the handset keys, with
A and the arrows the most frequent so that menus open and the player walks) and runs the game
built with the sanitizers from the title for a bounded number of turns, on its own copy of the
data. A round fails when the game does not leave with status 0, when a sanitizer reports, when
the state it dumps breaks an invariant (HP within 0 and the maximum, money within its bound, a
loaded scratchpad image), or when the save it leaves behind does not load in a second start.

    fuzz/monkey.py GAME DATA_DIR [--seconds S] [--turns N] [--seed K] [--keep DIR]

The seed of a failed round is printed with its key script; `--seed K --rounds 1` plays it again
(a round's seed is also the game's --seed, so the round replays exactly).
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

# Handset keys and how often the monkey presses each: A and the arrows most, so that the
# opening's messages go by, menus open and the player walks into encounters.
KEYS = (["A"] * 8 + ["B"] * 3 + ["UP", "DOWN", "LEFT", "RIGHT"] * 3 + ["L", "R", "START"]
        + ["SELECT"])
MAX_MONEY = 9999999  # the battle's reward cap; no shop or trade goes past it either
MODE_NAMES = {-2: "title", 1: "battle", 2: "chip selection", 3: "field", 4: "terminal menu",
              5: "hub", 6: "request board", 7: "shop", 8: "chip trader", 9: "network menu",
              10: "item tuner"}
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer")


def key_script(rng, turns):
    """Presses and holds up to `turns`, one every one to twelve turns."""
    lines, turn = [], 1
    while turn < turns:
        key = rng.choice(KEYS)
        if key in ("UP", "DOWN", "LEFT", "RIGHT") and rng.random() < 0.5:
            lines.append(f"{turn} hold {key} {rng.randint(2, 40)}")
        else:
            lines.append(f"{turn} press {key}")
        turn += rng.randint(1, 12)
    return "\n".join(lines) + "\n"


def run(game, data, turns, seed, keys_path, dump):
    cmd = [game, "--headless", "--data-dir", data, "--frames", str(turns), "--seed", str(seed),
           "--dump-state", dump]
    if keys_path:
        cmd += ["--input", keys_path]
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0:abort_on_error=0",
               UBSAN_OPTIONS="print_stacktrace=1")
    return subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=600)


def problems(result, dump):
    """What is wrong with a run: its status, sanitizer reports, and the dumped state."""
    found = []
    output = result.stdout + result.stderr
    if result.returncode != 0:
        found.append(f"status {result.returncode}")
    found += [line for line in output.splitlines() if any(m in line for m in SANITIZER_MARKS)]
    try:
        with open(dump, encoding="utf-8") as f:
            state = json.load(f)
    except (OSError, ValueError) as e:
        return found + [f"no state dump: {e}"]
    if state.get("ScratchpadSize", 0) <= 0:
        found.append("no scratchpad image is loaded")
    if not 0 <= state["HP"] <= state["MaxHP"]:
        found.append(f"HP {state['HP']} outside 0..{state['MaxHP']}")
    navi = state.get("Navi", {})
    if navi.get("MaxHP", 0) > 0 and not 0 <= navi["HP"] <= navi["MaxHP"]:
        found.append(f"the navi's HP {navi['HP']} outside 0..{navi['MaxHP']}")
    if not 0 <= state["Varnos"] <= MAX_MONEY:
        found.append(f"money {state['Varnos']} outside 0..{MAX_MONEY}")
    if state.get("Skorlets", 0) < 0:
        found.append(f"negative skorlets {state['Skorlets']}")
    return found


def round_(game, demo, work, turns, seed):
    """Plays one round; returns its problems (empty when it passed) and its key script."""
    data = os.path.join(work, "data")
    shutil.rmtree(data, ignore_errors=True)
    shutil.copytree(demo, data)
    keys = key_script(random.Random(seed), turns)
    keys_path = os.path.join(work, "keys.txt")
    with open(keys_path, "w", encoding="utf-8") as f:
        f.write(keys)
    dump = os.path.join(work, "state.json")
    found = problems(run(game, data, turns, seed, keys_path, dump), dump)
    mode = None
    try:
        with open(dump, encoding="utf-8") as f:
            mode = json.load(f)["GameMode"]
    except (OSError, ValueError, KeyError):
        pass
    if not found:
        # Whatever the round saved must load: a second start reaches the title on it.
        found = [f"after a restart: {p}" for p in problems(run(game, data, 3, 1, None, dump), dump)]
    return found, keys, mode


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game")
    parser.add_argument("demo")
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--rounds", type=int, default=0, help="stop after this many (0: no limit)")
    parser.add_argument("--turns", type=int, default=1500)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--keep", default=None, help="copy a failed round's data here")
    args = parser.parse_args()

    seeds = random.Random(args.seed if args.seed is not None else time.time_ns())
    start, rounds, turns_played, modes = time.monotonic(), 0, 0, {}
    with tempfile.TemporaryDirectory(prefix="vyr-monkey-") as work:
        # A first launch unpacks Vyr.jar beside it: the rounds start from a copy that holds it.
        prepared = os.path.join(work, "prepared")
        shutil.copytree(args.demo, prepared)
        run(args.game, prepared, 2, 1, None, os.path.join(work, "state.json"))
        while True:
            seed = args.seed if args.seed is not None and rounds == 0 else seeds.randrange(1 << 31)
            found, keys, mode = round_(args.game, prepared, work, args.turns, seed)
            modes[MODE_NAMES.get(mode, str(mode))] = modes.get(MODE_NAMES.get(mode, str(mode)), 0) + 1
            rounds += 1
            turns_played += args.turns
            if found:
                print(f"monkey: round with seed {seed} failed:", file=sys.stderr)
                for p in found[:20]:
                    print(f"  {p}", file=sys.stderr)
                print(f"  keys:\n{keys}", file=sys.stderr)
                if args.keep:
                    shutil.copytree(os.path.join(work, "data"), args.keep, dirs_exist_ok=True)
                return 1
            elapsed = time.monotonic() - start
            if elapsed >= args.seconds or (args.rounds and rounds >= args.rounds):
                break
    print(f"monkey: {rounds} rounds of {args.turns} turns in {elapsed:.1f} s "
          f"({turns_played / elapsed:.0f} turns/s, {rounds / elapsed:.2f} rounds/s); "
          f"scenes at the end: {', '.join(f'{k} {v}' for k, v in sorted(modes.items()))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
