#!/usr/bin/env python3
"""Makes the wide tools-window button faces from the square ones.

The tools window's captioned buttons ("Editor", "Analyzer", "Marker",
"Track info") need room for their text; a skin button is drawn at its
picture's own size, so they get faces of their own. Each wide face keeps the
square face's edges and repeats its middle column, so both kinds look alike.

Usage: tools/make_tools_skin.py [bitmaps-folder]   (default data/bitmaps)
"""
import os
import struct
import sys

WIDE = 64


def read_bmp(path):
    data = open(path, "rb").read()
    offset = struct.unpack("<I", data[10:14])[0]
    width, height = struct.unpack("<ii", data[18:26])
    if struct.unpack("<H", data[28:30])[0] != 24 or height <= 0:
        raise SystemExit(f"{path}: not a bottom-up 24-bit picture")
    stride = (width * 3 + 3) // 4 * 4
    rows = [[data[offset + y * stride + 3 * x:offset + y * stride + 3 * x + 3] for x in range(width)]
            for y in range(height)]
    return width, rows


def write_bmp(path, rows):
    width, height = len(rows[0]), len(rows)
    stride = (width * 3 + 3) // 4 * 4
    pixels = b"".join(b"".join(row) + b"\0" * (stride - width * 3) for row in rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def widen(rows, width):
    middle = len(rows[0]) // 2
    extra = width - len(rows[0])
    return [row[:middle] + [row[middle]] * extra + row[middle:] for row in rows]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "bitmaps")
    for name in ("tools_button", "tools_button_lit"):
        _, rows = read_bmp(os.path.join(folder, name + ".bmp"))
        write_bmp(os.path.join(folder, name + "_wide.bmp"), widen(rows, WIDE))


if __name__ == "__main__":
    main()
