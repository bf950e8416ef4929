#!/usr/bin/env python3
"""Writes content/demo/sheets/chip-icons.json, the chip icon sheet (sprite sheet 4): one 14x14
icon per chip number, 20 to a row. Each icon is a motif of 12x12 pixel art on a plate whose
colour tells the element; chips that share a motif differ by its colours or a mark. Chips are
named in content/demo/tables/chip-names.json; a chip without a name gets an empty plate.

    python3 scripts/make-chip-icons.py
"""
import collections
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "demo")
COLUMNS, SIZE, COUNT = 20, 14, 213

# Plate colours by element: none, heat, tide, leaf, volt.
PLATES = ["#5b6478", "#8c2f2f", "#2f4f8c", "#2f7a3a", "#8a7a1f"]

MOTIFS = {
    "shot": ["............", "............", "....oooo....", "...o####o...", "..o#ww###o..",
             "..o#w####ooo", "..o######www", "..o######ooo", "...o####o...", "....oooo....",
             "............", "............"],
    "bolt": ["......ooo...", ".....o##o...", "....o##o....", "...o##o.....", "..o######o..",
             "..oooo##o...", "....o##o....", "...o##o.....", "..o##o......", "..o#o.......",
             "..oo........", "............"],
    "lance": ["..........oo", ".........o#o", "........o#o.", ".......o#o..", "......o#o...",
              ".....o#o....", "....o#o.....", "...o#o......", "..owo.......", ".owo........",
              "owo.........", "oo.........."],
    "whip": ["............", ".oo.........", "o##o........", "o#o#o.......", ".o.o#o...oo.",
             "....o#o.o##o", ".....o#o#oo.", "......o#o...", ".......o#o..", "........o#o.",
             ".........oo.", "............"],
    "rock": ["............", "....oooo....", "...o####o...", "..o##w###o..", ".o##ww####o.",
             ".o########o.", ".o###o####o.", ".o####o###o.", "..o###o##o..", "...oooooo...",
             "............", "............"],
    "heart": ["............", "..oo....oo..", ".o##o..o##o.", "o#ww#oo####o", "o#w########o",
              "o##########o", ".o########o.", "..o######o..", "...o####o...", "....o##o....",
              ".....oo.....", "............"],
    "shield": ["............", ".oooooooooo.", ".o########o.", ".o#ww#####o.", ".o#w######o.",
               ".o########o.", ".o########o.", "..o######o..", "..o######o..", "...o####o...",
               "....oooo....", "............"],
    "plus": ["............", "....oooo....", "....o##o....", "....o##o....", ".oooo##oooo.",
             ".o########o.", ".o########o.", ".oooo##oooo.", "....o##o....", "....o##o....",
             "....oooo....", "............"],
    "star": [".....oo.....", ".....o#o....", "....o##o....", "oooo###ooooo", "o#########o.",
             ".o#######o..", "..o#####o...", ".o###o###o..", ".o##o.o##o..", "o##o...o##o.",
             "ooo.....ooo.", "............"],
    "sword": ["..........oo", ".........o#o", "........o#o.", ".......o#o..", "......o#o...",
              ".....o#o....", "..o.o#o.....", "..oo#o......", "...ooo......", "..o#ooo.....",
              ".o#o..o.....", ".oo........."],
    "crack": ["............", ".oooooooooo.", ".o###o####o.", ".o###o####o.", ".o####o###o.",
              ".o###o####o.", ".o##o#####o.", ".o###oo###o.", ".o#####o##o.", ".o####o###o.",
              ".oooooooooo.", "............"],
    "mine": ["............", ".....oo.....", ".o...oo...o.", "..o.oooo.o..", "...o####o...",
             ".oo##ww##oo.", ".oo##w###oo.", "...o####o...", "..o.oooo.o..", ".o...oo...o.",
             ".....oo.....", "............"],
    "gauge": ["............", "oooooooooooo", "o##########o", "o#www######o", "oooooooooooo",
              "............", "oooooooooooo", "o##########o", "o##########o", "oooooooooooo",
              "............", "............"],
    "flame": [".....o......", "....o#o.....", "....o##o....", "...o###o.o..", "..o####oo#o.",
              "..o#####o#o.", ".o###ww####o", ".o##wwww###o", ".o##wwww###o", "..o##ww###o.",
              "...oooooooo.", "............"],
    "wave": ["............", "............", "..ooo....ooo", ".o###o..o###", "o#o.o#oo#o.o",
             "oo...o##o...", ".....oooo...", "..ooo....ooo", ".o###o..o###", "o#o.o#oo#o.o",
             "oo...o##o...", ".....oooo..."],
    "grab": ["............", ".oooo..oooo.", ".o##o..o##o.", ".o##o..o##o.", ".o##oooo##o.",
             ".o########o.", ".o########o.", "..o######o..", "...o####o...", "....o##o....",
             ".....oo.....", "............"],
    "burst": ["............", "o....o....o.", ".o...o...o..", "..o.ooo.o...", "...o###o....",
              "oooo#ww#oooo", "...o###o....", "..o.ooo.o...", ".o...o...o..", "o....o....o.",
              "............", "............"],
    "ring": ["............", "....oooo....", "..oo####oo..", ".o##oooo##o.", ".o#o....o#o.",
             "o#o......o#o", "o#o......o#o", ".o#o....o#o.", ".o##oooo##o.", "..oo####oo..",
             "....oooo....", "............"],
    "arrows": ["............", ".......ooo..", "..oooooo#o..", ".......ooo..", "............",
               ".......ooo..", "oooooooo##o.", ".......ooo..", "............", ".......ooo..",
               "..oooooo#o..", ".......ooo.."],
    "panel": ["............", "............", "..oooooooo..", ".o########o.", "o#ww#######o",
              "o##########o", "o##########o", ".o########o.", "..oooooooo..", "............",
              "............", "............"],
    "seed": ["............", ".....o......", "....o#o..o..", "...o##o.o#o.", "...o#o.o##o.",
             "....o#oo#o..", ".....o##o...", "....oo##oo..", "...o######o.", "..o########o",
             "..oooooooooo", "............"],
    "mist": ["............", "..oo....oo..", ".o##o..o##o.", "o####oo####o", "o##########o",
             ".oo######oo.", "...o####o...", "..o#o..o#o..", "..o#o..o#o..", "...o....o...",
             "............", "............"],
    "cloak": ["....oooo....", "...o####o...", "..o#w##w#o..", "..o######o..", "..o######o..",
              ".o########o.", ".o########o.", "o##########o", "o##########o", "o#o#o##o#o#o",
              "oo.o.oo.o.oo", "............"],
    "needle": ["............", "............", "............", "...........o", ".........oo#",
               "oooooooooo##", "w#########oo", "oooooooooo..", "............", "............",
               "............", "............"],
    "mirror": ["...oooooo...", "..o######o..", ".o#ww#####o.", ".o#w######o.", ".o########o.",
               ".o########o.", ".o########o.", "..o######o..", "...oooooo...", ".....oo.....",
               "....oooo....", "............"],
    "key": ["............", ".oooo.......", "o####o......", "o#ww#oooooo.", "o#w########o",
            "o####oooo#o.", ".oooo...o#o.", "........oo..", "............", "............",
            "............", "............"],
    "beast": ["............", "..o......o..", ".o#o....o#o.", ".o##oooo##o.", "o##########o",
              "o##ww##ww##o", "o##wo##wo##o", "o##########o", ".o###oo###o.", "..o######o..",
              "...oooooo...", "............"],
    "wing": ["............", "o...........", "oo..........", "o#o.......oo", "o##o....oo#o",
             ".o##o.oo##o.", ".o###o####o.", "..o#######o.", "..o######o..", "...o####o...",
             "....oooo....", "............"],
    "horn": ["............", ".o........o.", ".o#o....o#o.", "..o#o..o#o..", "..o######o..",
             ".o########o.", ".o#w####w#o.", ".o########o.", "..o######o..", "...o####o...",
             "....oooo....", "............"],
    "moth": ["............", "oo........oo", "o#o..oo..o#o", "o##o.oo.o##o", "o###o##o###o",
             ".o###ww###o.", ".o###ww###o.", "o###o##o###o", "o##o.oo.o##o", "o#o..oo..o#o",
             "oo........oo", "............"],
    "anvil": ["............", "............", "oooooooooo..", "o########ooo", "o#ww######o.",
              "oooo####ooo.", "...o####o...", "..o######o..", ".o########o.", ".oooooooooo.",
              "............", "............"],
    "gear": ["............", ".....oo.....", "..o.o##o.o..", ".o#o####o#o.", "..o##oo##o..",
             ".o##o..o##o.", ".o##o..o##o.", "..o##oo##o..", ".o#o####o#o.", "..o.o##o.o..",
             ".....oo.....", "............"],
    "buster": ["............", "............", "..oooooo....", ".o######o...", ".o#ww####ooo",
               ".o#######www", ".o########oo", ".o######o...", "..oooooo....", "............",
               "............", "............"],
}

