#!/usr/bin/env python3
# Finds the panel frames in a screenshot: connected regions of the frame colour whose
# bounding box is panel-sized. Prints one JSON list of [left, top, right, bottom] boxes.
# Usage: png_frames.py SHOT.png RRGGBB MIN_WIDTH MIN_HEIGHT   (standard library only)
import json
import struct
import sys
import zlib


def read_png(path):
    """Decodes an 8-bit, non-interlaced RGB or RGBA PNG into rows of (r, g, b) tuples."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("unsupported PNG layout depth=%d colour=%d" % (depth, colour))
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 0xFF
        rows.append(line)
        previous = line
    return width, height, channels, rows


def main(path, colour, min_width, min_height):
    width, height, channels, rows = read_png(path)
    target = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
    hits = set()
    for y, line in enumerate(rows):
        for x in range(width):
            if tuple(line[x * channels:x * channels + 3]) == target:
                hits.add((x, y))
    boxes = []
    while hits:
        seed = hits.pop()
        stack, box = [seed], [seed[0], seed[1], seed[0], seed[1]]
        while stack:
            x, y = stack.pop()
            box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
            for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if n in hits:
                    hits.remove(n)
                    stack.append(n)
        if box[2] - box[0] + 1 >= min_width and box[3] - box[1] + 1 >= min_height:
            boxes.append(box)
    boxes.sort(key=lambda b: (b[1], b[0]))
    print(json.dumps({"width": width, "height": height, "frames": boxes}))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print("usage: png_frames.py SHOT.png RRGGBB MIN_WIDTH MIN_HEIGHT", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])))
