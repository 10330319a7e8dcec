// The coefficients of the built-in twentieth-order low-pass test filter of "buttertest_double"
// and "buttertest_float": b[k] = b[0] * C(20, k), half-power point near 0.0907 cycles per
// sample. The object installs them; vantro --measure reads the same filter.
#pragma once

namespace respscope::testfilter {

inline constexpr int kTaps = 21;

inline constexpr double kNumerator[kTaps] = {
    5.35523615918593e-13, 1.07104723183719e-11, 1.01749487024533e-10, 6.10496922147196e-10,
    2.59461191912558e-09, 8.30275814120187e-09, 2.07568953530047e-08, 4.15137907060093e-08,
    6.74599098972652e-08, 8.99465465296869e-08, 9.89412011826556e-08, 8.99465465296869e-08,
    6.74599098972652e-08, 4.15137907060093e-08, 2.07568953530047e-08, 8.30275814120187e-09,
    2.59461191912558e-09, 6.10496922147196e-10, 1.01749487024533e-10, 1.07104723183719e-11,
    5.35523615918593e-13};

inline constexpr double kDenominator[kTaps] = {1.0,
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

// A coefficient as the single-precision variant holds it: rounded to float, widened back.
constexpr double single(double v) {
    return static_cast<double>(static_cast<float>(v));
}

} // namespace respscope::testfilter
