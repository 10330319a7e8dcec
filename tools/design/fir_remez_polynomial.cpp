// The exchange's polynomial: barycentric interpolation, cosine coefficients, Clenshaw's sums.
#include "fir_remez_polynomial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "respscope/constants.h"

namespace respscope::design::remez {
namespace {

// Barycentric weights: products of this many factors between the checks of their range.
constexpr size_t kRescaleRun = 8;
// Problems of up to this many cosine terms keep the table of the coefficient sums (at most
// 2 MB).
constexpr size_t kMaxTableTerms = 512;

} // namespace

// Finds the deviation δ for which the weighted error is +δ, -δ, +δ, ... at the L + 1 trial points.
// A polynomial of L terms has a zero divided difference over L + 1 points, so Σ w_j·(D_j -
// (-1)^j·δ/W_j) = 0, and solving for δ gives the quotient below. The trial set must not be empty,
// since count - 1 would wrap.
Interpolant::Interpolant(const Grid &g, const std::vector<size_t> &extremals) {
    const size_t count = extremals.size();
    std::vector<double> x(count), weights(count);
    for (size_t j = 0; j < count; ++j)
        x[j] = g.x[extremals[j]];
    barycentric_weights(x, &weights);
    double numerator = 0, denominator = 0;
    for (size_t j = 0; j < count; ++j) {
        const size_t i = extremals[j];
        const double sign = j % 2 == 0 ? 1.0 : -1.0;
        numerator += weights[j] * g.reduced_desired[i];
        denominator += sign * weights[j] / g.reduced_weight[i];
    }
    // The weights are known only up to a common factor, which cancels in this quotient.
    deviation_ = numerator / denominator;
    const size_t terms = count - 1;
    x_.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(terms));
    y_.resize(terms);
    weights_.resize(terms);
    for (size_t j = 0; j < terms; ++j) {
        const size_t i = extremals[j];
        const double sign = j % 2 == 0 ? 1.0 : -1.0;
        // With this value the error W·(D - P) at node j is exactly sign·δ, the same signs
        // alternating_peaks assigns to the trial points.
        y_[j] = g.reduced_desired[i] - sign * deviation_ / g.reduced_weight[i];
        // Leaving out the last point divides its factor out of each weight.
        weights_[j] = weights[j] * (2.0 * (x[j] - x[terms]));
    }
}

// Each value is Σ w_j·y_j/(x - x_j) over Σ w_j/(x - x_j). The scratch buffers are mutable members,
// so even these const calls on one object must not overlap.
void Interpolant::evaluate(const std::vector<double> &x, std::vector<double> *values) const {
    // Blocks of kBlock points, which the compiler turns into vector operations; the padding
    // points lie outside [-1, 1], away from every node.
    const size_t points = x.size(), n = x_.size();
    // Rounds up to whole blocks: 13 points give 16 lanes, the last three being padding that is
    // never copied out.
    const size_t padded = (points + kBlock - 1) / kBlock * kBlock;
    at_.assign(padded, 2.0);
    std::copy(x.begin(), x.end(), at_.begin());
    numerators_.assign(padded, 0.0);
    denominators_.assign(padded, 0.0);
    for (size_t block = 0; block < padded; block += kBlock) {
        Block at, numerator = {}, denominator = {};
        // Copied rather than cast, because a vector's storage need not have the alignment of a
        // Block.
        std::memcpy(&at, at_.data() + block, sizeof at);
        for (size_t j = 0; j < n; ++j) {
            const Block c = weights_[j] / (at - x_[j]);
            numerator += c * y_[j];
            denominator += c;
        }
        std::memcpy(numerators_.data() + block, &numerator, sizeof numerator);
        std::memcpy(denominators_.data() + block, &denominator, sizeof denominator);
    }
    const double *numerator = numerators_.data(), *denominator = denominators_.data();
    values->resize(points);
    for (size_t i = 0; i < points; ++i) {
        // At a node the division by zero makes both sums non-finite and the quotient NaN, so the
        // node's own value is used instead.
        const double value = numerator[i] / denominator[i];
        (*values)[i] = std::isfinite(value) ? value : at_node(x[i]);
    }
}

void Interpolant::barycentric_weights(const std::vector<double> &x, std::vector<double> *weights) {
    const size_t n = x.size();
    std::vector<int> exponents(n, 0);
    std::vector<double> mantissas(n, 1.0);
    // kBlock values of j side by side (padding lanes at 2, outside [-1, 1]); the factors
    // of each product in k order, at most 4 each, in runs of kRescaleRun between the range
    // checks.
    for (size_t block = 0; block < n; block += kBlock) {
        const size_t lanes = std::min(kBlock, n - block);
        Block xj, product;
        int exponent[kBlock] = {};
        for (size_t l = 0; l < kBlock; ++l) {
            xj[l] = l < lanes ? x[block + l] : 2.0;
            product[l] = 1.0;
        }
        for (size_t start = 0; start < n; start += kRescaleRun) {
            const size_t end = std::min(n, start + kRescaleRun);
            for (size_t k = start; k < end; ++k) {
                // The factor 2 keeps long products near 1 for points spread over [-1, 1], an
                // interval of length 2.
                Block factor = 2.0 * (xj - x[k]);
                // The lane where j equals k would contribute a zero factor and wipe out its
                // product.
                if (k >= block && k < block + kBlock)
                    factor[k - block] = 1.0;
                product *= factor;
            }
            // Eight factors of at most 4 grow a product by no more than 4^8 = 65536, so one that
            // passed at 1e150 cannot overflow before the next check. The binary exponent taken out
            // here is added back below.
            for (size_t l = 0; l < kBlock; ++l)
                if (std::fabs(product[l]) > 1e150 || std::fabs(product[l]) < 1e-150) {
                    int e = 0;
                    product[l] = std::frexp(product[l], &e);
                    exponent[l] += e;
                }
        }
        for (size_t l = 0; l < lanes; ++l) {
            int e = 0;
            mantissas[block + l] = std::frexp(product[l], &e);
            exponents[block + l] = exponent[l] + e;
        }
    }
    // Scaling by the smallest exponent puts the largest weights between 1 and 2 in magnitude and
    // only shrinks the others: exponents -40 and -37 give factors 1 and 1/8. Nothing can overflow,
    // and a weight that underflows is negligible beside the largest.
    const int reference = n > 0 ? *std::min_element(exponents.begin(), exponents.end()) : 0;
    for (size_t j = 0; j < n; ++j)
        (*weights)[j] = std::ldexp(1.0 / mantissas[j], reference - exponents[j]);
}