# chip number: (motif, motif colour, mark) - the mark is a small dot pattern in a corner so that
# chips sharing a motif and colour stay apart.
CHIPS = {
    0: ("buster", "#c8d0e0", 0), 1: ("buster", "#ffe14d", 1),
    2: ("lance", "#a8e0ff", 0), 3: ("whip", "#6fd06f", 0), 4: ("rock", "#b0a090", 0),
    5: ("heart", "#ff8fa8", 1), 6: ("heart", "#ff5070", 2), 7: ("panel", "#c0c8ff", 0),
    8: ("plus", "#ffd060", 1), 9: ("star", "#ff80ff", 0), 10: ("bolt", "#ffb040", 1),
    11: ("bolt", "#ff7020", 2), 12: ("grab", "#e0e0e0", 0), 13: ("sword", "#e8e8f0", 0),
    14: ("crack", "#d0b080", 0), 15: ("mine", "#f0f070", 0), 16: ("gauge", "#60f0a0", 0),
    17: ("flame", "#ff9030", 0), 18: ("wave", "#c0a0ff", 0),
    19: ("shot", "#e0e0e0", 2), 20: ("arrows", "#a0ff80", 3), 21: ("ring", "#ffa040", 0),
    22: ("arrows", "#f0f0f0", 0), 23: ("lance", "#60c0ff", 2), 24: ("rock", "#806060", 3),
    25: ("panel", "#f0f0a0", 1), 26: ("seed", "#70e070", 0), 27: ("panel", "#a0f0ff", 2),
    28: ("mist", "#c070e0", 0), 29: ("cloak", "#9090b0", 0), 30: ("needle", "#f0f0f0", 0),
    31: ("gauge", "#ffff60", 3), 32: ("bolt", "#ffff60", 3),
    33: ("mirror", "#c0f0ff", 1), 34: ("mirror", "#c0f0ff", 2), 35: ("mirror", "#c0f0ff", 3),
    36: ("key", "#ff7050", 0), 37: ("key", "#60a0ff", 0), 38: ("key", "#60e060", 0),
    39: ("key", "#ffe040", 0), 40: ("key", "#f0f0f0", 1),
    41: ("shield", "#80e0ff", 2), 42: ("plus", "#ffa030", 3), 43: ("plus", "#ff60ff", 2),
    113: ("shield", "#d0e8ff", 1),
    115: ("burst", "#ff6040", 0), 116: ("burst", "#40a0ff", 0), 117: ("burst", "#40e060", 0),
    118: ("burst", "#ffe040", 0),
    125: ("wing", "#ff7040", 0), 126: ("wave", "#40c0ff", 1), 127: ("wing", "#80ffb0", 1),
    128: ("horn", "#d0b090", 0), 129: ("beast", "#ffe060", 0), 130: ("moth", "#b0a0d0", 0),
    131: ("horn", "#c0f0ff", 1),
    177: ("anvil", "#f0d080", 0), 178: ("gear", "#e0e0ff", 0),
    181: ("flame", "#ff5030", 3), 182: ("sword", "#ffe080", 3), 183: ("rock", "#a0e0ff", 3),
    184: ("star", "#ffd040", 3), 185: ("mirror", "#ffd0ff", 3), 186: ("key", "#ffffff", 3),
    188: ("shot", "#ff4040", 0), 189: ("wave", "#ff4040", 0), 190: ("rock", "#ff4040", 0),
    191: ("shield", "#ff4040", 0), 192: ("crack", "#ff4040", 0), 193: ("flame", "#ff4040", 1),
    194: ("grab", "#ff4040", 0), 195: ("star", "#ff4040", 0), 196: ("bolt", "#ff4040", 0),
    197: ("beast", "#ff4040", 0),
    209: ("buster", "#ff7040", 1), 210: ("buster", "#40a0ff", 1), 211: ("buster", "#60e060", 1),
    212: ("buster", "#ffe040", 1),
}

