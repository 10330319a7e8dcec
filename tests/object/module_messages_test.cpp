// The class as the host sees it (methods, marks, attribute, assistance) and the coefficient
// messages: "list", the two test filters, "numpoints", array reuse and the order of the lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "module_fixture.h"

using namespace object_test;

namespace {

// Sends typed messages to fresh Scope instances and checks the captured lists, the instance record
// and the host's allocation count. A coefficient message first installs num and den in the record,
// then sends six lists from outlet 5 down to outlet 0, the order held here; a "numpoints" message
// sends nothing and only sets the length of later lists. Captured lists pile up until clear(), and
// list(outlet) fails unless exactly one was captured, so a test that reads an outlet clears
// between messages.
const std::vector<int> kRightToLeft = {5, 4, 3, 2, 1, 0};

// Turns the first atom into text so that one table can hold symbol and integer attributes alike;
// an integer 1 and a symbol "1" both read as "1". Null or an empty result gives a marker, so an
// absent attribute shows up as a mismatch instead of a null read.
std::string attr_text(const t_atom *a, long argc) {
    if (!a || argc < 1)
        return "<absent>";
    if (a->type == VT_SYM)
        return a->value.s->name;
    if (a->type == VT_LONG)
        return std::to_string(a->value.l);
    return "<other>";
}

TEST(ObjectClass, TestMessagesAreMarkedUndocumented) {
    t_class *c = respscope_class();
    ASSERT_NE(c, nullptr);
    for (const char *m : {"buttertest_float", "buttertest_double"}) {
        long argc = 0;
        // A null result means the message carries no such mark, which is what the second loop
        // expects of "list" and "dictionary". The assertion has to stop the test before the atom
        // is read.
        const t_atom *a = class_method_getattr(c, gensym(m), gensym("undocumented"), &argc);
        ASSERT_NE(a, nullptr) << m;
        EXPECT_EQ(atom_getlong(a), 1) << m;
    }
    for (const char *m : {"list", "dictionary"}) {
        long argc = 0;
        EXPECT_EQ(class_method_getattr(c, gensym(m), gensym("undocumented"), &argc), nullptr) << m;
    }
}

TEST(ObjectClass, NumpointsAttributeDescribesItself) {
    t_class *c = respscope_class();
    ASSERT_NE(c, nullptr);
    struct Case {
        const char *attr;
        const char *expected;
    } cases[] = {{"label", "Number of Points"}, {"category", "Miscellaneous"}, {"basic", "1"}};
    for (const Case &k : cases) {
        long argc = 0;
        const t_atom *a = class_attr_getattr(c, gensym("numpoints"), gensym(k.attr), &argc);
        EXPECT_EQ(attr_text(a, argc), k.expected) << k.attr;
    }
}

TEST(ObjectClass, NoBangMethod) {
    Scope s;
    clear_console();
    EXPECT_NE(s.send("bang"), 0);
    EXPECT_TRUE(s.sent().empty());
}

TEST(ObjectAssist, Texts) {
    struct Case {
        long kind, index;
        const char *text; // empty: buffer untouched
    } cases[] = {
        {1, 0, "bang generates filter responses"},
        {2, 0, "magnitude response"},
        {2, 1, "phase response"},
        {2, 2, "phase delay"},
        {2, 3, "group delay"},
        {2, 4, "impulse response"},
        {2, 5, "step response"},
        {2, 6, ""},
        {2, -1, ""},
    };
    Scope s;
    for (const Case &k : cases) {
        char text[64];
        // The fill leaves no zero in the buffer, so a row matches only if the call wrote its own
        // terminator, the rows with empty text included.
        memset(text, 'x', sizeof text);
        EXPECT_EQ(object_assist(s.object(), k.kind, k.index, text, sizeof text), 0);
        EXPECT_STREQ(text, k.text) << k.kind << "/" << k.index;
    }
    char exact[32];
    object_assist(s.object(), 1, 0, exact, sizeof exact);
    EXPECT_EQ(strlen(exact), 31u) << "the inlet text fits 32 bytes with its zero";
}

int64_t numpoints_of(const Scope &s) {
    t_atom a;
    EXPECT_EQ(object_attr_getatoms(s.object(), gensym("numpoints"), 1, &a), 1);
    return atom_getlong(&a);
}

TEST(ObjectCreation, NumpointsDefaultsAndArguments) {
    struct Case {
        const char *args;
        // Creation turns 0 into the default 512 but keeps -3 as given, so the attribute can hold a
        // negative count; limits apply when lists are made, not when the value is stored.
        int64_t expected;
    } cases[] = {{"", 512}, {"@numpoints 0", 512}, {"@numpoints 64", 64}, {"@numpoints -3", -3}};
    for (const Case &k : cases) {
        Scope s(k.args);
        EXPECT_EQ(numpoints_of(s), k.expected) << k.args;
        const t_respscope *r = s.record();
        EXPECT_EQ(r->num, nullptr);
        EXPECT_EQ(r->den, nullptr);
        EXPECT_EQ(r->num_count, 0);
        EXPECT_EQ(r->zpk_form, 0);
        EXPECT_TRUE(s.sent().empty()) << "creation sends nothing";
    }
}

TEST(ObjectNumpoints, SettingRecomputesNothingAndAppliesNextTime) {
    Scope s;
    ASSERT_EQ(s.send("list 1 0 0 0 0"), 0);
    ASSERT_EQ(s.list(0).size(), 512u);
    // Drops the six 512-point lists, so the emptiness check below sees only what "numpoints"
    // itself sends.
    s.clear();
    EXPECT_EQ(s.send("numpoints 64"), 0);
    EXPECT_TRUE(s.sent().empty());
    EXPECT_EQ(numpoints_of(s), 64);
    s.send("list 1 0 0 0 0");
    for (const Sent &l : s.sent())
        EXPECT_EQ(l.values.size(), 64u) << "outlet " << l.outlet;
}

// Every view's length for numpoints outside the served range.
TEST(ObjectNumpoints, OutOfRangeCountsAreClamped) {
    struct Case {
        const char *set;
        size_t length;
    } cases[] = {{"numpoints 0", 0},           {"numpoints -1", 0},
                 {"numpoints -70000", 0},      {"numpoints 1", 1},
                 {"numpoints 32767", 32767},   {"numpoints 32768", 32767},
                 {"numpoints 1000000", 32767}, {"numpoints 4294967297", 32767}};
    for (const Case &k : cases) {
        Scope s;
        s.send(k.set);
        s.send("list 0.5 0.25 0.125 -0.5 0.25");
        // Six lists arrive even when their length is 0. Asserting the order first also keeps the
        // length loop from passing on an empty capture.
        ASSERT_EQ(s.order(), kRightToLeft) << k.set;
        for (const Sent &l : s.sent())
            EXPECT_EQ(l.values.size(), k.length) << k.set << " outlet " << l.outlet;
    }
}

TEST(ObjectList, InstallsBiquadAndSendsSixListsRightToLeft) {
    Scope s("@numpoints 16");
    ASSERT_EQ(s.send("list 0.5 0.25 0.125 -0.5 0.25"), 0);
    EXPECT_EQ(s.order(), kRightToLeft);
    const t_respscope *r = s.record();
    ASSERT_EQ(r->num_count, 3);
    ASSERT_EQ(r->den_count, 3);
    EXPECT_EQ(std::vector<double>(r->num, r->num + 3), (std::vector<double>{0.5, 0.25, 0.125}));
    // The message carries b0 b1 b2 a1 a2, and the leading 1.0 of the denominator is added on
    // installation.
    EXPECT_EQ(std::vector<double>(r->den, r->den + 3), (std::vector<double>{1.0, -0.5, 0.25}));
    // Impulse response by the recursion y[n] = x-terms + 0.5 y[n-1] - 0.25 y[n-2].
    const std::vector<double> h = s.list(4);
    double y1 = 0, y2 = 0;
    const double b[3] = {0.5, 0.25, 0.125};
    for (int n = 0; n < 16; ++n) {
        // The feedback terms take the opposite sign of a1 = -0.5 and a2 = 0.25. The first samples
        // are 0.5, then 0.25 + 0.25 = 0.5, then 0.125 + 0.25 - 0.125 = 0.25.
        const double y = (n < 3 ? b[n] : 0.0) + 0.5 * y1 - 0.25 * y2;
        EXPECT_NEAR(h[n], y, 1e-15) << n;
        // y2 must take the old y1 before y1 is overwritten, or both would hold the same sample.
        y2 = y1;
        y1 = y;
    }
}

TEST(ObjectList, OtherCountsChangeNothing) {
    Scope s("@numpoints 8");
    s.send("list 1 2 3 4 5");
    const double *num = s.record()->num;
    s.clear();
    clear_console();
    for (const char *msg : {"list 1 2 3 4", "list 1 2 3 4 5 6", "list 7", "list"}) {
        s.send(msg);
        EXPECT_TRUE(s.sent().empty()) << msg;
        // An unchanged pointer shows that the array was not replaced, and the first value that it
        // was not overwritten in place.
        EXPECT_EQ(s.record()->num, num);
        EXPECT_EQ(s.record()->num[0], 1.0) << msg;
    }
    EXPECT_TRUE(console().empty()) << "ignored silently";
}

TEST(ObjectList, ArraysReusedForSameSizeAndReplacedOtherwise) {
    Scope s("@numpoints 4");
    s.send("list 1 0 0 0 0");
    const double *num = s.record()->num, *den = s.record()->den;
    // Read after the first "list", whose new arrays would otherwise count as part of a repeat
    // run's cost.
    const long allocations = sysmem_total_allocations();
    s.send("list 2 0 0 0 0");
    EXPECT_EQ(s.record()->num, num);
    EXPECT_EQ(s.record()->den, den);
    EXPECT_EQ(s.record()->num[0], 2.0);
    const long per_run = sysmem_total_allocations() - allocations; // the views' buffers only
    // Installs 21 coefficients on each side, so the next five-number "list" finds arrays of the
    // wrong size and must allocate both again.
    s.send("buttertest_double");
    EXPECT_EQ(s.record()->num_count, 21);
    EXPECT_EQ(s.record()->den_count, 21);
    const long before = sysmem_total_allocations();
    s.send("list 1 0 0 0 0");
    EXPECT_EQ(sysmem_total_allocations() - before, per_run + 2) << "two new 3-element arrays";
    EXPECT_EQ(s.record()->num_count, 3);
}

TEST(ObjectTestFilters, DoubleIsUnityAtZeroFloatIsNot) {
    struct Case {
        const char *msg;
        double b0;         // installed b[0], seen as the impulse response's first sample
        double magnitude0; // magnitude at frequency 0
        double tolerance;
    } cases[] = {
        {"buttertest_double", 5.35523615918593e-13, 1.0, 1e-3},
        {"buttertest_float", 5.35523611133043e-13, 0.002, 5e-4},
    };
    for (const Case &k : cases) {
        Scope s("@numpoints 64");
        ASSERT_EQ(s.send(k.msg), 0);
        EXPECT_EQ(s.order(), kRightToLeft) << k.msg;
        EXPECT_DOUBLE_EQ(s.list(4)[0], k.b0) << k.msg;
        // The first step sample equals the first impulse sample, since both inputs start with 1
        // and there is no earlier output to feed back.
        EXPECT_DOUBLE_EQ(s.list(5)[0], k.b0) << k.msg;
        EXPECT_NEAR(s.list(0)[0], k.magnitude0, k.tolerance) << k.msg;
        EXPECT_EQ(s.record()->zpk_form, 0);
    }
    Scope f;
    f.send("buttertest_float");
    // Exact equality is intended: the value is 13356569 / 2^20 with its sign reversed, which
    // single precision holds without rounding.
    EXPECT_EQ(f.record()->den[1], -12.73781681060791);
    EXPECT_EQ(f.record()->den[20], 0.0006129132234491408);
}

TEST(ObjectTestFilters, HalfPowerNearTheStatedFrequency) {
    // 4096 points: f_i = i / 8192 cycles per sample; half power near 0.0907.
    Scope s("@numpoints 4096");
    s.send("buttertest_double");
    const std::vector<double> mag = s.list(0);
    size_t i = 0;
    // Stops at the first point at or below half power, near index 743 (0.0907 * 8192). If the
    // response never fell that far, i would end at 4096 and give 0.5, which fails the check.
    while (i < mag.size() && mag[i] * mag[i] > 0.5)
        ++i;
    EXPECT_NEAR(static_cast<double>(i) / 8192.0, 0.0907, 0.001);
}

// The coefficient messages run every view whether or not anything listens: the same host
// allocations (the views' scratch block and atom buffer) happen with no outlet connected as
// with all six.
TEST(ObjectTestFilters, AllViewsRunWithNothingConnected) {
    for (const char *msg : {"buttertest_double", "list 1 0 0 -0.5 0"}) {
        long counts[2];
        for (int connected = 0; connected < 2; ++connected) {
            Scope s("@numpoints 32", connected ? all_outlets() : std::vector<int>{});
            s.send(msg); // installs the arrays
            // The first message has already installed the arrays, so the repeat counts only what
            // the views allocate.
            const long before = sysmem_total_allocations();
            s.send(msg);
            counts[connected] = sysmem_total_allocations() - before;
            // Nothing is cleared between the two messages, hence twice six lists.
            EXPECT_EQ(s.sent().size(), connected ? 12u : 0u) << msg;
        }
        EXPECT_EQ(counts[0], 2) << msg << ": one scratch block and one atom buffer per message";
        EXPECT_EQ(counts[0], counts[1]) << msg;
    }
}

} // namespace
