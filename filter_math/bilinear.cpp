// Bilinear transform s = 2 fs (z - 1)/(z + 1) of a continuous-time state space, in place,
// without prewarping.
#include "respscope/bilinear.h"

#include <cmath>

#include "statespace_internal.h"

using respscope_detail::Scratch;

void filtermath_bilinear(_statespace *ss, double fs) {
    const int32_t n = respscope_detail::statespace_states(ss);
    if (n < 0) {
        return;
    }
    const double t = 1.0 / fs;
    const double h = t * 0.5;
    const double r = std::sqrt(t);

    // The shape check on entry makes every sum and product below fit, so their statuses are
    // not tested; only the inverse decides whether the products are formed.
    Scratch identity, s, t1, t2, t2_inv, p, q;
    matrix64_identity(identity.m, n);
    matrix64_scale(s.m, ss->a, h);
    (void)matrix64_add(t1.m, identity.m, s.m);      // I + A T/2
    (void)matrix64_subtract(t2.m, identity.m, s.m); // I - A T/2
    matrix64_scale(s.m, ss->b, h);
    // One inverse serves the three products: it is the same matrix each time.
    if (matrix64_inverse(t2_inv.m, t2.m) != 0) {
        return;
    }
    (void)matrix64_multiply(p.m, ss->c, t2_inv.m, false);  // C (I - A T/2)^-1
    (void)matrix64_multiply(q.m, p.m, s.m, false);         // ... B T/2
    (void)matrix64_add(ss->d, ss->d, q.m);
    matrix64_scale(ss->c, p.m, r);
    (void)matrix64_multiply(s.m, t2_inv.m, ss->b, false);  // (I - A T/2)^-1 B
    matrix64_scale(ss->b, s.m, t / r);
    (void)matrix64_multiply(ss->a, t2_inv.m, t1.m, false); // (I - A T/2)^-1 (I + A T/2)
}
