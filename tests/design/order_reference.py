#!/usr/bin/python3
# Prints order_reference.h: the least orders scipy.signal's buttord, cheb1ord, cheb2ord and
# ellipord (digital, fs = 2) give for a table of requirements of every band type.
# Run with Debian's /usr/bin/python3 and scipy 1.10.1:
#   /usr/bin/python3 order_reference.py > order_reference.h
import scipy
from scipy import signal

# (pass edges, stop edges, gpass dB, gstop dB)
CASES = [
    ([0.2], [0.3], 1.0, 40.0),
    ([0.1], [0.12], 0.5, 60.0),
    ([0.3], [0.2], 0.5, 60.0),
    ([0.85], [0.8], 3.0, 30.0),
    ([0.2, 0.5], [0.1, 0.6], 1.0, 40.0),
    ([0.05, 0.3], [0.02, 0.5], 3.0, 30.0),
    ([0.1, 0.6], [0.2, 0.5], 1.0, 40.0),
    ([0.1, 0.6], [0.3, 0.35], 0.1, 80.0),
    ([0.2, 0.4], [0.25, 0.27], 0.5, 50.0),
]
FAMILIES = [('butterworth', signal.buttord), ('chebyshev-1', signal.cheb1ord),
            ('chebyshev-2', signal.cheb2ord), ('elliptic', signal.ellipord)]


def edges(values):
    return '{%s}' % ', '.join(repr(v) for v in values)


print('// Least orders from scipy.signal %s (buttord, cheb1ord, cheb2ord, ellipord), printed by' % scipy.__version__)
print('// order_reference.py for design_test.cpp. Do not edit.')
print('#pragma once')
print('#include <vector>')
print('')
print('namespace respscope::test::scipy_orders {')
print('')
print('struct OrderCase {')
print('    const char *family;')
print('    std::vector<double> pass, stop;')
print('    double gpass, gstop;')
print('    int order;')
print('};')
print('')
print('inline const std::vector<OrderCase> &cases() {')
print('    static const std::vector<OrderCase> table = {')
for name, order_of in FAMILIES:
    for wp, ws, gp, gs in CASES:
        n, _ = order_of(wp if len(wp) > 1 else wp[0], ws if len(ws) > 1 else ws[0], gp, gs)
        print('        {"%s", %s, %s, %r, %r, %d},' % (name, edges(wp), edges(ws), gp, gs, n))
print('    };')
print('    return table;')
print('}')
print('')
print('} // namespace respscope::test::scipy_orders')
