"""The effect rack's skin: the two rack pictures "FXRack_off.bmp" and
"FXRack_on.bmp" and the sections of "Surface.ini" for the rack frame and
every module, drawn from the module descriptions in rack_skin_strips/.

Each file of rack_skin_strips/ describes one strip: ORDER (its place from
the top of the pictures), SECTION (the skin section; its "border" key is
the strip), HEIGHT, CONTROLS (kind, key, (left, top, right, bottom) inside
the strip, options) and optionally LINES (further ini lines). Kinds:
button, toggle, knob, hfader, vfader (options 'thumb': (w, h)), text, edit,
meter (options 'scale': [(position in the strip, value), ...]), display.
Buttons take option 'label' (printed on them), knobs 'label' (printed
below them); a part's TITLE is printed at the strip's bottom left.
Rectangles are written in picture coordinates (the strip's top added).
"""
import glob
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location('rack_skin_font', os.path.join(HERE, 'rack_skin_font.py'))
font = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(font)
WIDTH = 640
PANEL = (46, 52, 62)
EDGE = (18, 20, 26)
TITLE = (210, 220, 235)


def load_parts():
    parts = []
    for path in sorted(glob.glob(os.path.join(HERE, 'rack_skin_strips', '*.py'))):
        spec = importlib.util.spec_from_file_location(os.path.basename(path)[:-3], path)
        part = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(part)
        parts.append(part)
    parts.sort(key=lambda p: (p.ORDER, p.SECTION))
    return parts


def layout(parts):
    top = 0
    placed = []
    for p in parts:
        placed.append((p, top))
        top += p.HEIGHT
    return placed, top


def moved(rect, top):
    l, t, r, b = rect
    return (l, t + top, r, b + top)


def draw_control(style, c, kind, rect, lit, options):
    l, t, r, b = rect
    if kind in ('button', 'toggle'):
        style.button(c, rect, 'down' if lit else 'normal', (150, 170, 200) if kind == 'toggle' else (196, 205, 220))
        if 'label' in options:
            font.draw_centred(c, rect, options['label'], (255, 236, 120) if lit else (28, 32, 44))
    elif kind == 'knob':
        c.fill(l, t, r, b, PANEL)
        cx, cy, radius = (l + r) / 2, (t + b) / 2, min(r - l, b - t) / 2 - 1
        c.disc(cx, cy, radius, (70, 80, 100))
        c.disc(cx, cy, radius - 2, (120, 132, 156))
        if 'label' in options:
            font.draw_centred(c, (l - 10, b + 1, r + 10, b + 9), options['label'], TITLE)
    elif kind in ('hfader', 'vfader'):
        horizontal = kind == 'hfader'
        if not lit:
            style.fader_track(c, rect, horizontal, 'normal')
        else:
            # The thumb strip starts at the fader's corner: thumb, thumb at
            # the default position, alternate thumb.
            tw, th = options.get('thumb', (10, 10))
            for i, colour in enumerate(((200, 205, 215), (230, 200, 120), (250, 250, 250))):
                x0 = l + (i * tw if horizontal else 0)
                y0 = t + (0 if horizontal else i * th)
                style.fader_thumb(c, (x0, y0, x0 + tw, y0 + th), horizontal, colour)
    elif kind in ('text', 'edit'):
        c.fill(l, t, r, b, (24, 28, 36))
        c.frame(l, t, r, b, (70, 78, 92))
    elif kind == 'meter':
        c.fill(l, t, r, b, (16, 18, 24))
        horizontal = (r - l) > (b - t)
        if horizontal:
            for x in range(l + 1, r - 1, 4):
                f = (x - l) / max(r - l, 1)
                colour = (255, 40, 30) if f > 0.85 else (250, 220, 40) if f > 0.65 else (60, 220, 80)
                if not lit:
                    colour = style.mix(colour, (16, 18, 24), 0.75)
                c.fill(x, t + 1, x + 3, b - 1, colour)
        else:
            for y in range(t + 1, b - 1, 4):
                f = (b - y) / max(b - t, 1)
                colour = (255, 40, 30) if f > 0.85 else (250, 220, 40) if f > 0.65 else (60, 220, 80)
                if not lit:
                    colour = style.mix(colour, (16, 18, 24), 0.75)
                c.fill(l + 1, y, r - 1, y + 3, colour)
    elif kind == 'display':
        c.fill(l, t, r, b, (8, 24, 40) if not lit else (14, 40, 64))
        c.frame(l, t, r, b, (70, 90, 120))
        for x in range(l + 20, r, 30):
            c.fill(x, t + 1, x + 1, b - 1, (20, 44, 66))
        for y in range(t + 10, b, 20):
            c.fill(l + 1, y, r - 1, y + 1, (20, 44, 66))


def pictures(style):
    parts = load_parts()
    placed, height = layout(parts)
    out = []
    for lit in (False, True):
        c = style.Canvas(WIDTH, height, PANEL)
        for p, top in placed:
            c.vgradient(0, top, WIDTH, top + p.HEIGHT, (58, 64, 76), PANEL)
            c.frame(0, top, WIDTH, top + p.HEIGHT, EDGE)
            if getattr(p, 'TITLE', ''):
                font.draw_text(c, 8, top + p.HEIGHT - 11, p.TITLE, TITLE)
            for kind, key, rect, options in p.CONTROLS:
                draw_control(style, c, kind, moved(rect, top), lit, options)
        out.append(c)
    return out


def ini_lines():
    parts = load_parts()
    placed, _ = layout(parts)
    lines = []
    for p, top in placed:
        lines.append('[%s]' % p.SECTION)
        lines.append('border=%d,%d,%d,%d' % (0, top, WIDTH, top + p.HEIGHT))
        for kind, key, rect, options in p.CONTROLS:
            lines.append('%s=%d,%d,%d,%d' % ((key,) + moved(rect, top)))
            # Scale positions run along the control: x of a horizontal one,
            # y (inside the strip) of a vertical one.
            horizontal = rect[2] - rect[0] > rect[3] - rect[1]
            for i, (position, value) in enumerate(options.get('scale', [])):
                lines.append('%sScale_%d=%d,%s' % (key, i, position + (0 if horizontal else top), value))
        for extra in getattr(p, 'LINES', []):
            lines.append(extra.replace('{top}', str(top)))
    return lines
