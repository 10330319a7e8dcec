// The "dictionary" message: which form results for which entries (as a table), the repaired
// cases (short zero lists, a single coefficient array, non-number coefficients), the silent
// returns, the one error line, which views run for which connected outlets, and the balance
// of dictionary retains and host allocations on every path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <optional>

#include "module_fixture.h"
#include "respscope_description.h"
#include "support/reference_response.h"

using namespace object_test;

namespace {

namespace reference = respscope::test::reference;
using reference::Filter;
using reference::Input;
// Also the size from which run_bytes computes its expected memory, so the "@numpoints" text in
// work() has to name the same number.
constexpr int kPoints = 16;
// Independent evaluations (std::complex, a plain recursion) of responses of order 1 agree
// with the object's to this relative error.
constexpr double kRelTol = 1e-12;
const std::string kErrorLine = std::string("respscope: ") + respscope::object::kRefusalLine;

// The tolerance is absolute near zero and relative for large values: a wanted 0 allows 1e-12, a
// wanted 999 allows 1e-9. A size mismatch leaves only this helper, so the calling test goes on to
// its next check.
void expect_close(const std::vector<double> &got, const std::vector<double> &want,
                  const char *what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], kRelTol * (1.0 + std::fabs(want[i]))) << what << " " << i;
}

using Fill = std::function<void(DictBuilder &)>;

// The vectors are captured by copy because the returned function runs long after the arguments are
// gone, when a test fills its dictionary.
Fill coefs(std::vector<double> b, std::vector<double> a) {
    return [b, a](DictBuilder &d) { d.numbers("numerator", b).numbers("denominator", a); };
}
// Both root lists are interleaved (re, im) values, so {-1, 0, -1, 0} is a double zero at -1 and
// not four zeros.
Fill zpk(double gain, std::vector<double> zeros, std::vector<double> poles) {
    return [=](DictBuilder &d) {
        d.number("gain", gain).numbers("zeroes", zeros).numbers("poles", poles);
    };
}
// Fills the same dictionary twice, f before g, so that one description can carry two forms.
Fill both(Fill f, Fill g) {
    return [f, g](DictBuilder &d) {
        f(d);
        g(d);
    };
}
const t_atom kSymbolAtom = sym_atom("x");

struct FormCase {
    const char *name;
    Fill fill;
    // When set, the test expects the refusal line and returns before it looks at freq and time,
    // which such cases leave empty.
    bool error;
    // Expected value of the record's flag: 1 where the frequency views evaluate the roots, 0 where
    // they evaluate coefficients and in the refused cases.
    int zpk_form;
    std::optional<Filter> freq; // the form the frequency views evaluate
    std::optional<Filter> time; // the coefficients the time views run
};

