// The transform kernels' dispatch: one table per instruction set, the widest that runs
// chosen once by the vector layer's processor check.
#include "kernels.h"

namespace respscope {
namespace spectral {

namespace {

simd::IsaTables<Kernels> kTables = RESPSCOPE_SIMD_TABLES(kernels_);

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
