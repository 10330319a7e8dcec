#!/usr/bin/python3
# Prints iir_reference.h: scipy.signal's digital IIR designs (zeros, poles, gain; fs = 2) of
# every family and band type over orders up to the tool's limit and edges up to 0.999 of
# Nyquist, and the stopband edges of a grid of elliptic designs up to 300 dB.
# Run with Debian's /usr/bin/python3 and scipy 1.10.1:
#   /usr/bin/python3 tests/design/iir_reference.py > tests/design/iir_reference.h
#   clang-format-14 -i tests/design/iir_reference.h
import numpy
import scipy
from scipy import signal
from scipy.signal._filter_design import _ellipdeg

RIPPLE = 0.5
ATTENUATION = 60.0
ORDERS = [1, 2, 3, 5, 8, 12, 20]
SINGLE_EDGES = [[0.001], [0.2], [0.9], [0.98], [0.999]]
BAND_EDGES = [[0.001, 0.999], [0.2, 0.5], [0.9, 0.999]]
FAMILIES = ['butterworth', 'chebyshev-1', 'chebyshev-2', 'bessel', 'elliptic']
BANDS = ['lowpass', 'highpass', 'bandpass', 'bandstop']
# Elliptic grid: ripples, attenuations, orders; low-pass and high-pass at these edges.
ELLIPTIC_RIPPLES = [0.001, 0.1, 1.0, 10.0]
ELLIPTIC_ATTENUATIONS = [20.0, 60.0, 120.0, 200.0, 300.0]
ELLIPTIC_ORDERS = [1, 2, 3, 5, 8, 13, 20]
ELLIPTIC_EDGES = [('lowpass', 0.5), ('highpass', 0.3)]
EPS = numpy.finfo(float).eps


def design(family, band, order, edges):
    btype = {'lowpass': 'low', 'highpass': 'high'}.get(band, band)
    wn = edges[0] if len(edges) == 1 else edges
    if family == 'butterworth':
        return signal.butter(order, wn, btype, output='zpk')
    if family == 'chebyshev-1':
        return signal.cheby1(order, RIPPLE, wn, btype, output='zpk')
    if family == 'chebyshev-2':
        return signal.cheby2(order, ATTENUATION, wn, btype, output='zpk')
    if family == 'bessel':
        return signal.bessel(order, wn, btype, output='zpk')
    return signal.ellip(order, RIPPLE, ATTENUATION, wn, btype, output='zpk')


def stop_edge(band, order, rp, rs, edge):
    # The prototype's stopband starts at 1/k (degree equation); prewarp, transform, unwarp.
    if order == 1:
        return 2.0 if band == 'lowpass' else -1.0
    m1 = (10 ** (0.1 * rp) - 1) / (10 ** (0.1 * rs) - 1)
    ws = 1.0 / numpy.sqrt(_ellipdeg(order, m1))
    w1 = numpy.tan(numpy.pi * edge / 2)
    analog = w1 * ws if band == 'lowpass' else w1 / ws
    return 2 * numpy.arctan(analog) / numpy.pi


def reference_angle(band, edges):
    # DC for low-pass and band-stop, Nyquist for high-pass, the prewarped centre for band-pass.
    if band == 'highpass':
        return numpy.pi
    if band != 'bandpass':
        return 0.0
    w1, w2 = [4 * numpy.tan(numpy.pi * f / 2) for f in edges]
    return 2 * numpy.arctan2(numpy.sqrt(w1 * w2), 4)


def level(family, order):
    rippled = family in ('chebyshev-1', 'elliptic') and order % 2 == 0
    return 10 ** (-RIPPLE / 20) if rippled else 1.0


def response(z, p, k, w):
    e = numpy.exp(1j * w)
    return k * numpy.prod(e - z) / numpy.prod(e - p)


def r(x):
    return repr(float(x))


def short(x):
    # 13 significant digits: far finer than the 1e-9 the checks ask for.
    return '%.13g' % x


def upper_half(values):
    # Real values and those of positive imaginary part: the rest are their conjugates.
    return [v for v in values if v.imag >= 0]


roots = []
cases = []
for family in FAMILIES:
    for band in BANDS:
        for order in ORDERS:
            for edges in (BAND_EDGES if band in ('bandpass', 'bandstop') else SINGLE_EDGES):
                z, p, k = design(family, band, order, edges)
                miss = abs(abs(response(z, p, k, reference_angle(band, edges))) /
                           level(family, order) - 1)
                offset = len(roots) // 2
                z, p = upper_half(z), upper_half(p)
                for v in list(z) + list(p):
                    roots.extend([v.real, v.imag])
                e2 = edges[1] if len(edges) > 1 else 0.0
                cases.append('{"%s", "%s", %d, %s, %s, %d, %d, %d, %s, %s}' %
                             (family, band, order, r(edges[0]), r(e2), len(z), len(p), offset,
                              short(k), '%.6g' % miss))

print('// Digital IIR designs of scipy.signal %s (butter, cheby1, cheby2, bessel, ellip; fs = 2)'
      % scipy.__version__)
print('// and elliptic stopband edges, printed by iir_reference.py for iir_edges_test.cpp.')
print('// Do not edit.')
print('#pragma once')
print('#include <cstddef>')
print('')
print('namespace respscope::test::scipy_iir {')
print('')
print('constexpr double kRipple = %s;      // chebyshev-1 and elliptic passband ripple, dB' % r(RIPPLE))
print('constexpr double kAttenuation = %s; // chebyshev-2 and elliptic attenuation, dB' % r(ATTENUATION))
print('')
print('// The zeros then the poles of each design from entry offset of kRoots (re, im pairs), only')
print('// the real ones and those above the real axis (the others are their conjugates).')
print('struct IirCase {')
print('    const char *family, *band;')
print('    int order;')
print('    double edge1, edge2; // edge2 only for bandpass and bandstop')
print('    int zeros, poles; // entries listed')
print('    size_t offset;')
print('    double gain;')
print('    double level_miss; // |scipy\'s own level at the reference / the family\'s - 1|')
print('};')
print('')
print('// clang-format off')
print('inline constexpr double kRoots[] = {')
for i in range(0, len(roots), 6):
    print('    ' + ', '.join(short(v) for v in roots[i:i + 6]) + ',')
print('};')
print('// clang-format on')
print('')
print('inline constexpr IirCase kCases[] = {%s};' % ', '.join(cases))
print('')
print('// An elliptic design and where its stopband starts (fraction of Nyquist): at and above')
print('// it for low-pass, at and below it for high-pass. Order 1 has none (2 or -1: off the axis).')
print('struct EllipticCase {')
print('    const char *band;')
print('    int order;')
print('    double ripple, attenuation, edge, stop_edge;')
print('    double sensitivity; // of scipy\'s design: sum over its poles of eps / (1 - |p|)')
print('};')
print('')
ell = []
for band, edge in ELLIPTIC_EDGES:
    for rp in ELLIPTIC_RIPPLES:
        for rs in ELLIPTIC_ATTENUATIONS:
            for order in ELLIPTIC_ORDERS:
                _, p, _ = signal.ellip(order, rp, rs, edge, band, output='zpk')
                sensitivity = sum(EPS / (1 - abs(v)) for v in p)
                ell.append('{"%s", %d, %s, %s, %s, %s, %s}' %
                           (band, order, r(rp), r(rs), r(edge),
                            r(stop_edge(band, order, rp, rs, edge)), '%.3g' % sensitivity))
print('inline constexpr EllipticCase kElliptic[] = {%s};' % ', '.join(ell))
print('')
print('} // namespace respscope::test::scipy_iir')
