// Phase response, phase delay and group delay (outlets 1, 2, 3). The phase response is
// unwrapped in steps of 2pi; the delays come from a phase from which a second pass also
// removes half-turn jumps, so a zero on the unit circle leaves no trace in them.
#include <math.h>

#include "respscope.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;

// atan2 of b[0] + sum_{k >= 1} b[k] e^(-j k w); an empty array is the value 0 (angle 0).
double coef_angle(const double *c, int64_t count, double w)
{
    if (count <= 0)
        return 0.0;
    double re = c[0];
    double im_sum = 0.0;
    for (int64_t k = 1; k < count; ++k) {
        const double kw = static_cast<double>(k) * w;
        re += c[k] * cos(kw);
        im_sum += c[k] * sin(kw);
    }
    return atan2(-im_sum, re);
}

// One unwrapping pass in place: at each index, a jump above `limit` takes `step` off this and
// every later element, one below -limit (or not a number) adds it. The shift made so far is
// carried instead of rewriting the later elements, so the pass is linear.
void unwrap_pass(double *phi, int32_t n, double limit, double step)
{
    double shift = 0.0;
    for (int32_t i = 1; i < n; ++i) {
        double v = shift == 0.0 ? phi[i] : phi[i] + shift;
        const double d = v - phi[i - 1];
        if (d > limit) {
            v -= step;
            shift -= step;
        } else if (!(d >= -limit)) {
            v += step;
            shift += step;
        }
        phi[i] = v;
    }
}

} // namespace

void respscope_raw_phase(const t_respscope *x, const double *omega, int32_t n, double *phi)
{
    if (x->zpk_form) {
        const int64_t m = x->zpk_count - 1;
        for (int32_t i = 0; i < n; ++i) {
            if (m < 1) {
                phi[i] = 0.0;
                continue;
            }
            const t_complex e = realToComplex(cos(omega[i]), sin(omega[i]));
            const t_complex pz = respscope_root_product(e, x->zeros, m);
            const t_complex pp = respscope_root_product(e, x->poles, m);
            phi[i] = atan2(pz.im, pz.re) - atan2(pp.im, pp.re);
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        phi[i] = coef_angle(x->num, x->num_count, omega[i]) -
                 coef_angle(x->den, x->den_count, omega[i]);
}

void respscope_phase_views(const double *omega, double *phi, int32_t n, double *phase,
                           double *phase_delay, double *group_delay)
{
    if (n <= 0)
        return;
    unwrap_pass(phi, n, kPi, kTwoPi);
    for (int32_t i = 0; i < n; ++i)
        phase[i] = phi[i];

    // The delays at frequency 0 need a second point. With a single point the grid's next
    // entry is omega[1] = pi and the phase there is taken as phi[0]: the phase delay is
    // -phi[0]/pi and the group delay 0.
    const double phi1 = n >= 2 ? phi[1] : phi[0];
    phase_delay[0] = -phi1 / omega[1];

    unwrap_pass(phi, n, kHalfPi, kPi);
    for (int32_t i = 1; i < n; ++i) {
        phase_delay[i] = -phi[i] / omega[i];
        group_delay[i] = (phi[i - 1] - phi[i]) / (omega[i] - omega[i - 1]);
    }
    const double phi1_final = n >= 2 ? phi[1] : phi[0];
    group_delay[0] = (phi[0] - phi1_final) / (omega[1] - omega[0]);
}

void respscope_phasez(t_respscope *x)
{
    const int32_t n = respscope_points(x);
    const long bytes = static_cast<long>(n) * sizeof(double);
    double *omega = static_cast<double *>(sysmem_newptr(bytes + sizeof(double)));
    double *phi = static_cast<double *>(sysmem_newptr(bytes));
    double *phase = static_cast<double *>(sysmem_newptr(bytes));
    double *phase_delay = static_cast<double *>(sysmem_newptr(bytes));
    double *group_delay = static_cast<double *>(sysmem_newptr(bytes));

    respscope_grid(n, omega);
    omega[n] = kPi;
    respscope_raw_phase(x, omega, n, phi);
    respscope_phase_views(omega, phi, n, phase, phase_delay, group_delay);

    respscope_send(x->outlets[RESPSCOPE_OUT_GROUP_DELAY], group_delay, n);
    respscope_send(x->outlets[RESPSCOPE_OUT_PHASE_DELAY], phase_delay, n);
    respscope_send(x->outlets[RESPSCOPE_OUT_PHASE], phase, n);

    sysmem_freeptr(group_delay);
    sysmem_freeptr(phase_delay);
    sysmem_freeptr(phase);
    sysmem_freeptr(phi);
    sysmem_freeptr(omega);
}
