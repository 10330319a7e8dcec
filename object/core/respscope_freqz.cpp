// The coefficient form's frequency evaluation shared by the magnitude (outlet 0) and the phase
// family: the coefficient sums at each point (vector kernels), and the magnitude and raw phase
// from one evaluation.
#include <math.h>

#include "respscope_views.h"

void respscope_coef_freq_views(const double *b, int64_t nb, const double *a, int64_t na,
                               const double *omega, int32_t n, double *scratch, double *magnitude,
                               double *phi, respscope_isa isa) {
    respscope_sums s = {scratch, scratch + n, scratch + 2 * n, scratch + 3 * n};
    respscope_coef_sums(b, nb, a, na, omega, n, &s, isa);

    // The magnitude's numerator sum takes b[0] as the term b[0] e^0, whose imaginary part
    // b[0] * sin 0 is not a number for a non-finite b[0]; the phase starts at b[0] itself.
    const double b_im0 = nb > 0 ? 0.0 - b[0] * 0.0 : 0.0;
    if (magnitude)
        respscope_magnitude_from_sums(&s, b_im0, n, magnitude, isa);
    if (phi) {
        // An empty array's sum is the value 0, of angle 0. The numerator's angles go to phi,
        // the denominator's over its sums' real parts, which are no longer needed.
        if (nb > 0)
            respscope_angles(s.b_sin, s.b_re, n, phi, isa);
        if (na > 0)
            respscope_angles(s.a_sin, s.a_re, n, s.a_re, isa);
        for (int32_t i = 0; i < n; ++i)
            phi[i] = (nb > 0 ? phi[i] : 0.0) - (na > 0 ? s.a_re[i] : 0.0);
    }
}
