// Checks of respscope-design, independent of the chain: the JSON it writes is evaluated here
// (H(e^jw) from the coefficients, from zeros-poles-gain and from the sections) and, through
// vantro, by the respscope object itself; the filters must keep their families' promises.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "design_chain.h"
#include "design_cli.h"
#include "order_reference.h"
#include "requirements.h"
#include "support/command.h"
#include "support/reference_response.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using cplx = std::complex<double>;
namespace fs = std::filesystem;
namespace reference = respscope::test::reference;

constexpr double kPi = 3.141592653589793;

// Tolerances. Designs are exact up to rounding; the bounds leave room for rounding, not for
// a wrong edge or gain (a wrong prewarp or a dropped ripple factor moves values by tenths of
// a dB).
constexpr double kEps = 2.220446049250313e-16;
constexpr double kDbPerRelative = 8.685889638065035; // 20/ln(10): dB per relative change
// Promises, checked on the zeros-poles-gain form: edge values, passband centre, in-band bounds.
constexpr double kPromiseTolDb = 1e-8;
// The gain is the state space's feed-through after the bilinear step, H(z = ∞), formed as
// the analog feed-through H(s = ∞) = H(z = -1) plus a correction; when it is small against
// |H(-1)| it loses relative accuracy as eps·|H(-1)|/|gain|. This many such units are allowed.
constexpr double kGainCancellation = 64;
// Coefficient against zeros-poles-gain form: 1e-9 of the peak gain, plus what rounding each
// coefficient by one unit in the last place can do (eps·(Σ|b| + |H|·Σ|a|)/|A(e^jω)|), of
// which this many units are allowed. High orders with narrow or low bands are ill-conditioned
// in coefficient form: there even correctly rounded coefficients miss 1e-9.
constexpr double kFormsRelTol = 1e-9;
constexpr double kCoefficientRounding = 8;
constexpr double kSectionsRelTol = 1e-9; // H_sos vs H_zpk (complex), relative to the peak
constexpr double kObjectRelTol = 1e-9;   // the object's magnitude list vs H_zpk, rel. to peak
constexpr int kGrid = 2048;              // frequency points for the in-band bounds

using respscope::test::CommandResult;
const auto quote = respscope::test::shell_quote;
const auto run = respscope::test::run_command;

CommandResult design(const std::string &args) {
    return run(quote(DESIGN_TOOL) + " " + args);
}

// ---------------------------------------------------------------------------------------
// Responses evaluated from the JSON, three ways.

std::vector<double> numbers(const json &doc, const char *key) {
    return doc.at(key).get<std::vector<double>>();
}

std::vector<cplx> complex_list(const json &doc, const char *key) {
    const std::vector<double> flat = numbers(doc, key);
    std::vector<cplx> out;
    for (size_t i = 0; i + 1 < flat.size(); i += 2)
        out.emplace_back(flat[i], flat[i + 1]);
    return out;
}

// Σ c_k e^{-jωk}.
cplx polynomial_at(const std::vector<double> &c, double w) {
    return reference::polynomial_at(c, std::polar(1.0, -w));
}

// The three forms of one description, each evaluated on its own.
struct Evaluated {
    reference::Filter coefs, roots, cascade;

    cplx coefficients(double w) const { return reference::frequency_response(coefs, w); }
    // k·Π(e^{jω} − z) / Π(e^{jω} − p): equal to the coefficient form when there are as many
    // zeros as poles.
    cplx zpk(double w) const { return reference::frequency_response(roots, w); }
    // First-order effect on H of rounding every coefficient by one unit in the last place.
    double coefficient_rounding(double w) const {
        double sum_b = 0, sum_a = 0;
        for (double x : coefs.b)
            sum_b += std::fabs(x);
        for (double x : coefs.a)
            sum_a += std::fabs(x);
        return kEps * (sum_b + std::abs(coefficients(w)) * sum_a) /
               std::abs(polynomial_at(coefs.a, w));
    }
    // What forming the coefficients from the n roots in floating point can cost at ω (the
    // a-priori bound of the product expansion: each coefficient off by up to n·eps times the
    // matching coefficient of Π(x + |r|), so Σ over them n·eps·Π(1 + |r|)), seen through H.
    double expansion_error(double w) const {
        double zeros_scale = std::fabs(roots.gain), poles_scale = 1.0;
        for (const cplx &z : roots.zeros)
            zeros_scale *= 1.0 + std::abs(z);
        for (const cplx &p : roots.poles)
            poles_scale *= 1.0 + std::abs(p);
        const double n = static_cast<double>(std::max(roots.zeros.size(), roots.poles.size()));
        return n * kEps * (zeros_scale + std::abs(zpk(w)) * poles_scale) /
               std::abs(polynomial_at(coefs.a, w));
    }
    // Relative error of the numerator's scale. Butterworth and type I numerators are scaled
    // so that the real parts of numerator and denominator agree at a reference frequency,
    // as accurate as those sums are; the type II numerator carries the feed-through, which
    // is cancellation-limited as the zpk gain is (see kGainCancellation).
    double numerator_scale_error(bool type2, double w_ref) const {
        if (type2)
            return kEps * std::abs(zpk(kPi)) / std::fabs(roots.gain);
        double sum_b = 0, sum_a = 0;
        for (double x : coefs.b)
            sum_b += std::fabs(x);
        for (double x : coefs.a)
            sum_a += std::fabs(x);
        return kEps * (sum_b / std::fabs(polynomial_at(coefs.b, w_ref).real()) +
                       sum_a / std::fabs(polynomial_at(coefs.a, w_ref).real()));
    }
    cplx sections(double w) const { return reference::frequency_response(cascade, w); }
};

Evaluated evaluate(const json &doc) {
    Evaluated e;
    e.coefs =
        reference::Filter::coefficients(numbers(doc, "numerator"), numbers(doc, "denominator"));
    e.roots = reference::Filter::zpk(complex_list(doc, "zeroes"), complex_list(doc, "poles"),
                                     doc.at("gain").get<double>());
    e.cascade = reference::Filter::cascade(doc.contains("sos") ? numbers(doc, "sos")
                                                               : std::vector<double>{});
    return e;
}

double db(double magnitude) {
    return 20.0 * std::log10(magnitude);
}

// ---------------------------------------------------------------------------------------
// The sweep: every family, band type and order 1 … 12 at a few edges.

enum class Family { butterworth, chebyshev1, chebyshev2, bessel, elliptic };
enum class Band { lowpass, highpass, bandpass, bandstop };

