// Shells of the digital numerators (core/numerators.cpp): the band symbol, the caller's
// denominator read, and the host block handed out.
#include "respscope/numerators.h"

#include "numerators.h"
#include "records.h"
#include "symbols.h"
#include "vantro/memory.h"

using namespace respscope::filtermath;

namespace {

// Hands values out in a new host block: *num <- the block, *count <- its length (0 and a null
// block when the allocation fails). A null num gets no block; the count is still written.
void hand_out_numerator(const std::vector<double> &values, double **num, int64_t *count) {
    const auto length = static_cast<int64_t>(values.size());
    double *block = static_cast<double *>(sysmem_newptr(static_cast<long>(length * 8)));
    if (count != nullptr) {
        *count = block == nullptr ? 0 : length;
    }
    for (int64_t k = 0; block != nullptr && k < length; ++k) {
        block[k] = values[static_cast<size_t>(k)];
    }
    if (num != nullptr) {
        *num = block;
    } else {
        sysmem_freeptr(block);
    }
}

// The fixed-zero numerator of either design, or a null block and count 0 above the order limit.
void fixed_zero_shell(t_symbol *type, int32_t N, const double *den, double **num, int64_t *count,
                      double Wn, double scale) {
    if (N > kMaxFixedZeroOrder) {
        if (num != nullptr) {
            *num = nullptr;
        }
        if (count != nullptr) {
            *count = 0;
        }
        return;
    }
    const Band band = band_of(type);
    std::vector<double> denominator(fixed_zero_length(band, N), 0.0);
    for (size_t k = 0; den != nullptr && k < denominator.size(); ++k) {
        denominator[k] = den[k];
    }
    hand_out_numerator(fixed_zero_numerator(band, N, denominator, Wn, scale), num, count);
}

} // namespace

// Unused: `unused` (no part of the design depends on it).
void filtermath_buttnum(t_symbol *type, int32_t N, const double *den, int32_t /*unused*/,
                        double **num, int64_t *count, double Wn) {
    fixed_zero_shell(type, N, den, num, count, Wn, 1.0);
}

// Unused: `unused`, as for filtermath_buttnum.
void filtermath_cheby1num(t_symbol *type, int32_t N, const double *den, int32_t /*unused*/,
                          double **num, int64_t *count, double Wn, double rp) {
    fixed_zero_shell(type, N, den, num, count, Wn, chebyshev1_scale(N, rp));
}

void filtermath_cheby2num(const _statespace *ss, double **num, int64_t *count) {
    hand_out_numerator(transmission_zero_numerator(read_leading_system(ss)), num, count);
}
