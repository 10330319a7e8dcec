#!/usr/bin/python3
# Generates fir_reference.h, the reference values of the FIR design checks: symmetric windows,
# firwin numerators and kaiserord requirement designs. Run with /usr/bin/python3 (scipy):
#   /usr/bin/python3 tests/design/fir_reference.py > tests/design/fir_reference.h
#   clang-format-14 -i tests/design/fir_reference.h
# With --scan it prints instead how far Kaiser's estimate misses the attenuation over random
# requirements (the figures quoted below).
import sys

import numpy
import scipy
from scipy.signal import firwin, freqz, get_window, kaiserord

WINDOWS = [("boxcar", 0.0), ("triang", 0.0), ("hann", 0.0), ("hamming", 0.0),
           ("blackman", 0.0), ("kaiser", 8.6)]
KAISER_BETAS = [0.0, 0.5, 5.65326, 14.0, 50.0]
WINDOW_LENGTHS = [1, 2, 3, 4, 5, 6, 7, 8, 16, 33, 64]
# Edges per band type (fractions of Nyquist) and tap counts; even counts only where the
# response is zero at Nyquist (low-pass, band-pass).
BANDS = [("lowpass", [0.3], True), ("highpass", [0.45], False),
         ("bandpass", [0.2, 0.5], False), ("bandstop", [0.25, 0.6], True)]
TAPS = [1, 2, 3, 4, 5, 6, 7, 16, 33, 64, 101]
# A few long, narrow or extreme designs beyond the table.
EXTRA = [("hamming", 0.0, "lowpass", [0.05], True, 255),
         ("kaiser", 0.0, "highpass", [0.9], False, 41),
         ("kaiser", 50.0, "bandpass", [0.1, 0.12], False, 400),
         ("blackman", 0.0, "bandstop", [0.01, 0.99], True, 129),
         ("triang", 0.0, "lowpass", [0.999], True, 12),
         ("hann", 0.0, "bandpass", [0.001, 0.002], False, 1000)]
# The stopband peaks are measured on the respscope object's grid: i/POINTS of Nyquist.
POINTS = 16384
# Requirements: pass edges, stop edges, attenuation in dB. Kaiser's estimate is empirical: the
# stopband peaks of these designs miss the attenuation by up to 2.5 dB; over 3000 random
# requirements of at least 60 taps the worst misses were 2.6 dB (low-pass), 3.4 (high-pass),
# 5.4 (band-pass) and 4.5 (band-stop), for unequal transitions and high attenuations (--scan).
REQUIREMENTS = [([0.2], [0.3], 60.0), ([0.3], [0.2], 60.0), ([0.4], [0.45], 40.0),
                ([0.6], [0.5], 80.0), ([0.1], [0.15], 21.0), ([0.5], [0.53], 100.0),
                ([0.25], [0.1], 8.0), ([0.3], [0.34], 50.0), ([0.7], [0.66], 30.0),
                ([0.3, 0.5], [0.2, 0.6], 60.0), ([0.3, 0.5], [0.25, 0.6], 45.0),
                ([0.2, 0.6], [0.3, 0.5], 60.0), ([0.2, 0.6], [0.25, 0.5], 70.0),
                ([0.1, 0.8], [0.2, 0.7], 90.0), ([0.45, 0.55], [0.4, 0.6], 120.0),
                ([0.1, 0.9], [0.05, 0.95], 35.0), ([0.3, 0.7], [0.35, 0.65], 25.0)]


def numbers(values):
    return ", ".join(repr(float(v)) for v in values)


def scipy_window(name, beta, n):
    return get_window((name, beta) if name == "kaiser" else name, n, fftbins=False)


def firwin_cases():
    cases = []
    for name, beta in WINDOWS:
        for band, edges, pass_zero in BANDS:
            for taps in TAPS:
                nyquist_passes = (len(edges) % 2 == 1) != pass_zero
                if nyquist_passes and taps % 2 == 0:
                    continue
                if taps == 2 and name in ("hann", "blackman"):
                    continue  # zero at both taps: refused
                cases.append((name, beta, band, edges, pass_zero, taps))
    return cases + list(EXTRA)


def stopband_peak_db(h, band, stops):
    w, response = freqz(h, worN=POINTS)
    f = w / numpy.pi
    stopband = {"lowpass": f >= stops[0], "highpass": f <= stops[0]}.get(band)
    if band == "bandpass":
        stopband = (f <= stops[0]) | (f >= stops[1])
    if band == "bandstop":
        stopband = (f >= stops[0]) & (f <= stops[1])
    return 20 * numpy.log10(numpy.abs(response[stopband]).max())


def requirement_design(passes, stops, attenuation):
    width = min(abs(p - s) for p, s in zip(passes, stops))
    cutoffs = [0.5 * (p + s) for p, s in zip(passes, stops)]
    estimated, beta = kaiserord(attenuation, width)
    taps = estimated
    pass_zero = passes[0] < stops[0]
    if ((len(cutoffs) % 2 == 1) != pass_zero) and taps % 2 == 0:
        taps += 1
    band = (("lowpass" if pass_zero else "highpass") if len(cutoffs) == 1 else
            ("bandstop" if pass_zero else "bandpass"))
    h = None
    if taps <= 4095:
        h = firwin(taps, cutoffs, window=("kaiser", beta), pass_zero=pass_zero, scale=True)
    return band, taps, estimated, beta, h


