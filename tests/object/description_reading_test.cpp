// The reading of a filter description against the object that reads through it: for a table of
// good and bad descriptions, what read_description says (ignored, refused, the forms the views
// use, the keys it has problems with) and what the loaded object does (lists, console line).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "module_fixture.h"
#include "respscope_description.h"

using namespace object_test;

namespace {

using respscope::object::Form;

// Decides what both halves of the test expect. Accepted means six lists and a silent console,
// refused means no lists and the refusal line, ignored means no lists, no line and a reading whose
// described flag is false.
enum class Outcome { accepted, refused, ignored };

struct Case {
    const char *name;
    std::function<void(DictBuilder &)> build;
    Outcome outcome;
    Form frequency, time;
    std::vector<std::string> problem_keys; // in order; "" for the description as a whole
};

// The entry that makes a description count as one at all: the cases that omit it or give it as a
// number are expected to be ignored, even with a valid numerator and denominator.
void schema(DictBuilder &d) {
    d.sym("schema", "tapsmith");
}

const Case kCases[] = {
    {"coefficients",
     [](DictBuilder &d) {
         schema(d);
         d.numbers("numerator", {1, 0.5}).numbers("denominator", {1, -0.25});
     },
     Outcome::accepted,
     Form::coefficients,
     Form::coefficients,
     {}},
    {"leading_denominator_not_one",
     [](DictBuilder &d) {
         schema(d);
         // A leading 2 is named as a problem but does not refuse the description, so six lists are
         // still expected.
         d.numbers("numerator", {1, 0.5}).numbers("denominator", {2, -0.25});
     },
     Outcome::accepted,
     Form::coefficients,
     Form::coefficients,
     {"denominator"}},
    {"numerator_holds_a_symbol",
     [](DictBuilder &d) {
         schema(d);
         d.atoms("numerator", {long_atom(1), sym_atom("x")}).numbers("denominator", {1, 0.5});
     },
     Outcome::refused,
     Form::none,
     Form::none,
     {"numerator", ""}},
    {"numerator_a_single_value",
     [](DictBuilder &d) {
         schema(d);
         d.number("numerator", 1).numbers("denominator", {1, 0.5});
     },
     Outcome::refused,
     Form::none,
     Form::none,
     {"numerator", ""}},
    {"no_form", [](DictBuilder &d) { schema(d); }, Outcome::refused, Form::none, Form::none, {""}},
    {"no_schema",
     [](DictBuilder &d) { d.numbers("numerator", {1}).numbers("denominator", {1}); },
     Outcome::ignored,
     Form::none,
     Form::none,
     {}},
    {"schema_not_a_symbol",
     [](DictBuilder &d) {
         d.integer("schema", 3).numbers("numerator", {1}).numbers("denominator", {1});
     },
     Outcome::ignored,
     Form::none,
     Form::none,
     {}},
    {"sections",
     [](DictBuilder &d) {
         schema(d);
         d.numbers("sos", {1, 0.2, 0.1, -0.3, 0.2});
     },
     Outcome::accepted,
     Form::sections,
     Form::sections,
     {}},
    {"sections_of_four_numbers",
     [](DictBuilder &d) {
         schema(d);
         // Four numbers do not make a section of five. The valid coefficients beside them must not
         // serve as a fallback: a present but malformed "sos" refuses the whole description.
         d.numbers("sos", {1, 0.2, 0.1, -0.3})
             .numbers("numerator", {1})
             .numbers("denominator", {1});
     },
     Outcome::refused,
     Form::none,
     Form::none,
     {"sos"}},
    {"sections_a_single_value",
     [](DictBuilder &d) {
         schema(d);
         d.number("sos", 1);
     },
     Outcome::refused,
     Form::none,
     Form::none,
     {"sos"}},
    {"zpk",
     [](DictBuilder &d) {
         schema(d);
         // Roots are (re, im) pairs, so this is one zero at -1 and one pole at 0.5+0.5i.
         d.number("gain", 0.5).numbers("zeroes", {-1, 0}).numbers("poles", {0.5, 0.5});
     },
     Outcome::accepted,
     Form::zpk,
     Form::zpk_sections,
     {}},
    {"zpk_beside_coefficients",
     [](DictBuilder &d) {
         schema(d);
         // With both forms complete the frequency views take the roots and the time views the
         // coefficients, which is why the two expected forms differ.
         d.number("gain", 1).numbers("zeroes", {-1, 0}).numbers("poles", {0.5, 0});
         d.numbers("numerator", {1, 1}).numbers("denominator", {1, -0.5});
     },
     Outcome::accepted,
     Form::zpk,
     Form::coefficients,
     {}},
    {"zpk_symbol_zero_odd_poles",
     [](DictBuilder &d) {
         schema(d);
         d.number("gain", 1).atoms("zeroes", {sym_atom("a"), long_atom(0)});
         // Three values are one pair and a leftover. Both this and the symbol among the zeroes are
         // reported, yet the form stays usable.
         d.numbers("poles", {0.5, 0.1, 0.3});
     },
     Outcome::accepted,
     Form::zpk,
     Form::zpk_sections,
     {"zeroes", "poles"}},
    {"zpk_gain_a_symbol",
     [](DictBuilder &d) {
         schema(d);
         d.sym("gain", "g").numbers("zeroes", {-1, 0}).numbers("poles", {0.5, 0});
     },
     Outcome::refused,
     Form::none,
     Form::none,
     {"gain", ""}},
    {"zpk_without_poles_beside_coefficients",
     [](DictBuilder &d) {
         schema(d);
         // Without poles the roots form is incomplete, so the coefficients serve both kinds of
         // view and the gap is reported under the empty key.
         d.number("gain", 1).numbers("zeroes", {-1, 0});
         d.numbers("numerator", {1, 1}).numbers("denominator", {1, -0.5});
     },
     Outcome::accepted,
     Form::coefficients,
     Form::coefficients,
     {""}},
};

class DescriptionReading : public ::testing::TestWithParam<Case> {};

TEST_P(DescriptionReading, SaysWhatTheObjectDoes) {
    const Case &c = GetParam();
    {
        // The builder gives its dictionary away in publish, so leaving this block frees nothing
        // that the reading below needs.
        DictBuilder d;
        c.build(d);
        d.publish(c.name);
    }
    // The lookup retains the dictionary, which the release after the reading balances. It stays
    // registered, because the message sent further down finds it by name.
    t_dictionary *d = dictobj_findregistered_retain(gensym(c.name));
    ASSERT_NE(d, nullptr);
    const respscope::object::DescriptionReading reading =
        respscope::object::read_description(respscope::object::description_entries(d));
    dictobj_release(d);
    EXPECT_EQ(reading.described, c.outcome != Outcome::ignored);
    EXPECT_EQ(reading.refused, c.outcome == Outcome::refused);
    EXPECT_EQ(reading.frequency_form, c.frequency);
    EXPECT_EQ(reading.time_form, c.time);
    std::vector<std::string> keys;
    for (const auto &p : reading.problems) {
        keys.push_back(p.key);
        EXPECT_FALSE(p.message.empty());
    }
    EXPECT_EQ(keys, c.problem_keys);

    Scope s("@numpoints 8");
    clear_console();
    s.send_dictionary(c.name);
    EXPECT_EQ(s.sent().size(), c.outcome == Outcome::accepted ? 6u : 0u);
    const std::vector<std::string> refusal{std::string("respscope: ") +
                                           respscope::object::kRefusalLine};
    // Problems alone print nothing: an accepted case with problem keys, such as a leading
    // denominator of 2, must still leave the console empty.
    EXPECT_EQ(console(), c.outcome == Outcome::refused ? refusal : std::vector<std::string>{});
    dictobj_unregister(gensym(c.name));
}

INSTANTIATE_TEST_SUITE_P(Table, DescriptionReading, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) { return i.param.name; });

} // namespace
