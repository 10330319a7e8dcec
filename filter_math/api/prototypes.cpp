// Shells of the analog low-pass prototypes (core/prototypes.cpp, core/bessel.cpp,
// core/elliptic.cpp): the order check, the Bessel normalisation symbol read once, and the
// hand-over of the result in a new record.
#include "respscope/prototypes.h"

#include <utility>

#include "bessel.h"
#include "elliptic.h"
#include "prototypes.h"
#include "symbols.h"

using namespace respscope::filtermath;

namespace {

// Hands the lists and gain over in a new record; allocation happens last, so a failure
// leaves the caller's place untouched and nothing leaked.
void deliver(Zpk &&design, t_zpk **result) {
    t_zpk *r = zpk_new();
    r->zeros = std::move(design.zeros);
    r->poles = std::move(design.poles);
    r->gain = design.gain;
    *result = r;
}

} // namespace

// Unused: both parameters (the Bessel entry does nothing).
void filtermath_besselap(int32_t, t_zpk **) {}

void filtermath_buttap(int32_t N, t_zpk **result) {
    if (N < 0 || result == nullptr) {
        return;
    }
    deliver(butterworth_prototype(N), result);
}

void filtermath_cheby1ap(int32_t N, double rp, t_zpk **result) {
    if (N < 0 || result == nullptr) {
        return;
    }
    deliver(chebyshev1_prototype(N, rp), result);
}

void filtermath_cheby2ap(int32_t N, double rs, t_zpk **result) {
    if (N < 0 || result == nullptr) {
        return;
    }
    deliver(chebyshev2_prototype(N, rs), result);
}

void filtermath_besselap_norm(int32_t N, t_symbol *norm, t_zpk **result) {
    BesselNorm kind = BesselNorm::phase;
    if (N < 0 || result == nullptr || !bessel_norm_of(norm, &kind)) {
        return;
    }
    deliver(bessel_prototype(N, kind), result);
}

void filtermath_ellipap(int32_t N, double rp, double rs, t_zpk **result) {
    if (N < 0 || result == nullptr) {
        return;
    }
    deliver(elliptic_prototype(N, rp, rs), result);
}
