// The built-in twentieth-order low-pass test filter of "buttertest_double" and
// "buttertest_float": b[k] = b[0] * C(20, k), half-power point near 0.0907 cycles per sample.
#include "respscope.h"

namespace {

constexpr int kTaps = 21;

constexpr double kNumerator[kTaps] = {
    5.35523615918593e-13, 1.07104723183719e-11, 1.01749487024533e-10, 6.10496922147196e-10,
    2.59461191912558e-09, 8.30275814120187e-09, 2.07568953530047e-08, 4.15137907060093e-08,
    6.74599098972652e-08, 8.99465465296869e-08, 9.89412011826556e-08, 8.99465465296869e-08,
    6.74599098972652e-08, 4.15137907060093e-08, 2.07568953530047e-08, 8.30275814120187e-09,
    2.59461191912558e-09, 6.10496922147196e-10, 1.01749487024533e-10, 1.07104723183719e-11,
    5.35523615918593e-13};

constexpr double kDenominator[kTaps] = {1.0,
                                        -12.737816746688,
                                        77.9987010906256,
                                        -305.014081939775,
                                        853.62662483528,
                                        -1816.20422838725,
                                        3046.38252261329,
                                        -4122.88898904325,
                                        4570.3378214921,
                                        -4188.95148596244,
                                        3190.63742982934,
                                        -2022.44307314507,
                                        1064.64532187808,
                                        -462.774820815456,
                                        164.434645660163,
                                        -47.0149247737302,
                                        10.5608303743833,
                                        -1.79580515732021,
                                        0.21742519794556,
                                        -0.0167093518893876,
                                        0.000612913196794595};

} // namespace

void respscope_install_testfilter(t_respscope *x, bool single_precision) {
    respscope_size_coefs(x, kTaps, kTaps);
    for (int k = 0; k < kTaps; ++k) {
        // The single-precision variant holds each value rounded to float, widened back.
        x->num[k] = single_precision ? static_cast<double>(static_cast<float>(kNumerator[k]))
                                     : kNumerator[k];
        x->den[k] = single_precision ? static_cast<double>(static_cast<float>(kDenominator[k]))
                                     : kDenominator[k];
    }
    x->zpk_form = 0;
    respscope_sections_off(x);
}