// The pole pairs set the order n, and the zeros are padded or cut to match. Zeroes {-1} with poles
// {0.5, 0, 0.25, 0} give zeros -1 and 0, hence z(z+1) = {1, 1, 0} over (z-0.5)(z-0.25) = {1,
// -0.75, 0.125}. Where the time coefficients are converted, they are the gain times the product
// over the zeros, and the product over the poles: 0.25(z+1)(z+1) is {0.25, 0.5, 0.25}.
const FormCase kFormCases[] = {
    {"coefficients_only",
     coefs({0.25, 0.5, 0.25}, {1, -0.5, 0}),
     false,
     0,
     Filter::coefficients({0.25, 0.5, 0.25}, {1, -0.5, 0}),
     Filter::coefficients({0.25, 0.5, 0.25}, {1, -0.5, 0})},
    {"zpk_only_converted",
     zpk(0.25, {-1, 0, -1, 0}, {0.5, 0, 0, 0}),
     false,
     1,
     Filter::zpk({-1.0, -1.0}, {0.5, 0.0}, 0.25),
     Filter::coefficients({0.25, 0.5, 0.25}, {1, -0.5, 0})},
    // Both forms, coefficient lengths unlike n: the time views keep the dictionary's own.
    {"both_forms_own_coefficients",
     both(coefs({1, 0.5}, {1, -0.25}), zpk(2, {0.3, 0, 0.1, 0}, {0.2, 0, -0.2, 0})),
     false,
     1,
     Filter::zpk({0.3, 0.1}, {0.2, -0.2}, 2.0),
     Filter::coefficients({1, 0.5}, {1, -0.25})},
    {"numerator_only_with_zpk_converted",
     [](DictBuilder &d) {
         // Half a coefficient form is no form. The nines must appear in no result: the time views
         // run 0.5(z+1) = {0.5, 0.5} over {1, -0.25}, converted from the roots.
         d.numbers("numerator", {9, 9, 9});
         zpk(0.5, {-1, 0}, {0.25, 0})(d);
     },
     false,
     1,
     Filter::zpk({-1.0}, {0.25}, 0.5),
     Filter::coefficients({0.5, 0.5}, {1, -0.25})},
    {"denominator_only_with_zpk_converted",
     [](DictBuilder &d) {
         // The mirror case: a denominator without a numerator is passed over in the same way.
         d.numbers("denominator", {9, 9, 9});
         zpk(0.5, {-1, 0}, {0.25, 0})(d);
     },
     false,
     1,
     Filter::zpk({-1.0}, {0.25}, 0.5),
     Filter::coefficients({0.5, 0.5}, {1, -0.25})},
    // Fewer zeros than poles: the missing ones sit at the origin.
    {"zeroes_empty_at_origin",
     zpk(1, {}, {0.5, 0}),
     false,
     1,
     Filter::zpk({0.0}, {0.5}, 1.0),
     Filter::coefficients({1, 0}, {1, -0.5})},
    {"zeroes_odd_count_at_origin",
     zpk(1, {-1}, {0.5, 0, 0.25, 0}),
     false,
     1,
     Filter::zpk({-1.0, 0.0}, {0.5, 0.25}, 1.0),
     Filter::coefficients({1, 1, 0}, {1, -0.75, 0.125})},
    {"poles_odd_last_value_ignored",
     zpk(1, {0, 0}, {0.5, 0, 0.9}),
     false,
     1,
     Filter::zpk({0.0}, {0.5}, 1.0),
     Filter::coefficients({1, 0}, {1, -0.5})},
    {"zeroes_extra_ignored",
     zpk(1, {-1, 0, 0.5, 0}, {0.5, 0}),
     false,
     1,
     Filter::zpk({-1.0}, {0.5}, 1.0),
     Filter::coefficients({1, 1}, {1, -0.5})},
    {"integer_gain_no_roots",
     [](DictBuilder &d) { d.integer("gain", 2).numbers("zeroes", {}).numbers("poles", {}); },
     false,
     1,
     Filter::zpk({}, {}, 2.0),
     Filter::coefficients({2}, {1})},
    {"integer_coefficients",
     [](DictBuilder &d) {
         // Integer atoms must read as numbers just like floats; the numbers() helper would store
         // floats and miss this path.
         d.atoms("numerator", {long_atom(1), long_atom(2)}).atoms("denominator", {long_atom(1)});
     },
     false,
     0,
     Filter::coefficients({1, 2}, {1}),
     Filter::coefficients({1, 2}, {1})},
    {"gain_missing_coefficients_used",
     both(coefs({0.5, 0.5}, {1}),
          [](DictBuilder &d) {
              // Roots without a gain are incomplete, so the frequency views fall back to the
              // coefficients and the flag stays 0.
              d.numbers("zeroes", {1, 0}).numbers("poles", {0.5, 0});
          }),
     false,
     0,
     Filter::coefficients({0.5, 0.5}, {1}),
     Filter::coefficients({0.5, 0.5}, {1})},
    // A coefficient array holding a non-number is not a coefficient array.
    {"symbol_coefficient_with_zpk_converted",
     [](DictBuilder &d) {
         // The symbol drops the whole numerator, not just its second entry, and the valid
         // denominator alone is not enough. The roots therefore supply both kinds of view.
         d.atoms("numerator", {float_atom(1), kSymbolAtom}).numbers("denominator", {1, 0.5});
         zpk(0.5, {-1, 0}, {0.25, 0})(d);
     },
     false,
     1,
     Filter::zpk({-1.0}, {0.25}, 0.5),
     Filter::coefficients({0.5, 0.5}, {1, -0.25})},
    {"symbol_coefficient_without_zpk_error",
     [](DictBuilder &d) {
         // The same broken numerator with no roots to fall back on leaves no complete form, hence
         // the error.
         d.atoms("numerator", {float_atom(1), kSymbolAtom}).numbers("denominator", {1, 0.5});
     },
     true,
     0,
     {},
     {}},
    {"numerator_only_error",
     [](DictBuilder &d) {
         d.numbers("numerator", {1, 2});
     },
     true,
     0,
     {},
     {}},
    {"nothing_error", [](DictBuilder &) {}, true, 0, {}, {}},
    {"poles_missing_error",
     [](DictBuilder &d) {
         d.number("gain", 1).numbers("zeroes", {0, 0});
     },
     true,
     0,
     {},
     {}},
};

