// respscope-design at the edges: every IIR family and band type at cutoffs up to 0.999 of
// Nyquist and orders up to the limit against scipy's designs (iir_reference.h, from
// iir_reference.py) and against the family's passband level, and elliptic designs up to
// 300 dB on a dense grid. The tool runs in process (run_cli); its JSON is evaluated here.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "design_cli.h"
#include "design_output.h"
#include "iir_reference.h"
#include "support/reference_response.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using cplx = std::complex<double>;
namespace ref = respscope::test::scipy_iir;

constexpr double kPi = 3.141592653589793;
constexpr double kEps = 2.220446049250313e-16;

// Zeros and poles agree with scipy's within this distance (times max(1, |root|)).
constexpr double kRootTol = 1e-9;
// The written zeros, poles and gain sit at the family's level at the band's reference
// frequency within this many dB.
constexpr double kLevelTolDb = 1e-9;
// The gain agrees with scipy's within this relative amount plus the amount by which scipy's
// own gain misses the level on its own roots and what the roots' differences do there.
constexpr double kGainRelTol = 1e-9;
// The sections' level: what rounding every section coefficient by one unit in the last place
// can do to the product (first order, summed over the sections), this many units of it.
constexpr double kSectionRounding = 8;
// The tool names the sections as the better form only when they are: their response within
// the warning's own threshold (1e-6 of the peak) of the zeros-poles-gain form.
constexpr double kSectionsRightRel = 1e-6;
constexpr int kSectionsGrid = 2048;
// Elliptic levels: bounds held within this many dB on a grid of this many points.
constexpr double kSpecTolDb = 1e-6;
constexpr int kEllipticGrid = 4096;
// A design double precision cannot hold to kSpecTolDb: rounding each pole by one unit moves
// the response near it by eps / (1 - |p|) relative; beyond this sum over scipy's poles
// (1e-7 dB) the grid would measure the rounding, not the design.
constexpr double kRepresentable = 1.15e-8;

double db(double magnitude) {
    return 20.0 * std::log10(magnitude);
}

bool two_edges(const std::string &band) {
    return band == "bandpass" || band == "bandstop";
}

// The band's reference frequency (radians): DC for low-pass and band-stop, Nyquist for
// high-pass, the image of the prewarped edges' geometric mean for band-pass.
double reference_angle(const std::string &band, double edge1, double edge2) {
    if (band == "highpass")
        return kPi;
    if (band != "bandpass")
        return 0.0;
    const double w1 = 4.0 * std::tan(kPi * edge1 / 2.0), w2 = 4.0 * std::tan(kPi * edge2 / 2.0);
    return 2.0 * std::atan2(std::sqrt(w1 * w2), 4.0);
}

// 0 dB, or -rp for even-order type I and elliptic designs.
double family_level(const std::string &family, int order) {
    const bool rippled = family == "chebyshev-1" || family == "elliptic";
    return rippled && order % 2 == 0 ? std::pow(10.0, -ref::kRipple / 20.0) : 1.0;
}

struct Zpk {
    std::vector<cplx> zeros, poles;
    double gain = 0;
    cplx at(double w) const {
        return respscope::test::reference::frequency_response(
            respscope::test::reference::Filter::zpk(zeros, poles, gain), w);
    }
};

std::vector<cplx> complex_list(const json &doc, const char *key) {
    const std::vector<double> flat = doc.at(key).get<std::vector<double>>();
    std::vector<cplx> out;
    for (size_t i = 0; i + 1 < flat.size(); i += 2)
        out.emplace_back(flat[i], flat[i + 1]);
    return out;
}

Zpk written(const json &doc) {
    return {complex_list(doc, "zeroes"), complex_list(doc, "poles"), doc.at("gain").get<double>()};
}

// scipy's roots: those listed and the conjugates of the ones above the real axis.
std::vector<cplx> scipy_roots(size_t offset, int count) {
    std::vector<cplx> out;
    for (int i = 0; i < count; ++i) {
        const cplx r(ref::kRoots[2 * (offset + i)], ref::kRoots[2 * (offset + i) + 1]);
        out.push_back(r);
        if (r.imag() > 0)
            out.push_back(std::conj(r));
    }
    return out;
}

