// The Parks–McClellan exchange. The linear-phase amplitude is Q(f)·P(cos 2πf) with Q = 1,
// cos πf, sin 2πf or sin πf for the four symmetry cases; the exchange finds the cosine
// polynomial P of L terms whose weighted error W·Q·(D/Q - P) alternates L + 1 times with
// equal size on the grid, interpolating P in barycentric form through the trial extremals.
#include "fir_remez.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "respscope/constants.h"

namespace respscope::design {
namespace {

// Where the differentiator's weight turns from W/f to W (scipy's threshold on D).
constexpr double kDifferentiatorWeightFrom = 0.0001;
// The exchange stops early once its largest error is within this fraction of the deviation.
constexpr double kExchangeSettledRel = 1e-12;
// The cosine series evaluates the error when its rounding stays below this part of the
// deviation.
// The exchange needs the errors only to find their extrema: a part in 10^4 of the deviation
// leaves the extrema where they are but for near-ties, which cost nothing.
constexpr double kSeriesRoundingRel = 1e-4;
// Barycentric weights: products of this many factors between the checks of their range.
constexpr size_t kRescaleRun = 8;
// Check grid points per tap and unit of frequency (1 = Nyquist): the design grid has about 8.
constexpr double kDenseStepsPerTap = 32;
// The first run's grid is this many times coarser, if its density stays at least
// kCoarsestDensity.
constexpr int kCoarsening = 2;
constexpr int kCoarsestDensity = 4;
// The coarse run stops once its largest error is within this fraction of its deviation: the
// design grid's optimum lies about that far away anyway.
constexpr double kCoarseSettledRel = 1e-2;
// Problems of up to this many cosine terms keep the table of the coefficient sums (at most
// 2 MB).
constexpr size_t kMaxTableTerms = 512;
// Errors below this (times the largest desired gain) count as an exact fit.
constexpr double kExactFitAbs = 1e-13;

// Points evaluated side by side: the compiler's vector type, one IEEE operation per lane.
constexpr size_t kBlock = 8;
typedef double Block __attribute__((vector_size(kBlock * sizeof(double))));
// The recurrences (Clenshaw's, Horner's) chain their steps: more points side by side keep the
// processor's pipelines full.
constexpr size_t kWideBlock = 16;
typedef double WideBlock __attribute__((vector_size(kWideBlock * sizeof(double))));

bool antisymmetric(RemezType type) {
    return type != RemezType::bandpass;
}

// The number L of cosine terms of the reduced problem.
int64_t cosine_terms(int64_t taps, bool negative) {
    int64_t terms = taps / 2;
    if (taps % 2 == 1 && !negative)
        ++terms;
    return terms;
}

// f in cycles per sample, as the grid holds it.
double desired_at(const RemezSpec &spec, size_t band, double f) {
    const double d = spec.desired[band];
    return spec.type == RemezType::differentiator ? d * f : d;
}

double weight_at(const RemezSpec &spec, size_t band, double f) {
    const double w = spec.weight[band];
    if (spec.type == RemezType::differentiator && spec.desired[band] >= kDifferentiatorWeightFrom)
        return w / f;
    return w;
}

struct Grid {
    std::vector<double> f;               // cycles per sample, 0 ... 0.5
    std::vector<size_t> band_of;         // the band of each point
    std::vector<double> desired, weight; // the original problem's
    std::vector<double> reduced_desired; // D/Q
    std::vector<double> reduced_weight;  // W·Q
    std::vector<double> x;               // cos 2πf
    std::vector<size_t> band_end;        // one past each band's last point
};

// scipy's grid: from each band's lower edge in steps of delf, the last step replaced by the
// upper edge.
Grid make_grid(const RemezSpec &spec, int64_t terms) {
    Grid g;
    const bool negative = antisymmetric(spec.type);
    const bool odd = spec.taps % 2 == 1;
    const size_t bands = spec.desired.size();
    const double delf = 0.5 / static_cast<double>(spec.grid_density * terms);
    double point = 0.5 * spec.bands[0];
    if (negative && point < delf)
        point = delf;
    for (size_t b = 0; b < bands; ++b) {
        const double upper = 0.5 * spec.bands[2 * b + 1];
        if (b > 0)
            point = 0.5 * spec.bands[2 * b];
        do {
            g.f.push_back(point);
            g.band_of.push_back(b);
            point = point + delf;
        } while (point <= upper);
        g.f.back() = upper;
        g.band_end.push_back(g.f.size());
    }
    if (negative == odd && g.f.back() > 0.5 - delf) {
        g.f.pop_back();
        g.band_of.pop_back();
        for (size_t &end : g.band_end)
            end = std::min(end, g.f.size());
    }
    const size_t n = g.f.size();
    g.desired.resize(n);
    g.weight.resize(n);
    g.reduced_desired.resize(n);
    g.reduced_weight.resize(n);
    g.x.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double f = g.f[i];
        g.desired[i] = desired_at(spec, g.band_of[i], f);
        g.weight[i] = weight_at(spec, g.band_of[i], f);
        double change = 1.0;
        if (!negative && !odd)
            change = std::cos(kPi * f);
        else if (negative && !odd)
            change = std::sin(kPi * f);
        else if (negative && odd)
            change = std::sin(kTwoPi * f);
        g.reduced_desired[i] = g.desired[i] / change;
        g.reduced_weight[i] = g.weight[i] * change;
        g.x[i] = std::cos(kTwoPi * f);
    }
    return g;
}

// The polynomial through the trial extremals, in barycentric form over the first L of the L + 1
// points (the last one is implied by the deviation).
class Interpolant {
public:
    Interpolant(const Grid &g, const std::vector<size_t> &extremals) {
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
        deviation_ = numerator / denominator;
        const size_t terms = count - 1;
        x_.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(terms));
        y_.resize(terms);
        weights_.resize(terms);
        for (size_t j = 0; j < terms; ++j) {
            const size_t i = extremals[j];
            const double sign = j % 2 == 0 ? 1.0 : -1.0;
            y_[j] = g.reduced_desired[i] - sign * deviation_ / g.reduced_weight[i];
            // Leaving out the last point divides its factor out of each weight.
            weights_[j] = weights[j] * (2.0 * (x[j] - x[terms]));
        }
    }

