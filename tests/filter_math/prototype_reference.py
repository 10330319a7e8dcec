#!/usr/bin/python3
# Prints prototype_reference.h: scipy.signal's besselap (orders 0-25, norms phase, delay, mag)
# and ellipap (orders 0-16, rp 0.1/1/3 dB, rs 20/50/100 dB) zeros, poles and gains, and the
# elliptic values once more from the same formulas in 250-bit arithmetic (mpmath), since
# scipy's own values lose up to 5e-8 where the degree equation's parameter is within 1e-8 of 1.
# Run with Debian's /usr/bin/python3, scipy 1.10.1, mpmath 1.2.1:
#   /usr/bin/python3 prototype_reference.py > prototype_reference.h
import mpmath
import numpy
import scipy
from scipy import signal

mpmath.mp.prec = 250

BESSEL_ORDERS = range(0, 26)
BESSEL_NORMS = ['phase', 'delay', 'mag']
ELLIP_ORDERS = range(0, 17)
ELLIP_RP = [0.1, 1.0, 3.0]
ELLIP_RS = [20.0, 50.0, 100.0]


def exact_ellipap(n, rp, rs):
    """ellipap's construction (Orfanidis' lecture notes) in 250-bit arithmetic."""
    if n == 0:
        return [], [], mpmath.power(10, -mpmath.mpf(rp) / 20)
    eps2 = mpmath.power(10, mpmath.mpf(rp) / 10) - 1
    if n == 1:
        p = -mpmath.sqrt(1 / eps2)
        return [], [p], -p
    m1 = eps2 / (mpmath.power(10, mpmath.mpf(rs) / 10) - 1)
    k1, k1p = mpmath.ellipk(m1), mpmath.ellipk(1 - m1)
    q = mpmath.exp(-mpmath.pi * k1p / (n * k1))
    m = (mpmath.jtheta(2, 0, q) / mpmath.jtheta(3, 0, q)) ** 4
    capk = mpmath.ellipk(m)
    v0 = capk * mpmath.ellipf(mpmath.atan(1 / mpmath.sqrt(eps2)), 1 - m1) / (n * k1)
    sv, cv, dv = (mpmath.ellipfun(f, v0, 1 - m) for f in ('sn', 'cn', 'dn'))
    zeros, poles = [], []
    for j in range(1 - n % 2, n, 2):
        u = j * capk / n
        s, c, d = (mpmath.ellipfun(f, u, m) for f in ('sn', 'cn', 'dn'))
        if j:
            z = mpmath.mpc(0, 1 / (mpmath.sqrt(m) * s))
            zeros += [z, mpmath.conj(z)]
        p = mpmath.mpc(-(c * d * sv * cv), -(s * dv)) / (1 - (d * sv) ** 2)
        poles += [p, mpmath.conj(p)] if j else [mpmath.mpc(p.real, 0)]
    k = (mpmath.fprod([-p for p in poles]) / mpmath.fprod([-z for z in zeros])).real
    if n % 2 == 0:
        k = k / mpmath.sqrt(1 + eps2)
    return zeros, poles, k


def complex_values(values):
    values = [complex(v) for v in values]
    return ', '.join('{%r, %r}' % (float(v.real), float(v.imag)) for v in values)


print('// scipy.signal reference prototypes for prototypes_bessel_elliptic_test.cpp, printed by')
print('// prototype_reference.py with scipy %s, numpy %s and mpmath %s. Do not edit.' % (
    scipy.__version__, numpy.__version__, mpmath.__version__))
print('#pragma once')
print('#include <complex>')
print('')
print('namespace respscope::test::scipy_reference {')
print('')
print('struct BesselCase {')
print('    int order;')
print('    const char *norm;')
print('    int zero_count, pole_count;')
print('    double gain;')
print('    const std::complex<double> *zeros, *poles;')
print('};')
print('')
print('struct EllipticCase {')
print('    int order;')
print('    double rp, rs;')
print('    int zero_count, pole_count;')
print('    double gain;')
print('    const std::complex<double> *zeros, *poles;')
print('    double exact_gain; // the 250-bit values, correctly rounded')
print('    const std::complex<double> *exact_zeros, *exact_poles;')
print('};')
print('')
rows = []
for norm in BESSEL_NORMS:
    for n in BESSEL_ORDERS:
        z, p, k = signal.besselap(n, norm)
        label = 'Bessel_%s_%d' % (norm, n)
        if len(p):
            print('const std::complex<double> k%sPoles[] = {%s};' % (label, complex_values(p)))
        rows.append('    {%d, "%s", 0, %d, %r, nullptr, %s},' % (
            n, norm, len(p), float(k), 'k%sPoles' % label if len(p) else 'nullptr'))
print('')
print('const BesselCase kBessel[] = {')
print('\n'.join(rows))
print('};')
print('')
rows = []
for rp in ELLIP_RP:
    for rs in ELLIP_RS:
        for n in ELLIP_ORDERS:
            z, p, k = signal.ellipap(n, rp, rs)
            z = numpy.atleast_1d(z)
            p = numpy.atleast_1d(p)
            ez, ep, ek = exact_ellipap(n, rp, rs)
            label = 'Elliptic_%d_%s_%s' % (n, repr(rp).replace('.', 'p'), repr(rs).replace('.', 'p'))
            names = []
            for kind, values in (('Zeros', z), ('Poles', p), ('ExactZeros', ez), ('ExactPoles', ep)):
                if len(values):
                    print('const std::complex<double> k%s%s[] = {%s};' % (label, kind, complex_values(values)))
                    names.append('k%s%s' % (label, kind))
                else:
                    names.append('nullptr')
            rows.append('    {%d, %r, %r, %d, %d, %r, %s, %s, %r, %s, %s},' % (
                n, rp, rs, len(z), len(p), float(k), names[0], names[1], float(ek), names[2], names[3]))
print('')
print('const EllipticCase kElliptic[] = {')
print('\n'.join(rows))
print('};')
print('')
print('} // namespace respscope::test::scipy_reference')