// Failures name the case rather than dump its bytes.
void PrintTo(const FormCase &c, std::ostream *os) {
    *os << c.name;
}

class DictionaryForms : public ::testing::TestWithParam<FormCase> {};

// Publishes one case, sends it by name and checks the record, the console and three of the six
// lists against independent evaluations. The phase family is compared in DictionaryTwoForms
// instead.
TEST_P(DictionaryForms, Result) {
    const FormCase &k = GetParam();
    DictBuilder d;
    // These descriptive entries are expected in the record for every case, the refused ones
    // included, so they are checked before the error branch.
    d.sym("schema", "tapsmith").sym("response", "lowpass").sym("topology", "direct");
    d.number("ripple", 0.5);
    k.fill(d);
    d.publish(k.name);

    Scope s(("@numpoints " + std::to_string(kPoints)).c_str());
    // Taken after the instance exists, so that the differences count this one message and nothing
    // from the setup.
    const long retains = dictobj_retain_total(), releases = dictobj_release_total();
    clear_console();
    s.send_dictionary(k.name);
    EXPECT_EQ(dictobj_retain_total() - retains, 1);
    EXPECT_EQ(dictobj_release_total() - releases, 1);
    EXPECT_EQ(dictobj_outstanding(), 0);
    EXPECT_EQ(s.record()->response, gensym("lowpass"));
    EXPECT_EQ(s.record()->topology, gensym("direct"));
    EXPECT_EQ(s.record()->ripple, 0.5);
    EXPECT_EQ(s.record()->zpk_form, k.zpk_form);

    if (k.error) {
        EXPECT_EQ(console(), std::vector<std::string>{kErrorLine});
        EXPECT_TRUE(s.sent().empty());
        return;
    }
    EXPECT_TRUE(console().empty());
    // Lists leave from the highest outlet down to outlet 0.
    EXPECT_EQ(s.order(), (std::vector<int>{5, 4, 3, 2, 1, 0}));
    std::vector<double> want_mag;
    for (int i = 0; i < kPoints; ++i) {
        // The grid covers half the sample rate without its end point: i = 8 of 16 gives pi/2, and
        // the last, i = 15, gives 15/16 of pi.
        const double w = i * 0.5 / kPoints * 2 * M_PI;
        want_mag.push_back(std::abs(reference::frequency_response(*k.freq, w)));
    }
    expect_close(s.list(0), want_mag, "magnitude");
    expect_close(s.list(4), reference::time_response(*k.time, Input::impulse, kPoints), "impulse");
    expect_close(s.list(5), reference::time_response(*k.time, Input::step, kPoints), "step");
    dictobj_unregister(gensym(k.name));
}

INSTANTIATE_TEST_SUITE_P(Object, DictionaryForms, ::testing::ValuesIn(kFormCases),
                         [](const ::testing::TestParamInfo<FormCase> &info) {
                             return std::string(info.param.name);
                         });

struct SilentCase {
    const char *name;
    Fill fill;
    bool publish;
};

