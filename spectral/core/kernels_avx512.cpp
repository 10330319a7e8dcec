// The transform kernels on AVX-512 lanes (F, DQ, VL; without FMA), reached only after the
// processor check. Short transforms run on four lanes (the AVX2 vocabulary, compiled here):
// with eight, too few butterflies of their early stages fill a vector.
#include "respscope/simd/avx512.h"
#include "respscope/simd/avx2.h"
#include "kernel_table.h"

namespace {

constexpr int32_t kEightLanesFrom = 2048;

} // namespace

const respscope::spectral::Kernels respscope::spectral::kernels_avx512 =
    respscope::spectral::kernel_table<respscope::spectral::TransformsByLength<
        respscope::simd::Avx512, respscope::simd::Avx2, kEightLanesFrom>>(
        respscope::simd::Avx512::kName);
