#!/usr/bin/env python3
"""Prints the mixer view an arrangement file keeps: the words of the mixer
bus record 0 ("mix1" chunk, number 0) as flags first visible master mode
height scale left top right bottom, one line; nothing when there is none."""
import struct
import sys


def chunks(data, start, end):
    at = start
    while at + 8 <= end:
        cid, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = at + 8
        if cid in (b"RIFF", b"LIST"):
            yield from chunks(data, body + 4, min(body + size, end))
        else:
            yield cid, data[body:body + size]
        at = body + size + (size & 1)


data = open(sys.argv[1], "rb").read()
for cid, body in chunks(data, 0, len(data)):
    if cid == b"mix1" and len(body) >= 76 and struct.unpack_from("<i", body, 0)[0] == 0:
        w = struct.unpack_from("<6i", body, 4)
        scale = struct.unpack_from("<f", body, 28)[0]
        place = struct.unpack_from("<11i", body, 32)
        print(*w, f"{scale:.3f}", *place[7:11])
        break
