// The transform kernels' dispatch: one table per instruction set, the widest that runs
// chosen once by the vector layer's processor check.
#include "kernels.h"

namespace respscope {
namespace spectral {

namespace {

simd::IsaTables<Kernels> kTables = {
    &kernels_scalar,
    RESPSCOPE_SIMD_IF_SSE2(kernels_sse2),
    RESPSCOPE_SIMD_IF_AVX2(kernels_avx2),
    RESPSCOPE_SIMD_IF_AVX512(kernels_avx512),
};

} // namespace

const Kernels *kernels_for(simd::Isa isa) {
    return simd::table_for(kTables, isa);
}

const Kernels &kernels() {
    static const Kernels &chosen = simd::widest_table(kTables, simd::active_isa());
    return chosen;
}

} // namespace spectral
} // namespace respscope
