// The kernel table of one lane set: every transform in both precisions, instantiated by that
// set's unit (kernels_<set>.cpp); optionally a narrower set below a length, where its
// shorter vectors fill the small transforms better (all sets give the same bits).
#pragma once
#include "fft_mixing.h"
#include "kernels.h"

namespace respscope {
namespace spectral {
namespace {

// The transforms on lane set L.
template <class L>
struct Transforms {
    template <class T>
    static void hartley(T *x, int32_t n) {
        spectral::hartley<L>(x, n);
    }
    template <class T>
    static void fourier(int32_t n, T *re, T *im) {
        spectral::fourier<L>(n, re, im);
    }
    template <class T>
    static void inverse_fourier(int32_t n, T *re, T *im) {
        spectral::inverse_fourier<L>(n, re, im);
    }
    template <class T>
    static void real_fourier(int32_t n, T *x) {
        spectral::real_fourier<L>(n, x);
    }
    template <class T>
    static void inverse_real_fourier(int32_t n, T *x) {
        spectral::inverse_real_fourier<L>(n, x);
    }
};

// Lane set Wide from length kWideFrom on, Narrow below it.
template <class Wide, class Narrow, int32_t kWideFrom>
struct TransformsByLength {
    template <class T>
    static void hartley(T *x, int32_t n) {
        n >= kWideFrom ? spectral::hartley<Wide>(x, n) : spectral::hartley<Narrow>(x, n);
    }
    template <class T>
    static void fourier(int32_t n, T *re, T *im) {
        n >= kWideFrom ? spectral::fourier<Wide>(n, re, im) : spectral::fourier<Narrow>(n, re, im);
    }
    template <class T>
    static void inverse_fourier(int32_t n, T *re, T *im) {
        n >= kWideFrom ? spectral::inverse_fourier<Wide>(n, re, im)
                       : spectral::inverse_fourier<Narrow>(n, re, im);
    }
    template <class T>
    static void real_fourier(int32_t n, T *x) {
        n >= kWideFrom ? spectral::real_fourier<Wide>(n, x) : spectral::real_fourier<Narrow>(n, x);
    }
    template <class T>
    static void inverse_real_fourier(int32_t n, T *x) {
        n >= kWideFrom ? spectral::inverse_real_fourier<Wide>(n, x)
                       : spectral::inverse_real_fourier<Narrow>(n, x);
    }
};

// X: Transforms or TransformsByLength.
template <class X>
constexpr Kernels kernel_table(const char *name) {
    return Kernels{
        name,
        X::template hartley<float>,
        X::template hartley<double>,
        X::template fourier<float>,
        X::template fourier<double>,
        X::template inverse_fourier<float>,
        X::template inverse_fourier<double>,
        X::template real_fourier<float>,
        X::template real_fourier<double>,
        X::template inverse_real_fourier<float>,
        X::template inverse_real_fourier<double>,
    };
}

} // namespace
} // namespace spectral
} // namespace respscope
