#!/usr/bin/env python3
"""Writes the pictures of the effect section window and its sections of the
skin description "Surface.ini" into data/bitmaps.

The project page is 800 x 150 pixels: the wizard, bypass, CD meter and
volume controls at the left, eleven effect strips of 56 pixels (on/off and
edit button, fader, preset button, name) and the transport row below them.
The import and export sections share the frame and the transport row. The
object page (912 x 150) shows twelve strips (with reverb), a resample
strip and the object's plug-in slot, and the object buttons in its lower
row. Each section has three full
pictures: "_off" (normal), "_on" (pressed, lit) and "_hi" (mouse over);
the fader thumbs lie in the lowest band of the on picture. The pictures are
baseline JPEG files (tools/jpeg_writer.py); the sections "fxsection",
"objectfxsection" and "AnalyzerSplitter" of Surface.ini are replaced, the
other sections of the file are kept.

Run from the source tree: tools/make_section_skin.py [output folder]
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
found = importlib.util.spec_from_file_location('make_style_bitmaps', os.path.join(HERE, 'make_style_bitmaps.py'))
style = importlib.util.module_from_spec(found)
found.loader.exec_module(style)
from jpeg_writer import write_jpeg  # noqa: E402

HEIGHT = 150
PANEL = (46, 52, 64)
STRIP = (58, 66, 82)
LINE = (24, 28, 36)
LABEL = (220, 226, 236)
LIT = (255, 196, 40)

# A 5 x 7 font for the strip names: one string of 7 rows of 5 bits each.
FONT = {
    'A': '01110100011000111111100011000110001', 'B': '11110100011000111110100011000111110',
    'C': '01110100011000010000100001000101110', 'D': '11110100011000110001100011000111110',
    'E': '11111100001000011110100001000011111', 'F': '11111100001000011110100001000010000',
    'G': '01110100011000010111100011000101111', 'H': '10001100011000111111100011000110001',
    'I': '01110001000010000100001000010001110', 'K': '10001100101010011000101001001010001',
    'L': '10000100001000010000100001000011111', 'M': '10001110111010110101100011000110001',
    'N': '10001100011100110101100111000110001', 'O': '01110100011000110001100011000101110',
    'P': '11110100011000111110100001000010000', 'Q': '01110100011000110001101011001001101',
    'R': '11110100011000111110101001001010001', 'S': '01111100001000001110000010000111110',
    'T': '11111001000010000100001000010000100', 'U': '10001100011000110001100011000101110',
    'V': '10001100011000110001100010101000100', 'W': '10001100011000110101101011010101010',
    'X': '10001100010101000100010101000110001', 'Y': '10001100010101000100001000010000100',
    'Z': '11111000010001000100010001000011111', ' ': '0' * 35, '-': '00000000000000011111000000000000000',
    '/': '00001000010001000100010001000010000', '.': '00000000000000000000000000110001100',
}


def text(c, x, y, s, colour):
    for ch in s.upper():
        glyph = FONT.get(ch, FONT[' '])
        for row in range(7):
            for col in range(5):
                if glyph[row * 5 + col] == '1':
                    c.put(x + col, y + row, colour)
        x += 6


def centred_text(c, rect, s, colour):
    l, t, r, b = rect
    width = len(s) * 6 - 1
    text(c, l + max(0, (r - l - width) // 2), t + max(0, (b - t - 7) // 2), s, colour)


STRIP_W = 56


def strip_keys(prefix, edit=True):
    keys = [prefix + 'OnOffBtn', prefix + 'Fader', prefix + 'PresetsBtn']
    return keys + ([prefix + 'EditBtn'] if edit else [])


# The strips of the sections: name shown, key prefix, own edit button.
PROJECT_STRIPS = [('Declick', 'Declicker', False), ('Decrackle', 'Decrackler', False), ('Declip', 'DeClipper', True),
                  ('Denoise', 'Denoiser', True), ('Dehiss', 'Dehisser', True), ('Stereo', 'StereoEnhancer', True),
                  ('EQ', 'EQ', True), ('Dynamics', 'Dynamics', True), ('Multiband', 'Bandora', True),
                  ('Brilliance', 'Brilliance', True), ('Cloner', 'SoundCloner', True)]
OBJECT_STRIPS = PROJECT_STRIPS + [('Reverb', 'Reverb', True), ('Resample', 'Resample', True)]

THUMBS = {'EffectThumb': (2, 132, 12, 150), 'ScrubThumb': (14, 132, 24, 150),
          'TransportPositionThumb': (26, 132, 34, 150), 'VolThumb': (36, 136, 52, 146)}


class Layout:
    def __init__(self, width):
        self.width = width
        self.keys = {}      # key -> rect
        self.kinds = {}     # key -> 'button', 'toggle', 'fader', 'meter', 'text', 'preset'
        self.labels = []    # (rect, text)

    def add(self, key, rect, kind):
        self.keys[key] = rect
        self.kinds[key] = kind


def strips(layout, x0, entries):
    for i, (name, prefix, edit) in enumerate(entries):
        x = x0 + i * STRIP_W
        fader = prefix + 'Fader' if prefix != 'EQ' else 'EQEnhancerFader'
        layout.add(prefix + 'OnOffBtn', (x + 4, 6, x + 22, 20), 'toggle')
        if edit:
            layout.add(prefix + 'EditBtn', (x + 34, 6, x + 52, 20), 'button')
        layout.add(fader, (x + 2, 26, x + 54, 44), 'fader')
        layout.add(prefix + 'PresetsBtn', (x + 2, 50, x + 54, 66), 'preset')
        layout.labels.append(((x, 72, x + STRIP_W, 84), name))
    if any(p == 'Declicker' for _, p, _ in entries):
        x = x0
        layout.add('DeclickerDecracklerEditBtn', (x + 34, 6, x + 52 + STRIP_W, 20), 'button')


def volume(layout, x):
    layout.add('VolFader', (x, 6, x + 16, 88), 'fader')
    layout.add('VolLeftMeter', (x + 20, 6, x + 26, 88), 'meter')
    layout.add('VolRightMeter', (x + 28, 6, x + 34, 88), 'meter')
    layout.add('VolTxt', (x, 90, x + 36, 104), 'text')
    layout.add('VolNormaliseBtn', (x + 38, 6, x + 66, 20), 'button')


def wizards(layout):
    layout.add('WizardCleanBtn', (6, 6, 86, 26), 'button')
    layout.add('WizardCleanMenBtn', (88, 6, 102, 26), 'button')
    layout.add('WizardSoundBtn', (6, 30, 86, 50), 'button')
    layout.add('WizardSoundMenBtn', (88, 30, 102, 50), 'button')
    layout.labels += [((6, 6, 86, 26), 'Clean'), ((6, 30, 86, 50), 'Master')]


def transport(layout):
    names = ['TransportRewindBtn', 'TransportFbwdBtn', 'TransportStopBtn', 'TransportPlayBtn', 'TransportPlayLoopBtn',
             'TransportFfwdBtn', 'TransportRecBtn']
    for i, key in enumerate(names):
        x = 184 + i * 24
        layout.add(key, (x, 100, x + 22, 122), 'toggle' if key in ('TransportPlayBtn', 'TransportPlayLoopBtn') else 'button')
    layout.add('TransportPosition', (356, 100, 456, 122), 'text')
    layout.add('TransportPositionFader', (460, 102, 620, 120), 'fader')
    layout.add('ScrubFader', (624, 102, 720, 120), 'fader')
    layout.add('AnalyzerBtn', (724, 100, 746, 122), 'toggle')
    layout.add('VideoWindowBtn', (750, 100, 772, 122), 'toggle')
    layout.add('CDDurationTxt', (6, 96, 60, 110), 'text')
    layout.add('CPUUsageTxt', (62, 96, 102, 110), 'text')
    layout.add('CDMeter', (6, 112, 102, 118), 'meter')
    layout.add('CDMeterPresetsBtn', (6, 120, 102, 130), 'preset')
    layout.add('BypassFXBtn', (6, 54, 102, 70), 'toggle')
    layout.labels.append(((6, 54, 102, 70), 'Bypass all'))


def effect_layout():
    layout = Layout(800)
    wizards(layout)
    transport(layout)
    volume(layout, 108)
    strips(layout, 184, PROJECT_STRIPS)
    layout.add('VoiceOverBtn', (146, 24, 174, 38), 'toggle')
    layout.add('SpectralCleanBtn', (146, 42, 174, 56), 'button')
    return layout


def import_layout():
    layout = Layout(800)
    transport(layout)
    for i, (key, stc, name) in enumerate((('OpenBtn', 'OpenStc', 'Open'), ('RecordBtn', 'RecordStc', 'Record'),
                                          ('RipCDBtn', 'RipCDStc', 'Rip CD'))):
        x = 200 + i * 160
        layout.add(key, (x, 12, x + 120, 72), 'button')
        layout.add(stc, (x, 76, x + 120, 92), 'text')
        layout.labels.append(((x, 12, x + 120, 72), name))
    return layout


def export_layout():
    layout = Layout(800)
    transport(layout)
    entries = (('ExportPodcastBtn', None, 'Podcast'), ('SaveBtn', 'SaveStc', 'Save'), ('MakeCDBtn', 'MakeCDStc', 'CD'),
               ('MakeDVDBtn', 'MakeDVDStc', 'DVD'), ('MakeMusicDVDBtn', 'MakeMusicDVDStc', 'Music DVD'))
    for i, (key, stc, name) in enumerate(entries):
        x = 120 + i * 130
        layout.add(key, (x, 12, x + 110, 72), 'button')
        if stc:
            layout.add(stc, (x, 76, x + 110, 92), 'text')
        layout.labels.append(((x, 12, x + 110, 72), name))
    layout.add('WizardCDBtn', (6, 6, 102, 26), 'button')
    layout.labels.append(((6, 6, 102, 26), 'CD wizard'))
    return layout


def plugin_strip(layout, x, prefix, name):
    """A plug-in insert slot: on/off and edit button, and the slot's name
    button (its plug-in's name, or empty) that opens the insert menu."""
    layout.add(prefix + 'OnOffBtn', (x + 4, 6, x + 22, 20), 'toggle')
    layout.add(prefix + 'EditBtn', (x + 34, 6, x + 52, 20), 'button')
    layout.add(prefix + 'PresetsBtn', (x + 2, 50, x + 54, 66), 'preset')
    layout.labels.append(((x, 72, x + STRIP_W, 84), name))


def object_layout():
    # The strips, then the object's plug-in slot; the lower row keeps its
    # place under the strips.
    strips_end = 128 + len(OBJECT_STRIPS) * STRIP_W
    layout = Layout(strips_end + STRIP_W)
    wizards(layout)
    volume(layout, 6 + 0)
    # The wizards sit above the volume group on this page.
    for key in ('VolFader', 'VolLeftMeter', 'VolRightMeter', 'VolTxt', 'VolNormaliseBtn'):
        l, t, r, b = layout.keys[key]
        layout.keys[key] = (l, t + 48, r, min(b + 48, 130)) if key != 'VolNormaliseBtn' else (72, 54, 100, 68)
    strips(layout, 128, OBJECT_STRIPS)
    plugin_strip(layout, strips_end, 'DirectX', 'Plug-in')
    layout.add('FXSectionDescriptionTxt', (128, 100, 520, 124), 'preset')
    for i, (key, name) in enumerate((('PreviousBtn', '<'), ('ObjectPlay', '>'), ('NextBtn', '>'))):
        layout.add(key, (530 + i * 26, 100, 552 + i * 26, 122), 'toggle' if key == 'ObjectPlay' else 'button')
    x = strips_end - 240
    for i, key in enumerate(('OkBtn', 'CancelBtn', 'ResetBtn', 'HelpBtn')):
        layout.add(key, (x + i * 56, 100, x + i * 56 + 52, 122), 'button')
    layout.add('CloseBtn', (layout.width - 18, 2, layout.width - 4, 16), 'button')
    return layout


def picture(layout, state):
    c = style.Canvas(layout.width, HEIGHT, PANEL)
    c.frame(0, 0, layout.width, HEIGHT, LINE)
    c.fill(0, 94, layout.width, 95, LINE)
    for key, rect in layout.keys.items():
        kind = layout.kinds[key]
        l, t, r, b = rect
        if kind in ('button', 'toggle'):
            face = (150, 160, 182)
            if state == 'on':
                face = LIT if kind == 'toggle' else (110, 120, 140)
            elif state == 'hi':
                face = (190, 200, 220)
            style.button(c, rect, 'down' if state == 'on' else 'normal', face)
        elif kind == 'preset':
            c.fill(l, t, r, b, (30, 34, 44) if state != 'hi' else (44, 50, 64))
            c.frame(l, t, r, b, (90, 100, 120))
        elif kind == 'fader':
            horizontal = (r - l) > (b - t)
            style.fader_track(c, rect, horizontal, 'normal')
            if state == 'hi':
                c.fill(l, t, r, b, STRIP)
        elif kind == 'meter':
            c.fill(l, t, r, b, (20, 24, 32))
            for y in range(t + 1, b - 1, 3):
                f = (y - t) / max(b - t, 1)
                colour = (255, 40, 30) if f < 0.15 else (250, 220, 40) if f < 0.35 else (60, 220, 80)
                if state != 'on':
                    colour = style.mix(colour, (20, 24, 32), 0.75)
                c.fill(l + 1, y, r - 1, y + 2, colour)
        elif kind == 'text':
            c.fill(l, t, r, b, (20, 24, 32))
    for rect, name in layout.labels:
        centred_text(c, rect, name, (20, 20, 24) if rect[3] - rect[1] >= 16 else LABEL)
    if state == 'on':
        for key, rect in THUMBS.items():
            style.fader_thumb(c, rect, key != 'VolThumb', (200, 206, 220))
    return c


def section_text(name, layout):
    lines = ['[' + name + ']', 'WindowRect=0,0,%d,%d' % (layout.width, HEIGHT)]
    for key, rect in list(layout.keys.items()) + list(THUMBS.items()):
        lines.append('%s=%d,%d,%d,%d' % ((key,) + tuple(rect)))
    lines += ['MenuTxtHeight=11', 'MenuBG=43,137,255', 'MenuFG=255,232,23', 'MenuTxtHeightSel=12',
              'MenuBGSel=255,232,23', 'MenuFGSel=43,137,255']
    return lines


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '..', 'data', 'bitmaps')
    os.makedirs(out, exist_ok=True)
    sections = {'EffectSection': effect_layout(), 'ImportSection': import_layout(), 'ExportSection': export_layout(),
                'ObjectSection': object_layout()}
    for prefix, layout in sections.items():
        for state in ('off', 'on', 'hi'):
            c = picture(layout, state)
            write_jpeg(os.path.join(out, '%s_%s.jpg' % (prefix, state)), c.width, c.height,
                       lambda x, y, c=c: c.pixels[y][x], 92)
    analyzer = style.Canvas(8, HEIGHT, (20, 24, 32))
    analyzer.write_bmp(os.path.join(out, 'Analyzer_off.bmp'))
    analyzer.write_bmp(os.path.join(out, 'AnalyzerLU_off.bmp'))
    # The effect section's keys serve the project page; the object page's
    # its own, with its window region's corners.
    ini = os.path.join(out, 'Surface.ini')
    kept, skipping = [], False
    if os.path.exists(ini):
        with open(ini, encoding='ascii', newline='') as f:
            for line in f.read().split('\r\n'):
                if line.startswith('['):
                    skipping = line.lower() in ('[fxsection]', '[objectfxsection]', '[analyzersplitter]')
                if not skipping and line:
                    kept.append(line)
    merged = {}
    for layout in (sections['ImportSection'], sections['ExportSection'], sections['EffectSection']):
        merged.update(layout.keys)
    project = Layout(800)
    project.keys = merged
    lines = kept + section_text('fxsection', project) + section_text('objectfxsection', sections['ObjectSection'])
    w = sections['ObjectSection'].width
    corners = [(0, 0), (w - 24, 0), (w, 24), (w, HEIGHT), (0, HEIGHT)]
    lines.append('NumPoints=%d' % len(corners))
    lines += ['Point_%d=%d,%d' % (i, x, y) for i, (x, y) in enumerate(corners)]
    lines += ['[AnalyzerSplitter]', 'AnalyzerLO=792,0,800,50', 'AnalyzerLM=792,50,800,100',
              'AnalyzerLU=792,100,800,150', 'Analyzer2LU=792,100,800,150']
    with open(ini, 'w', encoding='ascii', newline='') as f:
        f.write('\r\n'.join(lines) + '\r\n')


if __name__ == '__main__':
    main()
