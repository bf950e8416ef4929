#!/usr/bin/env python3
# Draws the program's 48 x 48 icon (dist/vyr.png): a rounded tile with a white V and an amber
# spark. Run it again after changing the drawing; the PNG is kept in the repository.
import struct
import zlib
from pathlib import Path

W = H = 48


def dist(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return ((x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2) ** 0.5


def pixel(x, y):
    r = 8
    cx, cy = min(max(x, r), W - 1 - r), min(max(y, r), H - 1 - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    colour = (24, 52, 88, 255)
    if min(dist(x, y, 11, 11, 24, 37), dist(x, y, 37, 11, 24, 37)) < 3.2:
        colour = (240, 244, 250, 255)
    if abs(x - 24) + abs(y - 12) <= 3:
        colour = (255, 190, 40, 255)
    return colour


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(W)) for y in range(H))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
Path(__file__).with_name("vyr.png").write_bytes(png)