// Ours matched to theirs, each to its nearest unused one: the largest distance (relative to
// max(1, |root|); infinite when the counts differ) and the relative change of the response at
// e^{j angle} that the differences make, Σ |ours - theirs| / |e - ours|.
struct RootMatch {
    double distance = 0, response_shift = 0;
};

RootMatch match_roots(const std::vector<cplx> &ours, const std::vector<cplx> &theirs,
                      double angle) {
    RootMatch m;
    if (ours.size() != theirs.size()) {
        m.distance = std::numeric_limits<double>::infinity();
        return m;
    }
    const cplx e = std::polar(1.0, angle);
    std::vector<bool> used(theirs.size(), false);
    for (const cplx &r : ours) {
        size_t best = theirs.size();
        for (size_t j = 0; j < theirs.size(); ++j)
            if (!used[j] &&
                (best == theirs.size() || std::abs(r - theirs[j]) < std::abs(r - theirs[best])))
                best = j;
        used[best] = true;
        const double d = std::abs(r - theirs[best]);
        m.distance = std::max(m.distance, d / std::max(1.0, std::abs(r)));
        m.response_shift += d / std::abs(e - r);
    }
    return m;
}

// The cascade of five-number sections at w, and the first-order effect on it of rounding
// every section coefficient by one unit (relative).
struct Sections {
    std::vector<double> sos;
    cplx at(double w) const {
        return respscope::test::reference::frequency_response(
            respscope::test::reference::Filter::cascade(sos), w);
    }
    double rounding(double w) const {
        const cplx zinv = std::polar(1.0, -w);
        double sum = 0;
        for (size_t s = 0; s + 4 < sos.size(); s += 5) {
            const cplx b = sos[s] + zinv * (sos[s + 1] + zinv * sos[s + 2]);
            const cplx a = 1.0 + zinv * (sos[s + 3] + zinv * sos[s + 4]);
            sum += kEps * (std::fabs(sos[s]) + std::fabs(sos[s + 1]) + std::fabs(sos[s + 2])) /
                       std::abs(b) +
                   kEps * (1.0 + std::fabs(sos[s + 3]) + std::fabs(sos[s + 4])) / std::abs(a);
        }
        return sum;
    }
};

std::vector<std::string> tool_args(const ref::IirCase &c) {
    std::vector<std::string> args = {"--family", c.family,
                                     "--band",   c.band,
                                     "--order",  std::to_string(c.order),
                                     "--freq",   json(c.edge1).dump()};
    if (two_edges(c.band))
        args.push_back(json(c.edge2).dump());
    if (std::string(c.family) == "chebyshev-1" || std::string(c.family) == "elliptic")
        args.insert(args.end(), {"--ripple", json(ref::kRipple).dump()});
    if (std::string(c.family) == "chebyshev-2" || std::string(c.family) == "elliptic")
        args.insert(args.end(), {"--attenuation", json(ref::kAttenuation).dump()});
    args.push_back("--sos");
    return args;
}

std::string case_name(const ref::IirCase &c) {
    std::string name = std::string(c.family) + " " + c.band + " order " + std::to_string(c.order) +
                       " at " + json(c.edge1).dump();
    if (two_edges(c.band))
        name += " " + json(c.edge2).dump();
    return name;
}

struct Group {
    const char *family, *band;
};

std::vector<Group> groups() {
    std::vector<Group> out;
    for (const char *family : {"butterworth", "chebyshev-1", "chebyshev-2", "bessel", "elliptic"})
        for (const char *band : {"lowpass", "highpass", "bandpass", "bandstop"})
            out.push_back({family, band});
    return out;
}

std::string group_name(const Group &g) {
    std::string s = std::string(g.family) + "_" + g.band;
    std::replace(s.begin(), s.end(), '-', '_');
    return s;
}

void PrintTo(const Group &g, std::ostream *os) {
    *os << group_name(g);
}

class AgainstScipy : public ::testing::TestWithParam<Group> {};

