// Order selection as the classic formulas give it (Butterworth: log ratio; Chebyshev: acosh
// ratio; elliptic: ratio of complete elliptic integrals), on the edges prewarped as the design
// prewarps them; band-stop passband edges moved first by a bounded minimisation (Boost's
// Brent), as scipy's order functions do, so that the order found is the least.
#include "requirements.h"

#include "families.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include <boost/math/special_functions/ellint_rf.hpp>
#include <boost/math/tools/minima.hpp>

#include "respscope/boost_policy.h"
#include "respscope/constants.h"

namespace respscope::design {
namespace {

constexpr double kLn10 = 2.302585092994046;
// Bits of the bounded minimisation of the band-stop order over one passband edge (scipy's
// default absolute tolerance is 1e-5 on the same scale).
constexpr int kMinimisationBits = 30;
// The moved band-stop passband edge stays this far below the stopband edge (relative).
constexpr double kEdgeMargin = 1e-12;

// 10^(dB/10) - 1.
double power_ratio_minus_one(double decibels) {
    return std::expm1(kLn10 * 0.1 * decibels);
}

// Digital edge F from an analog frequency prewarped as design_filter does.
double unwarp(double analog) {
    return 2.0 / kPi * std::atan(analog / 4.0);
}

// The analog prototype's selectivity: how far the nearest stopband edge lies beyond the
// prototype's passband edge at 1 rad/s, once the band transformation maps the edges.
double natural_ratio(Band band, const std::vector<double> &pass, const std::vector<double> &stop) {
    switch (band) {
    case Band::lowpass:
        return stop[0] / pass[0];
    case Band::highpass:
        return pass[0] / stop[0];
    case Band::bandpass:
    case Band::bandstop: {
        double nearest = 0.0;
        for (size_t i = 0; i < 2; ++i) {
            const double s = stop[i];
            const double width = pass[0] - pass[1];
            const double ratio = band == Band::bandpass ? (s * s - pass[0] * pass[1]) / (s * width)
                                                        : (s * width) / (s * s - pass[0] * pass[1]);
            const double value = std::fabs(ratio);
            nearest = i == 0 ? value : std::min(nearest, value);
        }
        return nearest;
    }
    }
    return 0.0;
}

// K(m) / K(1 - m) with the complement given separately: Carlson's R_F keeps both accurate.
double complete_ratio(double m, double complement) {
    return boost::math::ellint_rf(0.0, complement, 1.0, QuietPolicy()) /
           boost::math::ellint_rf(0.0, m, 1.0, QuietPolicy());
}

// The real-valued order at which the family meets both levels at selectivity ratio (0 for a
// family without a formula).
double continuous_order(const FamilyRecord &family, double ratio, double gpass_db,
                        double gstop_db) {
    if (!family.order_formula)
        return 0.0;
    return family.order_formula(ratio, power_ratio_minus_one(gpass_db),
                                power_ratio_minus_one(gstop_db));
}

struct Prewarped {
    Band band;
    std::vector<double> pass, stop;
};

// The requirements' edges prewarped; band-stop passband edges moved towards the stopband, one
// after the other, to where the real-valued order is least.
Prewarped prewarped(const FamilyRecord &family, const Requirements &r) {
    Prewarped w{band_of(r), {}, {}};
    for (double f : r.pass) {
        w.pass.push_back(prewarp(f));
    }
    for (double f : r.stop) {
        w.stop.push_back(prewarp(f));
    }
    if (w.band == Band::bandstop) {
        const auto order_with = [&](size_t index, double edge) {
            std::vector<double> pass = w.pass;
            pass[index] = edge;
            return continuous_order(family, natural_ratio(w.band, pass, w.stop), r.gpass_db,
                                    r.gstop_db);
        };
        w.pass[0] = boost::math::tools::brent_find_minima(
                        [&](double edge) { return order_with(0, edge); }, w.pass[0],
                        w.stop[0] * (1.0 - kEdgeMargin), kMinimisationBits)
                        .first;
        w.pass[1] = boost::math::tools::brent_find_minima(
                        [&](double edge) { return order_with(1, edge); },
                        w.stop[1] * (1.0 + kEdgeMargin), w.pass[1], kMinimisationBits)
                        .first;
    }
    return w;
}

// The two edges, of product pass1 * pass2, that a band-pass design widens by `scale` against
// the passband edges (edge2 - edge1 = scale * (pass2 - pass1)), or a band-stop design narrows
// (edge2 - edge1 = (pass2 - pass1) / scale): where a prototype frequency `scale` times its
// passband edge lands.
std::vector<double> band_edges(Band band, const std::vector<double> &pass, double scale) {
    const double width = pass[1] - pass[0];
    const double product = pass[0] * pass[1];
    double low = 0.0;
    if (band == Band::bandpass) {
        low = -scale * width / 2.0 + std::sqrt(scale * scale / 4.0 * width * width + product);
    } else {
        low = (width + std::sqrt(width * width + 4.0 * scale * scale * product)) / (2.0 * scale);
    }
    const double high = product / low;
    return {std::min(low, high), std::max(low, high)};
}

} // namespace

std::string requirements_problem(const Requirements &r) {
    const auto in_range = [](double f) { return f > 0.0 && f < 1.0; };
    for (const std::vector<double> *edges : {&r.pass, &r.stop}) {
        if (!std::all_of(edges->begin(), edges->end(), in_range)) {
            return "edges must lie between 0 and 1 (fractions of the Nyquist frequency)";
        }
    }
    if (r.pass.size() != r.stop.size() || r.pass.empty() || r.pass.size() > 2) {
        return "--pass and --stop take the same number of edges, one (low-pass, high-pass) or "
               "two (band-pass, band-stop)";
    }
    if (r.pass.size() == 1 && r.pass[0] == r.stop[0]) {
        return "the passband and stopband edges must differ";
    }
    if (r.pass.size() == 2) {
        if (!(r.pass[0] < r.pass[1]) || !(r.stop[0] < r.stop[1])) {
            return "--pass and --stop edges must be increasing";
        }
        const bool bandpass = r.stop[0] < r.pass[0] && r.pass[1] < r.stop[1];
        const bool bandstop = r.pass[0] < r.stop[0] && r.stop[1] < r.pass[1];
        if (!bandpass && !bandstop) {
            return "the stopband overlaps the passband: give stop1 < pass1 < pass2 < stop2 "
                   "(band-pass) or pass1 < stop1 < stop2 < pass2 (band-stop)";
        }
    }
    if (!(r.gstop_db > r.gpass_db)) {
        std::ostringstream s;
        s << "--gstop must be above --gpass (got " << r.gstop_db << " and " << r.gpass_db << ")";
        return s.str();
    }
    return "";
}

Band band_of(const Requirements &r) {
    if (r.pass.size() == 1) {
        return r.pass[0] < r.stop[0] ? Band::lowpass : Band::highpass;
    }
    return r.stop[0] < r.pass[0] ? Band::bandpass : Band::bandstop;
}

double butterworth_order(double ratio, double pass, double stop) {
    return std::log10(stop / pass) / (2.0 * std::log10(ratio));
}

double chebyshev_order(double ratio, double pass, double stop) {
    return std::acosh(std::sqrt(stop / pass)) / std::acosh(ratio);
}

double elliptic_order(double ratio, double pass, double stop) {
    // K(k^2) K'(k1^2) / (K'(k^2) K(k1^2)) with selectivity k = 1/ratio, k1^2 = pass/stop.
    const double m = 1.0 / (ratio * ratio);
    const double m_complement = (ratio - 1.0) * (ratio + 1.0) / (ratio * ratio);
    const double m1 = pass / stop;
    const double m1_complement = (stop - pass) / stop;
    return complete_ratio(m, m_complement) / complete_ratio(m1, m1_complement);
}

double butterworth_edge_scale(double pass, double /*stop*/, double n) {
    // Half-power frequency of the order-n design that loses exactly gpass at the passband
    // edge: W0 = (10^(gpass/10) - 1)^(-1/2n) times the passband edge in the prototype.
    return std::pow(pass, -1.0 / (2.0 * n));
}

double chebyshev2_edge_scale(double pass, double stop, double n) {
    // The stopband edges of the order-n design that loses exactly gpass at the passband
    // edge: the passband edge sits at 1/f of the prototype's stopband edge.
    return std::cosh(std::acosh(std::sqrt(stop / pass)) / n);
}

bool has_order_formula(Family family) {
    return family_record(family).order_formula != nullptr;
}

int minimum_order(Family family, const Requirements &r) {
    const FamilyRecord &record = family_record(family);
    const Prewarped w = prewarped(record, r);
    const double n =
        continuous_order(record, natural_ratio(w.band, w.pass, w.stop), r.gpass_db, r.gstop_db);
    // Requirements beyond the double range (a loss of 1e-300 dB, say) give an infinite or
    // undefined real order; the conversion to int would be undefined.
    if (!(n < static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return n <= 1.0 ? 1 : static_cast<int>(std::ceil(n));
}

Request request_for(Family family, const Requirements &r, int order) {
    const FamilyRecord &record = family_record(family);
    const Prewarped w = prewarped(record, r);
    Request request;
    request.family = family;
    request.band = w.band;
    request.order = order;
    // The analog edges the design takes, before they are unwarped: the passband edges, or
    // where the family's edge for this order lies against them.
    std::vector<double> edges = w.pass;
    if (record.edge_scale) {
        const double scale =
            record.edge_scale(power_ratio_minus_one(r.gpass_db), power_ratio_minus_one(r.gstop_db),
                              static_cast<double>(order));
        if (w.band == Band::lowpass) {
            edges = {w.pass[0] * scale};
        } else if (w.band == Band::highpass) {
            edges = {w.pass[0] / scale};
        } else {
            edges = band_edges(w.band, w.pass, scale);
        }
    }
    if (record.reads("ripple"))
        request.ripple_db = r.gpass_db;
    if (record.reads("attenuation"))
        request.attenuation_db = r.gstop_db;
    request.edge1 = unwarp(edges[0]);
    request.edge2 = edges.size() > 1 ? unwarp(edges[1]) : 0.0;
    return request;
}

} // namespace respscope::design
