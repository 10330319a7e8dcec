// Uses one function of each installed library and checks the results.
#include <cmath>
#include <cstdio>
#include "respscope/filtermath.h"
#include "respscope/matrix64.h"
#include "respscope/spectral.h"
#include "vantro/memory.h"

int main() {
    // The Hartley transform of a unit impulse is all ones.
    double x[4] = {1, 0, 0, 0};
    fht64(x, 4);
    bool ok = x[0] == 1 && x[1] == 1 && x[2] == 1 && x[3] == 1;

    _matrix64 *m = matrix64_new();
    matrix64_identity(m, 3);
    ok = ok && matrix64_get(m, 1, 1) == 1.0 && matrix64_get(m, 0, 1) == 0.0;
    matrix64_free(m);

    complex64_list roots{{1, 0}, {2, 0}}, coef;
    filtermath_poly(roots, coef);
    ok = ok && coef.size() == 3 && coef[1].real() == -3 && coef[2].real() == 2;

    std::printf("%s\n", ok ? "ok" : "wrong results");
    return ok && sysmem_live_blocks() == 0 ? 0 : 1;
}
