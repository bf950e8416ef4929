#!/usr/bin/env python3
"""Draws the demo's virus sheet (sheet 1): every virus kind 0..33 in its poses, written as the
builder's drawing (content/demo/sheets/battle-viruses.json, pixel-art shapes) together with the
sheet's frame and animation tables (the "1" entry of content/demo/sheets/sheets.json).

    python3 tools/demo-art/battle_viruses.py [--preview FILE.png]

Frames: 4 x kind + pose (0 idle, 1 attack or alert, 2 shield, 3 deletion) in the upper grid,
which is also the still frame the battle falls back on; 136 + 4 x kind + pose (0 second idle
step, 1 move, 2 second attack, 3 third attack) in the lower grid. Every sprite faces left, the
way the viruses look at the navi. Kinds 21..33 are the navi-type enemies: small figures with
their own headgear and weapon.
"""
import json
import math
import os
import re
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SHEETS = os.path.join(ROOT, "content", "demo", "sheets")
W, H = 36, 32  # one frame
KINDS = 34
LOWER = 4 * KINDS  # first frame of the lower grid


def shade(c, f):
    """The colour c ('#rrggbb') lightened (f > 1) or darkened (f < 1)."""
    v = [int(c[i:i + 2], 16) for i in (1, 3, 5)]
    if f >= 1:
        v = [min(255, int(x + (255 - x) * (f - 1))) for x in v]
    else:
        v = [int(x * f) for x in v]
    return "#%02x%02x%02x" % tuple(v)


