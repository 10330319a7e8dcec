#!/usr/bin/env python3
# Prints the twiddle tables of core/twiddle_tables.h: entry i (2..15) is the correctly rounded double of
# cos(pi/2^(i+1)), sin(pi/2^(i+1)) and 1/(2 cos(pi/2^(i+1))). Run with python3 and mpmath 1.3.0.
import mpmath
from mpmath.libmp import to_float

mpmath.mp.prec = 200


def rounded(v):
    return repr(to_float(mpmath.mpf(v)._mpf_, rnd='n'))


def table(name, first, f):
    vals = first + [rounded(f(mpmath.pi / mpmath.mpf(2) ** (i + 1))) for i in range(2, 16)] + ['0.0'] * 4
    print('const double %s[20] = {' % name)
    for i in range(0, 20, 4):
        print('    ' + ', '.join(vals[i:i + 4]) + ',')
    print('};')


table('costab', ['0.0', '0.7071067811865476'], mpmath.cos)
table('sintab', ['1.0', '0.7071067811865476'], mpmath.sin)
table('halsec', ['0.0', '0.0'], lambda a: 1 / (2 * mpmath.cos(a)))