const char *family_name(Family f) {
    switch (f) {
    case Family::butterworth:
        return "butterworth";
    case Family::chebyshev1:
        return "chebyshev-1";
    case Family::chebyshev2:
        return "chebyshev-2";
    case Family::bessel:
        return "bessel";
    case Family::elliptic:
        return "elliptic";
    }
    return "";
}
const char *band_name(Band b) {
    return b == Band::lowpass    ? "lowpass"
           : b == Band::highpass ? "highpass"
           : b == Band::bandpass ? "bandpass"
                                 : "bandstop";
}
bool two_edges(Band b) {
    return b == Band::bandpass || b == Band::bandstop;
}

struct EdgeSet {
    double f1, f2; // f2 only for band-pass and band-stop
    double ripple_db, attenuation_db;
};

// Narrow, wide, low and high bands; ripple and attenuation vary with them.
const EdgeSet kSingleEdges[] = {{0.1, 0, 0.5, 20}, {0.45, 0, 1.0, 40}, {0.8, 0, 3.0, 60}};
const EdgeSet kBandEdges[] = {{0.1, 0.3, 0.5, 20}, {0.35, 0.65, 1.0, 40}, {0.2, 0.8, 3.0, 60}};
constexpr int kMaxOrder = 12;

struct Design {
    Family family;
    Band band;
    int order;
    EdgeSet edges;

    // Passband ripple (edges at -rp), stopband attenuation, half-power edges (Bessel as
    // --norm mag), finite analog zeros (numerator from the transmission zeros).
    bool ripple() const { return family == Family::chebyshev1 || family == Family::elliptic; }
    bool attenuation() const { return family == Family::chebyshev2 || family == Family::elliptic; }
    bool half_power_edges() const {
        return family == Family::butterworth || family == Family::bessel;
    }
    bool transmission_zeros() const { return attenuation(); }

    std::string args() const {
        std::ostringstream s;
        s << "--family " << family_name(family) << " --band " << band_name(band) << " --order "
          << order << " --freq " << edges.f1;
        if (two_edges(band))
            s << " " << edges.f2;
        if (ripple())
            s << " --ripple " << edges.ripple_db;
        if (attenuation())
            s << " --attenuation " << edges.attenuation_db;
        if (family == Family::bessel)
            s << " --norm mag";
        return s.str();
    }
    std::string name() const {
        std::ostringstream s;
        s << family_name(family) << " " << band_name(band) << " N=" << order << " F=" << edges.f1;
        if (two_edges(band))
            s << "," << edges.f2;
        if (ripple())
            s << " rp=" << edges.ripple_db;
        if (attenuation())
            s << " rs=" << edges.attenuation_db;
        return s.str();
    }
};

// Worst deviation of each check over all designs, printed when the tests end.
struct Worst {
    double value = 0;
    std::string design;
};
std::map<std::string, Worst> &worst_table() {
    static std::map<std::string, Worst> table;
    return table;
}
// With DESIGN_TRACE set in the environment every measurement is printed as well, one
// tab-separated line (TRACE, check, value, design) each.
void note(const std::string &check, double value, const Design &d) {
    if (std::getenv("DESIGN_TRACE"))
        std::printf("TRACE\t%s\t%.3e\t%s\n", check.c_str(), value, d.name().c_str());
    Worst &w = worst_table()[check];
    if (!(value <= w.value))
        w = Worst{value, d.name()};
}

class WorstReport : public ::testing::Environment {
public:
    void TearDown() override {
        if (worst_table().empty())
            return;
        std::printf("\nWorst deviations measured:\n");
        for (const auto &entry : worst_table())
            std::printf("  %-40s %.3e  at %s\n", entry.first.c_str(), entry.second.value,
                        entry.second.design.c_str());
    }
};
const auto *const kWorstReport = ::testing::AddGlobalTestEnvironment(new WorstReport);

// Frequencies ω/π of one design: passband, stopband, the edges and the passband centre.
struct Regions {
    std::vector<double> pass, stop, edges;
    double centre;
};

// Grid f = i/grid for i = 0 … grid, or up to grid − 1 (the object's grid stops below Nyquist).
Regions regions(const Design &d, int grid = kGrid, bool with_nyquist = true) {
    Regions r;
    const double f1 = d.edges.f1, f2 = d.edges.f2;
    const auto in_pass = [&](double f) {
        switch (d.band) {
        case Band::lowpass:
            return f <= f1;
        case Band::highpass:
            return f >= f1;
        case Band::bandpass:
            return f >= f1 && f <= f2;
        case Band::bandstop:
            return f <= f1 || f >= f2;
        }
        return false;
    };
    for (int i = 0; i <= (with_nyquist ? grid : grid - 1); ++i) {
        const double f = static_cast<double>(i) / grid;
        // Leave a sliver around each edge out of the in-band bounds: the edge itself is
        // checked against its exact value.
        const bool near_edge =
            std::fabs(f - f1) < 1e-9 || (two_edges(d.band) && std::fabs(f - f2) < 1e-9);
        if (near_edge)
            continue;
        (in_pass(f) ? r.pass : r.stop).push_back(f);
    }
    r.edges.push_back(f1);
    if (two_edges(d.band))
        r.edges.push_back(f2);
    const double w1 = 4 * std::tan(kPi * f1 / 2), w2 = 4 * std::tan(kPi * f2 / 2);
    switch (d.band) {
    case Band::lowpass:
        r.centre = 0;
        break;
    case Band::highpass:
        r.centre = 1;
        break;
    case Band::bandpass:
        r.centre = 2 * std::atan(std::sqrt(w1 * w2) / 4) / kPi;
        break;
    case Band::bandstop:
        r.centre = 0;
        break;
    }
    return r;
}

// Where the numerator helpers match the numerator's scale: DC, Nyquist or the band centre.
double reference_frequency(const Design &d) {
    const Regions r = regions(d);
    return kPi * (d.band == Band::bandstop ? 0.0 : r.centre);
}

// How far the coefficient form may be from the zeros-poles-gain form at ω (see the tolerances).
double allowed_coefficient_gap(const Design &d, const Evaluated &e, double w, double peak) {
    const double scale_error =
        e.numerator_scale_error(d.transmission_zeros(), reference_frequency(d));
    return kFormsRelTol * peak +
           kCoefficientRounding * (e.coefficient_rounding(w) + e.expansion_error(w) +
                                   std::abs(e.zpk(w)) * scale_error);
}

