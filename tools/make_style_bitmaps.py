#!/usr/bin/env python3
"""Draws the style pictures of the effect dialogs into data/bitmaps.

Every placement of the style file's built-in defaults gets the picture of
its control (buttons, check boxes, frames, faders, combo box, knob, meter),
in three states: normal ("v8_style_default.bmp"), pressed ("_down") and
disabled ("_dis"). Each dialog style gets a plain panel pair of its own.
The pictures are 24-bit bottom-up BMP files written field by field.

Run from the source tree: tools/make_style_bitmaps.py [output folder]
"""
import math
import os
import struct
import sys

WIDTH, HEIGHT = 100, 820
MAGENTA = (255, 0, 255)
DIALOG = (222, 225, 230)


class Canvas:
    def __init__(self, width, height, colour):
        self.width, self.height = width, height
        self.pixels = [[colour] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def fill(self, l, t, r, b, colour):
        for y in range(max(t, 0), min(b, self.height)):
            row = self.pixels[y]
            for x in range(max(l, 0), min(r, self.width)):
                row[x] = colour

    def frame(self, l, t, r, b, colour):
        self.fill(l, t, r, t + 1, colour)
        self.fill(l, b - 1, r, b, colour)
        self.fill(l, t, l + 1, b, colour)
        self.fill(r - 1, t, r, b, colour)

    def vgradient(self, l, t, r, b, top, bottom):
        for y in range(t, b):
            f = (y - t) / max(b - t - 1, 1)
            self.fill(l, y, r, y + 1, mix(top, bottom, f))

    def disc(self, cx, cy, radius, colour):
        for y in range(int(cy - radius) - 1, int(cy + radius) + 2):
            for x in range(int(cx - radius) - 1, int(cx + radius) + 2):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius:
                    self.put(x, y, colour)

    def write_bmp(self, path):
        row_bytes = (self.width * 3 + 3) // 4 * 4
        data = bytearray()
        for y in range(self.height - 1, -1, -1):
            row = bytearray()
            for r, g, b in self.pixels[y]:
                row += bytes((b, g, r))
            row += bytes(row_bytes - len(row))
            data += row
        with open(path, 'wb') as f:
            f.write(struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54))
            f.write(struct.pack('<IiiHHIIiiII', 40, self.width, self.height, 1, 24, 0, len(data), 2835, 2835, 0, 0))
            f.write(data)


def mix(a, b, f):
    return tuple(int(round(a[i] + (b[i] - a[i]) * f)) for i in range(3))


def shade(colour, state):
    if state == 'down':
        return mix(colour, (20, 40, 90), 0.45)
    if state == 'dis':
        grey = sum(colour) // 3
        return mix((grey, grey, grey), DIALOG, 0.5)
    return colour


def button(c, rect, state, face=(196, 205, 220)):
    l, t, r, b = rect
    c.vgradient(l, t, r, b, shade(mix(face, (255, 255, 255), 0.5), state), shade(face, state))
    c.frame(l, t, r, b, shade((100, 112, 134), state))


def checkbox(c, rect, state, mark, radio=False):
    l, t, r, b = rect
    c.fill(l, t, r, b, DIALOG)
    size = min(13, b - t - 2)
    y0 = t + (b - t - size) // 2
    if radio:
        cx, cy = l + 1 + size / 2, y0 + size / 2
        c.disc(cx, cy, size / 2, shade((100, 112, 134), state))
        c.disc(cx, cy, size / 2 - 1, shade((250, 250, 252), state))
        if state == 'down':
            c.disc(cx, cy, size / 4, mark)
        return
    c.frame(l + 1, y0, l + 1 + size, y0 + size, shade((100, 112, 134), state))
    c.fill(l + 2, y0 + 1, l + size, y0 + size - 1, shade((250, 250, 252), state))
    if state == 'down':
        for i in range(size - 6):
            c.fill(l + 4 + i, y0 + 3 + i, l + 6 + i, y0 + 5 + i, mark)