TEST_P(AgainstScipy, RootsGainAndLevelAtEveryCutoffAndOrder) {
    const Group &g = GetParam();
    int designs = 0;
    for (const ref::IirCase &c : ref::kCases) {
        if (std::string(c.family) != g.family || std::string(c.band) != g.band)
            continue;
        ++designs;
        const std::string name = case_name(c);
        const respscope::design::CliOutcome r = respscope::design::run_cli(tool_args(c));
        ASSERT_EQ(r.exit_status, 0) << name << ": scipy designs it; " << r.err;
        const json doc = json::parse(r.out);
        const Zpk ours = written(doc);
        const Zpk theirs = {scipy_roots(c.offset, c.zeros),
                            scipy_roots(c.offset + c.zeros, c.poles), c.gain};

        const double angle = reference_angle(c.band, c.edge1, c.edge2);
        const RootMatch zeros = match_roots(ours.zeros, theirs.zeros, angle);
        const RootMatch poles = match_roots(ours.poles, theirs.poles, angle);
        EXPECT_LE(zeros.distance, kRootTol) << name << ": zeros";
        EXPECT_LE(poles.distance, kRootTol) << name << ": poles";

        const double level = family_level(c.family, c.order);
        const double ours_db = db(std::abs(ours.at(angle)) / level);
        EXPECT_LE(std::fabs(ours_db), kLevelTolDb) << name << ": passband level " << ours_db;
        EXPECT_GT(ours.at(angle).real(), 0.0) << name << ": the gain's sign";

        // Both gains set the level on their own roots: they differ by what the roots'
        // differences do to the response there, and by scipy's own miss.
        EXPECT_LE(std::fabs(ours.gain / theirs.gain - 1.0),
                  kGainRelTol + c.level_miss + zeros.response_shift + poles.response_shift)
            << name << ": gain " << ours.gain << " against scipy's " << theirs.gain;

        const Sections sections{doc.at("sos").get<std::vector<double>>()};
        const double sections_db = db(std::abs(sections.at(angle)) / level);
        const double allowed_db =
            kLevelTolDb + kSectionRounding * sections.rounding(angle) * 20.0 / std::log(10.0);
        EXPECT_LE(std::fabs(sections_db), allowed_db) << name << ": sections' level";

        // The coefficient warning recommends the sections only where they hold.
        if (r.err.find("\"sos\"") != std::string::npos) {
            double peak = 0, gap = 0;
            for (int i = 0; i < kSectionsGrid; ++i)
                peak = std::max(peak, std::abs(ours.at(kPi * i / kSectionsGrid)));
            for (int i = 0; i < kSectionsGrid; ++i) {
                const double w = kPi * i / kSectionsGrid;
                gap = std::max(gap, std::abs(sections.at(w) - ours.at(w)) / peak);
            }
            EXPECT_LE(gap, kSectionsRightRel) << name << ": the sections are recommended";
        }
    }
    EXPECT_GT(designs, 0);
}

INSTANTIATE_TEST_SUITE_P(Design, AgainstScipy, ::testing::ValuesIn(groups()),
                         [](const auto &info) { return group_name(info.param); });

// Elliptic designs keep their levels: passband in [-rp, 0] dB up to the edge, at least
// rs below from the stopband edge on, wherever double precision can hold the design. One
// group per band type and ripple, over the attenuations and orders.
struct EllipticGroup {
    const char *band;
    double ripple;
};

std::vector<EllipticGroup> elliptic_groups() {
    std::vector<EllipticGroup> out;
    for (const ref::EllipticCase &c : ref::kElliptic)
        if (out.empty() || std::string(out.back().band) != c.band || out.back().ripple != c.ripple)
            out.push_back({c.band, c.ripple});
    return out;
}

std::string elliptic_group_name(const EllipticGroup &g) {
    std::string s = std::string(g.band) + "_rp" + json(g.ripple).dump();
    std::replace(s.begin(), s.end(), '.', 'p');
    return s;
}

void PrintTo(const EllipticGroup &g, std::ostream *os) {
    *os << elliptic_group_name(g);
}

class EllipticLevels : public ::testing::TestWithParam<EllipticGroup> {};

