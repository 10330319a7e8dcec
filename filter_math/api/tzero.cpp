// Shells of the transmission zeros, the reduction and the Householder vector (core/tzero.cpp):
// null checks, the record read, and the places written.
#include "respscope/tzero.h"

#include <utility>

#include "tzero.h"
#include "records.h"

using namespace respscope::filtermath;

namespace {

bool valid_compound(const _matrix64 *S, int32_t m, int32_t n, int32_t p) {
    if (S == nullptr || S->data == nullptr || m < 0 || n < 0 || p < 0) {
        return false;
    }
    const int64_t rows = int64_t{n} + p;
    const int64_t columns = int64_t{m} + n;
    return S->columns >= columns && S->rows >= rows &&
           int64_t{S->count} >= int64_t{S->columns} * S->rows;
}

} // namespace

void filtermath_ss_housh(complex64_list &u, int32_t j, double tolerance, double *s, double *zero) {
    const Householder h = householder_vector(u, j, tolerance);
    if (s != nullptr) {
        *s = h.s;
    }
    if (h.negligible && zero != nullptr) {
        *zero = 1.0;
    }
}

// Unused: ro and sigma (every pass rank-tests the whole feedthrough block, so the starting
// rank and column of a partly reduced system are not needed).
void filtermath_ss_tzreduce(_matrix64 *S, int32_t m, int32_t n, int32_t p, double eps,
                            int32_t /*ro*/, int32_t /*sigma*/, int32_t *mu, int32_t *nu) {
    if (mu == nullptr || nu == nullptr) {
        return;
    }
    if (!valid_compound(S, m, n, p)) {
        *mu = 0;
        *nu = 0;
        return;
    }
    const Reduction r = reduce(Grid{S->data, S->columns}, m, n, p, eps);
    *mu = r.mu;
    *nu = r.nu;
}

void filtermath_ss_tzero(const _statespace *ss, t_zpk *out, bool polynomial) {
    if (out == nullptr || ss_order(ss) == 0) {
        return;
    }
    TransmissionZeros result = transmission_zeros(read_leading_system(ss), polynomial);
    out->gain = result.gain;
    if (result.zeros_written) {
        out->zeros = std::move(result.zeros);
    }
}