// Promise tolerance of a design in dB: rounding plus the gain's cancellation (see above).
double promise_tol_db(const Evaluated &e) {
    const double nyquist = std::abs(e.zpk(kPi));
    return kPromiseTolDb +
           kDbPerRelative * kGainCancellation * kEps * nyquist / std::fabs(e.roots.gain);
}

// The promises of each family, on any magnitude function of ω.
template <typename Magnitude>
void check_promises(const Design &d, const Magnitude &mag, const std::string &form, double tol_db,
                    int grid = kGrid, bool on_object_grid = false) {
    const Regions r = regions(d, grid, !on_object_grid);
    const double rp = d.edges.ripple_db, rs = d.edges.attenuation_db;
    const double half_power_db = db(std::sqrt(0.5)); // −3.0103 dB
    double edge_target = half_power_db;
    if (d.ripple())
        edge_target = -rp;
    if (d.family == Family::chebyshev2)
        edge_target = -rs;
    for (double f : r.edges) {
        const double err = std::fabs(db(mag(kPi * f)) - edge_target);
        note(form + ": edge value (dB)", err, d);
        EXPECT_LT(err, tol_db) << d.name() << " at F=" << f << ": " << db(mag(kPi * f)) << " dB";
    }
    // Passband centre: unity, except for an even-order type I filter, whose ripple starts at
    // its bottom there.
    double centre_target = 0.0;
    if (d.ripple() && d.order % 2 == 0)
        centre_target = -rp;
    // The band-pass centre is in general no point of the object's grid, and Nyquist is none.
    const double centre_index = r.centre * grid;
    if (!on_object_grid ||
        (centre_index < grid && std::fabs(centre_index - std::round(centre_index)) < 1e-9)) {
        const double centre_err = std::fabs(db(mag(kPi * r.centre)) - centre_target);
        note(form + ": passband centre (dB)", centre_err, d);
        EXPECT_LT(centre_err, tol_db)
            << d.name() << ": " << db(mag(kPi * r.centre)) << " dB at F=" << r.centre;
    }

    // In-band bounds: overshoot beyond each bound, in dB (0 when kept).
    double worst_pass = 0, worst_stop = 0;
    for (double f : r.pass) {
        const double v = db(mag(kPi * f));
        double over = v - 0.0; // no passband gain above unity in any family
        if (d.half_power_edges())
            over = std::max(over, half_power_db - v);
        if (d.ripple())
            over = std::max(over, -rp - v);
        worst_pass = std::max(worst_pass, over);
    }
    for (double f : r.stop) {
        const double v = db(mag(kPi * f));
        double over = 0;
        if (d.half_power_edges())
            over = v - half_power_db;
        if (d.ripple())
            over = v - (-rp);
        if (d.family == Family::chebyshev2)
            over = v - (-rs);
        worst_stop = std::max(worst_stop, over);
    }
    // Elliptic stopband: from each passband edge into the stopband, once the level has reached
    // -rs it stays at or below it (the stopband edge itself is where it first gets there). An
    // order-1 prototype is a single pole and promises no attenuation.
    if (d.family == Family::elliptic && d.order > 1) {
        const int last = on_object_grid ? grid - 1 : grid;
        const int i1 = static_cast<int>(std::lround(d.edges.f1 * grid));
        const int i2 = static_cast<int>(std::lround(d.edges.f2 * grid));
        std::vector<std::pair<int, int>> walks; // from, to (inclusive)
        switch (d.band) {
        case Band::lowpass:
            walks = {{i1, last}};
            break;
        case Band::highpass:
            walks = {{i1, 0}};
            break;
        case Band::bandpass:
            walks = {{i1, 0}, {i2, last}};
            break;
        case Band::bandstop: {
            // Up to the notch, the image of the prewarped edges' geometric mean.
            const double w1 = 4 * std::tan(kPi * d.edges.f1 / 2),
                         w2 = 4 * std::tan(kPi * d.edges.f2 / 2);
            const int notch =
                static_cast<int>(std::lround(2 * std::atan(std::sqrt(w1 * w2) / 4) / kPi * grid));
            walks = {{i1, notch}, {i2, notch}};
            break;
        }
        }
        double worst_rs = 0;
        for (const auto &walk : walks) {
            const int step = walk.second >= walk.first ? 1 : -1;
            bool reached = false;
            for (int i = walk.first; i != walk.second + step; i += step) {
                const double v = db(mag(kPi * i / grid));
                reached = reached || v <= -rs;
                if (reached)
                    worst_rs = std::max(worst_rs, v + rs);
            }
            EXPECT_TRUE(reached) << d.name() << ": never reaches -rs";
        }
        note(form + ": elliptic stopband overshoot of -rs (dB)", worst_rs, d);
        EXPECT_LT(worst_rs, tol_db) << d.name() << ": stopband above -rs";
    }
    note(form + ": passband bound overshoot (dB)", worst_pass, d);
    note(form + ": stopband bound overshoot (dB)", worst_stop, d);
    EXPECT_LT(worst_pass, tol_db) << d.name() << ": passband bound";
    EXPECT_LT(worst_stop, tol_db) << d.name() << ": stopband bound";
}

struct SweepCase {
    Family family;
    Band band;
};

std::string sweep_name(const SweepCase &c) {
    std::string s = std::string(family_name(c.family)) + "_" + band_name(c.band);
    std::replace(s.begin(), s.end(), '-', '_');
    return s;
}

void PrintTo(const SweepCase &c, std::ostream *os) {
    *os << sweep_name(c);
}

std::vector<SweepCase> sweep_cases() {
    std::vector<SweepCase> cases;
    for (Family f : {Family::butterworth, Family::chebyshev1, Family::chebyshev2, Family::bessel,
                     Family::elliptic})
        for (Band b : {Band::lowpass, Band::highpass, Band::bandpass, Band::bandstop})
            cases.push_back({f, b});
    return cases;
}

std::vector<Design> designs_of(const SweepCase &c) {
    std::vector<Design> out;
    for (int order = 1; order <= kMaxOrder; ++order) {
        if (two_edges(c.band))
            for (const EdgeSet &e : kBandEdges)
                out.push_back({c.family, c.band, order, e});
        else
            for (const EdgeSet &e : kSingleEdges)
                out.push_back({c.family, c.band, order, e});
    }
    return out;
}

class DesignSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(DesignSweep, KeepsItsPromisesInEveryForm) {
    for (const Design &d : designs_of(GetParam())) {
        const CommandResult r = design(d.args() + " --sos");
        ASSERT_EQ(r.status, 0) << d.name() << ": " << r.err;
        const json doc = json::parse(r.out);
        const Evaluated e = evaluate(doc);
        const size_t poles = static_cast<size_t>(two_edges(d.band) ? 2 * d.order : d.order);
        ASSERT_EQ(e.roots.poles.size(), poles) << d.name();
        ASSERT_EQ(e.roots.zeros.size(), poles) << d.name();
        ASSERT_EQ(e.coefs.a.size(), poles + 1) << d.name();
        ASSERT_EQ(e.coefs.b.size(), poles + 1) << d.name();
        ASSERT_EQ(e.cascade.sections.size(), 5 * ((poles + 1) / 2)) << d.name();

        double radius = 0;
        for (const cplx &p : e.roots.poles)
            radius = std::max(radius, std::abs(p));
        note("largest pole radius", radius, d);
        EXPECT_LT(radius, 1.0) << d.name() << ": unstable";

        // The zeros-poles-gain form is the reference: it is the best-conditioned of the three.
        check_promises(
            d, [&](double w) { return std::abs(e.zpk(w)); }, "zpk", promise_tol_db(e));

        double peak = 0;
        for (int i = 0; i <= kGrid; ++i)
            peak = std::max(peak, std::abs(e.zpk(kPi * i / kGrid)));
        double forms = 0, forms_excess = 0, sections = 0;
        for (int i = 0; i <= kGrid; ++i) {
            const double w = kPi * i / kGrid;
            const cplx h = e.zpk(w);
            const double gap = std::fabs(std::abs(e.coefficients(w)) - std::abs(h));
            forms = std::max(forms, gap / peak);
            forms_excess = std::max(forms_excess, gap / allowed_coefficient_gap(d, e, w, peak));
            sections = std::max(sections, std::abs(e.sections(w) - h) / peak);
        }
        note("|H| coefficients vs zpk (rel. to peak)", forms, d);
        note("|H| coefficients vs zpk / allowed", forms_excess, d);
        note("H sections vs zpk (rel. to peak)", sections, d);
        EXPECT_LT(forms_excess, 1.0)
            << d.name() << ": coefficient and zpk forms differ by " << forms
            << " of the peak, beyond the coefficient form's rounding";
        EXPECT_LT(sections, kSectionsRelTol) << d.name() << ": sections differ from the zpk form";
    }
}

INSTANTIATE_TEST_SUITE_P(Design, DesignSweep, ::testing::ValuesIn(sweep_cases()),
                         [](const auto &info) { return sweep_name(info.param); });

// ---------------------------------------------------------------------------------------
// Through the object: vantro registers the file as a dictionary and the respscope object
// computes the magnitude; it must equal the independent evaluation and keep the promises.

class ThroughTheObject : public ::testing::TestWithParam<SweepCase> {};

TEST_P(ThroughTheObject, MagnitudeListMatchesTheFilter) {
    if (std::string(VANTRO_TOOL).empty())
        GTEST_SKIP() << "vantro is not part of this build";
    constexpr int kPoints = 2000; // every edge of the sweep lies on the grid i·π/N
    const fs::path file =
        fs::temp_directory_path() / ("design-object-" + std::to_string(::getpid()) + ".json");
    for (const Design &d : designs_of(GetParam())) {
        if (d.order != 1 && d.order != 5 && d.order != 12)
            continue;
        for (const char *form : {"zpk", "coefficients"}) {
            const CommandResult r =
                design(d.args() + " --form " + form + " > " + quote(file.string()));
            ASSERT_EQ(r.status, 0) << d.name() << ": " << r.err;
            const CommandResult v =
                run(quote(VANTRO_TOOL) + " --args '@numpoints " + std::to_string(kPoints) +
                    "' --connect 0 --dict f=" + quote(file.string()) + " 'dictionary f'");
            ASSERT_EQ(v.status, 0) << d.name() << ": " << v.err;
            const json line = json::parse(v.out.substr(0, v.out.find('\n')));
            ASSERT_EQ(line["outlet"], 0);
            std::vector<double> mag;
            for (const json &x : line["values"])
                mag.push_back(x.is_number() ? x.get<double>() : NAN);
            ASSERT_EQ(mag.size(), static_cast<size_t>(kPoints));

            // Reference from the full design (both forms), evaluated here.
            const json doc = json::parse(design(d.args()).out);
            const Evaluated e = evaluate(doc);
            const bool coefficients = std::string(form) == "coefficients";
            double peak = 0, deviation = 0, excess = 0;
            for (int i = 0; i < kPoints; ++i)
                peak = std::max(peak, std::abs(e.zpk(kPi * i / kPoints)));
            for (int i = 0; i < kPoints; ++i) {
                const double w = kPi * i / kPoints;
                const double gap = std::fabs(std::fabs(mag[i]) - std::abs(e.zpk(w)));
                deviation = std::max(deviation, gap / peak);
                // In coefficient form the object can do no better than the coefficients allow.
                const double allowed =
                    coefficients ? allowed_coefficient_gap(d, e, w, peak) : kObjectRelTol * peak;
                excess = std::max(excess, gap / allowed);
            }
            note(std::string("object (") + form + ") vs zpk (rel. to peak)", deviation, d);
            note(std::string("object (") + form + ") vs zpk / allowed", excess, d);
            EXPECT_LT(excess, 1.0)
                << d.name() << " (" << form << "): off by " << deviation << " of the peak";
            // The promises on the object's own values: every edge sits on a grid point.
            if (!coefficients) {
                const auto object_mag = [&](double w) {
                    const long i = std::lround(w / kPi * kPoints);
                    return std::fabs(mag[static_cast<size_t>(std::min<long>(i, kPoints - 1))]);
                };
                check_promises(d, object_mag, "object zpk", promise_tol_db(e), kPoints, true);
            }
        }
    }
    std::error_code ignored;
    fs::remove(file, ignored);
}

INSTANTIATE_TEST_SUITE_P(Design, ThroughTheObject, ::testing::ValuesIn(sweep_cases()),
                         [](const auto &info) { return sweep_name(info.param); });

// ---------------------------------------------------------------------------------------
// The dictionary's keys, forms and numbers.

