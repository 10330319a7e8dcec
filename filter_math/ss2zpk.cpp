// State space back to the denominator polynomial, or to zeros, poles and gain (general, and
// for Butterworth designs whose zeros the band type fixes).
#include "respscope/ss2zpk.h"

#include <cmath>

#include "respscope/poly.h"
#include "respscope/tzero.h"
#include "ss_access.h"
#include "statespace_internal.h"
#include "vantro/memory.h"

using respscope_detail::Scratch;

namespace {

// A new host block holding the values interleaved (re, im); *count receives the doubles.
// A failed allocation hands out a null block with count 0; a null place gets no block.
void hand_out(const complex64_list &values, double **place, int64_t *count) {
    int64_t doubles = 2 * static_cast<int64_t>(values.size());
    if (place != nullptr) {
        double *block = static_cast<double *>(sysmem_newptr(static_cast<long>(doubles * 8)));
        if (block == nullptr) {
            doubles = 0;
        }
        for (size_t k = 0; block != nullptr && k < values.size(); ++k) {
            block[2 * k] = values[k].real();
            block[2 * k + 1] = values[k].imag();
        }
        *place = block;
    }
    if (count != nullptr) {
        *count = doubles;
    }
}

// The leading square block of A as a fresh record (absent values read as 0).
void copy_a(const _statespace *ss, int32_t n, _matrix64 *dst) {
    matrix64_resize(dst, n, n);
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t c = 0; c < n; ++c) {
            dst->data[int64_t{r} * n + c] = respscope_detail::ss_a(ss, r, c);
        }
    }
}

complex64_list poles_of(const _statespace *ss, int32_t n) {
    Scratch a;
    copy_a(ss, n, a.m);
    return respscope_detail::block_eigenvalues(a.m->data, n, n);
}

} // namespace

void filtermath_ss2coefs(const _statespace *ss, double **unused_array, int64_t *unused_count,
                         double **coefs, int64_t *count) {
    (void)unused_array;
    (void)unused_count;
    const int32_t n = respscope_detail::ss_order(ss);
    Scratch a;
    Scratch p;
    copy_a(ss, n, a.m);
    if (filtermath_poly(a.m, p.m) != 0) {
        return; // not reached: the copy is square
    }
    if (coefs == nullptr) {
        if (count != nullptr) {
            *count = int64_t{n} + 1;
        }
        return;
    }
    double *block = static_cast<double *>(sysmem_newptr(static_cast<long>((int64_t{n} + 1) * 8)));
    if (count != nullptr) {
        *count = block == nullptr ? 0 : int64_t{n} + 1;
    }
    for (int32_t k = 0; block != nullptr && k <= n; ++k) {
        block[k] = p.m->data[k];
    }
    *coefs = block;
}

void filtermath_ss2zpk(const _statespace *ss, double **zeros, int64_t *zeros_count,
                       double **poles, int64_t *poles_count, double *gain) {
    const int32_t n = respscope_detail::ss_order(ss);
    hand_out(poles_of(ss, n), poles, poles_count);
    t_zpk record;
    // Order 0: the zero computation writes nothing and the system is the constant D.
    record.gain = ss == nullptr ? 0.0 : respscope_detail::stored_value(ss->d, 0);
    filtermath_ss_tzero(ss, &record, false);
    if (gain != nullptr) {
        *gain = record.gain;
    }
    hand_out(record.zeros, zeros, zeros_count);
}

void filtermath_ss2zpk_butterworth(const _statespace *ss, t_symbol *type, double **zeros,
                                   int64_t *zeros_count, double **poles, int64_t *poles_count,
                                   double *gain, double w0) {
    const int32_t n = respscope_detail::ss_order(ss);
    hand_out(poles_of(ss, n), poles, poles_count);
    const size_t K = static_cast<size_t>(n);
    complex64_list z(K, complex64(-1.0, 0.0));
    if (type == gensym("highpass")) {
        z.assign(K, complex64(1.0, 0.0));
    } else if (type == gensym("bandpass")) {
        for (size_t k = 0; k < K / 2; ++k) {
            z[k] = complex64(1.0, 0.0);
        }
    } else if (type == gensym("bandstop")) {
        const double omega = 2.0 * std::atan2(w0, 4.0);
        const double c = std::cos(omega);
        const double s = std::sin(omega);
        for (size_t k = 0; k < K; ++k) {
            z[k] = complex64(c, k % 2 == 0 ? s : -s);
        }
    }
    hand_out(z, zeros, zeros_count);
    if (gain != nullptr) {
        *gain = ss == nullptr ? 0.0 : respscope_detail::stored_value(ss->d, 0);
    }
}
