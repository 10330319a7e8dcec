// One instruction set's vocabulary header, chosen by SET (1 sse2, 2 avx2, 3 avx512): compiled
// with and without the set's flags, it must build only with them.
#if SET == 1
#include "respscope/simd/sse2.h"
#elif SET == 2
#include "respscope/simd/avx2.h"
#elif SET == 3
#include "respscope/simd/avx512.h"
#endif

int main() {
    return 0;
}