// A description that is not for this object must change nothing: no list, no line, no stored
// entry. The status is still 0, so being ignored is not reported as a failure.
TEST(DictionarySilent, IgnoredWithoutTraceAndBalanced) {
    const SilentCase cases[] = {
        {"no_schema", coefs({1}, {1}), true},
        {"other_schema",
         [](DictBuilder &d) {
             d.sym("schema", "other");
             coefs({1}, {1})(d);
         },
         true},
        {"schema_not_a_symbol",
         [](DictBuilder &d) {
             d.number("schema", 1);
             coefs({1}, {1})(d);
         },
         true},
        {"never_registered", coefs({1}, {1}), false},
    };
    for (const SilentCase &k : cases) {
        DictBuilder d;
        k.fill(d);
        // An unpublished dictionary stays with the builder, whose destructor frees it; the object
        // then finds nothing under the name.
        if (k.publish)
            d.publish(k.name);
        Scope s("@numpoints 8");
        // Gives the record a known num array first, which the check of num[0] below reads.
        s.send("list 1 0 0 0 0");
        s.clear();
        const long retains = dictobj_retain_total(), releases = dictobj_release_total();
        clear_console();
        EXPECT_EQ(s.send_dictionary(k.name), 0) << k.name;
        EXPECT_TRUE(s.sent().empty()) << k.name;
        EXPECT_TRUE(console().empty()) << k.name;
        // A registered dictionary is retained before its schema can be examined, so even an
        // ignored one costs one retain and one release. A name that is not found costs neither.
        EXPECT_EQ(dictobj_retain_total() - retains, k.publish ? 1 : 0) << k.name;
        EXPECT_EQ(dictobj_release_total() - releases, k.publish ? 1 : 0) << k.name;
        EXPECT_EQ(dictobj_outstanding(), 0) << k.name;
        EXPECT_EQ(s.record()->response, nullptr) << "nothing read: " << k.name;
        EXPECT_EQ(s.record()->num[0], 1.0) << k.name;
        if (k.publish)
            dictobj_unregister(gensym(k.name));
    }
}

// A refusal is not a rollback: the filter in use survives, but entries read on the way are stored.
// Here the poles and the denominator are missing, so neither form is complete, while ripple and
// zeroes still reach the record.
TEST(DictionaryError, KeepsEarlierCoefficientsAndStoresReadValues) {
    DictBuilder d;
    d.sym("schema", "tapsmith").number("ripple", 3).number("gain", 2).numbers("zeroes", {0.5, 0});
    d.numbers("numerator", {1, 2});
    d.publish("error_after_zeroes");
    Scope s("@numpoints 8");
    // The first three of the five values become num, so num_count is 3 and num[2] is 0.125.
    s.send("list 0.5 0.25 0.125 -0.5 0.25");
    const double *num = s.record()->num;
    s.clear();
    clear_console();
    s.send_dictionary("error_after_zeroes");
    EXPECT_EQ(console(), std::vector<std::string>{kErrorLine});
    EXPECT_TRUE(s.sent().empty());
    // Compares the address, not the contents: the refused message must not even reallocate the
    // array.
    EXPECT_EQ(s.record()->num, num);
    EXPECT_EQ(s.record()->num_count, 3);
    EXPECT_EQ(s.record()->num[2], 0.125);
    EXPECT_EQ(s.record()->ripple, 3.0);
    // A description without "response" stores the default symbol, whereas an ignored one leaves
    // the field null.
    EXPECT_EQ(s.record()->response, common_symbols_gettable()->default_sym);
    ASSERT_NE(s.record()->zeros, nullptr);
    EXPECT_EQ(s.record()->zeros[0], 0.5);
    EXPECT_EQ(dictobj_outstanding(), 0);
    dictobj_unregister(gensym("error_after_zeroes"));
}

// What a message costs for a given set of connected outlets: its host allocations, the most
// host memory it holds beyond what it held before while its lists leave (the views' working
// memory), and the order of the lists.
struct Work {
    long allocations;
    long bytes;
    std::vector<int> order;
};
// Measures the second of two identical messages on a fresh instance. Each captured list carries
// the live host bytes at the moment it left, so the peak is the largest of these less the level
// before the message. With no outlet connected there are no lists and bytes stays 0.
Work work(const char *dict, std::initializer_list<int> connect) {
    Scope s("@numpoints 16", connect);
    s.send_dictionary(dict); // installs the arrays once, so the next message has them
    s.clear();
    const long before = sysmem_total_allocations();
    const long live = sysmem_live_bytes();
    s.send_dictionary(dict);
    Work w{sysmem_total_allocations() - before, 0, s.order()};
    for (const Sent &l : s.sent())
        w.bytes = std::max(w.bytes, l.live_bytes - live);
    return w;
}

enum class Form { coefficients, zpk, sections };