TEST(DesignOutput, KeysInTheOrderTheObjectReadsThem) {
    const CommandResult r =
        design("--family chebyshev-1 --band bandpass --order 3 --ripple 0.5 --freq 0.2 0.4 --sos");
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out);
    std::vector<std::string> keys;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        keys.push_back(it.key());
    // nlohmann's json sorts keys, so read their order from the text itself.
    std::vector<std::pair<size_t, std::string>> at;
    for (const std::string &k : keys)
        at.emplace_back(r.out.find("\"" + k + "\""), k);
    std::sort(at.begin(), at.end());
    std::vector<std::string> ordered;
    for (const auto &p : at)
        ordered.push_back(p.second);
    EXPECT_EQ(ordered, (std::vector<std::string>{"schema", "response", "topology", "ripple",
                                                 "order", "numerator", "denominator", "gain",
                                                 "zeroes", "poles", "sos"}));
    EXPECT_EQ(doc["schema"], "tapsmith");
    EXPECT_EQ(doc["response"], "chebyshev-1");
    EXPECT_EQ(doc["topology"], "bandpass");
    EXPECT_EQ(doc["ripple"], 0.5);
    EXPECT_EQ(doc["order"], 3);
}

struct FormCase {
    const char *name;
    const char *args;
    std::vector<std::string> present, absent;
    double ripple;
};

const FormCase kFormCases[] = {
    {"default_all",
     "--family butterworth --band lowpass --order 4 --freq 0.3",
     {"numerator", "denominator", "gain", "zeroes", "poles", "sos"},
     {},
     0.0},
    {"sos_only",
     "--family butterworth --band lowpass --order 4 --freq 0.3 --form sos",
     {"sos"},
     {"numerator", "denominator", "gain", "zeroes", "poles"},
     0.0},
    {"coefficients",
     "--family butterworth --band highpass --order 4 --freq 0.3 --form coefficients",
     {"numerator", "denominator"},
     {"gain", "zeroes", "poles", "sos"},
     0.0},
    {"zpk_with_sos",
     "--family chebyshev-2 --band bandstop --order 3 --attenuation 35 --freq 0.2 0.6 --form zpk "
     "--sos",
     {"gain", "zeroes", "poles", "sos"},
     {"numerator", "denominator"},
     35.0},
    {"both_explicit",
     "--family chebyshev-1 --band lowpass --order 2 --ripple 2 --freq 0.5 --form both",
     {"numerator", "denominator", "gain", "zeroes", "poles"},
     {"sos"},
     2.0},
};

void PrintTo(const FormCase &c, std::ostream *os) {
    *os << c.name;
}

class DesignForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(DesignForms, WritesTheChosenForms) {
    const FormCase &c = GetParam();
    const CommandResult r = design(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    const json doc = json::parse(r.out);
    for (const std::string &k : c.present)
        EXPECT_TRUE(doc.contains(k)) << k;
    for (const std::string &k : c.absent)
        EXPECT_FALSE(doc.contains(k)) << k;
    EXPECT_EQ(doc["ripple"].get<double>(), c.ripple);
    // vantro refuses nested arrays: every array is flat and numeric.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it->is_array()) {
            for (const json &x : *it)
                EXPECT_TRUE(x.is_number_float()) << it.key();
        }
}

INSTANTIATE_TEST_SUITE_P(Design, DesignForms, ::testing::ValuesIn(kFormCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Every number is written so that it reads back to the same double, with no more digits
// than the shortest such form needs.
TEST(DesignOutput, NumbersReadBackExactlyInShortestForm) {
    int numbers_seen = 0, longer_than_shortest = 0;
    std::string example;
    const std::regex number(R"(-?\d+(\.\d+)?([eE][-+]?\d+)?)");
    for (const char *args :
         {"--family chebyshev-2 --band bandpass --order 12 --attenuation 60 --freq 0.2 0.8 --sos",
          "--family butterworth --band bandstop --order 9 --freq 0.1 0.3 --sos",
          "--family chebyshev-1 --band highpass --order 7 --ripple 0.1 --freq 0.45 --sos"}) {
        const CommandResult r = design(args);
        ASSERT_EQ(r.status, 0) << r.err;
        for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), number);
             it != std::sregex_iterator(); ++it) {
            const std::string text = it->str();
            const double v = std::strtod(text.c_str(), nullptr);
            char shortest[64];
            const auto end = std::to_chars(shortest, shortest + sizeof shortest, v).ptr;
            ASSERT_EQ(std::strtod(std::string(shortest, end).c_str(), nullptr), v);
            // Significant digits of both texts.
            const auto digits = [](const std::string &s) {
                std::string mantissa = s.substr(0, s.find_first_of("eE"));
                mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '-'), mantissa.end());
                mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
                const size_t first = mantissa.find_first_not_of('0');
                if (first == std::string::npos)
                    return size_t{1};
                const size_t last = mantissa.find_last_not_of('0');
                return last - first + 1;
            };
            ++numbers_seen;
            if (digits(text) > digits(std::string(shortest, end))) {
                ++longer_than_shortest;
                if (example.empty())
                    example = text + " (shortest " + std::string(shortest, end) + ")";
            }
        }
    }
    EXPECT_GT(numbers_seen, 200);
    EXPECT_EQ(longer_than_shortest, 0) << "e.g. " << example;
}

// ---------------------------------------------------------------------------------------
// Bad arguments: exit status 2, nothing on stdout, one line on stderr saying what is wrong.

struct BadCase {
    const char *name;
    const char *args;
    const char *says; // part of the message
};

