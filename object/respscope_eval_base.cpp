// The frequency views' coefficient sums, angles and magnitudes for the baseline instruction set (SSE2 on x86-64).
#define RESPSCOPE_EVAL_FN respscope_coef_sums_base
#define RESPSCOPE_ANGLES_FN respscope_angles_base
#define RESPSCOPE_MAGNITUDE_FN respscope_magnitude_base
#include "respscope_eval_kernels.h"
