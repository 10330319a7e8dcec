// The one processor check of the vector kernels: which instruction sets run here, and the
// widest one, optionally lowered by RESPSCOPE_ISA. Compiled for the baseline set only.
#include "respscope/simd/isa.h"

#include <stdlib.h>
#include <string.h>

namespace respscope {
namespace simd {

namespace {

constexpr const char *kNames[kIsaCount] = {"scalar", "sse2", "avx2", "avx512"};

struct Processor {
    bool runs[kIsaCount];
    Isa widest;
};

Processor check_processor() {
    Processor p = {{true, false, false, false}, Isa::scalar};
#if defined(__x86_64__) || defined(__i386__)
    // Initialises the feature bits (needed before any other constructor has run); the
    // checks include the operating system's support of the wider registers.
    __builtin_cpu_init();
#if defined(RESPSCOPE_SIMD_HAVE_SSE2)
    p.runs[1] = __builtin_cpu_supports("sse2") != 0;
#endif
#if defined(RESPSCOPE_SIMD_HAVE_AVX2)
    p.runs[2] = __builtin_cpu_supports("avx2") != 0;
#endif
#if defined(RESPSCOPE_SIMD_HAVE_AVX512)
    p.runs[3] = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                __builtin_cpu_supports("avx512vl");
#endif
#endif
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
