// Classes, instances and message dispatch, through an in-process test class.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "test_class.h"
#include "vantro/dictionary.h"
#include "vantro/host.h"
#include "vantro/memory.h"

using testclass::ConsoleCapture;
using testclass::make;
using testclass::t_testobj;
using testclass::test_class;

namespace {

// Owns one test object for the length of a scope. The destructor frees it even when a failed
// ASSERT leaves the test early, and copying is deleted because two copies would free the same
// record twice. The constructor keeps whatever make returns, so tests that want a clear failure
// assert on x before using it.
struct Instance {
    t_testobj *x;
    explicit Instance(const char *args = "") : x(make(args)) {}
    ~Instance() { object_free(x); }
    Instance(const Instance &) = delete;
    Instance &operator=(const Instance &) = delete;
    t_object *ob() { return &x->header; }
};

// A class is found by namespace and name together: the right name under "nobox" gives null, and so
// does an unknown name under the right namespace. Symbols are interned, so comparing pointers
// compares their texts.
TEST(Class, RegisteredUnderTheBoxNamespace) {
    t_class *c = test_class();
    t_common_symbols *cs = common_symbols_gettable();
    EXPECT_EQ(class_findbyname(cs->class_namespace, gensym("testobj")), c);
    EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("testobj")), nullptr);
    EXPECT_EQ(class_findbyname(cs->class_namespace, gensym("nosuchclass")), nullptr);
    EXPECT_EQ(class_name(c), gensym("testobj"));
}

TEST(Class, CommonSymbolTexts) {
    t_common_symbols *cs = common_symbols_gettable();
    EXPECT_EQ(cs->class_namespace, gensym("box"));
    EXPECT_EQ(cs->list, gensym("list"));
    EXPECT_EQ(cs->long_type, gensym("long"));
    EXPECT_EQ(cs->float_type, gensym("float64"));
    EXPECT_EQ(cs->symbol_type, gensym("symbol"));
    EXPECT_EQ(cs->default_sym, gensym(""));
}

TEST(Class, MethodTableAndMethodAttributes) {
    t_class *c = test_class();
    t_hashtab *methods = static_cast<t_hashtab *>(class_extra_lookup(c, gensym("methods")));
    ASSERT_NE(methods, nullptr);
    EXPECT_EQ(class_extra_lookup(c, gensym("attributes_of_nothing")), nullptr);

    // The marker is only compared, never dereferenced, so the address of any local will do.
    t_object *missing = reinterpret_cast<t_object *>(&methods); // any non-null marker
    t_object *out = missing;
    EXPECT_NE(hashtab_lookup(methods, gensym("nosuchmethod"), &out), 0);
    EXPECT_EQ(out, missing); // untouched on failure

    // The table hands out the method's own entry as an object. An attribute added to that entry
    // must show up when it is read back through the class and the method name, which proves that
    // the two refer to the same record.
    t_object *bang = nullptr;
    ASSERT_EQ(hashtab_lookup(methods, gensym("bang"), &bang), 0);
    ASSERT_NE(bang, nullptr);
    EXPECT_EQ(
        object_addattr_parse(bang, "undocumented", common_symbols_gettable()->long_type, 0, "1"),
        0);
    // Starts at -1 so that the 1 expected here must come from the call. The later lookup on "name"
    // has to overwrite that 1 with 0, as a missing attribute reports no atoms as well as a null
    // pointer.
    long n = -1;
    const t_atom *a = class_method_getattr(c, gensym("bang"), gensym("undocumented"), &n);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(a[0].type, VT_LONG);
    EXPECT_EQ(a[0].value.l, 1);
    EXPECT_EQ(class_method_getattr(c, gensym("name"), gensym("undocumented"), &n), nullptr);
    EXPECT_EQ(n, 0);
}