    double deviation() const { return deviation_; }

    // P at each of x into values (resized): the sums run over the nodes in one order for every
    // point, a point at a time in the inner loop so that the points are computed side by side.
    void evaluate(const std::vector<double> &x, std::vector<double> *values) const {
        // Blocks of kBlock points, which the compiler turns into vector operations; the padding
        // points lie outside [-1, 1], away from every node.
        const size_t points = x.size(), n = x_.size();
        const size_t padded = (points + kBlock - 1) / kBlock * kBlock;
        at_.assign(padded, 2.0);
        std::copy(x.begin(), x.end(), at_.begin());
        numerators_.assign(padded, 0.0);
        denominators_.assign(padded, 0.0);
        for (size_t block = 0; block < padded; block += kBlock) {
            Block at, numerator = {}, denominator = {};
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
            const double value = numerator[i] / denominator[i];
            (*values)[i] = std::isfinite(value) ? value : at_node(x[i]);
        }
    }

private:
    // 1 / Π_{k≠j} 2(x_j - x_k), up to a common factor that cancels: products kept in range
    // by their binary exponents.
    static void barycentric_weights(const std::vector<double> &x, std::vector<double> *weights) {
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
                    Block factor = 2.0 * (xj - x[k]);
                    if (k >= block && k < block + kBlock)
                        factor[k - block] = 1.0;
                    product *= factor;
                }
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
        const int reference = n > 0 ? *std::min_element(exponents.begin(), exponents.end()) : 0;
        for (size_t j = 0; j < n; ++j)
            (*weights)[j] = std::ldexp(1.0 / mantissas[j], reference - exponents[j]);
    }

    // x is one of the nodes (or next to one, where the sums overflow).
    double at_node(double x) const {
        size_t nearest = 0;
        for (size_t j = 1; j < x_.size(); ++j)
            if (std::fabs(x - x_[j]) < std::fabs(x - x_[nearest]))
                nearest = j;
        return x_.empty() ? 0.0 : y_[nearest];
    }

    double deviation_ = 0;
    std::vector<double> x_, y_, weights_;
    mutable std::vector<double> at_, numerators_, denominators_; // evaluate's points and sums
};

