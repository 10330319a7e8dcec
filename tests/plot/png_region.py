#!/usr/bin/env python3
# Finds a curve's pixels in a rectangle of a screenshot: for each pixel column of the
# rectangle, the first and last row whose colour is within TOLERANCE (per channel) of the
# curve colour. Prints {"columns": {x: [top, bottom], ...}} as JSON.
# Usage: png_region.py SHOT.png RRGGBB LEFT TOP RIGHT BOTTOM [TOLERANCE]   (standard library)
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_frames import read_png  # noqa: E402


def main(path, colour, left, top, right, bottom, tolerance):
    width, height, channels, rows = read_png(path)
    target = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
    columns = {}
    for y in range(max(top, 0), min(bottom + 1, height)):
        line = rows[y]
        for x in range(max(left, 0), min(right + 1, width)):
            pixel = line[x * channels:x * channels + 3]
            if all(abs(pixel[c] - target[c]) <= tolerance for c in range(3)):
                span = columns.setdefault(x, [y, y])
                span[0] = min(span[0], y)
                span[1] = max(span[1], y)
    print(json.dumps({"width": width, "height": height, "columns": columns}))
    return 0


if __name__ == "__main__":
    if len(sys.argv) not in (7, 8):
        print("usage: png_region.py SHOT.png RRGGBB LEFT TOP RIGHT BOTTOM [TOLERANCE]",
              file=sys.stderr)
        sys.exit(2)
    a = sys.argv
    sys.exit(main(a[1], a[2], int(a[3]), int(a[4]), int(a[5]), int(a[6]),
                  int(a[7]) if len(a) == 8 else 60))