const BadCase kBadCases[] = {
    {"no_arguments", "", "--family is missing"},
    {"order_zero", "--family butterworth --band lowpass --order 0 --freq 0.2", "--order"},
    {"order_21", "--family butterworth --band lowpass --order 21 --freq 0.2", "--order"},
    {"order_negative", "--family butterworth --band lowpass --order -3 --freq 0.2", "--order"},
    {"order_fraction", "--family butterworth --band lowpass --order 2.5 --freq 0.2", "--order"},
    {"order_text", "--family butterworth --band lowpass --order four --freq 0.2", "--order"},
    {"order_missing", "--family butterworth --band lowpass --freq 0.2", "--order is missing"},
    {"edge_zero", "--family butterworth --band lowpass --order 2 --freq 0", "0 < F < 1"},
    {"edge_one", "--family butterworth --band lowpass --order 2 --freq 1", "0 < F < 1"},
    {"edge_above", "--family butterworth --band highpass --order 2 --freq 1.5", "0 < F < 1"},
    {"edge_negative", "--family butterworth --band highpass --order 2 --freq -0.2", "0 < F < 1"},
    {"edge_nan", "--family butterworth --band highpass --order 2 --freq nan", "0 < F < 1"},
    {"edge_text", "--family butterworth --band highpass --order 2 --freq low", "0 < F < 1"},
    {"edges_not_increasing", "--family butterworth --band bandpass --order 2 --freq 0.4 0.2",
     "increasing"},
    {"edges_equal", "--family butterworth --band bandstop --order 2 --freq 0.3 0.3", "increasing"},
    {"bandpass_one_edge", "--family butterworth --band bandpass --order 2 --freq 0.3", "two edges"},
    {"lowpass_two_edges", "--family butterworth --band lowpass --order 2 --freq 0.1 0.3",
     "one edge"},
    {"freq_missing", "--family butterworth --band lowpass --order 2", "--freq is missing"},
    {"ripple_missing", "--family chebyshev-1 --band lowpass --order 2 --freq 0.3",
     "needs --ripple"},
    {"attenuation_missing", "--family chebyshev-2 --band lowpass --order 2 --freq 0.3",
     "needs --attenuation"},
    {"ripple_zero", "--family chebyshev-1 --band lowpass --order 2 --ripple 0 --freq 0.3",
     "--ripple"},
    {"ripple_negative", "--family chebyshev-1 --band lowpass --order 2 --ripple -1 --freq 0.3",
     "--ripple"},
    {"ripple_inf", "--family chebyshev-1 --band lowpass --order 2 --ripple inf --freq 0.3",
     "--ripple"},
    {"ripple_for_butterworth",
     "--family butterworth --band lowpass --order 2 --ripple 1 --freq 0.3", "chebyshev-1 only"},
    {"attenuation_for_type1",
     "--family chebyshev-1 --band lowpass --order 2 --ripple 1 --attenuation 40 --freq 0.3",
     "chebyshev-2 only"},
    {"unknown_family", "--family legendre --band lowpass --order 2 --freq 0.3",
     "--family must be one of"},
    {"unknown_band", "--family butterworth --band allpass --order 2 --freq 0.3",
     "--band must be one of"},
    {"unknown_form", "--family butterworth --band lowpass --order 2 --freq 0.3 --form sections",
     "--form must be"},
    {"unknown_option", "--family butterworth --band lowpass --order 2 --freq 0.3 --rate 48000",
     "unknown argument"},
    {"value_missing", "--family butterworth --band lowpass --order", "needs a value"},
    {"given_twice", "--family butterworth --band lowpass --order 2 --order 3 --freq 0.3",
     "given twice"},
    // The two new families.
    {"elliptic_attenuation_not_above_ripple",
     "--family elliptic --band lowpass --order 4 --ripple 3 --attenuation 3 --freq 0.3",
     "above --ripple"},
    {"elliptic_attenuation_missing",
     "--family elliptic --band lowpass --order 4 --ripple 1 --freq 0.3", "needs --attenuation"},
    {"norm_for_butterworth",
     "--family butterworth --band lowpass --order 4 --freq 0.3 --norm delay",
     "--norm applies to bessel only"},
    {"norm_unknown", "--family bessel --band lowpass --order 4 --freq 0.3 --norm group",
     "--norm must be one of"},
    // Designs from requirements.
    {"req_pass_edge_one", "--family elliptic --pass 1 --stop 0.5 --gpass 1 --gstop 40",
     "0 < F < 1"},
    {"req_stop_edge_zero", "--family elliptic --pass 0.2 --stop 0 --gpass 1 --gstop 40",
     "0 < F < 1"},
    {"req_stopband_inside_passband",
     "--family butterworth --pass 0.1 0.5 --stop 0.2 0.6 --gpass 1 --gstop 40",
     "overlaps the passband"},
    {"req_edges_equal", "--family butterworth --pass 0.3 --stop 0.3 --gpass 1 --gstop 40",
     "must differ"},
    {"req_edge_counts_differ",
     "--family butterworth --pass 0.2 0.4 --stop 0.5 --gpass 1 --gstop 40", "same number of edges"},
    {"req_edges_not_increasing",
     "--family butterworth --pass 0.5 0.2 --stop 0.1 0.6 --gpass 1 --gstop 40", "increasing"},
    {"req_gstop_not_above_gpass", "--family chebyshev-1 --pass 0.2 --stop 0.3 --gpass 3 --gstop 3",
     "--gstop must be above --gpass"},
    {"req_gpass_zero", "--family chebyshev-1 --pass 0.2 --stop 0.3 --gpass 0 --gstop 40",
     "--gpass must be"},
    {"req_order_above_twenty", "--family butterworth --pass 0.1 --stop 0.12 --gpass 0.5 --gstop 60",
     "order 43, above"},
    // A loss of 1e-300 dB: the real order is infinite (or NaN for elliptic) in double.
    {"req_gpass_tiny_butterworth",
     "--family butterworth --pass 0.1 --stop 0.2 --gpass 1e-300 --gstop 300",
     "order too high to compute, above"},
    {"req_gpass_tiny_chebyshev1",
     "--family chebyshev-1 --pass 0.1 --stop 0.10000000000000002 --gpass 1e-300 --gstop 300",
     "order too high to compute, above"},
    {"req_gpass_tiny_chebyshev2",
     "--family chebyshev-2 --pass 0.2 --stop 0.1 --gpass 1e-300 --gstop 300",
     "order too high to compute, above"},
    {"req_gpass_tiny_elliptic",
     "--family elliptic --pass 0.4 0.6 --stop 0.39999999999 0.6000000001 --gpass 1e-300 --gstop "
     "300",
     "order too high to compute, above"},
    // A line break inside a quoted argument stays inside the one line.
    {"line_break_in_family", "--family 'x\ny' --band lowpass --order 4 --freq 0.3", "(got 'x y')"},
    {"line_break_in_unknown_argument", "'--frob\rx'", "'--frob x'"},
    {"line_break_in_fir_value", "--family fir --band lowpass --taps '5\n1' --freq 0.3", "'5 1'"},
    // "--name=" names no value; the next argument is not taken for it.
    {"empty_value_before_an_option",
     "--family butterworth --band lowpass --order 2 --form= --freq 0.3", "--form needs a value"},
    {"empty_family", "--family= --band lowpass --order 2 --freq 0.3", "--family needs a value"},
    {"empty_fir_window", "--family fir --band lowpass --taps 5 --window= --freq 0.3",
     "--window needs a value"},
    {"req_bessel", "--family bessel --pass 0.2 --stop 0.3 --gpass 1 --gstop 40",
     "no minimum-order formula"},
    {"req_with_order", "--family elliptic --pass 0.2 --stop 0.3 --gpass 1 --gstop 40 --order 5",
     "--order does not go with --pass"},
    {"req_with_ripple", "--family elliptic --pass 0.2 --stop 0.3 --gpass 1 --gstop 40 --ripple 1",
     "--ripple does not go with --pass"},
    {"req_gstop_missing", "--family elliptic --pass 0.2 --stop 0.3 --gpass 1",
     "--gstop is missing"},
    {"req_pass_missing", "--family elliptic --stop 0.3 --gpass 1 --gstop 40", "--pass is missing"},
};