// The next trial set: the local extrema of the error that reach the deviation, alternating in
// sign (of a run of one sign the largest), cut to as many as there are now by dropping the
// smallest.
// Empty when there are too few.
std::vector<size_t> exchange(const Grid &g, const std::vector<double> &error, double deviation,
                             const std::vector<size_t> &extremals) {
    const size_t wanted = extremals.size();
    // The trial points are candidates with the errors they have in exact arithmetic, ±δ in
    // turn: with them the candidates alternate at least as often as the trial did, whatever
    // the rounding of small errors.
    std::vector<double> trial_error(error.size(), 0.0);
    std::vector<bool> trial(error.size(), false);
    for (size_t j = 0; j < extremals.size(); ++j) {
        trial[extremals[j]] = true;
        trial_error[extremals[j]] = j % 2 == 0 ? deviation : -deviation;
    }
    struct Peak {
        size_t index;
        double error;
    };
    std::vector<Peak> peaks;
    const double floor = std::fabs(deviation);
    size_t start = 0;
    for (size_t end : g.band_end) {
        for (size_t i = start; i < end; ++i) {
            const double e = trial[i] ? trial_error[i] : error[i];
            const double s = e >= 0 ? 1.0 : -1.0;
            if (!trial[i]) {
                if (std::fabs(e) < floor)
                    continue;
                if (i > start && s * error[i - 1] > s * e)
                    continue;
                if (i + 1 < end && s * error[i + 1] > s * e)
                    continue;
            }
            if (!peaks.empty() && (peaks.back().error >= 0) == (e >= 0)) {
                if (std::fabs(e) > std::fabs(peaks.back().error))
                    peaks.back() = {i, e};
                continue;
            }
            peaks.push_back({i, e});
        }
        start = end;
    }
    while (peaks.size() > wanted) {
        if (peaks.size() == wanted + 1) {
            // One too many: the smaller end goes, which keeps the alternation.
            if (std::fabs(peaks.front().error) < std::fabs(peaks.back().error))
                peaks.erase(peaks.begin());
            else
                peaks.pop_back();
            continue;
        }
        size_t smallest = 0;
        for (size_t k = 1; k < peaks.size(); ++k)
            if (std::fabs(peaks[k].error) < std::fabs(peaks[smallest].error))
                smallest = k;
        if (smallest == 0 || smallest + 1 == peaks.size()) {
            peaks.erase(peaks.begin() + static_cast<std::ptrdiff_t>(smallest));
            continue;
        }
        // Its two neighbours now meet with one sign: the larger of them stays.
        const size_t left = smallest - 1, right = smallest + 1;
        const size_t drop =
            std::fabs(peaks[left].error) < std::fabs(peaks[right].error) ? left : right;
        peaks.erase(peaks.begin() + static_cast<std::ptrdiff_t>(std::max(drop, smallest)));
        peaks.erase(peaks.begin() + static_cast<std::ptrdiff_t>(std::min(drop, smallest)));
    }
    std::vector<size_t> next;
    if (peaks.size() < wanted)
        return next;
    for (const Peak &p : peaks)
        next.push_back(p.index);
    return next;
}

