// Module loading and the message-box text parser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "vantro/host.h"
#include "vantro/memory.h"

namespace {

TEST(Module, LoadCallsExtMainAndUnloadRemovesItsClasses) {
    t_symbol *box = common_symbols_gettable()->class_namespace;
    // The class must be absent beforehand, or finding it after the load would prove nothing about
    // ext_main.
    ASSERT_EQ(class_findbyname(box, gensym("hostmod")), nullptr);
    char error[256];
    t_module *m = vantro_module_load(TEST_MODULE_PATH, error, sizeof error);
    ASSERT_NE(m, nullptr) << error;
    EXPECT_STREQ(error, "");
    t_class *c = class_findbyname(box, gensym("hostmod"));
    ASSERT_NE(c, nullptr);
    // A second load of the same file does not run ext_main again: the class stays the same.
    t_module *again = vantro_module_load(TEST_MODULE_PATH, error, sizeof error);
    // The repeated load returns the same handle but counts as a second load, which is why two
    // unloads follow below.
    ASSERT_EQ(again, m);
    EXPECT_EQ(class_findbyname(box, gensym("hostmod")), c);

    t_object *x = object_new_typed(c, 0, nullptr);
    ASSERT_NE(x, nullptr);
    std::vector<int64_t> got;
    // The callback captures nothing so that it can be passed as a plain function; the vector
    // reaches it through the context pointer and must outlive the connection.
    outlet_connect(
        object_outlet(x, 0),
        [](void *ctx, t_outlet *, t_symbol *s, long argc, const t_atom *argv) {
            EXPECT_EQ(s, gensym("list")); // a null selector goes out as "list"
            for (long k = 0; k < argc; ++k)
                static_cast<std::vector<int64_t> *>(ctx)->push_back(atom_getlong(&argv[k]));
        },
        &got);
    EXPECT_EQ(object_send_text(x, "bang"), 0);
    EXPECT_EQ(object_send_text(x, "bang"), 0);
    ASSERT_EQ(got.size(), 2u);
    // The module counts bangs in one variable for all its objects, so only the step between two
    // values is checked, not the values 1 and 2.
    EXPECT_EQ(got[1], got[0] + 1);
    // The object goes before the unloads, because its class and the code behind its methods belong
    // to the module.
    object_free(x);

    vantro_module_unload(again);
    EXPECT_EQ(class_findbyname(box, gensym("hostmod")), c); // still loaded once
    vantro_module_unload(m);
    EXPECT_EQ(class_findbyname(box, gensym("hostmod")), nullptr);
}

TEST(Module, FailuresGiveOneLineReasons) {
    struct Case {
        const char *name;
        const char *path;
        const char *reason;
    } const cases[] = {
        {"missing_file", "/nonexistent/dir/module.so", "cannot load module"},
        {"no_entry", NO_ENTRY_MODULE_PATH, "no ext_main"},
        {"empty_path", "", "no module path"},
    };
    for (const Case &c : cases) {
        // The buffer starts with a dummy text, so a load that fails without writing a reason is
        // caught by the search below.
        char error[256] = "x";
        EXPECT_EQ(vantro_module_load(c.path, error, sizeof error), nullptr) << c.name;
        EXPECT_NE(std::string(error).find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(std::string(error).find('\n'), std::string::npos) << c.name;
    }
    // With no path and no buffer to write a reason into, the call must still just return null.
    EXPECT_EQ(vantro_module_load(nullptr, nullptr, 0), nullptr);
    vantro_module_unload(nullptr);
}

// One parsed atom, as expected.
struct AtomExpect {
    // The type decides which of the three value fields is compared; the others are fillers.
    long type;
    int64_t l;
    double f;
    const char *s;
};

struct TextCase {
    const char *name;
    const char *text;
    // A nonzero status ends the test early, so the atoms of such a case are not looked at.
    long status;
    std::vector<AtomExpect> atoms;
};

void PrintTo(const TextCase &c, std::ostream *os) {
    *os << c.name;
}

class AtomsFromText : public ::testing::TestWithParam<TextCase> {};

TEST_P(AtomsFromText, Parses) {
    const TextCase &c = GetParam();
    // Starting at -1 makes an untouched count visible even for texts that should give 0 atoms.
    long argc = -1;
    t_atom *argv = nullptr;
    ASSERT_EQ(atoms_from_text(c.text, &argc, &argv), c.status);
    if (c.status != 0)
        return;
    ASSERT_EQ(argc, static_cast<long>(c.atoms.size()));
    for (long k = 0; k < argc; ++k) {
        const AtomExpect &e = c.atoms[static_cast<size_t>(k)];
        ASSERT_EQ(argv[k].type, e.type) << k;
        if (e.type == VT_LONG) {
            EXPECT_EQ(argv[k].value.l, e.l) << k;
        } else if (e.type == VT_FLOAT) {
            EXPECT_EQ(argv[k].value.f, e.f) << k;
        } else {
            // Symbols are compared by pointer, which works because gensym returns one pointer per
            // text.
            EXPECT_EQ(argv[k].value.s, gensym(e.s)) << k;
        }
    }
    // The array belongs to the caller and is released with plain free, not with sysmem_freeptr. An
    // empty result may leave it null, which free accepts.
    std::free(argv);
}

AtomExpect L(int64_t v) {
    return {VT_LONG, v, 0, nullptr};
}
AtomExpect F(double v) {
    return {VT_FLOAT, 0, v, nullptr};
}
AtomExpect S(const char *v) {
    return {VT_SYM, 0, 0, v};
}

// A word is a number only if all of it reads as one: "1." is a float and "+4" a long, while "1e"
// and "0x10" stay symbols. INT64_MAX still fits a long; one more becomes the float 2^63. Quotes
// force a symbol, even around 12.
const TextCase kTextCases[] = {
    {"empty", "", 0, {}},
    {"blanks", " \t\r\n ", 0, {}},
    {"selector_and_numbers", "list 1 0 0 -0.5 0", 0, {S("list"), L(1), L(0), L(0), F(-0.5), L(0)}},
    {"floats", ".5 1. 2e3 -1E-2 +4", 0, {F(0.5), F(1.0), F(2000.0), F(-0.01), L(4)}},
    {"words_that_look_numeric",
     "inf nan 0x10 1e 1.2.3 - +",
     0,
     {S("inf"), S("nan"), S("0x10"), S("1e"), S("1.2.3"), S("-"), S("+")}},
    {"big_integer_becomes_float",
     "9223372036854775807 9223372036854775808",
     0,
     {L(INT64_MAX), F(9223372036854775808.0)}},
    {"at_names", "@numpoints 1024", 0, {S("@numpoints"), L(1024)}},
    {"quoted_symbol",
     "set \"a b\" \"\" \"say \\\"hi\\\"\"",
     0,
     {S("set"), S("a b"), S(""), S("say \"hi\"")}},
    {"quoted_number_is_symbol", "\"12\"", 0, {S("12")}},
    {"unterminated_quote", "set \"abc", VANTRO_ERR_BAD_ARG, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, AtomsFromText, ::testing::ValuesIn(kTextCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AtomsFromText, NullArgumentsAreRefused) {
    long argc = 0;
    t_atom *argv = nullptr;
    // Each call nulls a different argument and keeps the other two valid, so every check is
    // exercised on its own.
    EXPECT_EQ(atoms_from_text(nullptr, &argc, &argv), VANTRO_ERR_BAD_ARG);
    EXPECT_EQ(atoms_from_text("a", nullptr, &argv), VANTRO_ERR_BAD_ARG);
    EXPECT_EQ(atoms_from_text("a", &argc, nullptr), VANTRO_ERR_BAD_ARG);
}

struct GetCase {
    const char *name;
    t_atom atom;
    double f;
    int64_t l;
    const char *s;
};

TEST(Atom, GettersByType) {
    t_atom fl, lo, sy, none, big, nan_atom;
    atom_setfloat(&fl, -2.75);
    atom_setlong(&lo, 7);
    atom_setsym(&sy, gensym("x"));
    // The leftover 99 shows that the getters go by the type and ignore the stored value of an
    // untyped atom.
    none.type = VT_NONE;
    none.value.l = 99;
    atom_setfloat(&big, 1e300);
    atom_setfloat(&nan_atom, std::nan(""));
    // Each row gives the float, long and symbol results for one atom. -2.75 becomes -2, so
    // conversion cuts toward zero and does not round down to -3; 1e300 is held at INT64_MAX.
    const GetCase cases[] = {
        {"float", fl, -2.75, -2, ""},
        {"long", lo, 7.0, 7, ""},
        {"symbol", sy, 0.0, 0, "x"},
        {"none", none, 0.0, 0, ""},
        {"huge_float", big, 1e300, INT64_MAX, ""},
    };
    for (const GetCase &c : cases) {
        EXPECT_EQ(atom_getfloat(&c.atom), c.f) << c.name;
        EXPECT_EQ(atom_getlong(&c.atom), c.l) << c.name;
        EXPECT_EQ(atom_getsym(&c.atom), gensym(c.s)) << c.name;
    }
    // NaN is kept out of the table because it does not equal itself, so the float comparison in
    // the loop would fail.
    EXPECT_EQ(atom_getlong(&nan_atom), 0);
    EXPECT_EQ(atom_getfloat(nullptr), 0.0);
}

} // namespace
