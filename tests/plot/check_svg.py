#!/usr/bin/env python3
# Parses a respscope SVG page with an independent XML parser and prints a JSON summary
# (title, panels, curve vertices, markers, tick labels) for the plot tests to assert on.
# Usage: check_svg.py FILE.svg    Exit status 1 (message on stderr) when FILE is not well-formed.
import json
import re
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
COMMAND = re.compile(r"\s*([MLl])\s*(-?\d+(?:\.\d+)?)\s+(-?\d+(?:\.\d+)?)")
FRAME = re.compile(r"M(-?[\d.]+) (-?[\d.]+)H(-?[\d.]+)V(-?[\d.]+)H")


def curve_summary(d):
    """Vertices of a curve path; the path may hold only M, L and l commands."""
    pos, vertices, moves = 0, [], 0
    while pos < len(d):
        m = COMMAND.match(d, pos)
        if not m:
            raise ValueError("unexpected path data at %d: %r" % (pos, d[pos:pos + 20]))
        cmd, x, y = m.group(1), float(m.group(2)), float(m.group(3))
        if cmd == "M":
            moves += 1
        if cmd != "l":
            vertices.append((x, y))
        pos = m.end()
    return vertices, moves


def text_of(element):
    return "".join(element.itertext())


def main(path):
    try:
        tree = ET.parse(path)
    except ET.ParseError as error:
        print("not well-formed: %s" % error, file=sys.stderr)
        return 1
    root = tree.getroot()
    if root.tag != SVG + "svg":
        print("root element is %s, not svg" % root.tag, file=sys.stderr)
        return 1
    summary = {
        "width": float(root.get("width")),
        "height": float(root.get("height")),
        "title": text_of(root.find(SVG + "title")),
        "heading": "",
        "tags": sorted({el.tag.replace(SVG, "") for el in root.iter()}),
        "panels": [],
    }
    for el in root.findall(SVG + "text"):
        if el.get("class") == "title":
            summary["heading"] = text_of(el)
    for g in root.findall(SVG + "g"):
        if g.get("class") != "panel":
            continue
        panel = {
            "view": g.get("data-view"),
            "outlet": int(g.get("data-outlet")),
            "points": int(g.get("data-points")),
            "labels": [],
            "notes": [],
            "y_ticks": [],
            "x_ticks": [],
            "markers": {"nan": 0, "+inf": 0, "-inf": 0},
            "vertices": 0,
            "moves": 0,
            "curve_bytes": 0,
        }
        frame_d = None
        for el in g.iter():
            cls = el.get("class")
            if cls == "label":
                panel["labels"].append(text_of(el))
            elif cls == "note":
                panel["notes"].append(text_of(el))
            elif cls == "tick":
                key = "y_ticks" if el.get("text-anchor") == "end" else "x_ticks"
                panel[key].append(text_of(el))
            elif cls == "nonfinite":
                panel["markers"][el.get("data-kind")] += 1
            elif cls == "curve":
                vertices, moves = curve_summary(el.get("d"))
                panel["vertices"] = len(vertices)
                panel["moves"] = moves
                panel["curve_bytes"] = len(el.get("d"))
                if vertices:
                    panel["curve_y_min"] = min(v[1] for v in vertices)
                    panel["curve_y_max"] = max(v[1] for v in vertices)
            elif cls == "frame":
                frame_d = el.get("d")
        m = FRAME.match(frame_d or "")
        if m:
            panel["frame"] = [float(m.group(i)) for i in range(1, 5)]  # left, top, right, bottom
        summary["panels"].append(panel)
    print(json.dumps(summary))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: check_svg.py FILE.svg", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