void PrintTo(const BadCase &c, std::ostream *os) {
    *os << c.name;
}

class BadArguments : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadArguments, ExitStatusTwoAndOneLine) {
    const BadCase &c = GetParam();
    const CommandResult r = design(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty()) << r.out;
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Design, BadArguments, ::testing::ValuesIn(kBadCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DesignCli, HelpGoesToStdoutWithStatusZero) {
    const CommandResult r = design("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: respscope-design"), std::string::npos);
    EXPECT_NE(r.out.find("Exit status"), std::string::npos);
    EXPECT_TRUE(r.err.empty());
}

TEST(DesignCli, VersionIsOneLineOnStdout) {
    const CommandResult r = design("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("respscope-design ", 0), 0u) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_TRUE(r.err.empty());
}

TEST(DesignCli, NameEqualsValueReadsAsTwoArguments) {
    const CommandResult spaced =
        design("--family chebyshev-1 --band bandpass --order 3 --ripple 0.5 --freq 0.2 0.4");
    const CommandResult joined =
        design("--family=chebyshev-1 --band=bandpass --order=3 --ripple=0.5 --freq 0.2 0.4");
    ASSERT_EQ(spaced.status, 0) << spaced.err;
    EXPECT_EQ(joined.status, 0) << joined.err;
    EXPECT_EQ(joined.out, spaced.out);
}

// The coefficient form is flagged (one line, exit status 0) exactly when it is written and
// unreliable; the other forms are written as always.
struct WarningCase {
    const char *name;
    const char *args;
    const char *says; // part of the warning, or null: no warning
};

const WarningCase kWarningCases[] = {
    {"narrow_bandpass_unstable_denominator",
     "--family chebyshev-2 --band bandpass --order 12 --attenuation 60 --freq 0.01 0.02",
     "on or outside the unit circle"},
    {"narrow_bandpass_magnitude", "--family butterworth --band bandpass --order 8 --freq 0.02 0.03",
     "departs"},
    {"narrow_bandpass_zpk_only",
     "--family chebyshev-2 --band bandpass --order 12 --attenuation 60 --freq 0.01 0.02 --form zpk",
     nullptr},
    {"narrow_bandpass_sos_only",
     "--family chebyshev-2 --band bandpass --order 12 --attenuation 60 --freq 0.01 0.02 --form sos",
     nullptr},
    {"benign_lowpass", "--family butterworth --band lowpass --order 4 --freq 0.3", nullptr},
};

void PrintTo(const WarningCase &c, std::ostream *os) {
    *os << c.name;
}

class CoefficientWarning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(CoefficientWarning, OneLineWhenTheCoefficientsAreUnreliable) {
    const WarningCase &c = GetParam();
    const CommandResult r = design(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_NO_THROW(EXPECT_TRUE(json::parse(r.out).is_object()));
    if (!c.says) {
        EXPECT_TRUE(r.err.empty()) << r.err;
        return;
    }
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("warning: the coefficient form is unreliable"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"sos\""), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Design, CoefficientWarning, ::testing::ValuesIn(kWarningCases),
                         [](const auto &info) { return std::string(info.param.name); });

// run_cli is the tool: the same text on both streams and the same status as the program.
TEST(DesignCli, RunCliGivesWhatTheProgramWrites) {
    const std::vector<std::vector<std::string>> cases = {
        {"--family", "elliptic", "--band", "bandstop", "--order", "5", "--ripple", "0.5",
         "--attenuation", "50", "--freq", "0.2", "0.5"},
        {"--family", "butterworth", "--band", "lowpass", "--order", "2", "--freq", "0.3", "--fs",
         "2"},
        {"--family", "chebyshev-2", "--band", "bandpass", "--order", "12", "--attenuation", "60",
         "--freq", "0.01", "0.02"},
        {"--help"}};
    for (const std::vector<std::string> &args : cases) {
        std::string line;
        for (const std::string &a : args)
            line += quote(a) + " ";
        const CommandResult program = design(line);
        const respscope::design::CliOutcome call = respscope::design::run_cli(args);
        EXPECT_EQ(call.exit_status, program.status) << line;
        EXPECT_EQ(call.out, program.out) << line;
        EXPECT_EQ(call.err, program.err) << line;
    }
}

// ---------------------------------------------------------------------------------------
// Bessel normalisations through the chain: "delay" keeps the prototype's unit group delay at
// DC, which the edge W = 4 tan(pi F / 2) and the bilinear transform at fs = 2 turn into
// 2 / W samples; every norm gives a stable filter of the right size.

// Group delay at DC of k prod(z - z_i) / prod(z - p_i): sum Re 1/(1 - p) - sum Re 1/(1 - z).
double group_delay_at_dc(const Evaluated &e) {
    double delay = 0;
    for (const cplx &p : e.roots.poles)
        delay += (1.0 / (1.0 - p)).real();
    for (const cplx &z : e.roots.zeros)
        delay -= (1.0 / (1.0 - z)).real();
    return delay;
}

TEST(DesignBessel, DelayNormKeepsUnitDelayAtTheEdgeScale) {
    constexpr double kDelayRelTol = 1e-10;
    for (int order : {1, 4, 9, 20}) {
        for (double f : {0.05, 0.2, 0.6}) {
            for (const char *norm : {"delay", "phase", "mag"}) {
                std::ostringstream args;
                args << "--family bessel --band lowpass --order " << order << " --freq " << f
                     << " --norm " << norm;
                const CommandResult r = design(args.str());
                ASSERT_EQ(r.status, 0) << args.str() << ": " << r.err;
                const Evaluated e = evaluate(json::parse(r.out));
                ASSERT_EQ(e.roots.poles.size(), static_cast<size_t>(order)) << args.str();
                for (const cplx &p : e.roots.poles)
                    EXPECT_LT(std::abs(p), 1.0) << args.str();
                EXPECT_NEAR(std::abs(e.zpk(0.0)), 1.0, 1e-12) << args.str() << ": unit gain at DC";
                if (std::string(norm) == "delay") {
                    const double expected = 2.0 / (4.0 * std::tan(kPi * f / 2.0));
                    EXPECT_NEAR(group_delay_at_dc(e) / expected, 1.0, kDelayRelTol) << args.str();
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Designs from requirements: the order scipy's order functions give, both levels kept at the
// given edges and across both bands, and the order below fails one of them.

struct Levels {
    double worst_pass = 0; // how far the passband falls below -gpass (dB; > 0 is a failure)
    double worst_stop = 0; // how far the stopband rises above -gstop
};

// On the zeros-poles-gain form, at the edges and on a grid over each band.
template <typename Magnitude>
Levels levels(const respscope::test::scipy_orders::OrderCase &c, const Magnitude &mag,
              bool edges_only) {
    const auto in_pass = [&](double f) {
        const auto &p = c.pass;
        const auto &s = c.stop;
        if (p.size() == 1)
            return p[0] < s[0] ? f <= p[0] : f >= p[0];
        return s[0] < p[0] ? (f >= p[0] && f <= p[1]) : (f <= p[0] || f >= p[1]);
    };
    const auto in_stop = [&](double f) {
        const auto &p = c.pass;
        const auto &s = c.stop;
        if (p.size() == 1)
            return p[0] < s[0] ? f >= s[0] : f <= s[0];
        return s[0] < p[0] ? (f <= s[0] || f >= s[1]) : (f >= s[0] && f <= s[1]);
    };
    std::vector<double> points(c.pass.begin(), c.pass.end());
    points.insert(points.end(), c.stop.begin(), c.stop.end());
    if (!edges_only)
        for (int i = 0; i <= kGrid; ++i)
            points.push_back(static_cast<double>(i) / kGrid);
    Levels out{-1e300, -1e300};
    for (double f : points) {
        const double v = db(mag(kPi * f));
        if (in_pass(f))
            out.worst_pass = std::max({out.worst_pass, -c.gpass - v, v});
        if (in_stop(f))
            out.worst_stop = std::max(out.worst_stop, v + c.gstop);
    }
    return out;
}

respscope::design::Family library_family(const std::string &name) {
    using respscope::design::Family;
    if (name == "butterworth")
        return Family::butterworth;
    if (name == "chebyshev-1")
        return Family::chebyshev1;
    if (name == "chebyshev-2")
        return Family::chebyshev2;
    return Family::elliptic;
}

std::string requirement_args(const respscope::test::scipy_orders::OrderCase &c) {
    std::ostringstream s;
    s << "--family " << c.family << " --pass";
    for (double f : c.pass)
        s << " " << f;
    s << " --stop";
    for (double f : c.stop)
        s << " " << f;
    s << " --gpass " << c.gpass << " --gstop " << c.gstop;
    return s.str();
}

TEST(DesignRequirements, LeastOrderMeetsBothLevelsAndOneLessDoesNot) {
    // Levels are met up to rounding and the chain's gain cancellation (promise_tol_db); one
    // order less misses one of them by far more.
    constexpr double kLevelTolDb = 1e-7;
    double worst_met = -1e300, least_miss = 1e300;
    std::string worst_met_at, least_miss_at;
    for (const auto &c : respscope::test::scipy_orders::cases()) {
        const std::string args = requirement_args(c);
        const CommandResult r = design(args + " --form zpk");
        if (c.order > 20) {
            EXPECT_EQ(r.status, 2) << args;
            EXPECT_NE(r.err.find("order " + std::to_string(c.order)), std::string::npos)
                << args << ": " << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            continue;
        }
        ASSERT_EQ(r.status, 0) << args << ": " << r.err;
        const json doc = json::parse(r.out);
        EXPECT_EQ(doc["order"].get<int>(), c.order) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("order " + std::to_string(c.order) + " "), std::string::npos) << r.err;
        const size_t poles = (c.pass.size() == 2 ? 2 : 1) * static_cast<size_t>(c.order);
        const Evaluated e =
            evaluate(doc.contains("numerator") ? doc : json::parse(design(args).out));
        EXPECT_EQ(e.roots.poles.size(), poles) << args;
        const Levels met = levels(
            c, [&](double w) { return std::abs(e.zpk(w)); }, false);
        const double tol_db = std::max(kLevelTolDb, promise_tol_db(e));
        EXPECT_LT(met.worst_pass, tol_db) << args << ": passband loses more than gpass";
        EXPECT_LT(met.worst_stop, tol_db) << args << ": stopband above -gstop";
        const double met_by = std::max(met.worst_pass, met.worst_stop);
        if (met_by > worst_met) {
            worst_met = met_by;
            worst_met_at = args;
        }
        if (c.order == 1)
            continue;
        // The same placement of edges one order lower, through the library call.
        respscope::design::Requirements q{c.pass, c.stop, c.gpass, c.gstop};
        const respscope::design::Filter lower = respscope::design::design_filter(
            respscope::design::request_for(library_family(c.family), q, c.order - 1));
        const reference::Filter lower_zpk =
            reference::Filter::zpk(lower.zeros, lower.poles, lower.gain);
        const auto lower_mag = [&](double w) {
            return std::abs(reference::frequency_response(lower_zpk, w));
        };
        const Levels missed = levels(c, lower_mag, true);
        const double missed_by = std::max(missed.worst_pass, missed.worst_stop);
        EXPECT_GT(missed_by, kLevelTolDb)
            << args << ": order " << c.order - 1 << " meets both levels at the edges";
        if (missed_by < least_miss) {
            least_miss = missed_by;
            least_miss_at = args;
        }
    }
    std::printf("requirement designs: worst level excess %.3e dB (%s); order - 1 misses by at "
                "least %.3e dB (%s)\n",
                worst_met, worst_met_at.c_str(), least_miss, least_miss_at.c_str());
}

TEST(DesignCli, OrdersUpToTwentyAreAccepted) {
    const struct {
        const char *args;
        size_t poles;
    } cases[] = {
        {"--family butterworth --band lowpass --order 20 --freq 0.5", 20},
        {"--family chebyshev-2 --band bandstop --order 20 --attenuation 80 --freq 0.3 0.6", 40}};
    for (const auto &c : cases) {
        const CommandResult r = design(c.args);
        ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
        const Evaluated e = evaluate(json::parse(r.out));
        EXPECT_EQ(e.roots.poles.size(), c.poles) << c.args;
        for (const cplx &p : e.roots.poles)
            EXPECT_LT(std::abs(p), 1.0) << c.args;
    }
}

TEST(DesignCli, UnwritableOutputIsStatusOne) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const CommandResult r =
        design("--family butterworth --band lowpass --order 4 --freq 0.3 > /dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

} // namespace