// Two ways to add an attribute to an attribute: the format call builds the value from a format
// string and arguments, the parse call reads it from text. An unknown target gives "not found", an
// unsupported format letter "bad argument".
TEST(Class, AttributeAttributesByFormatAndParse) {
    t_class *c = test_class();
    t_common_symbols *cs = common_symbols_gettable();
    ASSERT_EQ(class_attr_addattr_format(c, "count", "label", cs->symbol_type, 0, "s",
                                        gensym_tr("Number of Things")),
              0);
    ASSERT_EQ(class_attr_addattr_parse(c, "count", "category", cs->symbol_type, 0,
                                       str_tr("Miscellaneous")),
              0);
    ASSERT_EQ(class_attr_addattr_parse(c, "count", "basic", cs->long_type, 0, "1"), 0);
    EXPECT_EQ(class_attr_addattr_parse(c, "nosuchattr", "basic", cs->long_type, 0, "1"),
              VANTRO_ERR_NOT_FOUND);
    EXPECT_EQ(class_attr_addattr_format(c, "count", "odd", cs->symbol_type, 0, "q", 1),
              VANTRO_ERR_BAD_ARG);

    // The type decides which of the last two fields is compared: sym for VT_SYM, l for VT_LONG.
    // The other one is filler.
    struct Expect {
        const char *attr;
        long type;
        const char *sym;
        int64_t l;
    } const expected[] = {
        {"label", VT_SYM, "Number of Things", 0},
        {"category", VT_SYM, "Miscellaneous", 0},
        {"basic", VT_LONG, nullptr, 1},
    };
    // A count of 1 matters for the label: "Number of Things" has to stay one symbol and not be
    // split at its spaces, while the text "1" has to become a long.
    for (const Expect &e : expected) {
        long n = 0;
        const t_atom *a = class_attr_getattr(c, gensym("count"), gensym(e.attr), &n);
        ASSERT_NE(a, nullptr) << e.attr;
        ASSERT_EQ(n, 1) << e.attr;
        EXPECT_EQ(a[0].type, e.type) << e.attr;
        if (e.type == VT_SYM) {
            EXPECT_EQ(a[0].value.s, gensym(e.sym)) << e.attr;
        } else {
            EXPECT_EQ(a[0].value.l, e.l) << e.attr;
        }
    }
    // The refused format call must not have left an attribute behind. The count pointer may be
    // null when the caller does not need it.
    EXPECT_EQ(class_attr_getattr(c, gensym("count"), gensym("odd"), nullptr), nullptr);
}

TEST(Instance, AllocIsZeroFilledWithHeaderSet) {
    // Leave dirty memory of the same size behind, so that zero-filling is not luck.
    for (int k = 0; k < 4; ++k) {
        void *junk = std::malloc(sizeof(t_testobj));
        std::memset(junk, 0xAB, sizeof(t_testobj));
        std::free(junk);
    }
    // object_alloc does not run the class's constructor: count is 0 here, while an object from
    // make starts with count 1. There are no outlets yet either.
    t_testobj *x = static_cast<t_testobj *>(object_alloc(test_class()));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->header.cls, test_class());
    EXPECT_EQ(x->count, 0);
    EXPECT_EQ(x->gain, 0.0);
    EXPECT_EQ(x->label, nullptr);
    EXPECT_EQ(x->whole_atoms, nullptr);
    EXPECT_EQ(object_outlet_count(&x->header), 0);
    // No releaser state was set up, so release by hand: the record and bookkeeping only.
    x->whole_atoms = new std::vector<t_atom>;
    // Freeing the object reports through this pointer, so the counter has to stay alive until
    // object_free has returned.
    long released = 0;
    x->released = &released;
    object_free(x);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(object_alloc(nullptr), nullptr);
}

TEST(Instance, FreeCallsTheReleaserOnce) {
    // The counter is shared by the whole process, so the test compares against its value at the
    // start instead of a fixed number.
    const long before = testclass::g_released;
    t_testobj *x = make();
    ASSERT_NE(x, nullptr);
    object_free(x);
    EXPECT_EQ(testclass::g_released, before + 1);
    EXPECT_EQ(testclass::g_outlets_at_release, 3); // the releaser still saw its outlets
    // Freeing null must do nothing. The destructor of Instance depends on this when make has
    // returned null.
    object_free(nullptr);
}

