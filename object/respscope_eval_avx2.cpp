// The frequency views' coefficient sums, angles and magnitudes compiled for AVX2 (without FMA); chosen at run time
// when the processor has AVX2. Gives the same bits as the baseline unit.
#if defined(__AVX2__)
#define RESPSCOPE_EVAL_FN respscope_coef_sums_avx2
#define RESPSCOPE_ANGLES_FN respscope_angles_avx2
#define RESPSCOPE_MAGNITUDE_FN respscope_magnitude_avx2
#include "respscope_eval_kernels.h"
#endif
