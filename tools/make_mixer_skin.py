#!/usr/bin/env python3
"""Writes the default skin's descriptions into data/bitmaps: the mixer's
"mixer.ini" with the pictures below, and the arrangement window's "vip.ini".

- "mixer_back.bmp": the 95 x 95 tile of the console's background (dark
  slate with a faint grid, so that the strips' places can be told apart);
- "mixer_fader.bmp": the body of a track's volume fader, 16 x 464, a dark
  slot with a lighter groove down its middle and a mark every 29 pixels;
- "mixer_thumb.bmp": the fader's handle once moved (amber), 16 x 24;
- "mixer_thumb_0db.bmp": the handle while the fader stands at its default
  of 0 dB (light grey), 16 x 24;
- "strip_clip_off.bmp", "strip_clip_on.bmp": the clip lamp, dark and lit
  red, 18 x 12; "strip_slot_lit.bmp": the monitoring and input switches
  lit red, 22 x 14; "strip_meter_type.bmp": the meter-type button, 14 x 10;
  "master_switch_off.bmp", "master_switch_on.bmp": the master's module
  switches and their edit buttons, 17 x 12; "master_wide_off.bmp",
  "master_wide_on.bmp": its wide module switches, 35 x 12.
  A skin button is drawn at its picture's own size, so each face is the
  size of its box: the strip's 26 x 14 faces would run past these boxes
  into the next strip or the control below.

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
LAMP_EDGE = (110, 110, 110)
LAMP_OFF = ((74, 74, 74), (72, 72, 72))    # the inner frame and the face
LAMP_RED = ((223, 63, 63), (230, 60, 60))
LAMP_CYAN = ((44, 194, 194), (40, 200, 200))
# The faces made to their boxes: name, size and colours.
LAMPS = (('strip_clip_off.bmp', 18, 12, LAMP_OFF), ('strip_clip_on.bmp', 18, 12, LAMP_RED),
         ('strip_slot_lit.bmp', 22, 14, LAMP_RED), ('strip_meter_type.bmp', 14, 10, LAMP_OFF),
         ('master_switch_off.bmp', 17, 12, LAMP_OFF), ('master_switch_on.bmp', 17, 12, LAMP_CYAN),
         ('master_wide_off.bmp', 35, 12, LAMP_OFF), ('master_wide_on.bmp', 35, 12, LAMP_CYAN))
MASTER_SWITCH = ['master_switch_off.bmp', 'master_switch_on.bmp']
MASTER_WIDE = ['master_wide_off.bmp', 'master_wide_on.bmp']
MASTER_EDIT = ['master_switch_off.bmp']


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


def lamp(width, height, colours):
    frame, face = colours
    c = Canvas(width, height, LAMP_EDGE)
    c.fill(1, 1, width - 1, height - 1, frame)
    c.fill(2, 2, width - 2, height - 1, face)
    return c


# Every knob of the skin turns the same picture, its pointer drawn from the
# centre of its 22 x 22 box.
KNOB_KEYS = ['bitmap1=strip_knob.bmp', 'r_xoffset=10', 'r_yoffset=10', 'r_outside=9', 'r_inside=2']
STRIP_VBOX = '-1,23,+24,+11'    # the EQ and effect knobs' value boxes, below them
WIDE_VBOX = '-4,24,+30,+11'     # a wider box for the pan, AUX and master EQ knobs


def section(name, keys, track=None, column=None):
    head = ['[%s]' % name]
    if track is not None:
        head.append('track=%d' % track)
    if column is not None:
        head.append('column=%d' % column)
    return head + keys


def box(x, y, w, h, plus_height=False):
    return 'bbox=%d,%d,+%d,%s%d' % (x, y, w, '+' if plus_height else '', h)


def knob(name, x, y, vbox, track=None, column=None):
    return section(name, [box(x, y, 22, 22), 'vbox=' + vbox] + KNOB_KEYS, track, column)


def button(name, x, y, w, h, pictures, track=None, column=None):
    return section(name, [box(x, y, w, h)] + ['bitmap%d=%s' % (i + 1, p) for i, p in enumerate(pictures)], track,
                   column)


OFF = 'strip_button_off.bmp'
FADER_PICTURES = ['bitmap0=mixer_fader.bmp', 'bitmap1=mixer_thumb.bmp', 'bitmap2=mixer_thumb_0db.bmp']

# The window: the console 660 high, the master 200 and the tail 95 wide.
# The strip's sections do not stand in bands one below the other in the
# order the layout walks them (input, AUX, FX, EQ, pan, main): the EQ and
# effect knobs stand beside the fader, the AUX row below the meters, the
# switches below that. The AUX and FX sections therefore have no height of
# their own here: hiding one hides its controls and moves nothing else (the
# built-in heights, 95 and 230, would move the EQ, pan and main sections up
# over the strip's top), and the console keeps its height.
WINDOW = ['[dialog]', 'bitmap0=mixer_back.bmp', 'backgroundmode=tiled', 'mixer_height=660', 'master_width=200',
          'tail_width=95', 'aux_height=0', 'fx_height=0', 'visible_masterdirectxslots=2',
          'visible_trackpluginslots=1',
          # The designer's save keeps what stands above this line and rewrites
          # what follows it: the layout keys must stand above it.
          '[END_OF_HEADER]']

# One strip of a pair (track=2: both strips of every pair), 60 wide.
STRIP = (
    section('VOLUME_FADER', [box(FADER_X, FADER_Y, FADER_W, FADER_H), 'vbox=2,468,+30,+11'] + FADER_PICTURES, 2) +
    knob('PAN_KNOB', 19, 4, WIDE_VBOX, 2) +
    section('SURPAN_DISPLAY', [box(6, 2, 48, 34, True), 'bitmap0=strip_surround_field.bmp',
                               'textcolorRGB=200,200,200'], 2) +
    knob('AUX_KNOB', 4, 536, WIDE_VBOX, 2, 0) +
    button('AUX_DEST', 33, 541, 20, 12, ['strip_send_off.bmp', 'strip_send_on.bmp'], 2, 0) +
    # The four EQ bands from the top: band 2, 3, 1, 0; gain left, frequency
    # right of the fader.
    sum((knob('EQ_KNOB', 0, y, STRIP_VBOX, 2, band) for band, y in ((3, 110), (2, 60), (1, 160), (0, 210))), []) +
    sum((knob('EQFREQ_KNOB', 38, y, STRIP_VBOX, 2, band) for band, y in ((3, 110), (2, 60), (1, 160), (0, 210))),
        []) +
    knob('DYN_KNOB', 0, 270, STRIP_VBOX, 2) +
    knob('DIST_KNOB', 0, 320, STRIP_VBOX, 2) +
    knob('DELAY_KNOB', 0, 370, STRIP_VBOX, 2) +
    knob('DYNTHRESH_KNOB', 38, 320, STRIP_VBOX, 2) +
    knob('DELAYLEN_KNOB', 38, 370, STRIP_VBOX, 2) +
    button('TRACK_PLUGINSLOT', 38, 270, 22, 14, ['strip_slot.bmp', 'strip_slot_on.bmp'], 2, 0) +
    button('TRACK_PLUGINSLOT_MENU', 39, 286, 20, 12, ['strip_send_off.bmp'], 2, 0) +
    button('MUTE_BUTTON', 3, 578, 26, 14, [OFF, 'strip_mute_on.bmp'], 2) +
    button('SOLO_BUTTON', 31, 578, 26, 14, [OFF, 'strip_solo_on.bmp'], 2) +
    button('TRACKLINK_BUTTON', 3, 596, 26, 14, [OFF, 'strip_link_on.bmp'], 2) +
    button('EQ_BUTTON', 31, 596, 26, 14, [OFF, 'strip_eq_on.bmp'], 2) +
    button('TRACKINFO_BUTTON', 2, 614, 56, 14, ['strip_name.bmp'], 2, 0) +
    section('TRACK_PEAKMETER', [box(4, 410, 6, 104)], 2, 0) +
    section('TRACK_PEAKMETER', [box(12, 410, 6, 104)], 2, 1) +
    button('CLIP_BUTTON', 40, 420, 18, 12, ['strip_clip_off.bmp', 'strip_clip_on.bmp'], 2) +
    button('PHASE_BUTTON', 31, 560, 26, 14, [OFF, 'strip_eq_on.bmp'], 2) +
    button('TRACKMONITORING_BUTTON', 38, 301, 22, 14, ['strip_slot.bmp', 'strip_slot_lit.bmp'], 2) +
    button('TRACKDEST_BUTTON', 38, 440, 22, 14, ['strip_slot.bmp'], 2) +
    button('TRACKINFO_BUTTON', 38, 456, 22, 14, ['strip_slot.bmp'], 2, 1) +
    button('TRACKFXPAGE_BUTTON', 38, 472, 22, 14, ['strip_slot.bmp', 'strip_slot_on.bmp'], 2) +
    button('TRACKINPUT_BUTTON', 38, 488, 22, 14, ['strip_slot.bmp', 'strip_slot_lit.bmp'], 2) +
    button('TRACKINPUT2_BUTTON', 38, 504, 22, 14, ['strip_slot.bmp'], 2) +
    button('TRACK_PEAKMETER_TYPE', 4, 517, 14, 10, ['strip_meter_type.bmp'], 2))

# The master: its two faders left, the plug-in slots above them, the
# modules, the EQ and the output rows in the column right of them.
MASTER = (
    section('MASTER_VOLUME_FADER', [box(12, 50, FADER_W, FADER_H)] + FADER_PICTURES, None, 0) +
    section('MASTER_VOLUME_FADER', [box(42, 50, FADER_W, FADER_H)] + FADER_PICTURES, None, 1) +
    button('MASTER_DIRX_BUTTON', 4, 4, 26, 14, [OFF, 'strip_eq_on.bmp'], None, 0) +
    button('MASTER_PLUGINSLOT', 4, 19, 56, 14, ['strip_name.bmp', 'strip_name_on.bmp'], None, 0) +
    button('MASTER_PLUGINSLOT', 4, 34, 56, 14, ['strip_name.bmp', 'strip_name_on.bmp'], None, 1) +
    button('MASTER_PLUGINSLOT_MENU', 62, 20, 20, 12, ['strip_send_off.bmp'], None, 0) +
    button('MASTER_PLUGINSLOT_MENU', 62, 35, 20, 12, ['strip_send_off.bmp'], None, 1) +
    button('AUDIOFXPAGE', 124, 4, 35, 14, ['strip_slot.bmp', 'strip_slot_on.bmp']) +
    button('AUDIOFXPAGE2', 161, 4, 35, 14, ['strip_slot.bmp']) +
    knob('MASTER_COMPRESS_KNOB', 128, 36, '-5,24,+30,+11') +
    knob('MASTER_LIMITER_KNOB', 168, 36, '-3,24,+30,+11') +
    button('MASTER_COMPRESSOR_BUTTON', 124, 78, 17, 12, MASTER_SWITCH) +
    button('MASTER_COMPRESSOR_EDIT', 142, 78, 17, 12, MASTER_EDIT) +
    button('MASTER_LIMTER_BUTTON', 161, 78, 17, 12, MASTER_SWITCH) +
    button('MASTER_LIMTER_EDIT', 179, 78, 17, 12, MASTER_EDIT) +
    button('MASTER_DISTORTION_BUTTON', 124, 94, 35, 12, MASTER_WIDE) +
    button('MASTER_VEVORA_BUTTON', 161, 94, 35, 12, MASTER_WIDE) +
    knob('MASTER_FFT_KNOB', 128, 126, '-5,24,+30,+11') +
    button('MASTER_FFT_BUTTON', 161, 130, 17, 12, MASTER_SWITCH) +
    button('MASTER_FFT_EDIT', 179, 130, 17, 12, MASTER_EDIT) +
    knob('MASTER_STE_KNOB', 128, 180, '-5,24,+30,+11') +
    button('MASTER_STE_BUTTON', 161, 184, 35, 12, MASTER_WIDE) +
    sum((knob('MASTER_EQ_KNOB', 126, y, WIDE_VBOX, None, band) for band, y in ((2, 238), (3, 282), (1, 326), (0, 370))),
        []) +
    sum((knob('MASTER_EQFREQ_KNOB', 166, y, WIDE_VBOX, None, band)
         for band, y in ((2, 238), (3, 282), (1, 326), (0, 370))), []) +
    button('MASTER_EQ_BUTTON', 122, 414, 76, 14, [OFF, 'strip_eq_on.bmp']) +
    button('MASTER_MONO', 124, 434, 72, 14, [OFF, 'strip_mute_on.bmp']) +
    button('MASTER_TRACKLINK_BUTTON', 36, 616, 26, 14, [OFF, 'strip_link_on.bmp'], None, 0) +
    button('MASTER_BOUNCING', 124, 452, 72, 14, [OFF]) +
    button('MIXTOFILE_BUTTON', 124, 468, 72, 14, [OFF, 'strip_mute_on.bmp']) +
    button('MIXTONAME_BUTTON', 124, 484, 72, 14, [OFF]))

DESCRIPTION = WINDOW + STRIP + MASTER

# The arrangement window's description of the default skin: the built-in
# look has no element of its own, so that "Default Skin" can be listed and
# chosen beside the skins in the sub-folders and goes back to that look.
ARRANGEMENT = ['; The arrangement window of the default skin: the built-in look.', '[dialog]']


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'data', 'bitmaps')
    background().write_bmp(os.path.join(folder, 'mixer_back.bmp'))
    fader_body().write_bmp(os.path.join(folder, 'mixer_fader.bmp'))
    thumb(MOVED).write_bmp(os.path.join(folder, 'mixer_thumb.bmp'))
    thumb(UNITY).write_bmp(os.path.join(folder, 'mixer_thumb_0db.bmp'))
    for name, width, height, colours in LAMPS:
        lamp(width, height, colours).write_bmp(os.path.join(folder, name))
    for name, lines in (('mixer.ini', DESCRIPTION), ('vip.ini', ARRANGEMENT)):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(''.join(line + '\n' for line in lines).encode('cp1252'))


if __name__ == '__main__':
    main()