double Interpolant::at_node(double x) const {
    size_t nearest = 0;
    for (size_t j = 1; j < x_.size(); ++j)
        if (std::fabs(x - x_[j]) < std::fabs(x - x_[nearest]))
            nearest = j;
    // There are no nodes when the trial set had a single point.
    return x_.empty() ? 0.0 : y_[nearest];
}

// Needs at least one term, or 2·terms - 1 wraps. The row width is rounded up so that whole blocks
// can be loaded from the table: 20 terms give a width of 24 and a period of 39.
CosineSeries::CosineSeries(size_t terms)
    : terms_(terms), width_((terms + kBlock - 1) / kBlock * kBlock), cosines_(2 * terms - 1),
      nodes_(terms) {
    const double period = static_cast<double>(cosines_.size());
    for (size_t j = 0; j < cosines_.size(); ++j)
        cosines_[j] = std::cos(kTwoPi * static_cast<double>(j) / period);
    // The first L angles are enough: the remaining L - 1 of the period mirror them with equal
    // cosines, which is why samples from k = 1 on count twice in the sums.
    for (size_t k = 0; k < terms; ++k)
        nodes_[k] = cosines_[k];
    // cos(2πkm/P) by k and m, kBlock values of m side by side, for the smaller problems.
    if (terms <= kMaxTableTerms) {
        table_.assign(terms * width_, 0.0);
        for (size_t k = 0; k < terms; ++k)
            for (size_t m = 0; m < terms; ++m)
                table_[k * width_ + m] = cosines_[(k * m) % cosines_.size()];
    }
}

// For L = 2 and P(x) = x the period is 3 and the samples are 1 and -0.5. The sums are 1 - 1 = 0
// and 1 + 0.5 = 1.5, giving α_0 = 0 and α_1 = 2·1.5/3 = 1.
std::vector<double> CosineSeries::coefficients(const Interpolant &p) const {
    p.evaluate(nodes_, &samples_);
    const size_t period = cosines_.size();
    std::vector<double> sums(width_);
    if (!table_.empty()) {
        for (size_t block = 0; block < width_; block += kBlock) {
            Block sum = {};
            sum += samples_[0];
            for (size_t k = 1; k < terms_; ++k) {
                Block c;
                std::memcpy(&c, table_.data() + k * width_ + block, sizeof c);
                sum += 2.0 * samples_[k] * c;
            }
            std::memcpy(sums.data() + block, &sum, sizeof sum);
        }
    } else {
        for (size_t m = 0; m < terms_; ++m) {
            double sum = samples_[0];
            size_t at = 0; // k·m modulo the period
            for (size_t k = 1; k < terms_; ++k) {
                at += m;
                // Both at and m are below the period, so one subtraction is enough. With 600 terms
                // the period is 1199, and m = 599 steps through 599, 1198, then 1797 - 1199 = 598.
                if (at >= period)
                    at -= period;
                sum += 2.0 * samples_[k] * cosines_[at];
            }
            sums[m] = sum;
        }
    }
    std::vector<double> alpha(terms_);
    for (size_t m = 0; m < terms_; ++m)
        alpha[m] = (m == 0 ? 1.0 : 2.0) * sums[m] / static_cast<double>(period);
    return alpha;
}

// Runs b_m = α_m + 2x·b_{m+1} - b_{m+2} downwards and ends with α_0 + x·b_1 - b_2. For α = {1, 2,
// 3} at x = 0.5, b_2 = 3 and b_1 = 2 + 3 = 5, so the value is 1 - 3 + 2.5 = 0.5. Expects at least
// one coefficient.
void chebyshev_values(const std::vector<double> &alpha, const std::vector<double> &x,
                      std::vector<double> *values) {
    const size_t points = x.size(), n = alpha.size();
    values->resize(points);
    for (size_t block = 0; block < points; block += kWideBlock) {
        // The last block may be partly filled: its spare lanes stay at zero, are computed along
        // and are left out of the copy back.
        const size_t count = std::min(kWideBlock, points - block);
        WideBlock at = {}, later = {}, next = {};
        std::memcpy(&at, x.data() + block, count * sizeof(double));
        const WideBlock twice = at + at;
        // Stops after m = 1, because α_0 enters with x instead of 2x in the closing step.
        for (size_t m = n; m-- > 1;) {
            const WideBlock current = (alpha[m] - later) + twice * next;
            later = next;
            next = current;
        }
        const WideBlock sum = (alpha[0] - later) + at * next;
        std::memcpy(values->data() + block, &sum, count * sizeof(double));
    }
}

} // namespace respscope::design::remez
