// Digital numerators: Butterworth and Chebyshev type I from the zeros their band type fixes,
// scaled against the caller's denominator; Chebyshev type II from the transmission zeros.
#include "respscope/numerators.h"

#include <cmath>

#include "respscope/poly.h"
#include "respscope/tzero.h"
#include "ss_access.h"
#include "statespace_internal.h"
#include "vantro/memory.h"

using respscope_detail::Scratch;

namespace {

constexpr double kPi = 3.141592653589793;
// The low-pass coefficients sum to 2^N, which is not a finite double from N = 1024 on, so no
// higher order has a finite numerator; the limit also keeps 2N + 1 within 32 bits and the
// quadratic-time expansion short.
constexpr int32_t kMaxFixedZeroOrder = 1023;

// A new host block of `count` doubles; on failure a null block and count 0.
double *new_numerator(int64_t count, double **num, int64_t *num_count) {
    double *block = static_cast<double *>(sysmem_newptr(static_cast<long>(count * 8)));
    if (num_count != nullptr) {
        *num_count = block == nullptr ? 0 : count;
    }
    if (num != nullptr) {
        *num = block;
    } else {
        sysmem_freeptr(block);
        block = nullptr;
    }
    return block;
}

// sum_k kernel_k * row_k, as the 1 x 1 product of the matrix library.
double weighted_sum(const _matrix64 *kernel, const _matrix64 *row) {
    Scratch sum;
    if (matrix64_multiply_correctly(sum.m, kernel, row) != 0) {
        return 0.0; // not reached: both have the same length
    }
    return sum.m->data[0];
}

// The numerator with the fixed zeros of the band type, its real part at the reference angle
// matched to the denominator's, times `scale`.
void fixed_zero_numerator(t_symbol *type, int32_t N, const double *den, double **num,
                          int64_t *count, double Wn, double scale) {
    if (N > kMaxFixedZeroOrder) {
        if (num != nullptr) {
            *num = nullptr;
        }
        if (count != nullptr) {
            *count = 0;
        }
        return;
    }
    const size_t order = N > 0 ? static_cast<size_t>(N) : 0;
    complex64_list roots;
    double w = 0.0;
    double angle = std::atan2(Wn, 4.0);
    if (type == gensym("highpass")) {
        roots.assign(order, complex64(1.0, 0.0));
        w = kPi;
    } else {
        angle *= 2.0; // the digital angle of the pre-warped Wn
        if (type == gensym("bandpass")) {
            roots.assign(order, complex64(1.0, 0.0));
            roots.insert(roots.end(), order, complex64(-1.0, 0.0));
            w = angle;
        } else if (type == gensym("bandstop")) {
            const complex64 below(std::cos(angle), -std::sin(angle));
            for (size_t k = 0; k < order; ++k) {
                roots.push_back(below);
                roots.push_back(std::conj(below));
            }
        } else {
            roots.assign(order, complex64(-1.0, 0.0));
        }
    }
    complex64_list b;
    filtermath_poly(roots, b);
    const int32_t M = static_cast<int32_t>(b.size());

    Scratch kernel;
    Scratch raw;
    Scratch denominator;
    matrix64_resize(kernel.m, 1, M);
    matrix64_resize(raw.m, M, 1);
    matrix64_resize(denominator.m, M, 1);
    for (int32_t k = 0; k < M; ++k) {
        kernel.m->data[k] = std::cos(w * k); // Re e^(-i w k): real parts at z = e^(i w)
        raw.m->data[k] = b[static_cast<size_t>(k)].real();
        denominator.m->data[k] = den != nullptr ? den[k] : 0.0;
    }
    const double g = weighted_sum(kernel.m, denominator.m) / weighted_sum(kernel.m, raw.m);

    double *out = new_numerator(M, num, count);
    for (int32_t k = 0; out != nullptr && k < M; ++k) {
        out[k] = (raw.m->data[k] * scale) * g;
    }
}

} // namespace

void filtermath_buttnum(t_symbol *type, int32_t N, const double *den, int32_t unused,
                        double **num, int64_t *count, double Wn) {
    (void)unused;
    fixed_zero_numerator(type, N, den, num, count, Wn, 1.0);
}

void filtermath_cheby1num(t_symbol *type, int32_t N, const double *den, int32_t unused,
                          double **num, int64_t *count, double Wn, double rp) {
    (void)unused;
    // An even order starts its passband at the bottom of the ripple band; a negative order
    // counts as 0, which is even.
    const double scale = N <= 0 || N % 2 == 0 ? std::pow(10.0, rp / -20.0) : 1.0;
    fixed_zero_numerator(type, N, den, num, count, Wn, scale);
}

void filtermath_cheby2num(const _statespace *ss, double **num, int64_t *count) {
    const int32_t n = respscope_detail::ss_order(ss);
    t_zpk *zeros = zpk_new();
    filtermath_ss_tzero(ss, zeros, true);
    // A strictly proper system has fewer than n finite zeros: its monic zero polynomial is
    // shorter, and the leading zeros keep numerator and denominator aligned (index k with
    // z^-k, or with s^(n-k)).
    const int64_t M = zeros->zeros.empty() ? 0 : int64_t{n} + 1;
    const int64_t pad = M - static_cast<int64_t>(zeros->zeros.size());
    double *out = new_numerator(M, num, count);
    for (int64_t j = 0; out != nullptr && j < M; ++j) {
        out[j] = j < pad ? 0.0 : zeros->zeros[static_cast<size_t>(j - pad)].real() * zeros->gain;
    }
    zpk_free(zeros);
}
