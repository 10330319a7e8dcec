// The frequency views' coefficient sums and angles for the baseline instruction set (SSE2 on x86-64).
#define RESPSCOPE_EVAL_FN respscope_coef_sums_base
#define RESPSCOPE_ANGLES_FN respscope_angles_base
#include "respscope_eval_kernels.h"