// Both figures are needed. An unchanged number of live blocks shows that nothing is left over, and
// an unchanged total shows that nothing was allocated and freed in between, so host objects do not
// disturb counts taken of a module's own blocks.
TEST(Instance, HostObjectsUseNoSysmem) {
    const long blocks = sysmem_live_blocks();
    const long total = sysmem_total_allocations();
    {
        Instance i("@count 3");
        object_send_text(i.ob(), "list 1 2 3");
    }
    EXPECT_EQ(sysmem_live_blocks(), blocks);
    EXPECT_EQ(sysmem_total_allocations(), total);
}

// One row: the argument text, the fields expected after construction and the number of console
// lines written meanwhile.
struct AttrArgsCase {
    const char *name;
    const char *args;
    int64_t count;
    double gain;
    const char *label; // null: unset
    size_t console_lines;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Failures then print the row's name instead of its raw bytes.
void PrintTo(const AttrArgsCase &c, std::ostream *os) {
    *os << c.name;
}

class AttrArgs : public ::testing::TestWithParam<AttrArgsCase> {};

TEST_P(AttrArgs, AppliesAtNameArguments) {
    const AttrArgsCase c = GetParam();
    // The capture has to come before the instance: arguments are applied during construction, and
    // that is when an unknown attribute writes its line.
    ConsoleCapture console;
    Instance i(c.args);
    ASSERT_NE(i.x, nullptr);
    EXPECT_EQ(i.x->count, c.count);
    EXPECT_EQ(i.x->gain, c.gain);
    EXPECT_EQ(i.x->label, c.label ? gensym(c.label) : nullptr);
    EXPECT_EQ(console.lines.size(), c.console_lines);
}

// The first number in a row is 1 wherever count is not set, since that is the constructor's
// default. "@count 7.9" is cut to 7, "@count 4 5 6" takes the 4, and atoms before the first
// "@name" are passed over. An unknown attribute costs one console line but does not stop the rest:
// "@nosuch 3 @count 2" still sets count to 2.
const AttrArgsCase kAttrArgsCases[] = {
    {"none", "", 1, 0.0, nullptr, 0},
    {"long", "@count 7", 7, 0.0, nullptr, 0},
    {"float_to_long_truncates", "@count 7.9", 7, 0.0, nullptr, 0},
    {"float", "@gain 0.25", 1, 0.25, nullptr, 0},
    {"long_to_float", "@gain 3", 1, 3.0, nullptr, 0},
    {"symbol", "@label lowpass", 1, 0.0, "lowpass", 0},
    {"several", "@gain -1.5 @count 12 @label x", 12, -1.5, "x", 0},
    {"leading_atoms_skipped", "junk 5 @count 4", 4, 0.0, nullptr, 0},
    {"first_value_counts", "@count 4 5 6", 4, 0.0, nullptr, 0},
    {"no_value_leaves_default", "@count", 1, 0.0, nullptr, 0},
    {"unknown_attribute", "@nosuch 3 @count 2", 2, 0.0, nullptr, 1},
    {"lone_at_is_skipped", "@ 3", 1, 0.0, nullptr, 0},
};

// The row name becomes part of the test name, so names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AttrArgs, ::testing::ValuesIn(kAttrArgsCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The result is the number of atoms written, not a status: 1 for a single value and -1 for an
// unknown name. The buffer has room for two, so a 1 cannot simply be the capacity handed back.
TEST(Instance, AttributeGetatoms) {
    Instance i("@count 9 @gain 0.5 @label hi");
    t_atom a[2];
    ASSERT_EQ(object_attr_getatoms(i.ob(), gensym("count"), 2, a), 1);
    EXPECT_EQ(a[0].type, VT_LONG);
    EXPECT_EQ(a[0].value.l, 9);
    ASSERT_EQ(object_attr_getatoms(i.ob(), gensym("gain"), 2, a), 1);
    EXPECT_EQ(a[0].type, VT_FLOAT);
    EXPECT_EQ(a[0].value.f, 0.5);
    ASSERT_EQ(object_attr_getatoms(i.ob(), gensym("label"), 2, a), 1);
    EXPECT_EQ(a[0].value.s, gensym("hi"));
    EXPECT_EQ(object_attr_getatoms(i.ob(), gensym("nosuch"), 2, a), -1);
}

// Covers fields narrower than the usual long and double, and an attribute with its own accessors.
// The setter limits values: 99 is stored as 10, and -4 as 0. The getter answers 1010 while the
// field holds 10, so that answer cannot come from a plain read of the field.
TEST(Instance, OtherFieldTypesAndOwnAccessors) {
    ConsoleCapture console;
    Instance i("@scale 0.1 @flag 65 @clamped 99");
    EXPECT_EQ(i.x->scale, 0.1f);
    EXPECT_EQ(i.x->flag, 65);
    EXPECT_EQ(i.x->clamped, 10); // through the class's own setter
    t_atom a[1];
    ASSERT_EQ(object_attr_getatoms(i.ob(), gensym("scale"), 1, a), 1);
    // 0.1 is rounded when it is stored as a float, and widening it again does not restore the
    // double 0.1, so the expected value takes the same detour.
    EXPECT_EQ(a[0].value.f, static_cast<double>(0.1f));
    ASSERT_EQ(object_attr_getatoms(i.ob(), gensym("flag"), 1, a), 1);
    EXPECT_EQ(a[0].value.l, 65);
    ASSERT_EQ(object_attr_getatoms(i.ob(), gensym("clamped"), 1, a), 1);
    EXPECT_EQ(a[0].value.l, 1010); // through the class's own getter
    // A message named after the attribute goes through the same setter as the "@clamped" argument.
    EXPECT_EQ(object_send_text(i.ob(), "clamped -4"), 0);
    EXPECT_EQ(i.x->clamped, 0);
    EXPECT_TRUE(console.lines.empty());
    // A field beyond the record is neither written nor read.
    EXPECT_NE(object_send_text(i.ob(), "outside 5"), 0);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0], "testobj: attribute 'outside' cannot be set");
    EXPECT_EQ(object_attr_getatoms(i.ob(), gensym("outside"), 1, a), -1);
}