# Worst shortfall per band type over random requirements with at least 60 taps.
def scan(trials=3000, min_taps=60):
    rng = numpy.random.default_rng(1)
    worst = {}
    for trial in range(trials):
        kind = ["lowpass", "highpass", "bandpass", "bandstop"][trial % 4]
        attenuation = float(rng.choice([8, 15, 21, 25, 30, 40, 50, 60, 70, 80, 100, 120]))
        if kind in ("lowpass", "highpass"):
            e = numpy.sort(rng.uniform(0.02, 0.98, 2))
            if e[1] - e[0] < 0.01:
                continue
            passes, stops = ([e[0]], [e[1]]) if kind == "lowpass" else ([e[1]], [e[0]])
        else:
            e = numpy.sort(rng.uniform(0.02, 0.98, 4))
            if min(numpy.diff(e)) < 0.01:
                continue
            passes, stops = (([e[1], e[2]], [e[0], e[3]]) if kind == "bandpass" else
                             ([e[0], e[3]], [e[1], e[2]]))
        band, taps, _, _, h = requirement_design(passes, stops, attenuation)
        if h is None or taps < min_taps:
            continue
        shortfall = stopband_peak_db(h, band, stops) + attenuation
        if shortfall > worst.get(band, (-1e9,))[0]:
            worst[band] = (shortfall, passes, stops, attenuation, taps)
    for band, entry in sorted(worst.items()):
        print("%-8s %.2f dB short: pass %s stop %s, %g dB, %d taps" % ((band,) + entry))


def main():
    print("// Reference values of the FIR design checks, generated by fir_reference.py with")
    print("// scipy %s and numpy %s (scipy.signal get_window, firwin, kaiserord)." %
          (scipy.__version__, numpy.__version__))
    print("#pragma once")
    print()
    print("namespace fir_reference {")
    print()
    print("struct Window {\n    const char *name;\n    double beta;\n    int n;\n"
          "    const double *values;\n};")
    print("struct Firwin {\n    const char *window;\n    double beta;\n    const char *band;\n"
          "    double f1, f2;\n    int taps;\n    const double *numerator;\n};")
    print("struct Requirement {\n    double pass1, pass2, stop1, stop2;  // pass2 = stop2 = 0 "
          "for one edge\n    double attenuation_db;\n    const char *band;\n    int taps;\n"
          "    int estimated_taps;  // kaiserord's count, before an odd count is needed\n"
          "    double beta;\n    const double *numerator;\n"
          "    double stopband_peak_db;  // on the grid i/%d of Nyquist, stopband edges included\n"
          "};" % POINTS)
    print()
    windows = [(n, 0.0) for n, _ in WINDOWS if n != "kaiser"]
    windows += [("kaiser", b) for b in KAISER_BETAS]
    entries = []
    for index, (name, beta) in enumerate(windows):
        for n in WINDOW_LENGTHS:
            label = "kWindow%d_%d" % (index, n)
            print("constexpr double %s[] = {%s};" % (label, numbers(scipy_window(name, beta, n))))
            entries.append('{"%s", %r, %d, %s}' % (name, beta, n, label))
    print("constexpr Window kWindows[] = {\n    %s};" % ",\n    ".join(entries))
    print()
    entries = []
    for index, (name, beta, band, edges, pass_zero, taps) in enumerate(firwin_cases()):
        window = ("kaiser", beta) if name == "kaiser" else name
        h = firwin(taps, edges, window=window, pass_zero=pass_zero, scale=True)
        label = "kFirwin%d" % index
        print("constexpr double %s[] = {%s};" % (label, numbers(h)))
        f2 = edges[1] if len(edges) == 2 else 0.0
        entries.append('{"%s", %r, "%s", %r, %r, %d, %s}' %
                       (name, beta, band, edges[0], f2, taps, label))
    print("constexpr Firwin kFirwins[] = {\n    %s};" % ",\n    ".join(entries))
    print()
    entries = []
    for index, (passes, stops, attenuation) in enumerate(REQUIREMENTS):
        band, taps, estimated, beta, h = requirement_design(passes, stops, attenuation)
        peak_db = stopband_peak_db(h, band, stops)
        label = "kRequirement%d" % index
        print("constexpr double %s[] = {%s};" % (label, numbers(h)))
        two = len(passes) == 2
        entries.append('{%r, %r, %r, %r, %r, "%s", %d, %d, %r, %s, %r}' %
                       (passes[0], passes[1] if two else 0.0, stops[0], stops[1] if two else 0.0,
                        attenuation, band, taps, estimated, float(beta), label, float(peak_db)))
    print("constexpr Requirement kRequirements[] = {\n    %s};" % ",\n    ".join(entries))
    print()
    print("}  // namespace fir_reference")


if __name__ == "__main__":
    scan() if sys.argv[1:] == ["--scan"] else main()