# The marks: 1, 2 or 3 small white dots in the top-left corner of the plate.
MARKS = {0: [], 1: [(2, 2)], 2: [(2, 2), (4, 2)], 3: [(2, 2), (4, 2), (6, 2)]}


def read_json(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return json.load(f, object_pairs_hook=collections.OrderedDict)


def icon_shapes(number, element, named):
    x, y = SIZE * (number % COLUMNS), SIZE * (number // COLUMNS)
    plate = PLATES[element if 0 <= element < len(PLATES) else 0]
    shapes = [{"fill": [x + 1, y + 1, 12, 12], "color": plate},
              {"frame": [x, y, 14, 14], "color": "#1d2b53"}]
    if not named or number not in CHIPS:
        return shapes
    motif, colour, mark = CHIPS[number]
    shapes.append({"pixels": MOTIFS[motif], "at": [x + 1, y + 1],
                   "keys": {"#": colour, "o": "#10141e", "w": "#ffffff"}})
    for dx, dy in MARKS[mark]:
        shapes.append({"fill": [x + dx, y + dy, 1, 1], "color": "#ffffff"})
    return shapes


def main():
    names = read_json("tables/chip-names.json")
    rows = read_json("tables/chip-records.json")["rows"]
    shapes = []
    for n in range(COUNT):
        named = n < len(names) and names[n] != ""
        element = rows[n].get("element", 0) if n < len(rows) and isinstance(rows[n], dict) else 0
        shapes += icon_shapes(n, element, named)
        if named and n not in CHIPS:
            raise SystemExit(f"chip {n} ({names[n]}) has no icon in scripts/make-chip-icons.py")
    sheet = collections.OrderedDict([
        ("note", "Chip icons, one per chip number (20 a row, 14x14): a motif on a plate of the "
                 "chip's element colour. Written by scripts/make-chip-icons.py; edit that."),
        ("width", COLUMNS * SIZE), ("height", SIZE * ((COUNT + COLUMNS - 1) // COLUMNS)),
        ("background", "transparent"), ("palette", ["transparent"]), ("shapes", shapes)])
    with open(os.path.join(ROOT, "sheets/chip-icons.json"), "w", encoding="utf-8") as f:
        f.write(json.dumps(sheet, indent=1, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