// P's cosine coefficients α (P(cos ω) = Σ α_m cos mω) from its values on L angles 2πk/(2L - 1),
// which fix a cosine polynomial of L terms.
class CosineSeries {
public:
    explicit CosineSeries(size_t terms)
        : terms_(terms), width_((terms + kBlock - 1) / kBlock * kBlock), cosines_(2 * terms - 1),
          nodes_(terms) {
        const double period = static_cast<double>(cosines_.size());
        for (size_t j = 0; j < cosines_.size(); ++j)
            cosines_[j] = std::cos(kTwoPi * static_cast<double>(j) / period);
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

    // α_m = (1 or 2)·(s_0 + Σ_{k≥1} 2 s_k cos(2πkm/P)) / P, the sums in k order either way.
    std::vector<double> coefficients(const Interpolant &p) const {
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

private:
    size_t terms_, width_;
    std::vector<double> cosines_, nodes_, table_;
    mutable std::vector<double> samples_;
};

// Σ α_m T_m(x) at each x (Clenshaw's recurrence), kWideBlock points side by side.

void chebyshev_values(const std::vector<double> &alpha, const std::vector<double> &x,
                      std::vector<double> *values) {
    const size_t points = x.size(), n = alpha.size();
    values->resize(points);
    for (size_t block = 0; block < points; block += kWideBlock) {
        const size_t count = std::min(kWideBlock, points - block);
        WideBlock at = {}, later = {}, next = {};
        std::memcpy(&at, x.data() + block, count * sizeof(double));
        const WideBlock twice = at + at;
        for (size_t m = n; m-- > 1;) {
            const WideBlock current = (alpha[m] - later) + twice * next;
            later = next;
            next = current;
        }
        const WideBlock sum = (alpha[0] - later) + at * next;
        std::memcpy(values->data() + block, &sum, count * sizeof(double));
    }
}

// W·Q·(D/Q - P) at the grid points from P's values there; returns the largest magnitude.
double grid_errors(const Grid &g, const std::vector<double> &values, std::vector<double> *error) {
    double largest = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        (*error)[i] = g.reduced_weight[i] * (g.reduced_desired[i] - values[i]);
        largest = std::max(largest, std::fabs((*error)[i]));
    }
    return largest;
}

// The trial points equally spaced along the grid, the last at its end.
std::vector<size_t> uniform_trial(size_t points, size_t wanted) {
    std::vector<size_t> extremals(wanted);
    const double step = static_cast<double>(points - 1) / static_cast<double>(wanted - 1);
    for (size_t j = 0; j + 1 < wanted; ++j)
        extremals[j] = static_cast<size_t>(static_cast<double>(j) * step);
    extremals[wanted - 1] = points - 1;
    return extremals;
}

// The points of g nearest to the trial points of `coarse`, increasing; empty when two fall on
// one point.
std::vector<size_t> nearest_points(const Grid &g, const Grid &coarse,
                                   const std::vector<size_t> &trial) {
    std::vector<size_t> nearest;
    for (size_t index : trial) {
        const double f = coarse.f[index];
        size_t at = static_cast<size_t>(std::lower_bound(g.f.begin(), g.f.end(), f) - g.f.begin());
        if (at == g.f.size() || (at > 0 && f - g.f[at - 1] < g.f[at] - f))
            at = at == 0 ? 0 : at - 1;
        if (!nearest.empty() && at <= nearest.back())
            return {};
        nearest.push_back(at);
    }
    return nearest;
}

// The exchange on g from *extremals (left at the last trial) until its largest error is within
// `settled` of the deviation or the trial stays: returns the last interpolant.
// Adds its iterations to *iterations; *finite false when the errors overflowed.
Interpolant run_exchange(const Grid &g, const CosineSeries &series, double exact_fit,
                         double settled, std::vector<size_t> *extremals, int *iterations,
                         bool *finite) {
    const size_t points = g.f.size();
    const double terms = static_cast<double>(extremals->size() - 1);
    std::vector<double> error(points), values;
    Interpolant p(g, *extremals);
    for (int iteration = 1; iteration <= kMaxRemezIterations; ++iteration) {
        ++*iterations;
        // Clenshaw's sums are off by about L·eps·Σ|α|: where that is not small against the
        // deviation (the first trials, far from the optimum), the barycentric form gives the
        // values.
        const std::vector<double> alpha = series.coefficients(p);
        double alpha_sum = 0;
        for (double a : alpha)
            alpha_sum += std::fabs(a);
        const double rounding = terms * kEpsilon * alpha_sum;
        if (rounding < kSeriesRoundingRel * std::fabs(p.deviation()))
            chebyshev_values(alpha, g.x, &values);
        else
            p.evaluate(g.x, &values);
        const double largest = grid_errors(g, values, &error);
        const double deviation = std::fabs(p.deviation());
        if (!std::isfinite(largest) || !std::isfinite(deviation)) {
            *finite = false;
            break;
        }
        if (largest - deviation <= settled * largest || largest <= exact_fit)
            break;
        const std::vector<size_t> next = exchange(g, error, p.deviation(), *extremals);
        if (next.empty() || next == *extremals)
            break;
        *extremals = next;
        p = Interpolant(g, *extremals);
    }
    return p;
}

// The taps from P's cosine coefficients α (P(cos ω) = Σ α_m cos mω).
std::vector<double> taps_from_cosines(const std::vector<double> &alpha, int64_t taps,
                                      bool negative) {
    const size_t n = alpha.size();
    const auto a = [&](size_t m) { return m < n ? alpha[m] : 0.0; };
    std::vector<double> h(static_cast<size_t>(taps), 0.0);
    const bool odd = taps % 2 == 1;
    if (!negative && odd) {
        const size_t c = n - 1;
        h[c] = a(0);
        for (size_t m = 1; m < n; ++m)
            h[c - m] = h[c + m] = 0.5 * a(m);
        return h;
    }
    // A = Σ_{k=1..n} b_k cos((k - ½)ω), sin(kω) or sin((k - ½)ω): the products of Q with the
    // cosines, regrouped.
    std::vector<double> b(n + 1, 0.0);
    for (size_t k = 1; k <= n; ++k) {
        if (!negative)
            b[k] = 0.5 * (a(k - 1) + a(k));
        else if (odd)
            b[k] = 0.5 * (a(k - 1) - a(k + 1));
        else
            b[k] = 0.5 * (a(k - 1) - a(k));
    }
    b[1] += 0.5 * a(0);
    if (odd) {
        const size_t c = n; // antisymmetric, odd: zero in the middle
        for (size_t k = 1; k <= n; ++k) {
            h[c - k] = 0.5 * b[k];
            h[c + k] = -h[c - k];
        }
        return h;
    }
    for (size_t k = 1; k <= n; ++k) {
        h[n - k] = 0.5 * b[k];
        h[n - 1 + k] = negative ? -h[n - k] : h[n - k];
    }
    return h;
}

// A at each ω of w (radians per sample) from the first half of the taps and the middle one:
// S = Σ_{i < N/2} h_i e^{-jωi} by Horner's rule, turned by e^{jωc} (c the centre), gives
// A = 2 Re(S e^{jωc}) + h_c for symmetric taps and 2 Im(S e^{jωc}) for antisymmetric ones. The
// points run side by side in the inner loop; the complex products are written out.
std::vector<double> amplitudes(const std::vector<double> &h, bool negative,
                               const std::vector<double> &w) {
    const size_t points = w.size(), half = h.size() / 2;
    const double middle = h.size() % 2 == 1 && !negative ? h[half] : 0.0;
    const double centre = 0.5 * static_cast<double>(h.size() > 0 ? h.size() - 1 : 0);
    std::vector<double> a(points);
    for (size_t block = 0; block < points; block += kWideBlock) {
        const size_t count = std::min(kWideBlock, points - block);
        WideBlock zr = {}, zi = {}, real = {}, imag = {};
        for (size_t i = 0; i < count; ++i) {
            zr[i] = std::cos(w[block + i]);
            zi[i] = -std::sin(w[block + i]);
        }
        for (size_t k = half; k-- > 0;) {
            const WideBlock r = (real * zr + h[k]) - imag * zi;
            imag = real * zi + imag * zr;
            real = r;
        }
        for (size_t i = 0; i < count; ++i) {
            const double turn = w[block + i] * centre;
            const double cr = std::cos(turn), ci = std::sin(turn);
            a[block + i] = negative ? 2.0 * (real[i] * ci + imag[i] * cr)
                                    : 2.0 * (real[i] * cr - imag[i] * ci) + middle;
        }
    }
    return a;
}

} // namespace

