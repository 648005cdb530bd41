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
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_style_bitmaps import Canvas  # noqa: E402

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
    c, k = Canvas(width, height, KEY["edge"]), KEY
    c.fill(1, 1, width - 1, 2, k["light"])
    c.put(width - 1, 1, k["corner"])
    c.put(1, height - 1, k["corner"])
    c.fill(1, 2, 2, height - 1, k["light"])
    c.put(2, 2, k["top_left"])
    c.fill(3, 2, width - 2, 3, k["inner_light"])
    c.put(width - 2, 2, k["top_right"])
    c.fill(2, 3, 3, height - 1, k["inner_light"])
    c.fill(3, 3, width - 2, height - 1, k["face"])
    c.fill(width - 2, 3, width - 1, height - 1, k["inner_dark"])
    return c


def lit_key(width, height):
    c = Canvas(width, height, LIT["edge"])
    c.fill(1, 1, width - 1, height - 1, LIT["light"])
    c.fill(2, 2, width - 2, height - 1, LIT["face"])
    return c


def with_glyph(canvas, glyph, colour):
    top = (canvas.height - len(glyph)) // 2
    left = (canvas.width - len(glyph[0])) // 2
    for y, line in enumerate(glyph):
        for x, mark in enumerate(line):
            if mark == "#":
                canvas.put(left + x, top + y, colour)
    return canvas


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "bitmaps")
    faces = {"tools_button_wide": key(WIDE, HEIGHT), "tools_button_lit_wide": lit_key(WIDE, HEIGHT)}
    for group in ("wizard", "mode", "tool"):
        faces[f"tools_{group}"] = with_glyph(key(SQUARE, HEIGHT), GLYPHS[group], KEY["glyph"])
        faces[f"tools_{group}_lit"] = with_glyph(lit_key(SQUARE, HEIGHT), GLYPHS[group], LIT["glyph"])
    for name, canvas in faces.items():
        canvas.write_bmp(os.path.join(folder, name + ".bmp"))


if __name__ == "__main__":
    main()
