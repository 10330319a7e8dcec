#!/usr/bin/python3
# Generates optimal_fir_reference.h, the reference values of the equiripple, least-squares and
# frequency-sampling checks: scipy's remez, firls and firwin2 coefficients (frequencies with
# fs=2, so 1 is the Nyquist frequency as in respscope-design). Run with /usr/bin/python3:
#   /usr/bin/python3 tests/design/optimal_fir_reference.py > tests/design/optimal_fir_reference.h
#   clang-format-14 -i tests/design/optimal_fir_reference.h
# For each remez case it also writes the largest weighted error of scipy's design on a dense
# grid (DENSE points per band, scipy's weights) and whether scipy's design converged: its
# weighted error on scipy's own design grid has L + 1 alternating extrema (L cosine terms) of
# the largest size to CONVERGED_REL, which by the alternation theorem makes it the optimum on
# that grid. With --scan it prints random layouts on which scipy's design does not converge.
import sys
import warnings

import numpy
import scipy
from scipy.signal import firls, firwin2, remez

DENSE = 2001
CONVERGED_REL = 1e-6

# taps, bands, desired, weight, type, grid density
REMEZ = [
    (31, [0, 0.2, 0.3, 1], [1, 0], [1, 1], "bandpass", 16),
    (32, [0, 0.2, 0.3, 1], [1, 0], [1, 10], "bandpass", 16),
    (255, [0, 0.2, 0.25, 1], [1, 0], [1, 1], "bandpass", 16),
    (61, [0, 0.3, 0.4, 1], [0, 1], [5, 1], "bandpass", 16),
    (61, [0, 0.1, 0.2, 0.4, 0.5, 1], [0, 1, 0], [10, 1, 10], "bandpass", 16),
    (60, [0, 0.1, 0.2, 0.4, 0.5, 1], [0, 1, 0], [1, 1, 1], "bandpass", 16),
    (81, [0, 0.15, 0.2, 0.5, 0.55, 1], [1, 0, 1], [1, 3, 1], "bandpass", 16),
    (45, [0, 0.1, 0.15, 0.35, 0.4, 0.6, 0.65, 1], [1, 0, 0.5, 0], [1, 1, 2, 1], "bandpass", 16),
    (25, [0, 0.4, 0.5, 1], [1, 0], [1, 1], "bandpass", 8),
    (40, [0, 0.25, 0.35, 1], [1, 0], [1, 2], "bandpass", 32),
    (3, [0, 0.2, 0.6, 1], [1, 0], [1, 1], "bandpass", 16),
    (2, [0, 0.3, 0.7, 1], [1, 0], [1, 1], "bandpass", 16),
    (33, [0.1, 0.9], [1], [1], "hilbert", 16),
    (32, [0.1, 1], [1], [1], "hilbert", 16),
    (65, [0.05, 0.95], [1], [1], "hilbert", 16),
    (64, [0.05, 1], [1], [2], "hilbert", 16),
    (32, [0, 1], [1], [1], "differentiator", 16),
    (31, [0, 0.8], [1], [1], "differentiator", 16),
    (41, [0, 0.6, 0.7, 1], [2, 0], [1, 10], "differentiator", 16),
    (30, [0, 0.5, 0.6, 1], [1, 0], [1, 1], "differentiator", 16),
    (101, [0, 0.9], [1], [1], "differentiator", 16),
]

# taps (odd), bands, desired at each edge, weight
FIRLS = [
    (31, [0, 0.2, 0.3, 1], [1, 1, 0, 0], [1, 1]),
    (31, [0, 0.2, 0.3, 1], [0, 0, 1, 1], [1, 1]),
    (51, [0, 0.2, 0.3, 0.5, 0.6, 1], [0, 0, 1, 1, 0, 0], [10, 1, 10]),
    (51, [0, 0.2, 0.3, 0.5, 0.6, 1], [1, 1, 0, 0, 1, 1], [1, 5, 1]),
    (101, [0, 0.1, 0.2, 0.5, 0.6, 1], [0, 0, 1, 0.5, 0, 0], [1, 2, 3]),
    (21, [0, 0.4, 0.4, 1], [1, 1, 0, 0], [1, 1]),
    (5, [0, 1], [0, 1], [1]),
    (1, [0, 0.5], [1, 1], [1]),
    (3, [0, 0.3, 0.7, 1], [1, 1, 0, 0], [1, 2]),
    (255, [0, 0.3, 0.32, 1], [1, 1, 0, 0], [1, 100]),
    (63, [0, 0.9], [0, 0.9], [1]),
]

