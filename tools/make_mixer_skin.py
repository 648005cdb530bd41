#!/usr/bin/env python3
"""Writes the default mixer skin into data/bitmaps: the description
"mixer.ini" and its pictures.

- "mixer_back.bmp": the 95 x 95 tile of the console's background (dark
  slate with a faint grid, so that the strips' places can be told apart);
- "mixer_fader.bmp": the body of a track's volume fader, 16 x 464, a dark
  slot with a lighter groove down its middle and a mark every 29 pixels;
- "mixer_thumb.bmp": the fader's handle once moved (amber), 16 x 24;
- "mixer_thumb_0db.bmp": the handle while the fader stands at its default
  of 0 dB (light grey), 16 x 24.

Every strip's fader sits 22 pixels into its strip and 50 from its top: the
handle travels 464 - 24 = 440 pixels over the fader's whole range, so that
a drag of 112 pixels down from 0 dB (scale 90 of 110) lands on scale 62,
-8 dB.

Run from the source tree: tools/make_mixer_skin.py [bitmaps folder]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_style_bitmaps import Canvas  # noqa: E402

TILE = 95
FADER_W, FADER_H = 16, 464
THUMB_W, THUMB_H = 16, 24
FADER_X, FADER_Y = 22, 50

BACK = (48, 56, 64)
GRID = (58, 67, 76)
SLOT = (20, 22, 26)
GROOVE = (90, 96, 104)
MOVED = (240, 160, 40)
UNITY = (224, 224, 224)


def background():
    c = Canvas(TILE, TILE, BACK)
    c.fill(0, 0, TILE, 1, GRID)
    c.fill(0, 0, 1, TILE, GRID)
    return c


def fader_body():
    c = Canvas(FADER_W, FADER_H, SLOT)
    c.fill(7, THUMB_H // 2, 9, FADER_H - THUMB_H // 2, GROOVE)
    for y in range(THUMB_H // 2, FADER_H - THUMB_H // 2 + 1, 29):
        c.fill(2, y, 5, y + 1, GROOVE)
        c.fill(11, y, 14, y + 1, GROOVE)
    return c


def thumb(colour):
    c = Canvas(THUMB_W, THUMB_H, colour)
    c.frame(0, 0, THUMB_W, THUMB_H, (30, 30, 30))
    c.fill(1, THUMB_H // 2, THUMB_W - 1, THUMB_H // 2 + 1, (30, 30, 30))
    return c


DESCRIPTION = [
    '[dialog]',
    'bitmap0=mixer_back.bmp',
    'backgroundmode=tiled',
    '[VOLUME_FADER]',
    'track=2',
    'bbox=%d,%d,+%d,%d' % (FADER_X, FADER_Y, FADER_W, FADER_H),
    'bitmap0=mixer_fader.bmp',
    'bitmap1=mixer_thumb.bmp',
    'bitmap2=mixer_thumb_0db.bmp',
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'data', 'bitmaps')
    background().write_bmp(os.path.join(folder, 'mixer_back.bmp'))
    fader_body().write_bmp(os.path.join(folder, 'mixer_fader.bmp'))
    thumb(MOVED).write_bmp(os.path.join(folder, 'mixer_thumb.bmp'))
    thumb(UNITY).write_bmp(os.path.join(folder, 'mixer_thumb_0db.bmp'))
    with open(os.path.join(folder, 'mixer.ini'), 'wb') as f:
        f.write(''.join(line + '\r\n' for line in DESCRIPTION).encode('cp1252'))


if __name__ == '__main__':
    main()