TEST_P(EllipticLevels, PassbandAndStopbandOverAttenuationAndOrder) {
    const EllipticGroup &g = GetParam();
    int checked = 0;
    std::vector<std::string> beyond;
    for (const ref::EllipticCase &c : ref::kElliptic) {
        if (std::string(c.band) != g.band || c.ripple != g.ripple)
            continue;
        const std::string name = std::string("elliptic ") + c.band + " order " +
                                 std::to_string(c.order) + " rp " + json(c.ripple).dump() + " rs " +
                                 json(c.attenuation).dump();
        const respscope::design::CliOutcome r = respscope::design::run_cli(
            {"--family", "elliptic", "--band", c.band, "--order", std::to_string(c.order), "--freq",
             json(c.edge).dump(), "--ripple", json(c.ripple).dump(), "--attenuation",
             json(c.attenuation).dump(), "--form", "zpk"});
        ASSERT_EQ(r.exit_status, 0) << name << ": " << r.err;
        const Zpk h = written(json::parse(r.out));
        if (c.sensitivity > kRepresentable) {
            beyond.push_back(name);
            continue;
        }
        ++checked;
        const bool lowpass = std::string(c.band) == "lowpass";
        double pass_low = 0, pass_high = -std::numeric_limits<double>::infinity();
        double stop_high = -std::numeric_limits<double>::infinity();
        std::vector<double> grid;
        for (int i = 0; i <= kEllipticGrid; ++i)
            grid.push_back(static_cast<double>(i) / kEllipticGrid);
        grid.push_back(c.edge);
        if (c.stop_edge >= 0.0 && c.stop_edge <= 1.0)
            grid.push_back(c.stop_edge);
        for (double f : grid) {
            const double level = db(std::abs(h.at(kPi * f)));
            const bool in_pass = lowpass ? f <= c.edge : f >= c.edge;
            const bool in_stop = lowpass ? f >= c.stop_edge : f <= c.stop_edge;
            if (in_pass) {
                pass_low = std::min(pass_low, level + c.ripple);
                pass_high = std::max(pass_high, level);
            }
            if (in_stop)
                stop_high = std::max(stop_high, level + c.attenuation);
        }
        EXPECT_GE(pass_low, -kSpecTolDb) << name << ": passband below -rp";
        EXPECT_LE(pass_high, kSpecTolDb) << name << ": passband above 0 dB";
        EXPECT_LE(stop_high, kSpecTolDb) << name << ": stopband above -rs";
    }
    std::string list;
    for (const std::string &name : beyond)
        list += "\n  " + name;
    RecordProperty("beyond_double_precision", static_cast<int>(beyond.size()));
    std::printf("%d elliptic designs checked, %zu beyond double precision:%s\n", checked,
                beyond.size(), list.c_str());
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Design, EllipticLevels, ::testing::ValuesIn(elliptic_groups()),
                         [](const auto &info) { return elliptic_group_name(info.param); });

// The coefficient warning names the sections as the better form only when they hold; the
// filter is H = 0.25 (1 + z^-1) / (1 - 0.5 z^-1) with one form or two spoilt.
struct WarningCase {
    const char *name;
    std::vector<double> denominator, sos;
    const char *advice; // the end of the line, or null: no warning
};

const WarningCase kWarningCases[] = {
    {"all_forms_agree", {1.0, -0.5}, {0.25, 0.25, 0.0, -0.5, 0.0}, nullptr},
    {"coefficients_off_sections_hold",
     {1.0, -2.0},
     {0.25, 0.25, 0.0, -0.5, 0.0},
     "use the second-order sections (\"sos\") instead"},
    {"coefficients_and_sections_off",
     {1.0, -2.0},
     {0.5, 0.5, 0.0, -0.5, 0.0},
     "the second-order sections depart from it too (by 1 of the peak): use the "
     "zeros-poles-gain form (\"gain\", \"zeroes\", \"poles\") instead"},
};

void PrintTo(const WarningCase &c, std::ostream *os) {
    *os << c.name;
}

class SectionsAdvice : public ::testing::TestWithParam<WarningCase> {};

TEST_P(SectionsAdvice, RecommendsOnlyAFormThatHolds) {
    const WarningCase &c = GetParam();
    respscope::design::Filter f;
    f.numerator = {0.25, 0.25};
    f.denominator = c.denominator;
    f.gain = 0.25;
    f.zeros = {-1.0};
    f.poles = {0.5};
    f.sos = c.sos;
    const std::string line = respscope::design::coefficient_warning(f);
    if (!c.advice) {
        EXPECT_EQ(line, "");
        return;
    }
    const std::string advice = c.advice;
    ASSERT_GE(line.size(), advice.size()) << line;
    EXPECT_EQ(line.substr(line.size() - advice.size()), advice) << line;
    EXPECT_EQ(line.find("warning: the coefficient form is unreliable: its denominator has a root "
                        "of modulus 2"),
              0u)
        << line;
}

INSTANTIATE_TEST_SUITE_P(Design, SectionsAdvice, ::testing::ValuesIn(kWarningCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
