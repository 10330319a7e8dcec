// The instruction sets the vector kernels are built for, the one processor check that says
// which of them run here, and the dispatch of a library's per-instruction-set kernel tables.
// The sets come from the one list of cmake/RespscopeSimd.cmake (respscope/simd/sets.h).
#pragma once

#include "respscope/simd/sets.h"

namespace respscope {
namespace simd {

#define RESPSCOPE_SIMD_ENUMERATOR_(set, ...) set,
#define RESPSCOPE_SIMD_VALUE_(set, ...) Isa::set,

// Ordered from narrowest to widest, as the list; every set gives the same bits.
enum class Isa : int { RESPSCOPE_SIMD_SETS(RESPSCOPE_SIMD_ENUMERATOR_, _) };
constexpr int kIsaCount = RESPSCOPE_SIMD_SET_COUNT;
// Every set, narrowest first (built here or not).
constexpr Isa kIsas[kIsaCount] = {RESPSCOPE_SIMD_SETS(RESPSCOPE_SIMD_VALUE_, _)};

// The set's name as the list spells it: "scalar", "sse2", "avx2", "avx512".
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

// A library's tables, one per set, are named <prefix><set> (kernels_scalar, kernels_sse2, ...)
// and defined by its units <stem>_<set>.cpp for the sets the build compiles:
//   RESPSCOPE_SIMD_DECLARE_TABLES(Type, prefix) declares all of them (extern const Type);
//   RESPSCOPE_SIMD_TABLES(prefix) is the IsaTables initialiser, nullptr where not built.
#define RESPSCOPE_SIMD_DECLARE_(set, type, prefix) extern const type prefix##set;
#define RESPSCOPE_SIMD_DECLARE_TABLES(type, prefix)                                                \
    RESPSCOPE_SIMD_SETS(RESPSCOPE_SIMD_DECLARE_, type, prefix)
#define RESPSCOPE_SIMD_ENTRY_(set, prefix) RESPSCOPE_SIMD_ENTRY_##set(prefix##set),
#define RESPSCOPE_SIMD_TABLES(prefix)                                                              \
    { RESPSCOPE_SIMD_SETS(RESPSCOPE_SIMD_ENTRY_, prefix) }
