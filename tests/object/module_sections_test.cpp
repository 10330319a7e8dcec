// Second-order sections through the "dictionary" message: designed filters of every family and
// band type against scipy's sosfreqz and sosfilt (data/sections_reference.py), the
// zeros-poles-gain form's time views as the cascade of its paired sections, low-order records
// whose expanded polynomial agrees with it, malformed sections as a table, the precedence of
// sections over the other forms, and the balance of retains and host allocations throughout.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "module_fixture.h"
#include "respscope_description.h"
#include "respscope/filter_description.h"
#include "support/reference_response.h"

using namespace object_test;
namespace key = respscope::description;
namespace reference = respscope::test::reference;

namespace {

using cplx = std::complex<double>;
using Values = std::vector<double>;
const std::string kErrorLine = std::string("respscope: ") + respscope::object::kRefusalLine;

// Both sides evaluate the same sections in double, in other orders (scipy's transposed direct
// form and complex products against the object's direct form and angle sums): they agree to a
// few hundred roundings of the largest value of a list, far inside this bound.
constexpr double kPeakRelTol = 1e-10;
// The phase compared modulo 2pi (where either side unwraps is not the point here): a few
// hundred roundings per section where the response is not near a zero on the unit circle,
// where both sides lose digits to the same cancellation.
constexpr double kPhaseTol = 1e-8;
// Independent evaluations of well-conditioned low-order filters agree to this relative error.
constexpr double kRelTol = 1e-12;

double peak(const Values &v) {
    double m = 0.0;
    for (double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

void expect_near_peak(const Values &got, const Values &want, const std::string &what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    const double bound = kPeakRelTol * peak(want);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], want[i], bound) << what << " at " << i;
}

bool all_finite(const Values &v) {
    for (double x : v)
        if (!std::isfinite(x))
            return false;
    return true;
}

// One designed filter: its sections, its zeros-poles-gain record and scipy's views.
struct Reference {
    std::string name, response, topology;
    Values sos, zeros, poles;
    double gain;
    Values magnitude, phase, impulse, step;
};

void PrintTo(const Reference &r, std::ostream *os) {
    *os << r.name;
}

std::vector<Reference> load_references() {
    std::ifstream in(RESPSCOPE_SECTIONS_REFERENCE);
    std::vector<Reference> out;
    if (!in)
        return out;
    const nlohmann::json doc = nlohmann::json::parse(in);
    for (const auto &c : doc.at("cases")) {
        Reference r;
        r.name = c.at("name").get<std::string>();
        r.response = c.at("response").get<std::string>();
        r.topology = c.at("topology").get<std::string>();
        r.sos = c.at("sos").get<Values>();
        r.zeros = c.at("zeroes").get<Values>();
        r.poles = c.at("poles").get<Values>();
        r.gain = c.at("gain").get<double>();
        r.magnitude = c.at("magnitude").get<Values>();
        r.phase = c.at("phase").get<Values>();
        r.impulse = c.at("impulse").get<Values>();
        r.step = c.at("step").get<Values>();
        out.push_back(std::move(r));
    }
    return out;
}

const std::vector<Reference> &references() {
    static const std::vector<Reference> refs = load_references();
    return refs;
}

TEST(SectionsReference, DataPresent) {
    ASSERT_EQ(references().size(), 14u);
}

// Publishes a filter description with the design's symbols and the given entries.
void publish(const std::string &name, const Reference &r, bool sections, bool zpk) {
    DictBuilder d;
    d.sym(key::kSchema, key::kSchemaName);
    d.sym(key::kResponse, r.response.c_str()).sym(key::kTopology, r.topology.c_str());
    if (sections)
        d.numbers(key::kSections, r.sos);
    if (zpk)
        d.number(key::kGain, r.gain).numbers(key::kZeros, r.zeros).numbers(key::kPoles, r.poles);
    d.publish(name.c_str());
}

// The six lists of one "dictionary" message to an instance with every outlet connected,
// checking the one retain and release and that no line reaches the console.
// paired, when given, receives whether the time views ran sections.
std::vector<Values> views(const std::string &name, int points, bool *paired = nullptr) {
    Scope s(("@numpoints " + std::to_string(points)).c_str());
    const long retains = dictobj_retain_total(), releases = dictobj_release_total();
    clear_console();
    s.send_dictionary(name.c_str());
    EXPECT_EQ(dictobj_retain_total() - retains, 1);
    EXPECT_EQ(dictobj_release_total() - releases, 1);
    EXPECT_TRUE(console().empty());
    EXPECT_EQ(s.order(), (std::vector<int>{5, 4, 3, 2, 1, 0}));
    std::vector<Values> out;
    for (int outlet = 0; outlet < RESPSCOPE_OUTLETS; ++outlet)
        out.push_back(s.list(outlet));
    if (paired)
        *paired = s.record()->sos_time != 0;
    return out;
}

class SectionsDesigned : public ::testing::TestWithParam<Reference> {};

TEST_P(SectionsDesigned, ViewsEqualScipy) {
    const Reference &r = GetParam();
    const std::string name = "sos_" + r.name;
    publish(name, r, true, false);
    const int points = static_cast<int>(r.magnitude.size());
    const std::vector<Values> v = views(name, points);
    dictobj_unregister(gensym(name.c_str()));
    for (const Values &list : v)
        ASSERT_TRUE(all_finite(list));
    expect_near_peak(v[RESPSCOPE_OUT_MAGNITUDE], r.magnitude, "magnitude");
    expect_near_peak(v[RESPSCOPE_OUT_IMPULSE], r.impulse, "impulse");
    expect_near_peak(v[RESPSCOPE_OUT_STEP], r.step, "step");
    for (int i = 0; i < points; ++i)
        ASSERT_NEAR(std::remainder(v[RESPSCOPE_OUT_PHASE][i] - r.phase[i], 2 * M_PI), 0.0,
                    kPhaseTol)
            << "phase at " << i;
}

// Without coefficient arrays the zeros-poles-gain form's time views are the cascade of the
// sections the library pairs from the record, bit for bit those of the sections dictionary (the
// design tool pairs the same record the same way), and stay finite where the expanded
// polynomial of a high order does not; the frequency views keep the zeros and poles.
TEST_P(SectionsDesigned, ZpkTimeViewsAreTheCascade) {
    const Reference &r = GetParam();
    const std::string sos_name = "sos_" + r.name, zpk_name = "zpk_" + r.name;
    publish(sos_name, r, true, false);
    publish(zpk_name, r, false, true);
    const int points = static_cast<int>(r.magnitude.size());
    const std::vector<Values> cascade = views(sos_name, points);
    bool paired = false;
    const std::vector<Values> zpk = views(zpk_name, points, &paired);
    EXPECT_TRUE(paired);
    dictobj_unregister(gensym(sos_name.c_str()));
    dictobj_unregister(gensym(zpk_name.c_str()));
    for (int outlet : {RESPSCOPE_OUT_IMPULSE, RESPSCOPE_OUT_STEP}) {
        ASSERT_TRUE(all_finite(zpk[outlet])) << outlet;
        EXPECT_EQ(zpk[outlet], cascade[outlet]) << outlet;
    }
    expect_near_peak(zpk[RESPSCOPE_OUT_MAGNITUDE], r.magnitude, "zpk magnitude");
}

INSTANTIATE_TEST_SUITE_P(Object, SectionsDesigned, ::testing::ValuesIn(references()),
                         [](const ::testing::TestParamInfo<Reference> &info) {
                             return info.param.name;
                         });

// Low-order zeros-poles-gain records without coefficient arrays: the time views (from the
// paired sections) agree to rounding with the difference equation of the expanded polynomial,
// evaluated here in long double. Symbols that are no design family make the library match
// zeros to poles; where its first pairing gives wrong sections another one, or the expansion,
// takes over.
struct LowOrderCase {
    const char *name;
    const char *response, *topology;
    double gain;
    std::vector<cplx> zeros, poles;
    bool paired; // a pairing fits (else the time views run the expansion)
};

const LowOrderCase kLowOrderCases[] = {
    {"first_order", "lowpass", "direct", 0.5, {-1.0}, {0.25}, true},
    {"butterworth_order2",
     "butterworth",
     "lowpass",
     0.0675,
     {-1.0, -1.0},
     {{0.4, 0.3}, {0.4, -0.3}},
     true},
    {"cheby2_order3",
     "chebyshev-2",
     "lowpass",
     0.2,
     {{-0.2, 0.97}, {-0.2, -0.97}, -1.0},
     {{0.5, 0.4}, {0.5, -0.4}, 0.6},
     true},
    // Sorted zeros -0.3, 0.2, 0.5 + 0.5j, 0.5 - 0.5j: halves pair a real zero with a complex one.
    {"mixed_real_and_complex_zeros",
     "lowpass",
     "direct",
     0.7,
     {{0.5, 0.5}, {0.5, -0.5}, -0.3, 0.2},
     {{0.6, 0.3}, {0.6, -0.3}, 0.4, -0.5},
     true},
    // Named a Butterworth low-pass, but its zeros are not at -1: the fixed numerators do not fit.
    {"butterworth_named_other_zeros",
     "butterworth",
     "lowpass",
     1.5,
     {0.9, 0.1},
     {{0.5, 0.2}, {0.5, -0.2}},
     true},
    // Two conjugate pairs of one real part: neither neighbours nor halves pair them right.
    {"pairs_of_one_real_part",
     "lowpass",
     "direct",
     0.3,
     {{0.3, 0.4}, {0.3, -0.4}, {0.3, 0.8}, {0.3, -0.8}},
     {{0.2, 0.5}, {0.2, -0.5}, {-0.4, 0.1}, {-0.4, -0.1}},
     false},
    {"band_stop_order4",
     "butterworth",
     "bandstop",
     0.8,
     {{0.6, 0.8}, {0.6, -0.8}, {0.6, 0.8}, {0.6, -0.8}},
     {{0.5, 0.7}, {0.5, -0.7}, {0.6, 0.6}, {0.6, -0.6}},
     true},
};

void PrintTo(const LowOrderCase &c, std::ostream *os) {
    *os << c.name;
}

class ZpkLowOrder : public ::testing::TestWithParam<LowOrderCase> {};

TEST_P(ZpkLowOrder, TimeViewsAgreeWithTheExpansion) {
    const LowOrderCase &k = GetParam();
    Values zeros, poles;
    for (const cplx &z : k.zeros)
        zeros.insert(zeros.end(), {z.real(), z.imag()});
    for (const cplx &p : k.poles)
        poles.insert(poles.end(), {p.real(), p.imag()});
    DictBuilder d;
    d.sym(key::kSchema, key::kSchemaName).sym(key::kResponse, k.response);
    d.sym(key::kTopology, k.topology).number(key::kGain, k.gain);
    d.numbers(key::kZeros, zeros).numbers(key::kPoles, poles);
    d.publish(k.name);
    constexpr int kPoints = 64;
    bool paired = false;
    const std::vector<Values> v = views(k.name, kPoints, &paired);
    EXPECT_EQ(paired, k.paired) << "time views from paired sections";
    dictobj_unregister(gensym(k.name));

    const reference::Filter expanded = reference::Filter::zpk(k.zeros, k.poles, k.gain);
    for (bool step : {false, true}) {
        const std::vector<long double> exact = reference::time_response<long double>(
            expanded, step ? reference::Input::step : reference::Input::impulse, kPoints);
        const Values want(exact.begin(), exact.end());
        const Values &got = v[step ? RESPSCOPE_OUT_STEP : RESPSCOPE_OUT_IMPULSE];
        ASSERT_EQ(got.size(), want.size());
        for (int i = 0; i < kPoints; ++i)
            EXPECT_NEAR(got[i], want[i], kRelTol * peak(want))
                << (step ? "step " : "impulse ") << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Object, ZpkLowOrder, ::testing::ValuesIn(kLowOrderCases),
                         [](const ::testing::TestParamInfo<LowOrderCase> &info) {
                             return std::string(info.param.name);
                         });

// A sections entry that is present but not one or more whole sections of numbers: the error
// line, nothing sent, even beside complete other forms, and the earlier filter's arrays kept.
struct MalformedCase {
    const char *name;
    std::function<void(DictBuilder &)> fill;
};

const MalformedCase kMalformedCases[] = {
    {"empty", [](DictBuilder &d) { d.numbers(key::kSections, {}); }},
    {"four_numbers",
     [](DictBuilder &d) {
         d.numbers(key::kSections, {1, 0, 0, 0});
     }},
    {"six_numbers",
     [](DictBuilder &d) {
         d.numbers(key::kSections, {1, 0, 0, 0, 0, 1});
     }},
    {"nine_numbers",
     [](DictBuilder &d) {
         d.numbers(key::kSections, {1, 0, 0, 0, 0, 1, 0, 0, 0});
     }},
    {"symbol_inside",
     [](DictBuilder &d) {
         d.atoms(key::kSections,
                 {float_atom(1), float_atom(0), sym_atom("x"), float_atom(0), float_atom(0)});
     }},
    {"single_number", [](DictBuilder &d) { d.number(key::kSections, 1.0); }},
    {"symbol", [](DictBuilder &d) { d.sym(key::kSections, "sections"); }},
};

void PrintTo(const MalformedCase &c, std::ostream *os) {
    *os << c.name;
}

class SectionsMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(SectionsMalformed, ErrorLineNothingSent) {
    const MalformedCase &k = GetParam();
    for (bool other_forms : {false, true}) {
        DictBuilder d;
        d.sym(key::kSchema, key::kSchemaName).number(key::kRipple, 2.0);
        if (other_forms) {
            d.numbers(key::kNumerator, {0.5, 0.5}).numbers(key::kDenominator, {1.0});
            d.number(key::kGain, 1).numbers(key::kZeros, {0, 0}).numbers(key::kPoles, {0.5, 0});
        }
        k.fill(d);
        d.publish(k.name);
        Scope s("@numpoints 8");
        s.send("list 0.5 0.25 0.125 -0.5 0.25");
        const double *num = s.record()->num;
        s.clear();
        const long retains = dictobj_retain_total(), releases = dictobj_release_total();
        clear_console();
        s.send_dictionary(k.name);
        EXPECT_EQ(console(), std::vector<std::string>{kErrorLine}) << other_forms;
        EXPECT_TRUE(s.sent().empty()) << other_forms;
        EXPECT_EQ(dictobj_retain_total() - retains, 1);
        EXPECT_EQ(dictobj_release_total() - releases, 1);
        EXPECT_EQ(s.record()->zpk_form, 0);
        EXPECT_EQ(s.record()->sos_form, 0);
        EXPECT_EQ(s.record()->num, num);
        EXPECT_EQ(s.record()->num[2], 0.125);
        EXPECT_EQ(s.record()->ripple, 2.0) << "read before the sections";
        dictobj_unregister(gensym(k.name));
    }
}

INSTANTIATE_TEST_SUITE_P(Object, SectionsMalformed, ::testing::ValuesIn(kMalformedCases),
                         [](const ::testing::TestParamInfo<MalformedCase> &info) {
                             return std::string(info.param.name);
                         });

// Two sections: (1 + z^-1) / (1 - 0.5 z^-1) and (0.5 - 0.25 z^-1 + 0.125 z^-2) / (1 + 0.25 z^-2).
const Values kTwoSections = {1, 1, 0, -0.5, 0, 0.5, -0.25, 0.125, 0, 0.25};

// Sections take precedence over complete coefficient and zeros-poles-gain entries; integer
// atoms count as numbers; a later message of another form ends the sections' hold.
TEST(SectionsDictionary, PrecedenceAndReplacement) {
    constexpr int kPoints = 32;
    const reference::Filter two_sections = reference::Filter::cascade(kTwoSections);
    DictBuilder d;
    d.sym(key::kSchema, key::kSchemaName);
    d.numbers(key::kNumerator, {9, 9}).numbers(key::kDenominator, {1, 0.9});
    d.number(key::kGain, 3).numbers(key::kZeros, {0.1, 0}).numbers(key::kPoles, {0.7, 0});
    std::vector<t_atom> atoms;
    for (double v : kTwoSections)
        atoms.push_back(v == std::floor(v) ? long_atom(static_cast<int64_t>(v)) : float_atom(v));
    d.atoms(key::kSections, atoms);
    d.publish("sections_all_forms");

    Scope s(("@numpoints " + std::to_string(kPoints)).c_str());
    clear_console();
    s.send_dictionary("sections_all_forms");
    EXPECT_TRUE(console().empty());
    EXPECT_EQ(s.record()->sos_form, 1);
    EXPECT_EQ(s.record()->zpk_form, 0);
    EXPECT_EQ(s.record()->sos_sections, 2);
    for (int i = 0; i < kPoints; ++i) {
        const double w = i * 0.5 / kPoints * 2 * M_PI;
        const cplx h = reference::frequency_response(two_sections, w);
        EXPECT_NEAR(s.list(0)[i], std::abs(h), kRelTol) << i;
        EXPECT_NEAR(s.list(1)[i], std::arg(h), 1e-12) << i; // no wrap within this response
    }
    // The impulse response of the cascade, by the definition of each section in turn.
    const Values y = reference::time_response(two_sections, reference::Input::impulse, kPoints);
    const Values impulse = s.list(4);
    for (int i = 0; i < kPoints; ++i)
        EXPECT_NEAR(impulse[i], y[i], kRelTol) << i;

    // The same count reuses the array; another count replaces it; a "list" ends the form.
    const double *sos = s.record()->sos;
    s.clear();
    s.send_dictionary("sections_all_forms");
    EXPECT_EQ(s.record()->sos, sos);
    EXPECT_EQ(s.list(4), impulse);
    dictobj_unregister(gensym("sections_all_forms"));
    DictBuilder one;
    one.sym(key::kSchema, key::kSchemaName).numbers(key::kSections, {1, 0, 0, 0, 0});
    one.publish("sections_one");
    s.clear();
    s.send_dictionary("sections_one");
    EXPECT_EQ(s.record()->sos_sections, 1);
    EXPECT_EQ(s.list(0), Values(kPoints, 1.0));
    s.clear();
    s.send("list 0 1 0 0 0");
    EXPECT_EQ(s.record()->sos_form, 0);
    EXPECT_EQ(s.record()->sos_time, 0);
    EXPECT_EQ(s.list(4)[1], 1.0) << "a one-sample delay, not the sections";
    s.clear();
    s.send("buttertest_double");
    EXPECT_EQ(s.record()->sos_form, 0);
    dictobj_unregister(gensym("sections_one"));
}

} // namespace
