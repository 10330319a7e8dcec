#!/usr/bin/env python3
"""Peer timing for the six views: scipy.signal computes magnitude, unwrapped phase, phase
delay, group delay, impulse and step response (freqz, unwrap, phase delay, group_delay,
lfilter twice) for the same filters and grids as the object.

Usage: views_scipy.py [--json] [--repeat N] [--filters-json PATH]
  --json          print the timings as JSON (filter, numpoints, median ms)
  --repeat N      timing repetitions per case, of which the median is reported (default 7)
  --filters-json  write the filters' coefficients (name -> b, a) to PATH and exit; the object
                  benchmark reads them so that both sides time the same coefficients
Needs Debian's python3-scipy (run with /usr/bin/python3); exits with status 3 and a message
when scipy is missing.
"""
import json
import statistics
import sys
import timeit
import warnings

try:
    import numpy as np
    from scipy import signal
except ImportError:  # the benchmark driver skips the peer on this status
    print("views_scipy: scipy is not installed (Debian package python3-scipy)", file=sys.stderr)
    sys.exit(3)

TEST_B = [5.35523615918593e-13, 1.07104723183719e-11, 1.01749487024533e-10, 6.10496922147196e-10,
          2.59461191912558e-09, 8.30275814120187e-09, 2.07568953530047e-08, 4.15137907060093e-08,
          6.74599098972652e-08, 8.99465465296869e-08, 9.89412011826556e-08, 8.99465465296869e-08,
          6.74599098972652e-08, 4.15137907060093e-08, 2.07568953530047e-08, 8.30275814120187e-09,
          2.59461191912558e-09, 6.10496922147196e-10, 1.01749487024533e-10, 1.07104723183719e-11,
          5.35523615918593e-13]
TEST_A = [1.0, -12.737816746688, 77.9987010906256, -305.014081939775, 853.62662483528,
          -1816.20422838725, 3046.38252261329, -4122.88898904325, 4570.3378214921,
          -4188.95148596244, 3190.63742982934, -2022.44307314507, 1064.64532187808,
          -462.774820815456, 164.434645660163, -47.0149247737302, 10.5608303743833,
          -1.79580515732021, 0.21742519794556, -0.0167093518893876, 0.000612913196794595]
BIQUAD_B = [0.5, 0.25, 0.125]
BIQUAD_A = [1.0, -0.5, 0.25]
SIZES = (512, 4096, 32767)


def filters():
    """The benchmark's filters, by the name the object benchmark reports them under."""
    bandpass_b, bandpass_a = signal.butter(8, [0.2, 0.4], btype="bandpass")
    return {
        "testfilter": (TEST_B, TEST_A),
        "biquad": (BIQUAD_B, BIQUAD_A),
        "butter8_bandpass": (list(bandpass_b), list(bandpass_a)),
        "fir101": (list(signal.firwin(101, 0.3)), [1.0]),
        "fir1023": (list(signal.firwin(1023, 0.3)), [1.0]),
    }


def six_views(b, a, n):
    w = np.arange(n) * (np.pi / n)
    _, h = signal.freqz(b, a, worN=w)
    magnitude = np.abs(h)
    phase = np.unwrap(np.angle(h))
    with np.errstate(divide="ignore", invalid="ignore"):
        phase_delay = -phase / w
    _, group_delay = signal.group_delay((b, a), w=w)
    impulse = np.zeros(n)
    impulse[0] = 1.0
    impulse_response = signal.lfilter(b, a, impulse)
    step_response = signal.lfilter(b, a, np.ones(n))
    return magnitude, phase, phase_delay, group_delay, impulse_response, step_response


def time_ms(b, a, n, repeat):
    timer = timeit.Timer(lambda: six_views(b, a, n))
    loops, _ = timer.autorange()
    return statistics.median(timer.repeat(repeat=repeat, number=loops)) / loops * 1e3


def main():
    args = sys.argv[1:]
    if "--filters-json" in args:
        path = args[args.index("--filters-json") + 1]
        with open(path, "w") as f:
            json.dump({name: {"b": [float(v) for v in b], "a": [float(v) for v in a]}
                       for name, (b, a) in filters().items()}, f)
        return
    repeat = int(args[args.index("--repeat") + 1]) if "--repeat" in args else 7
    # The test filter's denominator is tiny near Nyquist; scipy warns about it on every call.
    warnings.simplefilter("ignore")
    cases = []
    for name, (b, a) in filters().items():
        for n in SIZES:
            cases.append({"filter": name, "numpoints": n, "ms": time_ms(b, a, n, repeat)})
    if "--json" in args:
        import scipy
        json.dump({"scipy": scipy.__version__, "cases": cases}, sys.stdout)
        print()
    else:
        for c in cases:
            print(f"{c['filter']:18s} {c['numpoints']:6d} {c['ms']:10.4f} ms")


if __name__ == "__main__":
    main()
