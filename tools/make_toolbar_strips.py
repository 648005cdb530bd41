#!/usr/bin/env python3
"""Draws the picture strips of the main frame's toolbars into data/bitmaps.

One strip per toolbar resource ("toolbar_<id>.bmp"): a 16 x 15 picture per
button, left to right in the order of the bar's buttons (separators take no
picture), on the key colour magenta, which the bar replaces by its face
colour. The pictures are 24-bit bottom-up BMP files written field by field.

Run from the source tree: tools/make_toolbar_strips.py [output folder]
"""
import os
import struct
import sys

W, H = 16, 15
KEY = (255, 0, 255)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
BLUE = (40, 80, 160)
YELLOW = (230, 190, 60)
RED = (200, 30, 30)
GREEN = (40, 140, 60)


class Icon:
    def __init__(self):
        self.px = [[KEY] * W for _ in range(H)]

    def put(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def fill(self, l, t, r, b, c):
        for y in range(t, b):
            for x in range(l, r):
                self.put(x, y, c)

    def box(self, l, t, r, b, edge, inside):
        self.fill(l, t, r, b, edge)
        self.fill(l + 1, t + 1, r - 1, b - 1, inside)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.put(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def disc(self, cx, cy, r, c):
        for y in range(H):
            for x in range(W):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def glyph(self, rows, x0, y0, c):
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch == '#':
                    self.put(x0 + dx, y0 + dy, c)


def page():
    i = Icon()
    i.box(3, 1, 13, 14, BLACK, WHITE)
    i.line(10, 1, 12, 3, BLACK)
    return i


def folder():
    i = Icon()
    i.box(1, 4, 15, 13, BLACK, YELLOW)
    i.fill(2, 3, 7, 4, BLACK)
    return i


def disk():
    i = Icon()
    i.box(1, 1, 15, 14, BLACK, BLUE)
    i.box(4, 1, 12, 6, BLACK, WHITE)
    i.box(4, 9, 12, 14, BLACK, GREY)
    return i


def arrow(left):
    i = Icon()
    xs = range(3, 13)
    for x in xs:
        i.put(x if left else 15 - x, 8, BLACK)
        i.put(x if left else 15 - x, 9, BLACK)
    for d in range(4):
        tip = 3 + d if left else 12 - d
        i.fill(tip, 8 - d, tip + 1, 10 + d, BLACK)
    i.line(12 if left else 3, 8, 12 if left else 3, 4, BLACK)
    return i


def scissors():
    i = Icon()
    i.line(4, 1, 10, 9, BLACK)
    i.line(11, 1, 5, 9, BLACK)
    i.disc(4, 11, 2.2, BLACK)
    i.disc(11, 11, 2.2, BLACK)
    i.disc(4, 11, 1.0, KEY)
    i.disc(11, 11, 1.0, KEY)
    return i


def copy():
    i = Icon()
    i.box(1, 1, 9, 10, BLACK, WHITE)
    i.box(6, 5, 15, 14, BLACK, WHITE)
    return i


def paste():
    i = Icon()
    i.box(2, 2, 13, 14, BLACK, YELLOW)
    i.box(5, 1, 10, 4, BLACK, GREY)
    i.box(7, 6, 15, 14, BLACK, WHITE)
    return i


def record():
    i = Icon()
    i.disc(7.5, 7, 5.5, BLACK)
    i.disc(7.5, 7, 4.5, RED)
    return i


DIGITS = {
    1: ["..#.", ".##.", "..#.", "..#.", "..#.", "..#.", ".###"],
    2: [".##.", "#..#", "...#", "..#.", ".#..", "#...", "####"],
    3: ["###.", "...#", "...#", ".##.", "...#", "...#", "###."],
}


def step(n):
    i = Icon()
    i.box(1, 1, 15, 14, BLACK, GREEN)
    i.glyph(DIGITS[n], 6, 4, WHITE)
    return i


def tasks():
    i = Icon()
    i.box(2, 1, 14, 14, BLACK, WHITE)
    for y in (4, 7, 10):
        i.fill(4, y, 6, y + 2, GREEN)
        i.fill(7, y, 12, y + 1, BLACK)
    return i


STRIPS = {
    2: [page, folder, disk, lambda: arrow(True), lambda: arrow(False), scissors, copy, paste, record],
    3: [lambda: step(1), lambda: step(2), lambda: step(3)],
    165: [scissors, copy, paste],
    258: [tasks],
    166: [lambda: step(1), lambda: step(2), lambda: step(3)],
}


def write_strip(path, icons):
    width = W * len(icons)
    row_bytes = (width * 3 + 3) // 4 * 4
    data = bytearray()
    for y in range(H - 1, -1, -1):
        row = bytearray()
        for icon in icons:
            for r, g, b in icon.px[y]:
                row += bytes((b, g, r))
        row += bytes(row_bytes - len(row))
        data += row
    header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack('<IiiHHIIiiII', 40, width, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'data', 'bitmaps')
    os.makedirs(out, exist_ok=True)
    for resource, makers in STRIPS.items():
        write_strip(os.path.join(out, 'toolbar_%d.bmp' % resource), [m() for m in makers])


if __name__ == '__main__':
    main()
