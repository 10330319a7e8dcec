// "buttertest_double" and "buttertest_float": the built-in test filter, installed as the
// instance's coefficients.
#include "respscope.h"
#include "respscope_testfilter_coefficients.h"

namespace tf = respscope::testfilter;

void respscope_install_testfilter(t_respscope *x, bool single_precision) {
    respscope_size_coefs(x, tf::kTaps, tf::kTaps);
    for (int k = 0; k < tf::kTaps; ++k) {
        x->num[k] = single_precision ? tf::single(tf::kNumerator[k]) : tf::kNumerator[k];
        x->den[k] = single_precision ? tf::single(tf::kDenominator[k]) : tf::kDenominator[k];
    }
    x->zpk_form = 0;
    respscope_sections_off(x);
}
