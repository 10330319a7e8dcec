#!/usr/bin/env python3
# Parses a respscope SVG page with an independent XML parser and prints a JSON summary
# (title, panels, curves per series, markers, tick labels, poles and zeros, masks, the figures
# panel, legend) for the plot tests to assert on.
# Usage: check_svg.py FILE.svg    Exit status 1 (message on stderr) when FILE is not well-formed.
import json
import re
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
COMMAND = re.compile(r"\s*([MLl])\s*(-?\d+(?:\.\d+)?)\s+(-?\d+(?:\.\d+)?)")
FRAME = re.compile(r"M(-?[\d.]+) (-?[\d.]+)H(-?[\d.]+)V(-?[\d.]+)H")
TRANSLATE = re.compile(r"translate\((-?[\d.]+),(-?[\d.]+)\)")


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


def numbers(text):
    return [float(v) for v in (text or "").split(",") if v]


def mask_summary(g):
    """A <g class="mask">: its band, edges and levels as marked, and what it draws."""
    mask = {"band": g.get("data-band"), "edges": numbers(g.get("data-edges")),
            "level_db": float(g.get("data-level-db")), "level": float(g.get("data-level")),
            "area": None, "level_line": None}
    for el in g:
        if el.get("class") == "mask-area":
            mask["area"] = [float(el.get(k)) for k in ("x", "y", "width", "height")]
        elif el.get("class") == "mask-level":
            mask["level_line"] = el.get("d")
    return mask


def figures_summary(g):
    """The figures panel: its heading and each row's marked name and value and shown texts."""
    figures = {"heading": "", "rows": [], "notes": [],
               "origin": [float(v) for v in TRANSLATE.match(g.get("transform", "")).groups()]}
    for el in g:
        cls = el.get("class")
        if cls == "heading":
            figures["heading"] = text_of(el)
        elif cls == "note":
            figures["notes"].append(text_of(el))
        elif cls == "figure":
            row = {"figure": el.get("data-figure"), "value": el.get("data-value"),
                   "name_text": "", "value_lines": [], "unit_text": "", "verdict": None}
            for child in el:
                kind = child.get("class") or ""
                if kind == "figure-name":
                    row["name_text"] = text_of(child)
                elif kind.startswith("figure-value"):
                    row["value_lines"].append(text_of(child))
                elif kind == "figure-unit":
                    row["unit_text"] = text_of(child)
                elif kind.startswith("verdict-"):
                    row["verdict"] = row["verdict"] or kind[len("verdict-"):]
            figures["rows"].append(row)
    return figures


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
        "legend": [],
        "legend_layout": None,
        "figures": None,
    }
    for el in root.findall(SVG + "text"):
        if el.get("class") == "title":
            summary["heading"] = text_of(el)
    for g in root.findall(SVG + "g"):
        if g.get("class") == "panel figures":
            summary["figures"] = figures_summary(g)
            continue
        if g.get("class") == "legend":
            summary["legend_layout"] = g.get("data-layout", "cell")
            for el in g.iter():
                if el.get("class") == "legend-entry":
                    summary["legend"].append(el.get("data-label"))
                elif el.get("class") == "note":
                    summary.setdefault("legend_notes", []).append(text_of(el))
        if g.get("class") != "panel":
            continue
        panel = {
            "view": g.get("data-view"),
            "detail": g.get("data-detail"),
            "outlet": int(g.get("data-outlet", "-1")),
            "points": int(g.get("data-points", "-1")),
            "curves": [],
            "clipped": 0,
            "poles": [],
            "zeros": [],
            "multiplicities": [],
            "root_groups": [],
            "zero_count": int(g.get("data-zeros", "-1")),
            "pole_count": int(g.get("data-poles", "-1")),
            "x_range": numbers(g.get("data-x-range")),
            "y_range": numbers(g.get("data-y-range")),
            "masks": [],
            "masks_beneath": True,  # no mask drawn after a curve, over it
            "origin": [float(v) for v in TRANSLATE.match(g.get("transform", "")).groups()]
            if TRANSLATE.match(g.get("transform", "")) else [0.0, 0.0],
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
            elif cls == "clipped":
                panel["clipped"] += 1
            elif cls is not None and cls.startswith("roots"):
                panel["root_groups"].append(el.get("data-label"))
            elif cls == "pole":
                panel["poles"].append(el.get("d"))
            elif cls == "zero":
                panel["zeros"].append([float(el.get("cx")), float(el.get("cy"))])
            elif cls == "multiplicity":
                panel["multiplicities"].append(int(text_of(el)))
            elif cls is not None and cls.startswith("curve"):
                vertices, moves = curve_summary(el.get("d"))
                curve = {"label": el.get("data-label"), "vertices": len(vertices),
                         "moves": moves, "bytes": len(el.get("d"))}
                if vertices:
                    curve["x_min"] = min(v[0] for v in vertices)
                    curve["x_max"] = max(v[0] for v in vertices)
                    curve["y_min"] = min(v[1] for v in vertices)
                    curve["y_max"] = max(v[1] for v in vertices)
                panel["curves"].append(curve)
                if len(panel["curves"]) == 1:  # the first series, as single-series tests read it
                    panel["vertices"] = curve["vertices"]
                    panel["moves"] = moves
                    panel["curve_bytes"] = curve["bytes"]
                    if vertices:
                        panel["curve_y_min"] = curve["y_min"]
                        panel["curve_y_max"] = curve["y_max"]
            elif cls == "frame":
                frame_d = el.get("d")
            elif cls == "mask":
                panel["masks"].append(mask_summary(el))
                panel["masks_beneath"] = panel["masks_beneath"] and not panel["curves"]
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