// Working memory of a run, by the views it computes, in doubles of kPoints values: each time
// view one array; the frequency evaluation the grid (one more entry) and, in coefficient
// form, four arrays of sums (zeros-poles-gain and sections: none); the magnitude
// one array; the phase family four. Plus one atom buffer for all lists.
long run_bytes(bool step, bool impulse, bool phase, bool magnitude, Form form) {
    // For outlets 0 and 5 in coefficient form: 16 for the step, 17 + 64 for the frequency
    // evaluation and 16 for the magnitude make 113 doubles, or 904 bytes, plus 16 atoms. The roots
    // form drops the 64 and needs 49 doubles.
    const long n = kPoints;
    long doubles = (step + impulse) * n;
    if (phase || magnitude)
        doubles += n + 1 + (form == Form::coefficients ? 4 * n : 0);
    doubles += magnitude * n + phase * 4 * n;
    return doubles * static_cast<long>(sizeof(double)) + n * static_cast<long>(sizeof(t_atom));
}

TEST(DictionaryOutlets, OnlyViewsOfConnectedOutletsRun) {
    for (const char *dict : {"outlets_coefs", "outlets_both", "outlets_sections"}) {
        // Comparing through std::string matches the text; two const char pointers would compare
        // addresses.
        const Form form = dict == std::string("outlets_both")       ? Form::zpk
                          : dict == std::string("outlets_sections") ? Form::sections
                                                                    : Form::coefficients;
        DictBuilder d;
        d.sym("schema", "tapsmith").numbers("numerator", {0.25, 0.5, 0.25});
        d.numbers("denominator", {1, -0.5, 0});
        // The coefficients stay in the dictionary beside the roots, so the smaller expected memory
        // also shows that the frequency views chose the roots.
        if (form == Form::zpk)
            zpk(0.25, {-1, 0, -1, 0}, {0.5, 0, 0, 0})(d);
        // Ten numbers are two sections of five. They too stand beside usable coefficients and must
        // win over them.
        if (form == Form::sections)
            d.numbers("sos", {0.25, 0.5, 0.25, -0.5, 0, 1, 0.5, 0, 0.25, 0});
        d.publish(dict);

        // With nothing connected the message still stores its arrays. Subtracting this count
        // leaves the allocations made for the views.
        const Work none = work(dict, {});
        EXPECT_TRUE(none.order.empty());
        struct Case {
            std::initializer_list<int> connect;
            std::vector<int> order;
            // Outlets 1, 2 and 3 share the one phase flag: any of them alone costs as much as all
            // three together.
            bool step, impulse, phase, magnitude;
        } cases[] = {
            {{0}, {0}, false, false, false, true},
            {{1}, {1}, false, false, true, false},
            {{3}, {3}, false, false, true, false},
            {{4}, {4}, false, true, false, false},
            {{5}, {5}, true, false, false, false},
            {{0, 5}, {5, 0}, true, false, false, true},
            {{1, 2, 3}, {3, 2, 1}, false, false, true, false},
            {{4, 2}, {4, 2}, false, true, true, false},
            {{0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, true, true, true, true},
        };
        for (const Case &k : cases) {
            const Work w = work(dict, k.connect);
            EXPECT_EQ(w.order, k.order) << dict;
            // One scratch block and one atom buffer, whatever runs.
            EXPECT_EQ(w.allocations - none.allocations, 2) << dict;
            EXPECT_EQ(w.bytes, run_bytes(k.step, k.impulse, k.phase, k.magnitude, form))
                << dict << " outlets " << ::testing::PrintToString(k.order);
        }
        dictobj_unregister(gensym(dict));
    }
}

// Counts host allocations of two equal messages. The zeros and poles are allocated anew in both
// and cancel out, so the difference of 2 is num and den, which the second message reuses at the
// same addresses.
TEST(DictionaryArrays, CoefficientsReusedZerosAndPolesReallocated) {
    DictBuilder d;
    d.sym("schema", "tapsmith").numbers("numerator", {0.25, 0.5, 0.25});
    d.numbers("denominator", {1, -0.5, 0});
    zpk(0.25, {-1, 0, -1, 0}, {0.5, 0, 0, 0})(d);
    d.publish("arrays_both");
    Scope s("@numpoints 8");
    long first = sysmem_total_allocations();
    s.send_dictionary("arrays_both");
    first = sysmem_total_allocations() - first;
    const double *num = s.record()->num, *den = s.record()->den;
    long second = sysmem_total_allocations();
    s.send_dictionary("arrays_both");
    second = sysmem_total_allocations() - second;
    EXPECT_EQ(s.record()->num, num);
    EXPECT_EQ(s.record()->den, den);
    EXPECT_EQ(first - second, 2) << "only num and den are new the first time";

    // A following "list" is evaluated in coefficient form by every view.
    s.clear();
    s.send("list 1 0 0 0 0");
    // If the flag stayed at 1, the views would go on evaluating the roots of the previous
    // dictionary.
    EXPECT_EQ(s.record()->zpk_form, 0);
    expect_close(s.list(0), std::vector<double>(8, 1.0), "pass-through magnitude");
    expect_close(s.list(1), std::vector<double>(8, 0.0), "pass-through phase");
    dictobj_unregister(gensym("arrays_both"));
}

// One filter in zeros-poles-gain form and in coefficient form gives the same six views: a
// negative gain is its modulus in the magnitude and a half-turn in the phase (-pi at 0, as
// the coefficient form's numerator angle takes it).
struct TwoFormsCase {
    const char *name;
    double gain;
    std::vector<double> zeros, poles; // interleaved (re, im)
    std::vector<double> b, a;         // the same filter as coefficients
};

// Both descriptions in a row must be the same filter. Poles 0.5+0.5i and 0.5-0.5i multiply to z^2
// - z + 0.5, hence {1, -1, 0.5}, and -2(z+1)(z+1) gives {-2, -4, -2}.
const TwoFormsCase kTwoFormsCases[] = {
    {"negative_gain_one_pole", -0.5, {0, 0}, {0.5, 0}, {-0.5, 0}, {1, -0.5}},
    {"negative_gain_resonator",
     -2.0,
     {-1, 0, -1, 0},
     {0.5, 0.5, 0.5, -0.5},
     {-2, -4, -2},
     {1, -1, 0.5}},
    {"positive_gain_resonator",
     2.0,
     {-1, 0, -1, 0},
     {0.5, 0.5, 0.5, -0.5},
     {2, 4, 2},
     {1, -1, 0.5}},
};

void PrintTo(const TwoFormsCase &c, std::ostream *os) {
    *os << c.name;
}

class DictionaryTwoForms : public ::testing::TestWithParam<TwoFormsCase> {};

// Takes the six lists of the coefficient form as the reference, then sends the roots form to the
// same instance and compares outlet by outlet.
TEST_P(DictionaryTwoForms, SameViews) {
    const TwoFormsCase &k = GetParam();
    const std::string zpk_name = std::string(k.name) + "_zpk",
                      coefs_name = std::string(k.name) + "_coefs";
    DictBuilder dz;
    dz.sym("schema", "tapsmith");
    zpk(k.gain, k.zeros, k.poles)(dz);
    dz.publish(zpk_name.c_str());
    DictBuilder dc;
    dc.sym("schema", "tapsmith");
    coefs(k.b, k.a)(dc);
    dc.publish(coefs_name.c_str());

    Scope s(("@numpoints " + std::to_string(kPoints)).c_str());
    s.send_dictionary(coefs_name.c_str());
    std::vector<std::vector<double>> want;
    for (int outlet = 0; outlet < 6; ++outlet)
        want.push_back(s.list(outlet));
    // Needed because list() expects exactly one list per outlet; the first message's lists would
    // make it two.
    s.clear();
    s.send_dictionary(zpk_name.c_str());
    EXPECT_EQ(s.record()->zpk_form, 1);
    // Indexed by outlet number, so the order here has to follow the outlets.
    const char *const views[] = {"magnitude",   "phase",   "phase delay",
                                 "group delay", "impulse", "step"};
    for (int outlet = 0; outlet < 6; ++outlet)
        expect_close(s.list(outlet), want[outlet], views[outlet]);
    dictobj_unregister(gensym(zpk_name.c_str()));
    dictobj_unregister(gensym(coefs_name.c_str()));
}

INSTANTIATE_TEST_SUITE_P(Object, DictionaryTwoForms, ::testing::ValuesIn(kTwoFormsCases),
                         [](const ::testing::TestParamInfo<TwoFormsCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