// A message to the test object and what must have happened.
struct DispatchCase {
    const char *name;
    const char *text;
    long status;
    long bangs;
    const char *named;          // expected "name" argument, null: never called
    const char *whole_selector; // expected selector of the whole-message method, null: never called
    const char *whole_atoms;    // expected arguments, as text
    // Value of the count field after the message; 1 means that it still has its default.
    int64_t count;
    const char *console; // expected console line, null: none
};

void PrintTo(const DispatchCase &c, std::ostream *os) {
    *os << c.name;
}

class Dispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, ByTypeCode) {
    const DispatchCase c = GetParam();
    ConsoleCapture console;
    Instance i;
    ASSERT_NE(i.x, nullptr);
    EXPECT_EQ(object_send_text(i.ob(), c.text), c.status);
    EXPECT_EQ(i.x->bangs, c.bangs);
    EXPECT_EQ(i.x->named, c.named ? gensym(c.named) : nullptr);
    EXPECT_EQ(i.x->whole_selector, c.whole_selector ? gensym(c.whole_selector) : nullptr);
    // The expected text goes through the host's own parser and is then compared atom by atom,
    // types included, so "1 0.5 x" demands a long, a float and a symbol. An empty text is still
    // checked and demands zero atoms; a null pointer skips the comparison.
    if (c.whole_atoms) {
        long argc = 0;
        t_atom *argv = nullptr;
        ASSERT_EQ(atoms_from_text(c.whole_atoms, &argc, &argv), 0);
        ASSERT_EQ(static_cast<long>(i.x->whole_atoms->size()), argc);
        for (long k = 0; k < argc; ++k) {
            const t_atom &got = (*i.x->whole_atoms)[static_cast<size_t>(k)];
            EXPECT_EQ(got.type, argv[k].type) << k;
            if (got.type == VT_LONG) {
                EXPECT_EQ(got.value.l, argv[k].value.l) << k;
            } else if (got.type == VT_FLOAT) {
                EXPECT_EQ(got.value.f, argv[k].value.f) << k;
            } else {
                EXPECT_EQ(got.value.s, argv[k].value.s) << k;
            }
        }
        // The array from atoms_from_text belongs to the caller.
        std::free(argv);
    }
    EXPECT_EQ(i.x->count, c.count);
    if (c.console) {
        ASSERT_EQ(console.lines.size(), 1u);
        EXPECT_EQ(console.lines[0], c.console);
    } else {
        // The streamed lines[0] is evaluated only when the expectation fails, and then at least
        // one line exists.
        EXPECT_TRUE(console.lines.empty()) << console.lines[0];
    }
}

