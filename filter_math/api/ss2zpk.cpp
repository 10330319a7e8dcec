// Shells of the conversions from state space back to the denominator polynomial, or to zeros,
// poles and gain (general, and for Butterworth designs whose zeros the band type fixes):
// the record read, the band symbol, and the host blocks handed out (complex values interleaved).
#include "respscope/ss2zpk.h"

#include "band_zeros.h"
#include "poly.h"
#include "tzero.h"
#include "records.h"
#include "symbols.h"
#include "vantro/memory.h"

using namespace respscope::filtermath;

// Unused: unused_array and unused_count (neither read nor written).
void filtermath_ss2coefs(const _statespace *ss, double ** /*unused_array*/,
                         int64_t * /*unused_count*/, double **coefs, int64_t *count) {
    const StateSpace system = read_leading_system(ss);
    const int64_t length = int64_t{system.states()} + 1;
    if (coefs == nullptr) {
        if (count != nullptr) {
            *count = length;
        }
        return;
    }
    const std::vector<double> p = characteristic_polynomial(system.a.view());
    double *block = static_cast<double *>(sysmem_newptr(static_cast<long>(length * 8)));
    if (count != nullptr) {
        *count = block == nullptr ? 0 : length;
    }
    for (int64_t k = 0; block != nullptr && k < length; ++k) {
        block[k] = p[static_cast<size_t>(k)];
    }
    *coefs = block;
}

void filtermath_ss2zpk(const _statespace *ss, double **zeros, int64_t *zeros_count, double **poles,
                       int64_t *poles_count, double *gain) {
    const StateSpace system = read_leading_system(ss);
    hand_out(eigenvalues(system.a.view()), poles, poles_count);
    // Order 0: no zeros, and the system is the constant D.
    TransmissionZeros result{complex64_list(), system.d};
    if (system.states() > 0) {
        result = transmission_zeros(system, false);
    }
    if (gain != nullptr) {
        *gain = result.gain;
    }
    hand_out(result.zeros, zeros, zeros_count);
}

void filtermath_ss2zpk_butterworth(const _statespace *ss, t_symbol *type, double **zeros,
                                   int64_t *zeros_count, double **poles, int64_t *poles_count,
                                   double *gain, double w0) {
    const StateSpace system = read_leading_system(ss);
    hand_out(eigenvalues(system.a.view()), poles, poles_count);
    const size_t K = static_cast<size_t>(system.states());
    hand_out(band_zeros(band_of(type), K, w0, PairOrder::upper_first), zeros, zeros_count);
    if (gain != nullptr) {
        *gain = system.d;
    }
}
