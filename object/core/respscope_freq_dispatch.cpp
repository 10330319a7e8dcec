// The frequency kernels' dispatch: one table per instruction set, the path picked by the
// vector layer's processor check.
#include "respscope_views.h"

namespace {

respscope::simd::IsaTables<respscope_freq_kernels> kTables =
    RESPSCOPE_SIMD_TABLES(respscope_freq_kernels_);

// The requested path, or the widest below it that runs here.
const respscope_freq_kernels &kernels_for(respscope_isa isa) {
    return respscope::simd::widest_table(kTables, isa);
}

} // namespace

bool respscope_isa_available(respscope_isa isa) {
    return respscope::simd::table_for(kTables, isa) != nullptr;
}

respscope_isa respscope_isa_best() {
    static const respscope_isa best =
        respscope::simd::widest_isa(kTables, respscope::simd::active_isa());
    return best;
}

void respscope_coef_sums(const double *b, int64_t nb, const double *a, int64_t na,
                         const double *omega, int32_t n, respscope_sums *out, respscope_isa isa) {
    kernels_for(isa).coef_sums(b, nb, a, na, omega, n, out);
}

void respscope_angles(const double *im_sum, const double *re, int32_t n, double *angle,
                      respscope_isa isa) {
    kernels_for(isa).angles(im_sum, re, n, angle);
}

void respscope_magnitude_from_sums(const respscope_sums *s, double b_im0, int32_t n,
                                   double *magnitude, respscope_isa isa) {
    kernels_for(isa).magnitude(s, b_im0, n, magnitude);
}

void respscope_sections_views_kernel(const double *sos, int64_t sections, const double *omega,
                                     int32_t n, double *magnitude, double *phi, respscope_isa isa) {
    kernels_for(isa).sections_views(sos, sections, omega, n, magnitude, phi);
}
