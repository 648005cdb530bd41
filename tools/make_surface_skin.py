#!/usr/bin/env python3
"""Writes the default skin description "Surface.ini" and its pictures into
data/bitmaps for the older skinned controls of the effect rack.

One rack module, "RackModule", 240 x 160 pixels with a 3-pixel frame and a
19-pixel caption band: a gain fader with its scale, a level meter with
blocks and a scale, a name text, a ratio knob and a bypass button. The two
state pictures have the same layout: "rack_module.bmp" (thumb, unlit meter,
button up) and "rack_module_lit.bmp" (lit meter, button down). The pictures
are 24-bit bottom-up BMP files written field by field (see
make_style_bitmaps.py); the ini file is plain ASCII with CR LF lines.

The effect rack's pictures "FXRack_off.bmp" and "FXRack_on.bmp" and its
sections come from rack_skin.py and the module files of rack_skin_strips/.

Run from the source tree: tools/make_surface_skin.py [output folder]
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location('make_style_bitmaps', os.path.join(HERE, 'make_style_bitmaps.py'))
style = importlib.util.module_from_spec(spec)
spec.loader.exec_module(style)
spec = importlib.util.spec_from_file_location('rack_skin', os.path.join(HERE, 'rack_skin.py'))
rack = importlib.util.module_from_spec(spec)
spec.loader.exec_module(rack)

WIDTH, HEIGHT = 240, 160
FRAME, CAPTION = 3, 19
PANEL = (58, 62, 70)
FACE = (196, 205, 220)

# Rectangles in skin coordinates (from the picture's outer corner).
FADER = (20, 40, 200, 60)      # horizontal track, thumb 16 x 20
METER = (210, 30, 225, 140)    # vertical bar
NAME = (20, 70, 120, 88)
KNOB = (140, 70, 180, 110)
BUTTON = (20, 110, 80, 130)
THUMB = (20, 20)


def module_picture(lit):
    c = style.Canvas(WIDTH, HEIGHT, PANEL)
    c.frame(0, 0, WIDTH, HEIGHT, (20, 22, 26))
    c.vgradient(FRAME, FRAME, WIDTH - FRAME, FRAME + CAPTION, (90, 110, 150), (50, 60, 90))
    l, t, r, b = FADER
    c.fill(l, t, r, b, (40, 42, 48))
    c.fill(l + 8, (t + b) // 2 - 2, r - 8, (t + b) // 2 + 2, (20, 20, 20))
    # The thumb strip lies at the fader's left end: thumb, thumb at default, alternate.
    for i, colour in enumerate(((200, 200, 210), (230, 200, 120), (250, 250, 250))):
        c.fill(l + i * 16, t, l + i * 16 + 16, b, colour)
        c.frame(l + i * 16, t, l + i * 16 + 16, b, (30, 30, 30))
    l, t, r, b = METER
    for y in range(t, b, 11):
        colour = (40, 200, 60) if lit else (20, 50, 25)
        if y < t + 22:
            colour = (230, 60, 40) if lit else (60, 25, 20)
        c.fill(l + 1, y + 1, r - 1, min(y + 10, b), colour)
    l, t, r, b = NAME
    c.fill(l, t, r, b, (30, 32, 38))
    l, t, r, b = KNOB
    c.disc((l + r) / 2, (t + b) / 2, (r - l) / 2 - 1, (120, 125, 135))
    l, t, r, b = BUTTON
    style.button(c, BUTTON, 'down' if lit else 'normal', FACE)
    return c


def ini_text():
    def rect(r):
        return ','.join(str(v) for v in r)
    lines = [
        '; Skin description of the older skinned controls (made by tools/make_surface_skin.py).',
        '[RackModule]',
        'SectionOffset=0,0',
        'Gain=' + rect(FADER),
        # Scale points from the highest position down: 0 dB at the right end.
        'GainScale_0=192,0',
        'GainScale_1=110,-20',
        'GainScale_2=28,-60',
        'Level=' + rect(METER),
        'LevelScale_0=30,0',
        'LevelScale_1=85,-20',
        'LevelScale_2=140,-60',
        'LevelBlocks=10',
        'Name=' + rect(NAME),
        'NameColor=230,230,200',
        'NameHeight=12',
        'Ratio=' + rect(KNOB),
        'RatioColor=255,255,255',
        'RatioColorDefPos=140,140,140',
        'Bypass=' + rect(BUTTON),
        'BypassColor=20,20,30',
        'BypassHeight=11',
    ] + rack.ini_lines()
    return '\r\n'.join(lines) + '\r\n'


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '..', 'data', 'bitmaps')
    os.makedirs(out, exist_ok=True)
    module_picture(False).write_bmp(os.path.join(out, 'rack_module.bmp'))
    module_picture(True).write_bmp(os.path.join(out, 'rack_module_lit.bmp'))
    off, on = rack.pictures(style)
    off.write_bmp(os.path.join(out, 'FXRack_off.bmp'))
    on.write_bmp(os.path.join(out, 'FXRack_on.bmp'))
    with open(os.path.join(out, 'Surface.ini'), 'w', encoding='ascii', newline='') as f:
        f.write(ini_text())


if __name__ == '__main__':
    main()
