// Least squares: with a = the cosine coefficients of the amplitude A(f) = Σ a_n cos(nπf), the
// weighted squared error ∫ W (A - D)² df is least where Q a = b, Q(k, n) = q(k - n) + q(k + n),
// q(n) = ∫ W cos(nπf) df and b(n) = ∫ W D cos(nπf) df, integrated exactly band by band.
#include "fir_firls.h"

#include <cmath>

#include <Eigen/Cholesky>
#include <Eigen/QR>

#include "fir_design.h"
#include "respscope/constants.h"

namespace respscope::design {
namespace {

// The Cholesky solve is kept while its reciprocal condition estimate stays above the machine
// epsilon, as the reference's positive definite solve does.
constexpr double kMinReciprocalCondition = kEpsilon;

} // namespace

std::vector<double> firls_design(const FirlsSpec &spec) {
    const int64_t taps = spec.taps;
    if (taps < 1 || taps % 2 == 0 || spec.bands.size() % 2 != 0 ||
        spec.desired.size() != spec.bands.size() || spec.weight.size() * 2 != spec.bands.size())
        return {};
    const size_t half = static_cast<size_t>((taps - 1) / 2);
    const size_t bands = spec.weight.size();

    // q(n) for n = 0 ... taps - 1: W·f·sinc(n f) between the edges of each band.
    std::vector<double> q(static_cast<size_t>(taps), 0.0);
    for (size_t n = 0; n < q.size(); ++n) {
        const double dn = static_cast<double>(n);
        for (size_t b = 0; b < bands; ++b) {
            const double f1 = spec.bands[2 * b], f2 = spec.bands[2 * b + 1];
            q[n] += (sinc(f2 * dn) * f2 - sinc(f1 * dn) * f1) * spec.weight[b];
        }
    }
    Eigen::MatrixXd system(half + 1, half + 1);
    for (size_t k = 0; k <= half; ++k)
        for (size_t n = 0; n <= half; ++n)
            system(static_cast<Eigen::Index>(k), static_cast<Eigen::Index>(n)) =
                q[k > n ? k - n : n - k] + q[k + n];

    // b(n): ∫ (m f + c) cos(nπf) df = f (m f + c) sinc(n f) + m cos(nπf) / (πn)², and
    // m f²/2 + c f at n = 0.
    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(static_cast<Eigen::Index>(half + 1));
    for (size_t b = 0; b < bands; ++b) {
        const double f1 = spec.bands[2 * b], f2 = spec.bands[2 * b + 1];
        const double d1 = spec.desired[2 * b], d2 = spec.desired[2 * b + 1];
        const double slope = (d2 - d1) / (f2 - f1);
        const double offset = d1 - f1 * slope;
        for (size_t n = 0; n <= half; ++n) {
            const double dn = static_cast<double>(n);
            const auto primitive = [&](double f) {
                double value = f * (slope * f + offset) * sinc(f * dn);
                if (n == 0)
                    value -= slope * f * f / 2.0;
                else
                    value += slope * std::cos(dn * kPi * f) / ((kPi * dn) * (kPi * dn));
                return value;
            };
            rhs(static_cast<Eigen::Index>(n)) += (primitive(f2) - primitive(f1)) * spec.weight[b];
        }
    }

    Eigen::VectorXd a;
    const Eigen::LLT<Eigen::MatrixXd> cholesky(system);
    if (cholesky.info() == Eigen::Success && cholesky.rcond() > kMinReciprocalCondition)
        a = cholesky.solve(rhs);
    else
        a = system.completeOrthogonalDecomposition().solve(rhs);

    std::vector<double> h(static_cast<size_t>(taps));
    h[half] = 2.0 * a(0);
    for (size_t n = 1; n <= half; ++n)
        h[half - n] = h[half + n] = a(static_cast<Eigen::Index>(n));
    return h;
}

} // namespace respscope::design
