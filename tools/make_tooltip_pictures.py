#!/usr/bin/env python3
"""Writes the tooltip's data files into data/bitmaps.

- "Default/surface.ini": the tooltip style file with the main frame's
  section "TT_DEFAULT_STYLE" (written Windows-1252, CR LF);
- "LnkU.bmp", "LnkH.bmp", "LnkD.bmp": the shared link pictures (plain,
  hover, pressed), a rounded pill with 6-pixel ends for stretched links;
- "Palette/blend1.jpg" .. "blend3.jpg": the sparkles the button animation
  adds onto a picture (a soft glow on black, so that adding it lights the
  button only where the glow is).

Run from the source tree: tools/make_tooltip_pictures.py [bitmaps folder]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_style_bitmaps import Canvas, mix  # noqa: E402
from jpeg_writer import write_jpeg  # noqa: E402

MAGENTA = (255, 0, 255)
LINK_W, LINK_H = 48, 16

STYLE = [
    ('TT_DEFAULT_STYLE', [
        ('TT_BORDERCOLOR', '90,90,110'),
        ('TT_BORDERSIZE', '1'),
        ('TT_DWSTYLE', '1'),
        ('TT_SPACING', '2,2,2,2'),
        ('TT_ROUNDED', '9,9'),
        ('TT_FORCEDWIDTH', '320'),
        ('TT_HR_BGCOLOR', '232,236,250'),
        ('TT_HR_FGCOLOR', '0,0,0'),
        ('TT_HR_BORDERSIZE', '0'),
        ('TT_HR_ALIGNMENT', '0'),
        ('TT_HR_NUMOFLINES', '0'),
        ('TT_HR_SPACING', '4,3,4,3'),
        ('TT_BR_BGCOLOR', '255,255,225'),
        ('TT_BR_FGCOLOR', '0,0,0'),
        ('TT_BR_BORDERSIZE', '0'),
        ('TT_BR_ALIGNMENT', '0'),
        ('TT_BR_SPACING', '4,3,4,3'),
        ('TT_FR_BGCOLOR', '232,236,250'),
        ('TT_FR_FGCOLOR', '0,0,0'),
        ('TT_FR_BORDERSIZE', '0'),
        ('TT_FR_ALIGNMENT', '2'),
        ('TT_FR_NUMOFLINES', '0'),
        ('TT_FR_SPACING', '4,3,4,3'),
    ]),
    ('TT_LINK_DEFAULT', [
        ('LNK_PLACEMENT', '0,0,%d,%d' % (LINK_W, LINK_H)),
        ('LNK_STRETCH', '6,6'),
        ('LNK_ACTIONFLAG', '0'),
        ('LNK_PLAIN', '40,40,200'),
        ('LNK_MOVER', '100,100,100'),
        ('LNK_PRESS', '50,50,50'),
    ]),
]


def link_picture(face):
    c = Canvas(LINK_W, LINK_H, MAGENTA)
    r = LINK_H / 2 - 0.5
    for y in range(LINK_H):
        colour = mix(face, (255, 255, 255), 0.45 * (1 - y / (LINK_H - 1)))
        for x in range(LINK_W):
            cx = min(max(x + 0.5, r + 0.5), LINK_W - r - 0.5)
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - LINK_H / 2) ** 2 <= r * r:
                c.put(x, y, colour)
    return c


SPARKLES = [(24, (255, 240, 200)), (16, (200, 220, 255)), (32, (255, 255, 255))]


def sparkle(size, colour):
    c = size / 2

    def pixel(x, y):
        d = math.hypot(x + 0.5 - c, y + 0.5 - c) / c
        rays = max(0.0, 1 - 6 * min(abs(x + 0.5 - c), abs(y + 0.5 - c)) / size)
        f = max(0.0, 1 - d) ** 2 + 0.6 * rays * max(0.0, 1 - d)
        f = min(1.0, f)
        return tuple(int(round(v * f)) for v in colour)
    return pixel


def write_style(path):
    lines = []
    for section, keys in STYLE:
        lines.append('[%s]' % section)
        lines += ['%s=%s' % kv for kv in keys]
        lines.append('')
    with open(path, 'wb') as f:
        f.write('\r\n'.join(lines).encode('cp1252'))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'data', 'bitmaps')
    os.makedirs(os.path.join(out, 'Default'), exist_ok=True)
    write_style(os.path.join(out, 'Default', 'surface.ini'))
    for name, face in (('LnkU', (196, 205, 230)), ('LnkH', (170, 190, 240)), ('LnkD', (140, 150, 190))):
        link_picture(face).write_bmp(os.path.join(out, name + '.bmp'))
    os.makedirs(os.path.join(out, 'Palette'), exist_ok=True)
    for i, (size, colour) in enumerate(SPARKLES):
        write_jpeg(os.path.join(out, 'Palette', 'blend%d.jpg' % (i + 1)), size, size, sparkle(size, colour))


if __name__ == '__main__':
    main()
