#!/usr/bin/env python3
"""png_ink.py PAGE.png [TOP_PX]: the ink box of a black-and-white page as written by
perlido-print (one bit per pixel, grey, rows without filters): "minX minY maxX maxY" of the
black pixels at or below row TOP_PX (default 0)."""
import struct
import sys
import zlib


def main():
    path = sys.argv[1]
    top = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, w = 8, b'', 0
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            w, h, depth, colour = struct.unpack('>IIBB', body[:10])
            assert (depth, colour) == (1, 0), 'not a one-bit grey page'
        elif kind == b'IDAT':
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = (w + 7) // 8 + 1
    box = None
    for y in range(top, len(raw) // stride):
        row = raw[y * stride:(y + 1) * stride]
        assert row[0] == 0, 'row filter'
        bits = row[1:]
        s = bits.lstrip(b'\xff')
        if not s:
            continue
        first = len(bits) - len(s)
        last = len(bits.rstrip(b'\xff')) - 1
        b0 = bits[first]
        x0 = first * 8 + next(i for i in range(8) if not (b0 >> (7 - i)) & 1)
        b1 = bits[last]
        x1 = last * 8 + max(i for i in range(8) if not (b1 >> (7 - i)) & 1)
        if box is None:
            box = [x0, y, x1, y]
        else:
            box = [min(box[0], x0), box[1], max(box[2], x1), y]
    print(*box) if box else print('none')


main()
