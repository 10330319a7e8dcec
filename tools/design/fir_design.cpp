// Window-method FIR design and Kaiser's order estimate. The rectangle and the cosine windows
// come from the spectral library; the triangle and Kaiser's window are computed here.
#include "fir_design.h"

#include <algorithm>
#include <cmath>

#include <boost/math/special_functions/bessel.hpp>

#include "respscope/constants.h"
#include "respscope/window.h"

namespace respscope::design {
namespace {

using respscope::kPi;
constexpr double kHammingWeight = 0.54; // the classic weights 0.54 and 1 - 0.54

struct WindowName {
    FirWindow window;
    const char *name;
};
constexpr WindowName kWindowNames[] = {
    {FirWindow::boxcar, "boxcar"},     {FirWindow::triang, "triang"},
    {FirWindow::hann, "hann"},         {FirWindow::hamming, "hamming"},
    {FirWindow::blackman, "blackman"}, {FirWindow::kaiser, "kaiser"},
};

// The library's cosine windows are periodic: of n - 1 points they sample the shape at
// i/(n - 1), i = 0 ... n - 2, which are the first n - 1 points of the symmetric window of n
// points; its last point is the shape at 1, equal to the one at 0.
template <typename Periodic>
void symmetric_from_periodic(std::vector<double> &w, Periodic periodic) {
    const int64_t n = static_cast<int64_t>(w.size());
    periodic(w.data(), n - 1);
    w[static_cast<size_t>(n - 1)] = w[0];
}

// The triangle whose ends are one step inside its zeros: (2k - 1)/n for even n, 2k/(n + 1)
// for odd n, k = 1 ... up to the middle. The library's triangle has its zeros at both ends,
// so no length of it gives this shape for even n.
void triangle(std::vector<double> &w) {
    const int64_t n = static_cast<int64_t>(w.size());
    const double dn = static_cast<double>(n);
    for (int64_t k = 1; k <= (n + 1) / 2; ++k) {
        const double dk = static_cast<double>(k);
        const double value = n % 2 == 0 ? (2.0 * dk - 1.0) / dn : 2.0 * dk / (dn + 1.0);
        w[static_cast<size_t>(k - 1)] = w[static_cast<size_t>(n - k)] = value;
    }
}

// Kaiser's window I0(beta sqrt(1 - (2i/(n - 1) - 1)^2)) / I0(beta).
void kaiser(std::vector<double> &w, double beta) {
    const int64_t n = static_cast<int64_t>(w.size());
    const double half = 0.5 * static_cast<double>(n - 1);
    const double peak = boost::math::cyl_bessel_i(0, beta);
    for (int64_t i = 0; i < n; ++i) {
        const double x = (static_cast<double>(i) - half) / half;
        w[static_cast<size_t>(i)] =
            boost::math::cyl_bessel_i(0, beta * std::sqrt(std::max(0.0, 1.0 - x * x))) / peak;
    }
}

} // namespace

double sinc(double x) {
    if (x == 0.0)
        return 1.0;
    const double y = kPi * x;
    return std::sin(y) / y;
}

const char *fir_window_name(FirWindow window) {
    for (const WindowName &entry : kWindowNames)
        if (entry.window == window)
            return entry.name;
    return "";
}

bool fir_window_from_name(const std::string &name, FirWindow *window) {
    for (const WindowName &entry : kWindowNames)
        if (name == entry.name) {
            *window = entry.window;
            return true;
        }
    return false;
}

bool fir_window_vanishes_at_ends(FirWindow window) {
    return window == FirWindow::hann || window == FirWindow::blackman;
}

std::vector<double> symmetric_window(FirWindow window, int64_t n, double beta) {
    if (n < 1)
        return {};
    std::vector<double> w(static_cast<size_t>(n), 1.0);
    if (n == 1)
        return w;
    switch (window) {
    case FirWindow::boxcar:
        window_square(w.data(), n);
        break;
    case FirWindow::triang:
        triangle(w);
        break;
    case FirWindow::hann:
        symmetric_from_periodic(w, window_hanning);
        break;
    // window_hamming's weights are 25/46 and 21/46 to eleven digits, not 0.54 and 0.46: the
    // generalised form takes 0.54.
    case FirWindow::hamming:
        symmetric_from_periodic(w, [](double *values, int64_t count) {
            window_ghamming(values, count, kHammingWeight);
        });
        break;
    case FirWindow::blackman:
        symmetric_from_periodic(w, window_blackman);
        break;
    case FirWindow::kaiser:
        kaiser(w, beta);
        break;
    }
    // The formulas are symmetric, their rounding not quite: the first half is mirrored so that
    // the designs have exactly linear phase.
    for (size_t i = 0; i < w.size() / 2; ++i)
        w[w.size() - 1 - i] = w[i];
    return w;
}

const char *fir_band_name(const FirParams &params) {
    if (params.cutoffs.size() == 1)
        return params.pass_zero ? "lowpass" : "highpass";
    return params.pass_zero ? "bandstop" : "bandpass";
}

bool fir_passes_nyquist(const FirParams &params) {
    return (params.cutoffs.size() % 2 == 1) != params.pass_zero;
}

std::vector<double> fir_window_design(const FirParams &params) {
    // The passbands as (left, right) pairs: 0 before the first edge when the band from 0
    // passes, 1 after the last when the band up to Nyquist does.
    std::vector<double> edges;
    if (params.pass_zero)
        edges.push_back(0.0);
    edges.insert(edges.end(), params.cutoffs.begin(), params.cutoffs.end());
    if (fir_passes_nyquist(params))
        edges.push_back(1.0);

    const int64_t taps = std::max<int64_t>(params.taps, 0);
    const double centre = 0.5 * static_cast<double>(taps - 1);
    std::vector<double> h(static_cast<size_t>(taps), 0.0);
    const std::vector<double> w = symmetric_window(params.window, taps, params.beta);
    for (size_t i = 0; i < h.size(); ++i) {
        const double m = static_cast<double>(i) - centre;
        for (size_t b = 0; b + 1 < edges.size(); b += 2) {
            const double left = edges[b], right = edges[b + 1];
            h[i] += right * sinc(right * m);
            h[i] -= left * sinc(left * m);
        }
        h[i] *= w[i];
    }

    // Unit gain in the first passband: at 0, at Nyquist, or at the middle of a band-pass.
    if (edges.size() < 2)
        return h;
    const double left = edges[0], right = edges[1];
    const double scale_at = left == 0.0 ? 0.0 : right == 1.0 ? 1.0 : 0.5 * (left + right);
    double gain = 0.0;
    for (size_t i = 0; i < h.size(); ++i)
        gain += h[i] * std::cos(kPi * (static_cast<double>(i) - centre) * scale_at);
    for (double &value : h)
        value /= gain;
    return h;
}

double kaiser_beta(double attenuation_db) {
    const double a = attenuation_db;
    if (a > 50.0)
        return 0.1102 * (a - 8.7);
    if (a > 21.0)
        return 0.5842 * std::pow(a - 21.0, 0.4) + 0.07886 * (a - 21.0);
    return 0.0;
}

KaiserOrder kaiser_order(double attenuation_db, double width) {
    const double a = std::fabs(attenuation_db);
    // Kaiser's formula gives the order; the taps are one more.
    const double taps = (a - 7.95) / 2.285 / (kPi * width) + 1.0;
    return {std::ceil(taps), kaiser_beta(a)};
}

FirRequirementDesign fir_from_requirement(const FirRequirement &requirement) {
    const std::vector<double> &pass = requirement.pass, &stop = requirement.stop;
    FirRequirementDesign design;
    design.width = std::fabs(pass[0] - stop[0]);
    design.params.cutoffs.push_back(0.5 * (pass[0] + stop[0]));
    if (pass.size() == 2) {
        design.width = std::min(design.width, std::fabs(pass[1] - stop[1]));
        design.params.cutoffs.push_back(0.5 * (pass[1] + stop[1]));
    }
    design.params.pass_zero = pass[0] < stop[0];
    design.params.window = FirWindow::kaiser;
    const KaiserOrder order = kaiser_order(requirement.attenuation_db, design.width);
    design.estimated_taps = order.taps;
    design.params.beta = order.beta;
    design.raised = fir_passes_nyquist(design.params) && std::fmod(order.taps, 2.0) == 0.0;
    const double taps = order.taps + (design.raised ? 1.0 : 0.0);
    // Clipped only so that the count stays representable; beyond kMaxTaps it is refused.
    design.params.taps = static_cast<int64_t>(std::min(taps, static_cast<double>(kMaxTaps + 1)));
    return design;
}

} // namespace respscope::design
