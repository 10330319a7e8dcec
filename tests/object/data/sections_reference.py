#!/usr/bin/python3
"""Reference views of designed filters in second-order sections, for the object's tests.

Each case is designed with respscope-design (--form zpk --sos); its sections go through
scipy's sosfreqz on the object's frequency grid (w_i = i * 0.5 * (1/N) * 2pi) and sosfilt on a
unit impulse and a unit step of N samples. Written to sections_reference.json: per case the
design arguments, the sections, zeros, poles and gain as the design tool wrote them, and the
reference magnitude, phase (angle of the response, in [-pi, pi]), impulse and step responses.

Generated with scipy 1.10.1 and numpy 1.24.2 (Debian's /usr/bin/python3); the versions used are
also stored in the output's "generator" entry.

Usage: /usr/bin/python3 sections_reference.py PATH/TO/respscope-design [OUT.json]
"""
import json
import os
import subprocess
import sys

import numpy as np
import scipy
from scipy import signal

POINTS = 256

# name, family, band, order, edges, extra design arguments
CASES = [
    ("butterworth_lowpass_order20_fc0p01", "butterworth", "lowpass", 20, [0.01], []),
    ("butterworth_lowpass_order4_fc0p2", "butterworth", "lowpass", 4, [0.2], []),
    ("butterworth_highpass_order20_fc0p3", "butterworth", "highpass", 20, [0.3], []),
    ("butterworth_bandpass_order10_fc0p2_0p3", "butterworth", "bandpass", 10, [0.2, 0.3], []),
    ("butterworth_bandstop_order12_fc0p3_0p35", "butterworth", "bandstop", 12, [0.3, 0.35], []),
    ("butterworth_bandstop_order3_fc0p4_0p5", "butterworth", "bandstop", 3, [0.4, 0.5], []),
    ("cheby1_lowpass_order20_fc0p1", "chebyshev-1", "lowpass", 20, [0.1], ["--ripple", "1"]),
    ("cheby1_highpass_order7_fc0p6", "chebyshev-1", "highpass", 7, [0.6], ["--ripple", "0.5"]),
    ("cheby1_bandpass_order10_fc0p1_0p15", "chebyshev-1", "bandpass", 10, [0.1, 0.15],
     ["--ripple", "1"]),
    ("cheby1_bandstop_order6_fc0p2_0p4", "chebyshev-1", "bandstop", 6, [0.2, 0.4],
     ["--ripple", "2"]),
    ("cheby2_lowpass_order20_fc0p2", "chebyshev-2", "lowpass", 20, [0.2], ["--attenuation", "60"]),
    ("cheby2_highpass_order13_fc0p5", "chebyshev-2", "highpass", 13, [0.5],
     ["--attenuation", "40"]),
    ("cheby2_bandpass_order10_fc0p4_0p5", "chebyshev-2", "bandpass", 10, [0.4, 0.5],
     ["--attenuation", "60"]),
    ("cheby2_bandstop_order8_fc0p6_0p7", "chebyshev-2", "bandstop", 8, [0.6, 0.7],
     ["--attenuation", "50"]),
]


def design(tool, family, band, order, edges, extra):
    args = [tool, "--family", family, "--band", band, "--order", str(order), "--freq"]
    args += [repr(e) for e in edges] + extra + ["--form", "zpk", "--sos"]
    return json.loads(subprocess.run(args, check=True, capture_output=True, text=True).stdout)


def grid(n):
    step = 1.0 / n
    return np.array([float(i) * 0.5 * step * 6.283185307179586 for i in range(n)])


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "sections_reference.json")
    cases = []
    for name, family, band, order, edges, extra in CASES:
        d = design(tool, family, band, order, edges, extra)
        flat = np.array(d["sos"], dtype=float).reshape(-1, 5)
        sos = np.column_stack([flat[:, :3], np.ones(len(flat)), flat[:, 3:]])
        _, h = signal.sosfreqz(sos, worN=grid(POINTS))
        impulse = np.zeros(POINTS)
        impulse[0] = 1.0
        cases.append({
            "name": name,
            "design": {"family": family, "band": band, "order": order, "edges": edges,
                       "extra": extra},
            "response": d["response"], "topology": d["topology"],
            "sos": d["sos"], "gain": d["gain"], "zeroes": d["zeroes"], "poles": d["poles"],
            "magnitude": np.abs(h).tolist(),
            "phase": np.angle(h).tolist(),
            "impulse": signal.sosfilt(sos, impulse).tolist(),
            "step": signal.sosfilt(sos, np.ones(POINTS)).tolist(),
        })
    doc = {"generator": {"script": "tests/object/data/sections_reference.py",
                         "scipy": scipy.__version__, "numpy": np.__version__,
                         "points": POINTS},
           "cases": cases}
    with open(out, "w") as f:
        json.dump(doc, f, indent=None, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    main()
