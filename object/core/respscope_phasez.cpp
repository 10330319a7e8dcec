// Phase response, phase delay and group delay (outlets 1, 2, 3). The phase response is
// unwrapped in steps of 2pi; the delays come from a phase from which a second pass also
// removes half-turn jumps, so a zero on the unit circle leaves no trace in them.
#include "respscope_views.h"
#include "respscope/constants.h"

namespace {

using respscope::kHalfPi;
using respscope::kPi;
using respscope::kTwoPi;

// One unwrapping step at index i: a jump from `prev` above `limit` takes `step` off this and
// every later element, one below -limit (or not a number) adds it. The shift made so far is
// carried in `shift` instead of rewriting the later elements, so a pass is linear.
inline double unwrap_step(double value, double prev, double &shift, double limit, double step) {
    double v = shift == 0.0 ? value : value + shift;
    const double d = v - prev;
    if (d > limit) {
        v -= step;
        shift -= step;
    } else if (!(d >= -limit)) {
        v += step;
        shift += step;
    }
    return v;
}

} // namespace

void respscope_phase_views(const double *omega, double *phi, int32_t n, double *phase,
                           double *phase_delay, double *group_delay) {
    if (n <= 0)
        return;
    // Both passes in one sweep: the first pass's value at i depends only on its own earlier
    // values, and the second pass at i reads the first pass's value at i and its own at i - 1.
    double shift1 = 0.0, shift2 = 0.0;
    phase[0] = phi[0];
    for (int32_t i = 1; i < n; ++i) {
        const double p1 = unwrap_step(phi[i], phase[i - 1], shift1, kPi, kTwoPi);
        phase[i] = p1;
        const double p2 = unwrap_step(p1, phi[i - 1], shift2, kHalfPi, kPi);
        phi[i] = p2;
        phase_delay[i] = -p2 / omega[i];
        group_delay[i] = (phi[i - 1] - p2) / (omega[i] - omega[i - 1]);
    }
    // The delays at frequency 0 need a second point: the phase delay takes the phase response
    // at index 1, the group delay a forward difference. With a single point the grid's next
    // entry is omega[1] = pi and the phase there is taken as phi[0]: the phase delay is
    // -phi[0]/pi and the group delay 0.
    phase_delay[0] = -(n >= 2 ? phase[1] : phase[0]) / omega[1];
    group_delay[0] = (phi[0] - (n >= 2 ? phi[1] : phi[0])) / (omega[1] - omega[0]);
}
