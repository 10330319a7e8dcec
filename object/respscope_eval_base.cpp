// The frequency views' coefficient sums for the baseline instruction set (SSE2 on x86-64).
#define RESPSCOPE_EVAL_FN respscope_coef_sums_base
#include "respscope_eval_kernels.h"
