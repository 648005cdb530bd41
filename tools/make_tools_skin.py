#!/usr/bin/env python3
"""Makes the button faces of the tools window's skin ("tools.ini").

Every face is a raised grey key (lit: an orange one). Each command group has
its own small glyph so the rows read apart at a glance: a diamond on the
wizards, a pointer on the mouse modes, a square on the plain tool buttons.
The captioned tool buttons ("Editor", "Analyzer", "Marker", "Track info")
carry their text instead and are wide enough for it: a skin button is drawn
at its picture's own size, so they get wide faces of their own.

Glyphs stay small: the face colour must still fill most of a key, which is
how the tools-window journey finds a button and tells a lit one.

Usage: tools/make_tools_skin.py [bitmaps-folder]   (default data/bitmaps)
"""
import os
import struct
import sys

SQUARE, WIDE, HEIGHT = 28, 64, 24

# Key colours (r, g, b): the edge, the light and dark bevels, the face.
KEY = {"edge": (80, 88, 100), "light": (210, 216, 224), "corner": (88, 96, 108), "top_left": (157, 167, 182),
       "inner_light": (154, 164, 179), "top_right": (150, 159, 175), "face": (150, 160, 176),
       "inner_dark": (146, 156, 171), "glyph": (56, 64, 78)}
LIT = {"edge": (120, 70, 10), "light": (233, 154, 38), "face": (240, 160, 40), "glyph": (120, 70, 10)}

# Glyphs as rows of '#', centred on the key.
GLYPHS = {
    "wizard": ["..#..", ".###.", "#####", ".###.", "..#.."],
    "mode": ["#....", "##...", "###..", "####.", "#####", "##..."],
    "tool": ["#####", "#...#", "#...#", "#...#", "#####"],
}


def key(width, height):
    c = KEY
    rows = [[c["edge"]] * width, [c["edge"]] + [c["light"]] * (width - 2) + [c["corner"]],
            [c["edge"], c["light"], c["top_left"]] + [c["inner_light"]] * (width - 5) + [c["top_right"], c["edge"]]]
    middle = [c["edge"], c["light"], c["inner_light"]] + [c["face"]] * (width - 5) + [c["inner_dark"], c["edge"]]
    rows += [list(middle) for _ in range(height - 4)]
    rows.append([c["edge"], c["corner"]] + [c["edge"]] * (width - 2))
    return rows


def lit_key(width, height):
    c = LIT
    rows = [[c["edge"]] * width, [c["edge"]] + [c["light"]] * (width - 2) + [c["edge"]]]
    rows += [[c["edge"], c["light"]] + [c["face"]] * (width - 4) + [c["light"], c["edge"]] for _ in range(height - 3)]
    rows.append([c["edge"]] * width)
    return rows


def with_glyph(rows, glyph, colour):
    top = (len(rows) - len(glyph)) // 2
    left = (len(rows[0]) - len(glyph[0])) // 2
    for y, line in enumerate(glyph):
        for x, mark in enumerate(line):
            if mark == "#":
                rows[top + y][left + x] = colour
    return rows


def write_bmp(path, rows):
    """A bottom-up 24-bit picture, rows given top first."""
    width, height = len(rows[0]), len(rows)
    stride = (width * 3 + 3) // 4 * 4
    pixels = b"".join(b"".join(bytes((b, g, r)) for r, g, b in row) + b"\0" * (stride - width * 3)
                      for row in reversed(rows))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "bitmaps")
    faces = {"tools_button_wide": key(WIDE, HEIGHT), "tools_button_lit_wide": lit_key(WIDE, HEIGHT)}
    for group in ("wizard", "mode", "tool"):
        faces[f"tools_{group}"] = with_glyph(key(SQUARE, HEIGHT), GLYPHS[group], KEY["glyph"])
        faces[f"tools_{group}_lit"] = with_glyph(lit_key(SQUARE, HEIGHT), GLYPHS[group], LIT["glyph"])
    for name, rows in faces.items():
        write_bmp(os.path.join(folder, name + ".bmp"), rows)


if __name__ == "__main__":
    main()
