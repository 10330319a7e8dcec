// H(e^jω) of a written filter evaluated directly, for the design checks: the zeros-poles-gain
// product and the cascade of five-number sections.
#pragma once
#include <complex>
#include <vector>

namespace respscope::test {

// gain · Π(e^{jω} − z) / Π(e^{jω} − p).
inline std::complex<double> zpk_response(double gain,
                                         const std::vector<std::complex<double>> &zeros,
                                         const std::vector<std::complex<double>> &poles, double w) {
    const std::complex<double> e = std::polar(1.0, w);
    std::complex<double> h = gain;
    for (const std::complex<double> &z : zeros)
        h *= e - z;
    for (const std::complex<double> &p : poles)
        h /= e - p;
    return h;
}

// Π (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) over the sections b0 b1 b2 a1 a2.
inline std::complex<double> sections_response(const std::vector<double> &sos, double w) {
    const std::complex<double> zinv = std::polar(1.0, -w);
    std::complex<double> h = 1.0;
    for (size_t s = 0; s + 4 < sos.size(); s += 5)
        h *= (sos[s] + zinv * (sos[s + 1] + zinv * sos[s + 2])) /
             (1.0 + zinv * (sos[s + 3] + zinv * sos[s + 4]));
    return h;
}

} // namespace respscope::test
