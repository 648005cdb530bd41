"""The markers of a WAVE file, one "label position" a line in the order of
their positions, after a "tempo T" line when the file holds a "tuno" record."""
import struct
import sys

data = open(sys.argv[1], 'rb').read()
cues, labels = {}, {}


def chunks(buf, at, end):
    while at + 8 <= end:
        cid, size = buf[at:at + 4], struct.unpack('<I', buf[at + 4:at + 8])[0]
        yield cid, at + 8, size
        at += 8 + size + (size & 1)


for cid, at, size in chunks(data, 12, len(data)):
    if cid == b'cue ':
        n = struct.unpack('<I', data[at:at + 4])[0]
        for i in range(n):
            ident, _, _, _, _, offset = struct.unpack('<II4sIII', data[at + 4 + 24 * i:at + 28 + 24 * i])
            cues[ident] = offset
    elif cid == b'LIST' and data[at:at + 4] == b'adtl':
        for sub, sat, ssize in chunks(data, at + 4, at + size):
            if sub == b'labl':
                ident = struct.unpack('<I', data[sat:sat + 4])[0]
                labels[ident] = data[sat + 4:sat + ssize].split(b'\0')[0].decode('latin-1')
    elif cid == b'tuno':
        whole, fraction = struct.unpack('<iI', data[at + 16:at + 24])
        print('tempo %.3f' % (whole + fraction * 1e-8))
for ident, offset in sorted(cues.items(), key=lambda c: c[1]):
    print(labels.get(ident, ''), offset)
