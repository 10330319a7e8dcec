// Scalar transcription of the transform, one statement per step, no reordering and no vectors:
// the yardstick for the library's vectorised kernels. Sums and differences of two elements are
// in the element type, every other operation in double, rounding to the element type on store.
#include "fht_reference.h"

#include "kernels.h"

namespace fht_reference {
namespace {

using respscope::spectral::costab;
using respscope::spectral::halsec;
using respscope::spectral::sintab;
const double kRoot2 = 1.4142135623730951;

// v must have a bit set, as the loop has no stop for zero; the twiddle loop passes i from 1 up.
int lowest_set_bit(int32_t v) {
    int p = 0;
    while (((v >> p) & 1) == 0)
        ++p;
    return p;
}

// Bits below from are ignored: for v = 13 and from = 2, bits 2 and 3 are set, so the result is 4.
int lowest_clear_bit_from(int32_t v, int from) {
    int p = from;
    while (((v >> p) & 1) != 0)
        ++p;
    return p;
}

// Unscaled in-place Hartley transform: bit-reversal, one radix-4 or radix-8 pass, then radix-4
// passes until a block spans the array. n must be a power of two and at least 4, because the first
// pass touches whole blocks.
template <class T>
void transform(T *x, int32_t n) {
    // r is j with its bits reversed, kept by carrying from the top bit down: for n = 8 it runs 4,
    // 2, 6, 1, 5, 3, 7.
    int32_t r = 0;
    for (int32_t j = 1; j < n; ++j) {
        int32_t bit = n >> 1;
        while ((r & bit) != 0) {
            r &= ~bit;
            bit >>= 1;
        }
        r |= bit;
        // Testing j > r swaps each pair once; swapping at both ends would undo it.
        if (j > r) {
            T tmp = x[j];
            x[j] = x[r];
            x[r] = tmp;
        }
    }
    int K = 0;
    while ((int32_t{1} << K) < n)
        ++K;

    // Later passes multiply the block size by 4, so the parity of K picks the first: n = 64 goes
    // 4, 16, 64 and n = 32 goes 8, 32.
    if (K % 2 == 0) {
        for (int32_t b = 0; b < n; b += 4) {
            double p = x[b] - x[b + 1];
            double q = x[b] + x[b + 1];
            double u = x[b + 2] - x[b + 3];
            double v = x[b + 2] + x[b + 3];
            x[b + 2] = T(q - v);
            x[b] = T(q + v);
            x[b + 3] = T(p - u);
            x[b + 1] = T(p + u);
        }
    } else {
        for (int32_t b = 0; b < n; b += 8) {
            int32_t f = b, g = b + 1;
            double c1 = x[f] - x[g], s1 = x[f] + x[g];
            double c2 = x[f + 2] - x[g + 2], s2 = x[f + 2] + x[g + 2];
            double c3 = x[f + 4] - x[g + 4], s3 = x[f + 4] + x[g + 4];
            double c4 = x[f + 6] - x[g + 6], s4 = x[f + 6] + x[g + 6];
            double f1 = s1 - s2, f0 = s1 + s2, g1 = c1 - c2, g0 = c1 + c2;
            double f3 = s3 - s4, f2 = s3 + s4, g3 = kRoot2 * c4, g2 = kRoot2 * c3;
            x[f + 4] = T(f0 - f2);
            x[f] = T(f0 + f2);
            x[f + 6] = T(f1 - f3);
            x[f + 2] = T(f1 + f3);
            x[g + 4] = T(g0 - g2);
            x[g] = T(g0 + g2);
            x[g + 6] = T(g1 - g3);
            x[g + 2] = T(g1 + g3);
        }
    }
    if (n < 16)
        return;

    // e is log2 of the finished block size k1; each pass joins four such blocks into one of k4.
    int e = (K % 2 == 0) ? 2 : 3;
    for (;;) {
        int32_t k1 = int32_t{1} << e, k2 = 2 * k1, k3 = 3 * k1, k4 = 4 * k1, kx = k1 / 2;
        for (int32_t b = 0; b < n; b += k4) {
            // Columns 0 and kx are their own mirrors, so the paired loop below cannot take them:
            // at i = kx, f and g would coincide.
            int32_t f = b, g = b + kx;
            double p = x[f] - x[f + k1];
            double q = x[f] + x[f + k1];
            double u = x[f + k2] - x[f + k3];
            double v = x[f + k2] + x[f + k3];
            x[f + k2] = T(q - v);
            x[f] = T(q + v);
            x[f + k3] = T(p - u);
            x[f + k1] = T(p + u);
            p = x[g] - x[g + k1];
            q = x[g] + x[g + k1];
            u = kRoot2 * x[g + k3];
            v = kRoot2 * x[g + k2];
            x[g + k2] = T(q - v);
            x[g] = T(q + v);
            x[g + k3] = T(p - u);
            x[g + k1] = T(p + u);
        }
        double Wc[20], Ws[20];
        // Slot L starts as the cosine and sine of pi / 2^(L+1). The recurrence overwrites the
        // slots, so each pass refills them. Table entries are zero from 16 on, which limits e to
        // 15 and n to 2^17.
        Wc[0] = 0.0;
        Ws[0] = 1.0;
        Wc[1] = 0.7071067811865476;
        Ws[1] = 0.7071067811865476;
        for (int L = 2; L <= e; ++L) {
            Wc[L] = costab[L];
            Ws[L] = sintab[L];
        }
        for (int32_t i = 1; i < kx; ++i) {
            int t = lowest_set_bit(i);
            int L = e - t;
            // Read before the update: slot L holds the angle 2 pi i / k4 now, and afterwards the
            // one for i + 2^(t+1).
            double c1 = Wc[L], s1 = Ws[L];
            if (L >= 2) {
                int d = lowest_clear_bit_from(i, t + 2);
                // Uses cos A = (cos(A - D) + cos(A + D)) / (2 cos D), and the same for sine. With
                // e = 3 and i = 1, d is 2, so cos(pi/8) and cos(pi/4) give cos(3 pi/16), ready for
                // i = 3.
                Wc[L] = halsec[L] * (Wc[L - 1] + Wc[e - d]);
                Ws[L] = halsec[L] * (Ws[L - 1] + Ws[e - d]);
            }
            double c2 = c1 * c1 - s1 * s1;
            double s2 = 2 * (c1 * s1);
            for (int32_t b = 0; b < n; b += k4) {
                // g is the mirror column k1 - i. All eight elements are read into locals before
                // the first store.
                int32_t f = b + i, g = b + k1 - i;
                double a = c2 * x[f + k1] + s2 * x[g + k1];
                double beta = s2 * x[f + k1] - c2 * x[g + k1];
                double f1 = x[f] - a, f0 = x[f] + a, g1 = x[g] - beta, g0 = x[g] + beta;
                a = c2 * x[f + k3] + s2 * x[g + k3];
                beta = s2 * x[f + k3] - c2 * x[g + k3];
                double f3 = x[f + k2] - a, f2 = x[f + k2] + a;
                double g3 = x[g + k2] - beta, g2 = x[g + k2] + beta;
                a = c1 * f2 + s1 * g3;
                beta = s1 * f2 - c1 * g3;
                x[f + k2] = T(f0 - a);
                x[f] = T(f0 + a);
                x[g + k3] = T(g1 - beta);
                x[g + k1] = T(g1 + beta);
                a = s1 * g2 + c1 * f3;
                beta = c1 * g2 - s1 * f3;
                x[g + k2] = T(g0 - a);
                x[g] = T(g0 + a);
                x[f + k3] = T(f1 - beta);
                x[f + k1] = T(f1 + beta);
            }
        }
        if (k4 >= n)
            break;
        e += 2;
    }
}

// Mixes each pair k, n - k, then runs two Hartley transforms. An impulse at re[1] with n = 4 mixes
// to re {0, 0.5, 0, 0.5} and im {0, -0.5, 0, 0.5}, giving {1, 0, -1, 0} and {0, -1, 0, 1}.
template <class T>
void forward(int32_t n, T *re, T *im) {
    for (int32_t k = 1; k < n / 2; ++k) {
        int32_t j = n - k;
        T q = re[k] + re[j], r = re[k] - re[j], s = im[k] + im[j], t = im[k] - im[j];
        re[k] = (q + t) * T(0.5);
        re[j] = (q - t) * T(0.5);
        im[k] = (s - r) * T(0.5);
        im[j] = (s + r) * T(0.5);
    }
    transform(re, n);
    transform(im, n);
}

// Transforms first and mixes after, the reverse of forward; with no scaling, the pair returns n
// times the input.
template <class T>
void inverse(int32_t n, T *re, T *im) {
    transform(re, n);
    transform(im, n);
    for (int32_t k = 1; k < n / 2; ++k) {
        int32_t j = n - k;
        T q = re[k] + re[j], r = re[k] - re[j], s = im[k] + im[j], t = im[k] - im[j];
        im[k] = (r + s) * T(0.5);
        im[j] = (s - r) * T(0.5);
        re[k] = (q - t) * T(0.5);
        re[j] = (t + q) * T(0.5);
    }
}

// Hartley bin k is Re F[k] - Im F[k] and bin n - k is Re F[k] + Im F[k], so the half sum leaves Re
// F[k] at k and the half difference -Im F[k] at n - k.
template <class T>
void real_forward(int32_t n, T *x) {
    transform(x, n);
    for (int32_t k = 1; k < n / 2; ++k) {
        int32_t j = n - k;
        T a = x[k], b = x[j];
        x[j] = (a - b) * T(0.5);
        x[k] = (a + b) * T(0.5);
    }
}

// Rebuilds the Hartley bins as sum and difference, without halving, then transforms back to n
// times the signal.
template <class T>
void real_inverse(int32_t n, T *x) {
    for (int32_t k = 1; k < n / 2; ++k) {
        int32_t j = n - k;
        T a = x[k], b = x[j];
        x[j] = a - b;
        x[k] = a + b;
    }
    transform(x, n);
}

} // namespace

void fht(float *x, int32_t n) {
    transform(x, n);
}
void fht(double *x, int32_t n) {
    transform(x, n);
}
void fft(int32_t n, float *re, float *im) {
    forward(n, re, im);
}
void fft(int32_t n, double *re, double *im) {
    forward(n, re, im);
}
void ifft(int32_t n, float *re, float *im) {
    inverse(n, re, im);
}
void ifft(int32_t n, double *re, double *im) {
    inverse(n, re, im);
}
void realfft(int32_t n, float *x) {
    real_forward(n, x);
}
void realfft(int32_t n, double *x) {
    real_forward(n, x);
}
void realifft(int32_t n, float *x) {
    real_inverse(n, x);
}
void realifft(int32_t n, double *x) {
    real_inverse(n, x);
}

} // namespace fht_reference