class Frame:
    def __init__(self):
        self.px = [[None] * W for _ in range(H)]

    def put(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def rect(self, x, y, w, h, c):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.put(i, j, c)

    def disc(self, cx, cy, r, c, ry=None):
        ry = r if ry is None else ry
        for y in range(-ry - 1, ry + 2):
            for x in range(-r - 1, r + 2):
                if (x / (r + 0.5)) ** 2 + (y / (ry + 0.5)) ** 2 <= 1:
                    self.put(cx + x, cy + y, c)

    def line(self, x0, y0, x1, y1, c, thick=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for t in range(n + 1):
            x = round(x0 + (x1 - x0) * t / n)
            y = round(y0 + (y1 - y0) * t / n)
            self.rect(x - thick // 2, y - thick // 2, thick, thick, c)

    def poly(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(max(0, min(ys)), min(H, max(ys) + 1)):
            for x in range(W):
                px, py = x + 0.5, y + 0.5
                inside, j = False, len(pts) - 1
                for i in range(len(pts)):
                    (xi, yi), (xj, yj) = pts[i], pts[j]
                    if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                        inside = not inside
                    j = i
                if inside:
                    self.put(x, y, c)

    def outline(self, colour):
        """A dark edge around everything drawn so far, so sprites read on any panel."""
        edge = []
        for y in range(H):
            for x in range(W):
                if self.px[y][x] is not None:
                    continue
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    xx, yy = x + dx, y + dy
                    if 0 <= xx < W and 0 <= yy < H and self.px[yy][xx] not in (None, colour):
                        edge.append((x, y))
                        break
        for x, y in edge:
            self.px[y][x] = colour

    def shifted(self, dx, dy):
        f = Frame()
        for y in range(H):
            for x in range(W):
                if self.px[y][x] is not None:
                    f.put(x + dx, y + dy, self.px[y][x])
        return f

    def faded(self, keep):
        """The deletion look: a pale copy with every other pixel row broken up."""
        f = Frame()
        for y in range(H):
            for x in range(W):
                c = self.px[y][x]
                if c is None or (y % 3 == 1 and (x + y) % 4 < keep):
                    continue
                f.put(x, y, shade(c, 1.55) if c != OUT else "#6060a0")
        return f


OUT = "#181828"
EYE = "#ffffff"
PUPIL = "#101018"


def eyes(f, x, y, gap=5, big=False):
    for ex in (x, x + gap):
        f.disc(ex, y, 2 if big else 1, EYE)
        f.put(ex - 1, y, PUPIL)
        if big:
            f.put(ex - 1, y + 1, PUPIL)


# The viruses (kinds 0..20): a body plan, a main colour and an accent.
VIRUSES = {
    0: ("blob", "#e04848", "#ffd040"),
    1: ("eye", "#f0c020", "#e04040"),
    2: ("crystal", "#48a8f0", "#e0f8ff"),
    3: ("leaf", "#40b858", "#a0f070"),
    4: ("star", "#b060e0", "#fff080"),
    5: ("hopper", "#f08040", "#ffe0a0"),
    6: ("flame", "#e02878", "#ffb040"),
    7: ("bug", "#70d8f0", "#2060a0"),
    8: ("shell", "#a0a0a8", "#f0d060"),
    9: ("orb", "#f8c838", "#80f0ff"),
    10: ("spiky", "#609838", "#e0f060"),
    11: ("ghost", "#7878f8", "#d0d0ff"),
    12: ("shell", "#c8c8d0", "#4080f0"),
    13: ("ghost", "#40d0c0", "#f0fff0"),
    14: ("cube", "#383848", "#f04040"),
    15: ("wing", "#806040", "#f0e040"),
    16: ("gear", "#909890", "#f08020"),
    17: ("flame", "#f05030", "#fff060"),
    18: ("bug", "#f0e048", "#6040c0"),
    19: ("crystal", "#3068d0", "#80f0f0"),
    20: ("hand", "#a040f0", "#f0a0f0"),
}


def virus_body(f, plan, c, a, pose):
    """Draws the body of a virus; `pose` 1 leans into the attack, 2 braces behind a shield."""
    lean = -2 if pose == 1 else 0
    dark, light = shade(c, 0.6), shade(c, 1.45)
    cx, cy = 18 + lean, 20
    if plan == "blob":
        f.disc(cx, cy, 10, c, 9)
        f.disc(cx - 3, cy - 4, 3, light)
        f.rect(cx - 7, 29, 4, 2, dark)
        f.rect(cx + 3, 29, 4, 2, dark)
        eyes(f, cx - 6, cy - 2, 6, big=True)
        if pose == 1:
            f.rect(cx - 8, cy + 3, 5, 3, PUPIL)
            f.rect(cx - 7, cy + 3, 2, 1, a)
    elif plan == "eye":
        f.disc(cx, cy - 1, 11, c, 10)
        f.disc(cx - 2, cy - 1, 6, EYE)
        f.disc(cx - 4 + (lean // 2), cy - 1, 3, a if pose == 1 else PUPIL)
        f.put(cx - 5, cy - 3, EYE)
        for x in (cx - 8, cx, cx + 8):
            f.line(x, cy + 9, x + (1 if x > cx else -1), 31, dark)
    elif plan == "crystal":
        f.poly([(cx, 4), (cx + 10, cy), (cx, 31), (cx - 10, cy)], c)
        f.poly([(cx, 6), (cx - 8, cy), (cx, cy)], light)
        f.poly([(cx, cy), (cx + 9, cy), (cx, 29)], dark)
        eyes(f, cx - 5, cy - 1, 5)
        if pose == 1:
            f.disc(cx - 10, cy, 2, a)
    elif plan == "leaf":
        f.disc(cx, cy + 2, 9, c, 8)
        f.poly([(cx, cy - 6), (cx - 9, cy - 16), (cx - 2, cy - 15)], a)
        f.poly([(cx, cy - 6), (cx + 8, cy - 17), (cx + 3, cy - 9)], shade(a, 0.75))
        f.disc(cx - 3, cy - 1, 2, light)
        eyes(f, cx - 6, cy + 1, 5)
        if pose == 1:
            f.line(cx - 9, cy + 4, cx - 15, cy + 2, a, 2)
    elif plan == "star":
        pts = []
        for i in range(10):
            r = 12 if i % 2 == 0 else 5
            t = math.pi / 2 + i * math.pi / 5 + (0.3 if pose == 1 else 0)
            pts.append((round(cx + r * math.cos(t)), round(cy - 1 - r * math.sin(t))))
        f.poly(pts, c)
        f.disc(cx, cy - 1, 4, a)
        eyes(f, cx - 3, cy - 1, 4)
    elif plan == "hopper":
        f.disc(cx, cy - 2, 8, c, 7)
        f.disc(cx - 2, cy - 5, 2, light)
        legs = 4 if pose == 1 else 2
        f.line(cx - 5, cy + 4, cx - 8, cy + 4 + legs + 3, dark, 2)
        f.line(cx + 5, cy + 4, cx + 8, cy + 4 + legs + 3, dark, 2)
        f.poly([(cx - 3, cy - 9), (cx - 6, cy - 17), (cx - 1, cy - 10)], a)
        f.poly([(cx + 2, cy - 9), (cx + 4, cy - 17), (cx + 5, cy - 9)], a)
        eyes(f, cx - 5, cy - 3, 5)
    elif plan == "flame":
        f.poly([(cx - 9, cy + 2), (cx - 6, cy - 12), (cx - 2, cy - 6), (cx + 1, cy - 16),
                (cx + 4, cy - 7), (cx + 8, cy - 11), (cx + 9, cy + 2), (cx, cy + 10)], c)
        f.disc(cx, cy + 3, 8, c, 7)
        f.disc(cx, cy + 4, 4, a)
        eyes(f, cx - 5, cy - 1, 5)
        if pose == 1:
            f.disc(cx - 11, cy + 2, 3, a)
    elif plan == "bug":
        f.disc(cx + 2, cy + 1, 9, c, 7)
        f.disc(cx - 7, cy - 1, 5, shade(c, 0.8))
        f.line(cx + 2, cy - 6, cx + 2, cy + 8, dark)
        for x in (cx - 3, cx + 2, cx + 7):
            f.line(x, cy + 7, x - 2, 31, dark)
        f.line(cx - 9, cy - 5, cx - 13 + lean, cy - 12, a)
        f.line(cx - 6, cy - 5, cx - 8 + lean, cy - 13, a)
        eyes(f, cx - 10, cy - 2, 3)
        f.disc(cx + 4, cy - 1, 2, a)
    elif plan == "shell":
        f.disc(cx + 2, cy + 2, 10, c, 8)
        f.rect(cx - 8, cy + 6, 21, 5, dark)
        f.line(cx - 4, cy - 4, cx + 8, cy + 5, light)
        f.line(cx + 2, cy - 6, cx + 10, cy + 1, light)
        f.disc(cx - 9 + lean, cy + 5, 4, a)
        eyes(f, cx - 11 + lean, cy + 4, 3)
    elif plan == "orb":
        f.disc(cx, cy - 1, 9, c)
        f.disc(cx - 3, cy - 4, 3, light)
        f.line(cx - 14, cy + 3, cx + 14, cy - 5, a)
        f.line(cx - 14, cy + 4, cx + 14, cy - 4, shade(a, 0.7))
        eyes(f, cx - 5, cy, 5, big=pose == 1)
    elif plan == "spiky":
        for i in range(8):
            t = i * math.pi / 4 + (0.4 if pose == 1 else 0)
            f.line(cx, cy, round(cx + 13 * math.cos(t)), round(cy + 11 * math.sin(t)), a, 2)
        f.disc(cx, cy, 8, c, 7)
        eyes(f, cx - 5, cy - 1, 5)
    elif plan == "ghost":
        f.disc(cx, cy - 4, 9, c, 8)
        f.rect(cx - 9, cy - 4, 19, 8, c)
        for i, x in enumerate(range(cx - 9, cx + 10, 4)):
            f.poly([(x, cy + 3), (x + 4, cy + 3), (x + 2, cy + 8 + (i % 2) * 2)], c)
        f.disc(cx - 3, cy - 8, 3, light)
        eyes(f, cx - 6, cy - 4, 5, big=True)
        if pose == 1:
            f.disc(cx - 3, cy + 1, 2, PUPIL)
    elif plan == "cube":
        f.rect(cx - 9, cy - 9, 18, 18, c)
        f.rect(cx - 9, cy - 9, 18, 3, shade(c, 1.6))
        f.rect(cx + 6, cy - 6, 3, 15, shade(c, 0.6))
        f.rect(cx - 6, cy - 3, 10, 4, a if pose != 1 else EYE)
        f.rect(cx - 6 + (0 if pose != 1 else 2), cy - 2, 3, 2, PUPIL)
        f.rect(cx - 7, cy + 9, 3, 3, shade(c, 0.6))
        f.rect(cx + 4, cy + 9, 3, 3, shade(c, 0.6))
    elif plan == "wing":
        up = -4 if pose == 1 else 0
        f.poly([(cx - 3, cy - 2), (cx - 17, cy - 10 + up), (cx - 13, cy + 2), (cx - 6, cy + 3)], a)
        f.poly([(cx + 3, cy - 2), (cx + 17, cy - 10 + up), (cx + 13, cy + 2), (cx + 6, cy + 3)],
               shade(a, 0.7))
        f.disc(cx, cy, 7, c, 8)
        f.poly([(cx - 5, cy - 6), (cx - 4, cy - 13), (cx - 1, cy - 7)], c)
        f.poly([(cx + 1, cy - 7), (cx + 4, cy - 13), (cx + 5, cy - 6)], c)
        eyes(f, cx - 4, cy - 2, 4)
    elif plan == "gear":
        for i in range(8):
            t = i * math.pi / 4 + (math.pi / 8 if pose == 1 else 0)
            f.disc(round(cx + 10 * math.cos(t)), round(cy + 10 * math.sin(t)), 3, c)
        f.disc(cx, cy, 9, c)
        f.disc(cx, cy, 4, a)
        f.disc(cx, cy, 1, PUPIL)
        eyes(f, cx - 6, cy - 5, 4)
    elif plan == "hand":
        reach = -4 if pose == 1 else 0
        f.disc(cx + 2, cy + 3, 8, c, 7)
        for i, y in enumerate((cy - 8, cy - 3, cy + 2)):
            f.line(cx - 2, y + 3, cx - 12 + reach, y, c, 3)
            f.put(cx - 13 + reach, y, a)
        f.line(cx + 4, cy - 6, cx + 2, cy - 12, c, 3)
        eyes(f, cx - 2, cy + 3, 5)


def draw_virus(kind, pose):
    plan, c, a = VIRUSES[kind]
    f = Frame()
    if pose == 2:
        virus_body(f, plan, c, a, 0)
        f.outline(OUT)
        for y in range(4, 30):  # a shield plate in front
            f.put(3 + abs(y - 17) // 5, y, "#80f0ff")
            f.put(4 + abs(y - 17) // 5, y, "#c0ffff")
        return f
    virus_body(f, plan, c, a, 1 if pose in (1, 6) else 0)
    f.outline(OUT)
    if pose == 6:  # the release of the attack: a flash in front
        f.disc(4, 20, 3, a)
        f.disc(4, 20, 1, EYE)
    if pose == 7:
        f = f.shifted(0, 2)
    return f


# The navi-type enemies (kinds 21..33): suit, trim, skin of the visor, headgear and weapon.
NAVIS = {
    21: ("#7040c0", "#f0d050", "#80f0ff", "fin", "blade"),
    22: ("#283050", "#40a0f0", "#f0f060", "beak", "cannon"),
    23: ("#e8e0d0", "#803020", "#ff4040", "horns", "club"),
    24: ("#e06020", "#ffd040", "#fff0c0", "flames", "orb"),
    25: ("#70c8f0", "#ffffff", "#2050a0", "crown", "lance"),
    26: ("#308040", "#a0e060", "#f0f0a0", "hood", "whip"),
    27: ("#e8c820", "#404040", "#80ffff", "antennae", "coil"),
    28: ("#8890a0", "#c02030", "#f0f0f0", "plume", "spear"),
    29: ("#c02828", "#f0c080", "#ffffa0", "cap", "bow"),
    30: ("#202048", "#c0c0ff", "#ff60ff", "crescent", "cape"),
    31: ("#c03090", "#ffe060", "#ffffff", "hat", "wand"),
    32: ("#806030", "#f0c040", "#80f0ff", "dome", "shield"),
    33: ("#f0f0f8", "#e0b020", "#40c0ff", "halo", "orbs"),
}


def draw_navi(kind, pose):
    suit, trim, visor, head, weapon = NAVIS[kind]
    f = Frame()
    dark = shade(suit, 0.6)
    lean = {1: -2, 5: -3, 7: -3}.get(pose, 0)
    crouch = 2 if pose in (5, 7) else 0
    bob = 1 if pose == 4 else 0
    hx, hy = 19 + lean, 8 + crouch + bob
    # legs, body, back arm
    if pose == 5:
        f.rect(12, 23, 4, 7, dark)
        f.rect(21, 24, 4, 7, dark)
    else:
        f.rect(14, 23 + crouch, 4, 8 - crouch, dark)
        f.rect(20, 23 + crouch, 4, 8 - crouch, dark)
    f.rect(13, 30, 5, 2, trim)
    f.rect(20, 30, 5, 2, trim)
    if weapon == "cape":
        f.poly([(hx + 2, hy + 5), (hx + 12, 30), (hx + 4, 30)], shade(trim, 0.5))
    f.rect(hx - 6, hy + 6 + 0, 12, 10 - crouch // 2, suit)
    f.rect(hx - 6, hy + 12, 12, 2, trim)
    f.rect(hx + 4, hy + 7, 3, 8, dark)  # back arm
    # head
    f.disc(hx, hy, 6, suit, 6)
    f.rect(hx - 6, hy - 1, 7, 4, visor)
    f.rect(hx - 5, hy, 2, 2, PUPIL)
    if head == "fin":
        f.poly([(hx - 1, hy - 6), (hx + 8, hy - 9), (hx + 4, hy - 3)], trim)
    elif head == "beak":
        f.poly([(hx - 6, hy - 2), (hx - 12, hy + 1), (hx - 6, hy + 3)], trim)
    elif head == "horns":
        f.line(hx - 4, hy - 5, hx - 7, hy - 8, trim, 2)
        f.line(hx + 3, hy - 5, hx + 6, hy - 8, trim, 2)
    elif head == "flames":
        for i, x in enumerate((hx - 4, hx, hx + 4)):
            f.poly([(x - 2, hy - 4), (x + 1, hy - 10 - i % 2 * 2), (x + 3, hy - 4)], trim)
    elif head == "crown":
        for x in (hx - 4, hx, hx + 4):
            f.poly([(x - 1, hy - 5), (x, hy - 10), (x + 1, hy - 5)], trim)
    elif head == "hood":
        f.poly([(hx - 7, hy - 1), (hx, hy - 9), (hx + 9, hy + 4), (hx + 6, hy - 3)], trim)
    elif head == "antennae":
        f.line(hx - 3, hy - 5, hx - 5, hy - 9, trim)
        f.line(hx + 3, hy - 5, hx + 5, hy - 9, trim)
        f.disc(hx - 5, hy - 9, 1, visor)
        f.disc(hx + 5, hy - 9, 1, visor)
    elif head == "plume":
        f.poly([(hx, hy - 6), (hx + 9, hy - 10), (hx + 7, hy - 4)], trim)
        f.rect(hx - 6, hy + 2, 7, 1, dark)
    elif head == "cap":
        f.poly([(hx - 6, hy - 3), (hx + 6, hy - 7), (hx + 10, hy - 1)], trim)
    elif head == "crescent":
        f.line(hx - 5, hy - 4, hx - 8, hy - 10, trim, 2)
        f.line(hx + 5, hy - 4, hx + 8, hy - 10, trim, 2)
    elif head == "hat":
        f.poly([(hx - 9, hy - 3), (hx + 9, hy - 3), (hx + 3, hy - 13)], trim)
        f.rect(hx - 9, hy - 4, 18, 2, shade(trim, 0.7))
    elif head == "dome":
        f.disc(hx, hy - 2, 6, trim, 4)
        f.rect(hx - 6, hy - 1, 7, 4, visor)
    elif head == "halo":
        f.rect(hx - 5, hy - 10, 11, 1, trim)
        f.rect(hx - 6, hy - 9, 1, 1, trim)
        f.rect(hx + 6, hy - 9, 1, 1, trim)
    # front arm and weapon
    ax, ay = hx - 6, hy + 8
    if pose in (1, 6, 7):
        f.rect(ax - 6, ay, 7, 3, suit)
        tip = (ax - 7, ay + 1)
    elif pose == 2:
        f.rect(ax - 2, ay - 2, 3, 7, suit)
        tip = None
    else:
        f.rect(ax - 1, ay, 3, 7, suit)
        tip = (ax, ay + 7)
    if tip:
        tx, ty = tip
        strike = pose in (1, 6, 7)
        if weapon == "blade":
            f.line(tx, ty, tx - (9 if strike else 2), ty - (0 if strike else 9), "#e0f0ff", 2)
        elif weapon == "cannon":
            f.rect(tx - (6 if strike else 2), ty - 2, 7, 5, trim)
            if strike:
                f.disc(tx - 8, ty, 2, visor)
        elif weapon == "club":
            f.disc(tx - (6 if strike else 1), ty - (0 if strike else 5), 3, trim)
        elif weapon == "orb":
            f.disc(tx - (4 if strike else 1), ty - (1 if strike else 2), 3 if strike else 2, trim)
        elif weapon == "lance":
            f.line(tx + 4, ty, tx - (12 if strike else 1), ty - (0 if strike else 10), visor, 1)
        elif weapon == "whip":
            f.line(tx, ty, tx - 5, ty + 3, trim)
            f.line(tx - 5, ty + 3, tx - (12 if strike else 7), ty - (2 if strike else -4), trim)
        elif weapon == "coil":
            for i in range(3 if strike else 2):
                f.rect(tx - 2 - 3 * i, ty - 1, 2, 3, trim)
        elif weapon == "spear":
            f.line(tx + 5, ty, tx - (12 if strike else 0), ty - (0 if strike else 11), "#d0d0d0")
            f.put(tx - (13 if strike else 0), ty - (0 if strike else 12), trim)
        elif weapon == "bow":
            f.line(tx - 2, ty - 6, tx - 4, ty, trim)
            f.line(tx - 4, ty, tx - 2, ty + 6, trim)
            if strike:
                f.line(tx - 12, ty, tx, ty, "#f0f0f0")
        elif weapon == "wand":
            f.line(tx, ty, tx - (6 if strike else 2), ty - (2 if strike else 6), trim)
            f.disc(tx - (7 if strike else 3), ty - (3 if strike else 7), 1, visor)
        elif weapon == "shield":
            f.rect(tx - (5 if strike else 3), ty - 7, 4, 11, trim)
            f.rect(tx - (4 if strike else 2), ty - 5, 2, 7, shade(trim, 0.7))
        elif weapon == "orbs":
            f.disc(tx - (5 if strike else 1), ty - 2, 2, visor)
        elif weapon == "cape" and strike:
            f.disc(tx - 3, ty, 2, trim)
    f.outline(OUT)
    if pose == 6:  # a charged blow: power gathered in front of the weapon hand
        f.disc(3, ay + 1, 3, visor)
        f.disc(3, ay + 1, 1, EYE)
    if pose == 2:
        for y in range(6, 31):
            f.put(5 + abs(y - 18) // 6, y, "#80f0ff")
            f.put(6 + abs(y - 18) // 6, y, "#c0ffff")
    return f


def draw(kind, pose):
    """Pose 0..7: idle, attack, shield, deletion, second idle, move, second and third attack."""
    base = draw_navi if kind >= 21 else draw_virus
    if pose == 3:
        return base(kind, 0).faded(2)
    if pose == 4:
        return base(kind, 4).shifted(0, 1) if kind < 21 else base(kind, 4)
    if pose == 5 and kind < 21:
        return base(kind, 0).shifted(-2, -1)
    return base(kind, pose)


def frame_number(kind, pose):
    return 4 * kind + pose if pose < 4 else LOWER + 4 * kind + pose - 4


def animations():
    """Eight animations per kind, as the battle picks them (tools/vyr-pack/README.md)."""
    anims = []
    for k in range(KINDS):
        fr = lambda p: frame_number(k, p)  # noqa: E731
        idle = [fr(0)] * 3 + [fr(4)] * 3
        attack = [fr(1), fr(1), [fr(1), -1, 0], fr(6), [fr(6), -2, 0], [fr(6), -1, 0]]
        deletion = [[fr(3), 1, 0], [fr(3), -1, 0]]
        block = [idle, [], attack, deletion, [], [], [], []]
        if k == 1:
            block[1] = [fr(1), [fr(1), 0, -1]]  # alert: the eye has seen the navi
        if k == 12:
            block[4] = [fr(2), fr(2), [fr(2), 0, -1], [fr(2), 0, -1]]  # behind its barrier
        if k == 8:
            block[5] = [fr(2), [fr(2), 0, 1]]  # the shield raised
        if k >= 21:
            block[6] = [fr(6), fr(6), [fr(6), 0, -1], [fr(6), 0, -1]]
            block[7] = [fr(5), fr(7), [fr(7), -2, 0], [fr(7), -3, 0]]
        anims.append(block)
    return [a for block in anims for a in block]


def drawing():
    frames = {}
    for k in range(KINDS):
        for p in range(8):
            frames[frame_number(k, p)] = draw(k, p)
    shapes = []
    colours = {}
    keyset = "#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@%&*+=?"
    for n in sorted(frames):
        f = frames[n]
        used = sorted({c for row in f.px for c in row if c is not None})
        for c in used:
            colours.setdefault(c, None)
        keys = {c: keyset[i] for i, c in enumerate(used)}
        rows = ["".join(keys[c] if c else "." for c in row).rstrip(".") for row in f.px]
        top = next((i for i, r in enumerate(rows) if r), 0)
        rows = rows[top:]
        while rows and not rows[-1]:
            rows.pop()
        x, y = 36 * (n % 4), 32 * (n // 4)
        shapes.append({"pixels": rows, "at": [x, y + top], "keys": {v: k for k, v in keys.items()}})
    return {"note": "Viruses, drawn by tools/demo-art/battle_viruses.py: frame 4 x kind + pose "
                    "(idle, attack, shield, deletion), then from frame 136 the same kind's second "
                    "idle step, move and two further attacks.",
            "width": 144, "height": 32 * (2 * LOWER // 4), "background": "transparent",
            "palette": ["transparent"], "shapes": shapes}, frames


def sheet_entry():
    steps = animations()
    lines = ['  "1": {', '   "image": "battle-viruses.json",', '   "frames": [',
             '    {"grid": [0, 0, 36, 32], "count": %d, "columns": 4, "offset": [2, -14]},' % LOWER,
             '    {"grid": [0, %d, 36, 32], "count": %d, "columns": 4, "offset": [2, -14], '
             '"at": %d}' % (32 * LOWER // 4, LOWER, LOWER),
             '   ],', '   "animations": [']
    lines += ["    " + json.dumps(a) + ("," if i + 1 < len(steps) else "") for i, a in enumerate(steps)]
    lines += ["   ]", "  },"]
    return "\n".join(lines) + "\n"


def write_png(frames, path, scale=2):
    cols, rows = 8, KINDS
    pw, ph = cols * W * scale, rows * H * scale
    out = bytearray()
    for y in range(ph):
        out.append(0)
        k, fy = divmod(y // scale, H)
        for x in range(pw):
            p, fx = divmod(x // scale, W)
            c = frames[frame_number(k, p)].px[fy][fx]
            if c is None:
                out += bytes((48, 64, 112) if (p + k) % 2 else (56, 72, 120))
            else:
                out += bytes(int(c[i:i + 2], 16) for i in (1, 3, 5))

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    with open(path, "wb") as fh:
        fh.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", pw, ph, 8, 2, 0, 0, 0)) +
                 chunk(b"IDAT", zlib.compress(bytes(out))) + chunk(b"IEND", b""))


def main():
    picture, frames = drawing()
    with open(os.path.join(SHEETS, "battle-viruses.json"), "w") as fh:
        json.dump(picture, fh, separators=(",", ":"))
        fh.write("\n")
    path = os.path.join(SHEETS, "sheets.json")
    text = open(path).read()
    start = text.index('  "1": {\n')
    end = text.index('  "2": {\n')
    with open(path, "w") as fh:
        fh.write(text[:start] + sheet_entry() + text[end:])
    if "--preview" in sys.argv:
        write_png(frames, sys.argv[sys.argv.index("--preview") + 1])


if __name__ == "__main__":
    main()
