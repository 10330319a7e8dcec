// The kernel table of one lane set: every transform in both precisions, instantiated by that
// set's unit (kernels_<set>.cpp).
#pragma once
#include "fft_mixing.h"
#include "kernels.h"

namespace respscope {
namespace spectral {
namespace {

template <class L>
constexpr Kernels kernel_table() {
    return Kernels{
        L::kName,
        hartley<L, float>,
        hartley<L, double>,
        fourier<L, float>,
        fourier<L, double>,
        inverse_fourier<L, float>,
        inverse_fourier<L, double>,
        real_fourier<L, float>,
        real_fourier<L, double>,
        inverse_real_fourier<L, float>,
        inverse_real_fourier<L, double>,
    };
}

} // namespace
} // namespace spectral
} // namespace respscope