def frame(c, rect, margins, line, inside=None):
    l, t, r, b = rect
    ml, mt, mr, mb = margins
    if inside:
        c.fill(l, t, r, b, inside)
    c.frame(l + max(ml // 2, 0), t + max(mt // 2, 0), r - max(mr // 2, 0), b - max(mb // 2, 0), line)


def fader_track(c, rect, horizontal, state):
    l, t, r, b = rect
    c.fill(l, t, r, b, DIALOG)
    if horizontal:
        y = (t + b) // 2
        c.fill(l + 3, y - 2, r - 3, y + 2, shade((70, 80, 100), state))
        c.fill(l + 4, y - 1, r - 4, y + 1, shade((150, 160, 180), state))
    else:
        x = (l + r) // 2
        c.fill(x - 2, t + 3, x + 2, b - 3, shade((70, 80, 100), state))
        c.fill(x - 1, t + 4, x + 1, b - 4, shade((150, 160, 180), state))
        for y in range(t + 10, b - 10, 10):
            c.fill(l + 3, y, x - 4, y + 1, shade((120, 130, 150), state))


def fader_thumb(c, rect, horizontal, colour):
    l, t, r, b = rect
    c.vgradient(l, t, r, b, mix(colour, (255, 255, 255), 0.6), colour)
    c.frame(l, t, r, b, (60, 66, 80))
    if horizontal:
        x = (l + r) // 2
        c.fill(x, t + 2, x + 1, b - 2, (255, 255, 255))
    else:
        y = (t + b) // 2
        c.fill(l + 2, y, r - 2, y + 1, (255, 255, 255))


def knob(c, rect, state):
    l, t, r, b = rect
    c.fill(l, t, r, b, MAGENTA)
    cx, cy, radius = (l + r) / 2, (t + b) / 2, (r - l) / 2 - 1
    c.disc(cx, cy, radius, shade((70, 80, 100), state))
    c.disc(cx, cy, radius - 2, shade((120, 132, 156), state))


def meter(c, rect, lit):
    l, t, r, b = rect
    c.fill(l, t, r, b, (20, 24, 32))
    for y in range(t + 2, b - 2, 3):
        f = (y - t) / (b - t)
        colour = (255, 40, 30) if f < 0.15 else (250, 220, 40) if f < 0.35 else (60, 220, 80)
        if not lit:
            colour = mix(colour, (20, 24, 32), 0.75)
        for x0 in (l + 4, l + 24):
            c.fill(x0, y, x0 + 9, y + 2, colour)


def combo(c, box, arrow, state):
    l, t, r, b = box
    c.fill(l, t, r, b, shade((243, 244, 248), state))
    c.frame(l, t, r, b, shade((100, 112, 134), state))
    al, at, ar, ab = arrow
    button(c, (al, at, ar, ab), state)
    cx, cy = (al + ar) // 2, (at + ab) // 2
    for i in range(4):
        c.fill(cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i, (40, 48, 64))


def glyph_button(c, rect, state, kind):
    button(c, rect, state)
    l, t, r, b = rect
    cx, cy = (l + r) // 2, (t + b) // 2
    ink = (40, 48, 64)
    if kind == 'copy':
        c.frame(cx - 5, cy - 5, cx + 2, cy + 3, ink)
        c.frame(cx - 2, cy - 2, cx + 5, cy + 6, ink)
    elif kind == 'paste':
        c.frame(cx - 4, cy - 5, cx + 5, cy + 6, ink)
        c.fill(cx - 2, cy - 6, cx + 3, cy - 4, ink)
    else:
        step = 1 if kind == 'left' else -1
        for i in range(4):
            c.fill(cx - step * i, cy - 3 + i, cx - step * i + 1, cy + 4 - i, ink)


def style_picture(state):
    c = Canvas(WIDTH, HEIGHT, DIALOG)
    blue, red = (40, 90, 200), (200, 40, 40)
    button(c, (0, 0, 50, 25), state, face=(75, 84, 110))             # sub-line
    button(c, (50, 0, 100, 25), state)                               # default
    button(c, (50, 25, 100, 45), state)                              # reset
    button(c, (0, 25, 50, 45), state)                                # small
    button(c, (0, 45, 100, 64), state, face=(30, 36, 52))            # graph
    combo(c, (0, 64, 50, 85), (30, 64, 50, 85), state)               # preset combo
    combo(c, (50, 64, 100, 85), (80, 64, 100, 85), state)            # value combo
    checkbox(c, (56, 86, 100, 107), state, blue)
    checkbox(c, (6, 86, 50, 107), state, red)
    checkbox(c, (56, 111, 100, 132), state, (166, 185, 218))
    checkbox(c, (6, 111, 50, 132), state, (196, 210, 223))
    checkbox(c, (4, 136, 50, 156), state, blue, radio=True)
    checkbox(c, (54, 136, 100, 156), state, (166, 185, 218), radio=True)
    fader_track(c, (0, 156, 40, 326), False, state)                  # big fader
    fader_track(c, (41, 156, 66, 266), False, state)                 # small fader
    c.fill(66, 156, 87, 158, (150, 160, 180))                        # horizontal line
    c.fill(66, 156, 68, 180, (150, 160, 180))                        # vertical line
    knob(c, (43, 265, 76, 298), state)
    glyph_button(c, (41, 304, 67, 324), state, 'copy')
    glyph_button(c, (69, 304, 95, 324), state, 'paste')
    fader_thumb(c, (0, 327, 18, 364), False, (90, 160, 90))          # big at default
    fader_thumb(c, (18, 327, 36, 364), False, shade((150, 160, 190), state))
    fader_thumb(c, (36, 327, 54, 364), False, (180, 180, 180))       # big disabled
    fader_thumb(c, (0, 366, 13, 397), False, (90, 160, 90))
    fader_thumb(c, (14, 366, 27, 397), False, shade((150, 160, 190), state))
    fader_thumb(c, (28, 366, 41, 397), False, (180, 180, 180))
    c.fill(0, 396, 100, 421, (231, 235, 244))                        # edit field
    c.frame(2, 398, 98, 419, shade((100, 112, 134), state))
    frame(c, (0, 421, 100, 471), (5, 20, 5, 6), (120, 130, 150))     # group box
    frame(c, (0, 471, 100, 501), (2, 1, 2, 2), (120, 130, 150), inside=(210, 214, 222))  # options
    c.vgradient(0, 501, 100, 531, (95, 104, 130), (75, 84, 110))     # sub-line bar
    c.fill(0, 531, 100, 536, (150, 160, 180))                        # main frame
    c.fill(2, 532, 98, 535, DIALOG)
    frame(c, (0, 536, 100, 576), (8, 8, 8, 8), (60, 70, 90), inside=(5, 7, 12))  # graph frame
    frame(c, (0, 576, 100, 626), (5, 20, 5, 6), (60, 70, 90), inside=(5, 7, 12))  # graph box
    for i, rect in enumerate(((0, 628, 33, 648), (33, 628, 63, 648), (63, 628, 93, 648))):
        button(c, rect, state, face=((196, 205, 220), (205, 196, 220), (220, 205, 196))[i])
    glyph_button(c, (44, 651, 60, 665), state, 'left')
    glyph_button(c, (78, 651, 94, 665), state, 'right')
    fader_track(c, (59, 651, 79, 665), True, state)                  # horizontal graph fader
    fader_thumb(c, (44, 667, 94, 677), True, shade((166, 185, 218), state))
    fader_thumb(c, (60, 679, 70, 729), False, shade((166, 185, 218), state))
    fader_track(c, (44, 694, 58, 714), False, state)                 # vertical graph fader
    frame(c, (75, 682, 100, 707), (5, 5, 5, 5), (60, 70, 90), inside=(5, 7, 12))  # inset
    fader_track(c, (45, 735, 93, 750), True, state)                  # small horizontal fader
    fader_thumb(c, (44, 755, 75, 768), True, (90, 160, 90))
    fader_thumb(c, (44, 769, 75, 782), True, shade((150, 160, 190), state))
    fader_thumb(c, (44, 782, 75, 795), True, (180, 180, 180))
    meter(c, (3, 653, 42, 820), lit=(state == 'down'))
    return c


DIALOGS = ['v8_style_dynamics', 'v8_style_distortion', 'v8_style_stenh', 'v9_style_fftfilter',
           'v8_style_paraeq', 'v8_style_echo', 'v8_style_vavido', 'v8_style_frequency']


def dialog_picture(index, down):
    c = Canvas(200, 100, DIALOG)
    hue = mix((60, 90, 160), (160, 70, 60), index / (len(DIALOGS) - 1))
    c.vgradient(0, 0, 200, 24, mix(hue, (255, 255, 255), 0.4), hue)
    button(c, (8, 40, 92, 64), 'down' if down else 'normal', face=mix(hue, (255, 255, 255), 0.6))
    c.frame(0, 0, 200, 100, hue)
    if DIALOGS[index] == 'v8_style_stenh':
        # The two split handles of the band graph ("rcSlider1", "rcSlider2"):
        # slider knobs with a centre mark, the lower split's warmer.
        fader_thumb(c, (0, 0, 47, 13), True, (200, 150, 40))
        fader_thumb(c, (0, 13, 47, 26), True, (70, 130, 200))
    return c


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'data', 'bitmaps')
    os.makedirs(out, exist_ok=True)
    for suffix, state in (('', 'normal'), ('_down', 'down'), ('_dis', 'dis')):
        style_picture(state).write_bmp(os.path.join(out, 'v8_style_default%s.bmp' % suffix))
    for i, name in enumerate(DIALOGS):
        dialog_picture(i, False).write_bmp(os.path.join(out, name + '.bmp'))
        dialog_picture(i, True).write_bmp(os.path.join(out, name + '_down.bmp'))


if __name__ == '__main__':
    main()
