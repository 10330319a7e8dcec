// The frequency evaluation shared by the magnitude (outlet 0) and the phase family: the
// coefficient sums at each point (vector kernels) or the products over zeros and poles, and
// the magnitude and raw phase from one evaluation.
#include <math.h>

#include "respscope.h"

void respscope_freq_views(const t_respscope *x, const double *omega, int32_t n, double *scratch,
                          double *magnitude, double *phi, respscope_isa isa) {
    if (x->zpk_form) {
        respscope_zpk_views(x, omega, n, magnitude, phi);
        return;
    }

    const int64_t nb = x->num_count;
    const int64_t na = x->den_count;
    respscope_sums s = {scratch, scratch + n, scratch + 2 * n, scratch + 3 * n};
    respscope_coef_sums(x->num, nb, x->den, na, omega, n, &s, isa);

    // The magnitude's numerator sum takes b[0] as the term b[0] e^0, whose imaginary part
    // b[0] * sin 0 is not a number for a non-finite b[0]; the phase starts at b[0] itself.
    const double b_im0 = nb > 0 ? 0.0 - x->num[0] * 0.0 : 0.0;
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

void respscope_magnitude(const t_respscope *x, int32_t n, double *magnitude) {
    double *scratch = static_cast<double *>(sysmem_newptr(respscope_doubles_bytes(5 * n)));
    respscope_grid(n, scratch);
    respscope_freq_views(x, scratch, n, scratch + n, magnitude, nullptr, respscope_isa_best());
    sysmem_freeptr(scratch);
}