# taps, freq, gain, window (name, beta), antisymmetric
FIRWIN2 = [
    (31, [0, 0.5, 0.5, 1], [1, 1, 0, 0], ("hamming", 0.0), False),
    (32, [0, 0.5, 0.5, 1], [1, 1, 0, 0], ("hamming", 0.0), False),
    (31, [0, 0.3, 0.6, 1], [0, 0, 1, 1], ("hamming", 0.0), False),
    (51, [0, 0.2, 0.4, 0.6, 0.8, 1], [0, 1, 0.5, 0.5, 1, 0], ("blackman", 0.0), False),
    (64, [0, 0.25, 1], [1, 0.5, 0], ("kaiser", 6.0), False),
    (1, [0, 1], [1, 1], ("hamming", 0.0), False),
    (9, [0, 1], [1, 0], ("boxcar", 0.0), False),
    (33, [0, 0.5, 1], [0, 1, 0], ("hamming", 0.0), True),
    (32, [0, 0.5, 1], [0, 1, 1], ("hamming", 0.0), True),
    (40, [0, 1], [0, 1], ("hann", 0.0), True),
    (255, [0, 0.1, 0.1, 0.3, 0.3, 1], [1, 1, 0.2, 0.2, 0, 0], ("hamming", 0.0), False),
    (129, [0, 0.5, 1], [0, 1, 0], ("triang", 0.0), True),
    (1025, [0, 0.2, 0.2, 1], [1, 1, 0, 0], ("kaiser", 8.0), False),
]


def numbers(values):
    return ", ".join(repr(float(v)) for v in values)


def antisymmetric(kind):
    return kind != "bandpass"


def amplitude(h, negative, f):
    """A(f) with H = e^{-jπf(N-1)/2}·A, or j·e^{-jπf(N-1)/2}·A for antisymmetric taps."""
    n = numpy.arange(len(h))
    c = (len(h) - 1) / 2
    w = numpy.pi * numpy.asarray(f)[:, None]
    if negative:
        return (h * numpy.sin(w * (c - n))).sum(axis=1)
    return (h * numpy.cos(w * (n - c))).sum(axis=1)


def desired_weight(kind, d, w, f):
    """scipy's desired gain and weight at f (fraction of Nyquist) in a band."""
    cycles = numpy.asarray(f) / 2
    if kind == "differentiator":
        weight = w / cycles if d >= 0.0001 else numpy.full_like(cycles, w)
        return d * cycles, weight
    return numpy.full_like(cycles, d), numpy.full_like(cycles, w)


def dense_error(h, bands, desired, weight, kind):
    worst = 0.0
    for b in range(len(desired)):
        f = numpy.linspace(bands[2 * b], bands[2 * b + 1], DENSE)
        if kind == "differentiator":
            f = f[f > 0]
        d, w = desired_weight(kind, desired[b], weight[b], f)
        worst = max(worst, float((w * numpy.abs(d - amplitude(h, antisymmetric(kind), f))).max()))
    return worst