std::vector<double> linear_phase_amplitudes(const std::vector<double> &coefficients, bool negative,
                                            const std::vector<double> &f) {
    std::vector<double> w(f.size());
    for (size_t i = 0; i < f.size(); ++i)
        w[i] = kPi * f[i];
    return amplitudes(coefficients, negative, w);
}

std::vector<double> dense_band_grid(double f1, double f2, int64_t taps) {
    const double steps = std::ceil(kDenseStepsPerTap * static_cast<double>(taps) * (f2 - f1));
    const size_t count = static_cast<size_t>(std::max(1.0, steps)) + 1;
    std::vector<double> f(count);
    for (size_t i = 0; i < count; ++i)
        f[i] = f1 + (f2 - f1) * static_cast<double>(i) / static_cast<double>(count - 1);
    f.back() = f2;
    return f;
}

std::vector<double> remez_dense_deviations(const RemezSpec &spec,
                                           const std::vector<double> &coefficients) {
    const size_t bands = spec.desired.size();
    std::vector<double> deviations(bands, 0.0);
    for (size_t b = 0; b < bands && 2 * b + 1 < spec.bands.size(); ++b) {
        const std::vector<double> f =
            dense_band_grid(spec.bands[2 * b], spec.bands[2 * b + 1], spec.taps);
        const std::vector<double> a =
            linear_phase_amplitudes(coefficients, antisymmetric(spec.type), f);
        for (size_t i = 0; i < f.size(); ++i)
            deviations[b] = std::max(deviations[b], std::fabs(remez_desired(spec, b, f[i]) - a[i]));
    }
    return deviations;
}