// Text that starts with a number is sent as "list" with that number as the first atom. "count 42"
// has no method of its own and sets the attribute; without a value it succeeds and changes
// nothing. "assist" is refused as a message although the class has that hook. Blank text and an
// open quote fail without a console line, unlike "name 3", which names the message it could not
// deliver.
const DispatchCase kDispatchCases[] = {
    {"none_type", "bang", 0, 1, nullptr, nullptr, nullptr, 1, nullptr},
    {"none_type_ignores_arguments", "bang 1 2", 0, 1, nullptr, nullptr, nullptr, 1, nullptr},
    {"symbol_type", "name lp", 0, 0, "lp", nullptr, nullptr, 1, nullptr},
    {"symbol_type_missing_is_empty", "name", 0, 0, "", nullptr, nullptr, 1, nullptr},
    {"symbol_type_number_refused", "name 3", VANTRO_ERR_BAD_ARG, 0, nullptr, nullptr, nullptr, 1,
     "testobj: bad arguments for message 'name'"},
    {"whole_list", "list 1 0.5 x", 0, 0, nullptr, "list", "1 0.5 x", 1, nullptr},
    {"number_first_is_list", "1 -2 3.5", 0, 0, nullptr, "list", "1 -2 3.5", 1, nullptr},
    {"whole_other_selector", "set a b", 0, 0, nullptr, "set", "a b", 1, nullptr},
    {"whole_empty", "set", 0, 0, nullptr, "set", "", 1, nullptr},
    {"attribute_sets", "count 42", 0, 0, nullptr, nullptr, nullptr, 42, nullptr},
    {"attribute_without_value", "count", 0, 0, nullptr, nullptr, nullptr, 1, nullptr},
    {"unknown_selector", "foo 1 2", VANTRO_ERR_NOT_FOUND, 0, nullptr, nullptr, nullptr, 1,
     "testobj: no method for 'foo'"},
    {"private_hook_is_not_a_message", "assist 1 0", VANTRO_ERR_NOT_FOUND, 0, nullptr, nullptr,
     nullptr, 1, "testobj: no method for 'assist'"},
    {"empty_text", "   ", VANTRO_ERR_BAD_ARG, 0, nullptr, nullptr, nullptr, 1, nullptr},
    {"unterminated_quote", "name \"abc", VANTRO_ERR_BAD_ARG, 0, nullptr, nullptr, nullptr, 1,
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, Dispatch, ::testing::ValuesIn(kDispatchCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Numbers are converted to what the method takes: 7.9 reaches a long argument as 7, and 3 reaches
// a float argument as 3.0. A missing number arrives as 0, and a symbol is refused.
TEST(Dispatch, NumberTypes) {
    ConsoleCapture console;
    Instance i;
    struct Case {
        const char *text;
        long status;
        int64_t l;
        double f;
    } const cases[] = {
        {"setlong 7", 0, 7, 0.0},        {"setlong 7.9", 0, 7, 0.0},
        {"setlong", 0, 0, 0.0},          {"setfloat 3", 0, 0, 3.0},
        {"setfloat -0.25", 0, 0, -0.25}, {"setlong x", VANTRO_ERR_BAD_ARG, 0, 0.0},
    };
    for (const Case &c : cases) {
        // One object serves all rows, so both fields are cleared first. Otherwise "setlong x",
        // which must leave the float at 0, would still see the -0.25 of the row before it.
        i.x->got_long = 0;
        i.x->got_float = 0.0;
        EXPECT_EQ(object_send_text(i.ob(), c.text), c.status) << c.text;
        EXPECT_EQ(i.x->got_long, c.l) << c.text;
        EXPECT_EQ(i.x->got_float, c.f) << c.text;
    }
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0], "testobj: bad arguments for message 'setlong'");
    // The method exists, but its combination of argument types cannot be called by this host. The
    // send fails with the generic error, and named stays null because the method never ran.
    EXPECT_EQ(object_send_text(i.ob(), "pair a 1"), VANTRO_ERR_GENERIC);
    EXPECT_EQ(i.x->named, nullptr);
    ASSERT_EQ(console.lines.size(), 2u);
    EXPECT_EQ(console.lines[1], "testobj: message 'pair' has argument types this host cannot call");
}

// Sends atoms built by hand, without the text parser. A null selector is refused, and so is a
// count of 2 without an array.
TEST(Dispatch, ObjectSendWithAtoms) {
    Instance i;
    t_atom a[2];
    atom_setsym(&a[0], gensym("q"));
    atom_setlong(&a[1], 5);
    EXPECT_EQ(object_send(i.ob(), gensym("set"), 2, a), 0);
    ASSERT_EQ(i.x->whole_atoms->size(), 2u);
    EXPECT_EQ((*i.x->whole_atoms)[1].value.l, 5);
    EXPECT_EQ(object_send(i.ob(), nullptr, 0, nullptr), VANTRO_ERR_BAD_ARG);
    EXPECT_EQ(object_send(i.ob(), gensym("set"), 2, nullptr), VANTRO_ERR_BAD_ARG);
}

// Calls a method by name with two pointers passed through as they are. echo stores the first where
// the second points and returns its object; an unknown name gives null.
TEST(Dispatch, ObjectMethodImpCallsByName) {
    Instance i;
    int token = 0;
    void *seen = nullptr;
    EXPECT_EQ(object_method_imp(i.x, gensym("echo"), &token, &seen), i.x);
    EXPECT_EQ(seen, &token);
    EXPECT_EQ(object_method_imp(i.x, gensym("nosuch"), &token, &seen), nullptr);
}

// The second argument picks the side, 1 for inlets and 2 for outlets, and the third is the index
// counted from the left.
TEST(Assist, AsksTheHook) {
    Instance i;
    char text[64];
    ASSERT_EQ(object_assist(i.ob(), 1, 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "messages in");
    ASSERT_EQ(object_assist(i.ob(), 2, 2, text, sizeof text), 0);
    EXPECT_STREQ(text, "right out");
    // The hook writes nothing for an unknown outlet: the text is cleared first.
    ASSERT_EQ(object_assist(i.ob(), 2, 7, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    // A short buffer gets what fits, terminated.
    char small[5];
    ASSERT_EQ(object_assist(i.ob(), 2, 0, small, sizeof small), 0);
    EXPECT_STREQ(small, "left");
}

// Lists as a receiver sees them.
struct Received {
    t_outlet *outlet;
    t_symbol *selector;
    std::vector<double> values;
    // The Id of the callback that made this record, which tells two connections of one outlet
    // apart.
    int receiver;
};

// Passed to the receivers as their context pointer; it must stay alive while lists can still reach
// them.
struct Sink {
    std::vector<Received> got;
};

// Each Id produces a separate plain function, so receivers can be told apart without extra state
// in the context. Values are copied during the call, so a record does not depend on the sender's
// array afterwards.
template <int Id>
void receive(void *ctx, t_outlet *o, t_symbol *s, long argc, const t_atom *argv) {
    Received r{o, s, {}, Id};
    for (long k = 0; k < argc; ++k)
        r.values.push_back(atom_getfloat(&argv[k]));
    static_cast<Sink *>(ctx)->got.push_back(r);
}

// The field modules test for a connection: the third pointer-sized one.
void *connection_field(t_outlet *o) {
    // Index 2 is byte offset 16 with 8-byte pointers. Moving this field in the host's outlet
    // record would break every module that reads it by position.
    return reinterpret_cast<void **>(o)[2];
}

TEST(Outlet, NewOutletsGoLeftOfExistingOnes) {
    Instance i;
    ASSERT_EQ(object_outlet_count(i.ob()), 3);
    // The constructor made outlets[2] first, then [1], then [0].
    for (long k = 0; k < 3; ++k)
        EXPECT_EQ(object_outlet(i.ob(), k), i.x->outlets[k]) << k;
    EXPECT_EQ(object_outlet(i.ob(), 3), nullptr);
    EXPECT_EQ(object_outlet(i.ob(), -1), nullptr);
    // A later outlet takes index 0 and pushes the others one place to the right, so outlets[0] is
    // now found at index 1.
    t_outlet *extra = outlet_new(i.x, nullptr);
    EXPECT_EQ(object_outlet(i.ob(), 0), extra);
    EXPECT_EQ(object_outlet(i.ob(), 1), i.x->outlets[0]);
}

TEST(Outlet, ConnectionFieldIsNonNullExactlyWhenConnected) {
    Instance i;
    Sink sink;
    t_outlet *o = i.x->outlets[1];
    EXPECT_EQ(connection_field(o), nullptr);
    ASSERT_EQ(outlet_connect(o, receive<1>, &sink), 0);
    EXPECT_NE(connection_field(o), nullptr);
    EXPECT_EQ(connection_field(i.x->outlets[0]), nullptr);
    EXPECT_EQ(connection_field(i.x->outlets[2]), nullptr);
    // A second connection leaves the field set, and disconnecting removes both receivers at once.
    ASSERT_EQ(outlet_connect(o, receive<2>, &sink), 0);
    EXPECT_NE(connection_field(o), nullptr);
    outlet_disconnect_all(o);
    EXPECT_EQ(connection_field(o), nullptr);
}

TEST(Outlet, ListReachesEveryReceiverBeforeReturning) {
    Instance i;
    Sink sink;
    t_outlet *o = i.x->outlets[2];
    outlet_connect(o, receive<1>, &sink);
    outlet_connect(o, receive<2>, &sink);
    t_atom atoms[3];
    atom_setfloat(&atoms[0], 0.5);
    atom_setlong(&atoms[1], 2);
    atom_setfloat(&atoms[2], -1.0);
    outlet_list(o, gensym("list"), 3, atoms);
    // The count is read straight after outlet_list returns, so delivery has to happen inside the
    // call.
    ASSERT_EQ(sink.got.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(sink.got[k].outlet, o);
        EXPECT_EQ(sink.got[k].selector, gensym("list"));
        EXPECT_EQ(sink.got[k].values, (std::vector<double>{0.5, 2.0, -1.0}));
        EXPECT_EQ(sink.got[k].receiver, static_cast<int>(k) + 1); // in the order of connection
    }
    // An unconnected outlet delivers nothing; an empty list still arrives.
    outlet_list(i.x->outlets[0], gensym("list"), 3, atoms);
    outlet_list(o, gensym("list"), 0, nullptr);
    // Two lists from before plus the empty one at both receivers make four; the unconnected outlet
    // added none.
    ASSERT_EQ(sink.got.size(), 4u);
    EXPECT_TRUE(sink.got[3].values.empty());
    // A negative count is no list.
    outlet_list(o, gensym("list"), -1, atoms);
    EXPECT_EQ(sink.got.size(), 4u);
}

// With an object, the formatted text gets the class name and a colon in front; without one it is
// written as it is.
TEST(Console, ObjectErrorNamesTheClass) {
    ConsoleCapture console;
    Instance i;
    object_error(i.ob(), "invalid %s %d", "thing", 3);
    object_error(nullptr, "plain");
    ASSERT_EQ(console.lines.size(), 2u);
    EXPECT_EQ(console.lines[0], "testobj: invalid thing 3");
    EXPECT_EQ(console.lines[1], "plain");
}

} // namespace
