#!/usr/bin/env python3
"""Makes the button faces of the tools window's skin ("tools.ini").

Every face is a raised grey key (lit: an orange one). Each button carries
the glyph of its own command; a group's keys lie side by side in one
picture ("tools_wizard.bmp", "tools_mode.bmp", "tools_tool.bmp", each key
28 x 24, the button of column n taking the key at 28 n), which "tools.ini"
cuts out per button. Every glyph of a group has the same number of marks,
so that the rows still read apart by their ink: 13 on the wizards, 17 on
the mouse modes, 16 on the plain tool buttons.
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

# Glyphs as rows of '#', centred on the key, by group and column.
GLYPHS = {
    # Cleaning, sound, track and CD wizards: a sparkle, a note, track
    # bars, a disc.
    "wizard": [
        ["..#..", ".###.", "#####", ".###.", "..#.."],
        ["...##", "...#.", "...#.", ".###.", "####.", ".##.."],
        ["#####", ".....", "####.", ".....", "####."],
        [".###.", "#...#", "#.#.#", "#...#", ".###."],
    ],
    # Move, zoom, cut, delete, resample, draw the volume curve.
    "mode": [
        ["#....", "##...", "###..", "####.", "#####", "##..."],
        [".###...", "#...#..", "#.#.#..", "#...#..", ".###...", "....##.", ".....##"],
        ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "##.##", "##.##"],
        [".###.", "#####", ".#.#.", ".#.#.", ".#.#.", ".###."],
        [".#...#.", "##...##", "##.#.##", "##...##", ".#...#."],
        [".....##", "....##.", "...##..", "..##...", ".##....", "#######"],
    ],
    # New project, load, save, create CD, external program 2, (captioned),
    # markers set automatically, spectral cleaning, (captioned), undo, redo.
    "tool": [
        ["###..", "#..#.", "#...#", "#...#", "#...#", "#####"],
        ["##...", "#####", "#...#", "#...#", "#####"],
        ["####.", "#.#.#", "#...#", "#...#", "#####"],
        ["..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."],
        ["####.", "....#", "....#", ".###.", "#....", "#....", "#####"],
        None, None, None,
        ["#.#.#", "#.#.#", "#.#.#", "#####", "#...#"],
        ["....#", "..#.#", "..#.#", "#.#.#", "#.#.#", "#####"],
        None,
        ["..#...", ".##...", "######", ".##..#", "..#..#", "....##"],
        ["...#..", "...##.", "######", "#..##.", "#..#..", "##...."],
    ],
}
MARKS = {"wizard": 13, "mode": 17, "tool": 16}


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


def row_of_keys(face, glyphs, colour):
    """The group's keys side by side, each with its column's glyph (a
    captioned column, None, gets a plain key)."""
    strip = Canvas(SQUARE * len(glyphs), HEIGHT, (0, 0, 0))
    for column, glyph in enumerate(glyphs):
        one = face(SQUARE, HEIGHT)
        if glyph:
            with_glyph(one, glyph, colour)
        for y in range(HEIGHT):
            strip.pixels[y][SQUARE * column:SQUARE * (column + 1)] = one.pixels[y]
    return strip


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "bitmaps")
    faces = {"tools_button_wide": key(WIDE, HEIGHT), "tools_button_lit_wide": lit_key(WIDE, HEIGHT)}
    for group, glyphs in GLYPHS.items():
        for glyph in filter(None, glyphs):
            marks = sum(line.count("#") for line in glyph)
            assert marks == MARKS[group], (group, glyph, marks)
        assert len({tuple(g) for g in filter(None, glyphs)}) == len(list(filter(None, glyphs))), group
        faces[f"tools_{group}"] = row_of_keys(key, glyphs, KEY["glyph"])
        faces[f"tools_{group}_lit"] = row_of_keys(lit_key, glyphs, LIT["glyph"])
    for name, canvas in faces.items():
        canvas.write_bmp(os.path.join(folder, name + ".bmp"))


if __name__ == "__main__":
    main()