double remez_desired(const RemezSpec &spec, size_t band, double f) {
    return desired_at(spec, band, 0.5 * f);
}

double remez_weight(const RemezSpec &spec, size_t band, double f) {
    return weight_at(spec, band, 0.5 * f);
}

RemezResult remez_design(const RemezSpec &spec) {
    RemezResult result;
    const bool negative = antisymmetric(spec.type);
    const size_t bands = spec.desired.size();
    if (spec.taps < 1 || spec.grid_density < 1 || bands == 0 || spec.bands.size() != 2 * bands ||
        spec.weight.size() != bands)
        return result;
    const int64_t terms = cosine_terms(spec.taps, negative);
    if (terms < 1)
        return result;
    const Grid g = make_grid(spec, terms);
    const size_t points = g.f.size();
    const size_t wanted = static_cast<size_t>(terms) + 1;
    result.grid_points = points;
    result.needed_points = wanted;
    if (points < wanted)
        return result;

    double largest_desired = 0;
    for (double d : g.desired)
        largest_desired = std::max(largest_desired, std::fabs(d));
    const double exact_fit = kExactFitAbs * std::max(1.0, largest_desired);
    const CosineSeries series(static_cast<size_t>(terms));

    // A first run on a coarser grid puts the trial near the optimum, so that few iterations
    // remain on the design grid; the optimum is the design grid's whatever the start.
    std::vector<size_t> extremals;
    RemezSpec coarse_spec = spec;
    coarse_spec.grid_density = spec.grid_density / kCoarsening;
    if (coarse_spec.grid_density >= kCoarsestDensity) {
        const Grid coarse = make_grid(coarse_spec, terms);
        if (coarse.f.size() >= wanted) {
            std::vector<size_t> trial = uniform_trial(coarse.f.size(), wanted);
            bool finite = true;
            run_exchange(coarse, series, exact_fit, kCoarseSettledRel, &trial, &result.iterations,
                         &finite);
            if (finite)
                extremals = nearest_points(g, coarse, trial);
        }
    }
    if (extremals.empty())
        extremals = uniform_trial(points, wanted);
    bool overflow_free = true;
    const Interpolant p = run_exchange(g, series, exact_fit, kExchangeSettledRel, &extremals,
                                       &result.iterations, &overflow_free);
    if (!overflow_free)
        return result;
    result.deviation = std::fabs(p.deviation());

    const std::vector<double> alpha = series.coefficients(p);
    result.coefficients = taps_from_cosines(alpha, spec.taps, negative);

    // The coefficients' own weighted error on the grid decides convergence.
    result.band_deviations.assign(bands, 0.0);
    std::vector<double> w(points);
    for (size_t i = 0; i < points; ++i)
        w[i] = kTwoPi * g.f[i];
    const std::vector<double> a = amplitudes(result.coefficients, negative, w);
    for (size_t i = 0; i < points; ++i) {
        const double miss = std::fabs(g.desired[i] - a[i]);
        result.grid_error = std::max(result.grid_error, g.weight[i] * miss);
        double &band = result.band_deviations[g.band_of[i]];
        band = std::max(band, miss);
    }
    const bool finite = std::isfinite(result.grid_error) &&
                        std::all_of(result.coefficients.begin(), result.coefficients.end(),
                                    [](double v) { return std::isfinite(v); });
    result.converged = finite && (std::fabs(result.grid_error - result.deviation) <=
                                      kRemezConvergedRel * result.deviation ||
                                  result.grid_error <= exact_fit);
    return result;
}

} // namespace respscope::design
