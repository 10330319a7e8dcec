#!/usr/bin/env python3
"""Peer timing for the equiripple design: scipy.signal.remez of 255 taps at grid density 16
on the low-pass layout of design_bench (bands 0-0.2 and 0.25-1 of Nyquist, gains 1 and 0,
weights 1 and 1).

Usage: remez_scipy.py [--repeat N]
  Prints the median milliseconds of one design over N timing repetitions (default 7) and
  scipy's version, as JSON: {"scipy": "1.10.1", "ms": 2.5}.
Needs Debian's python3-scipy (run with /usr/bin/python3); exits with status 3 and a message
when scipy is missing.
"""
import json
import statistics
import sys
import timeit

try:
    import scipy
    from scipy.signal import remez
except ImportError:  # the benchmark skips the peer on this status
    print("remez_scipy: scipy is not installed (Debian package python3-scipy)", file=sys.stderr)
    sys.exit(3)

TAPS = 255
BANDS = [0, 0.2, 0.25, 1]
DESIRED = [1, 0]
WEIGHT = [1, 1]
GRID_DENSITY = 16


def design():
    return remez(TAPS, BANDS, DESIRED, weight=WEIGHT, fs=2, grid_density=GRID_DENSITY)


def main():
    args = sys.argv[1:]
    repeat = int(args[args.index("--repeat") + 1]) if "--repeat" in args else 7
    timer = timeit.Timer(design)
    loops, _ = timer.autorange()
    ms = statistics.median(timer.repeat(repeat=repeat, number=loops)) / loops * 1e3
    json.dump({"scipy": scipy.__version__, "ms": ms}, sys.stdout)
    print()


if __name__ == "__main__":
    main()
