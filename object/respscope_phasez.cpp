// Phase response, phase delay and group delay (outlets 1, 2, 3). The phase response is
// unwrapped in steps of 2pi; the delays come from a phase from which a second pass also
// removes half-turn jumps, so a zero on the unit circle leaves no trace in them.
#include "respscope.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;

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
    double *scratch = static_cast<double *>(sysmem_newptr(respscope_doubles_bytes(4 * n)));
    respscope_freq_views(x, omega, n, scratch, nullptr, phi, respscope_isa_best());
    sysmem_freeptr(scratch);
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
