// The one processor check of the vector kernels: which instruction sets run here, and the
// widest one, optionally lowered by RESPSCOPE_ISA. Compiled for the baseline set only.
#include "respscope/simd/isa.h"

#include <stdlib.h>
#include <string.h>

namespace respscope {
namespace simd {

namespace {

#define RESPSCOPE_SIMD_NAME_(set, ...) #set,
constexpr const char *kNames[kIsaCount] = {RESPSCOPE_SIMD_SETS(RESPSCOPE_SIMD_NAME_, _)};

struct Processor {
    bool runs[kIsaCount];
    Isa widest;
};

// Whether the processor and the operating system run each set this build compiles.
#define RESPSCOPE_SIMD_RUNS_(set, ...) RESPSCOPE_SIMD_RUNS_##set(),

Processor check_processor() {
    Processor p = {{}, Isa::scalar};
#if defined(__x86_64__) || defined(__i386__)
    // Initialises the feature bits (needed before any other constructor has run); the
    // checks include the operating system's support of the wider registers.
    __builtin_cpu_init();
#endif
    const bool runs[kIsaCount] = {RESPSCOPE_SIMD_SETS(RESPSCOPE_SIMD_RUNS_, _)};
    for (int i = 0; i < kIsaCount; ++i)
        p.runs[i] = runs[i];
    for (int i = 0; i < kIsaCount; ++i)
        if (p.runs[i])
            p.widest = static_cast<Isa>(i);
    if (const char *wanted = getenv("RESPSCOPE_ISA")) {
        for (int i = 0; i < kIsaCount; ++i)
            if (strcmp(wanted, kNames[i]) == 0 && i < static_cast<int>(p.widest))
                p.widest = static_cast<Isa>(i);
    }
    return p;
}

const Processor &processor() {
    static const Processor p = check_processor();
    return p;
}

} // namespace

const char *isa_name(Isa isa) {
    return kNames[static_cast<int>(isa)];
}

bool isa_runs(Isa isa) {
    return processor().runs[static_cast<int>(isa)];
}

Isa active_isa() {
    return processor().widest;
}

} // namespace simd
} // namespace respscope