def design_grid(taps, bands, kind, density):
    """scipy's grid in fractions of Nyquist, with each point's band."""
    negative = antisymmetric(kind)
    odd = taps % 2 == 1
    terms = taps // 2 + (1 if odd and not negative else 0)
    delf = 0.5 / (density * terms)
    grid, band_of = [], []
    point = bands[0] / 2
    if negative and point < delf:
        point = delf
    for b in range(len(bands) // 2):
        upper = bands[2 * b + 1] / 2
        if b > 0:
            point = bands[2 * b] / 2
        while True:
            grid.append(point)
            band_of.append(b)
            point = point + delf
            if not point <= upper:
                break
        grid[-1] = upper
    if negative == odd and grid[-1] > 0.5 - delf:
        grid.pop()
        band_of.pop()
    return numpy.array(grid) * 2, numpy.array(band_of), terms


def scipy_converged(h, taps, bands, desired, weight, kind, density):
    f, band_of, terms = design_grid(taps, bands, kind, density)
    error = numpy.empty(len(f))
    a = amplitude(h, antisymmetric(kind), f)
    for b in range(len(desired)):
        at = band_of == b
        d, w = desired_weight(kind, desired[b], weight[b], f[at])
        error[at] = w * (d - a[at])
    largest = numpy.abs(error).max()
    signs = [numpy.sign(e) for e in error if abs(e) >= (1 - CONVERGED_REL) * largest]
    alternations = 1 + sum(1 for s, t in zip(signs, signs[1:]) if s != t)
    return alternations >= terms + 1


def scan(trials=400):
    rng = numpy.random.default_rng(3)
    warnings.simplefilter("ignore")
    for _ in range(trials):
        bands_count = int(rng.integers(2, 5))
        edges = numpy.sort(rng.uniform(0.02, 0.98, 2 * bands_count - 2))
        if min(numpy.diff(edges)) < 0.03:
            continue
        bands = [0.0] + [float(e) for e in edges] + [1.0]
        desired = [float(rng.choice([0.0, 1.0])) for _ in range(bands_count)]
        if len(set(desired)) == 1:
            continue
        weight = [float(rng.choice([1.0, 3.0, 10.0])) for _ in range(bands_count)]
        taps = int(rng.integers(20, 120)) | 1
        h = remez(taps, bands, desired, weight=weight, fs=2)
        if not scipy_converged(h, taps, bands, desired, weight, "bandpass", 16):
            print(taps, [round(b, 4) for b in bands], desired, weight)


def main():
    warnings.simplefilter("ignore")
    print("// Reference values of the optimal FIR design checks, generated by")
    print("// optimal_fir_reference.py with scipy %s and numpy %s (scipy.signal remez, firls," %
          (scipy.__version__, numpy.__version__))
    print("// firwin2; frequencies as fractions of the Nyquist frequency).")
    print("#pragma once\n\n#include <cstddef>\n\nnamespace optimal_fir_reference {\n")
    print("constexpr int kDensePoints = %d; // per band, edges included" % DENSE)
    print("struct Remez {\n    int taps;\n    const char *type;\n    int grid_density;\n"
          "    size_t bands;\n    const double *edges, *desired, *weight;\n"
          "    const double *numerator;\n    bool converged;  // scipy's design is the optimum\n"
          "    double dense_error;  // scipy's largest weighted error on the dense grid\n};")
    print("struct Firls {\n    int taps;\n    size_t bands;\n"
          "    const double *edges, *desired, *weight;\n    const double *numerator;\n};")
    print("struct Firwin2 {\n    int taps;\n    size_t points;\n    const double *freq, *gains;\n"
          "    const char *window;\n    double beta;\n    bool antisymmetric;\n"
          "    const double *numerator;\n};\n")
    entries = []
    for k, (taps, bands, desired, weight, kind, density) in enumerate(REMEZ):
        h = remez(taps, bands, desired, weight=weight, type=kind, fs=2, grid_density=density)
        converged = scipy_converged(h, taps, bands, desired, weight, kind, density)
        error = dense_error(h, bands, desired, weight, kind)
        for name, values in (("Edges", bands), ("Desired", desired), ("Weight", weight),
                             ("Numerator", h)):
            print("constexpr double kRemez%d%s[] = {%s};" % (k, name, numbers(values)))
        entries.append('{%d, "%s", %d, %d, kRemez%dEdges, kRemez%dDesired, kRemez%dWeight, '
                       'kRemez%dNumerator, %s, %r}' %
                       (taps, kind, density, len(desired), k, k, k, k,
                        "true" if converged else "false", error))
    print("constexpr Remez kRemez[] = {\n    %s};\n" % ",\n    ".join(entries))
    entries = []
    for k, (taps, bands, desired, weight) in enumerate(FIRLS):
        h = firls(taps, bands, desired, weight=weight, fs=2)
        for name, values in (("Edges", bands), ("Desired", desired), ("Weight", weight),
                             ("Numerator", h)):
            print("constexpr double kFirls%d%s[] = {%s};" % (k, name, numbers(values)))
        entries.append("{%d, %d, kFirls%dEdges, kFirls%dDesired, kFirls%dWeight, "
                       "kFirls%dNumerator}" % (taps, len(weight), k, k, k, k))
    print("constexpr Firls kFirls[] = {\n    %s};\n" % ",\n    ".join(entries))
    entries = []
    for k, (taps, freq, gains, (window, beta), anti) in enumerate(FIRWIN2):
        spec = (window, beta) if window == "kaiser" else window
        h = firwin2(taps, freq, gains, window=spec, antisymmetric=anti, fs=2)
        for name, values in (("Freq", freq), ("Gains", gains), ("Numerator", h)):
            print("constexpr double kFirwin2%d%s[] = {%s};" % (k, name, numbers(values)))
        entries.append('{%d, %d, kFirwin2%dFreq, kFirwin2%dGains, "%s", %r, %s, '
                       'kFirwin2%dNumerator}' % (taps, len(freq), k, k, window, beta,
                                                 "true" if anti else "false", k))
    print("constexpr Firwin2 kFirwin2[] = {\n    %s};\n" % ",\n    ".join(entries))
    print("}  // namespace optimal_fir_reference")


if __name__ == "__main__":
    scan() if sys.argv[1:] == ["--scan"] else main()
