// The instruction sets the vector kernels are built for, the one processor check that says
// which of them run here, and the dispatch of a library's per-instruction-set kernel tables.
#pragma once

namespace respscope {
namespace simd {

// Ordered from narrowest to widest; every set gives the same bits.
enum class Isa : int { scalar = 0, sse2 = 1, avx2 = 2, avx512 = 3 };
constexpr int kIsaCount = 4;

// "scalar", "sse2", "avx2" or "avx512".
const char *isa_name(Isa isa);

// Whether this build has the set's kernel units and this processor and operating system run
// its instructions. The processor is asked once, on the first call of this or active_isa.
bool isa_runs(Isa isa);

// The widest set that runs. The environment variable RESPSCOPE_ISA, when it names a set
// ("scalar", "sse2", "avx2", "avx512"), lowers the choice to at most that set (for comparing
// the paths on one machine; results are the same bits on every path). Read once.
Isa active_isa();

// One table of kernel entry points per instruction set, indexed by Isa; nullptr where that
// set's unit is not built.
template <class Table>
using IsaTables = const Table *const[kIsaCount];

// The table of `isa` when it runs here, else nullptr.
template <class Table>
const Table *table_for(const IsaTables<Table> &tables, Isa isa) {
    return isa_runs(isa) ? tables[static_cast<int>(isa)] : nullptr;
}

// The widest set at or below `limit` whose table runs here (scalar, always built, otherwise),
// and its table.
template <class Table>
Isa widest_isa(const IsaTables<Table> &tables, Isa limit) {
    for (int i = static_cast<int>(limit); i > 0; --i)
        if (table_for(tables, static_cast<Isa>(i)))
            return static_cast<Isa>(i);
    return Isa::scalar;
}

template <class Table>
const Table &widest_table(const IsaTables<Table> &tables, Isa limit) {
    return *tables[static_cast<int>(widest_isa(tables, limit))];
}

} // namespace simd
} // namespace respscope

// Table entries for the sets whose units the build compiles (RESPSCOPE_SIMD_HAVE_<SET> come
// from the one gate in cmake/RespscopeSimd.cmake).
#if defined(RESPSCOPE_SIMD_HAVE_SSE2)
#define RESPSCOPE_SIMD_IF_SSE2(table) (&(table))
#else
#define RESPSCOPE_SIMD_IF_SSE2(table) nullptr
#endif
#if defined(RESPSCOPE_SIMD_HAVE_AVX2)
#define RESPSCOPE_SIMD_IF_AVX2(table) (&(table))
#else
#define RESPSCOPE_SIMD_IF_AVX2(table) nullptr
#endif
#if defined(RESPSCOPE_SIMD_HAVE_AVX512)
#define RESPSCOPE_SIMD_IF_AVX512(table) (&(table))
#else
#define RESPSCOPE_SIMD_IF_AVX512(table) nullptr
#endif
