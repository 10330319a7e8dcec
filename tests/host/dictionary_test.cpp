// Dictionaries: getters' status codes and defaults, atom arrays, the registry's retain counting.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "vantro/dictionary.h"
#include "vantro/host.h"

namespace {

// A filter description as the design object publishes it.
t_dictionary *sample() {
    // Holds one entry of every kind the getters tell apart: symbol, float, long, a filled and an
    // empty array, and a sub-dictionary. The caller owns the result and either frees it or
    // registers it.
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("schema"), gensym("tapsmith"));
    dictionary_appendfloat(d, gensym("gain"), 0.25);
    dictionary_appendlong(d, gensym("order"), 3);
    t_atom z[4];
    // The array mixes long, float and symbol atoms, so the getters have to keep the type of each
    // element.
    atom_setlong(&z[0], -1);
    atom_setfloat(&z[1], 0.5);
    atom_setsym(&z[2], gensym("x"));
    atom_setfloat(&z[3], 2.0);
    dictionary_appendatoms(d, gensym("zeroes"), 4, z);
    dictionary_appendatoms(d, gensym("empty"), 0, nullptr);
    // Once appended, the child belongs to d and is freed with it.
    t_dictionary *child = dictionary_new();
    dictionary_appendlong(child, gensym("inner"), 1);
    dictionary_appenddictionary(d, gensym("sub"), child);
    return d;
}

// One row: a key of the sample and the status each of the four getters must return for it.
struct GetCase {
    const char *name;
    const char *key;
    long sym_status;
    long float_status;
    long atoms_status;
    long array_status;
};

void PrintTo(const GetCase &c, std::ostream *os) {
    *os << c.name;
}

class DictionaryGet : public ::testing::TestWithParam<GetCase> {};

// Each getter on each kind of entry: success, wrong type or not found, out-parameters
// untouched on failure.
TEST_P(DictionaryGet, StatusByEntryKind) {
    const GetCase c = GetParam();
    t_dictionary *d = sample();
    // Every out-parameter starts with a value that no entry of the sample holds, so a getter that
    // writes before it fails is noticed.
    t_symbol *const sym_marker = gensym("untouched");
    t_symbol *s = sym_marker;
    double f = -7.0;
    long argc = -7;
    t_atom *argv = nullptr;
    t_object *arr = nullptr;
    EXPECT_EQ(dictionary_getsym(d, gensym(c.key), &s), c.sym_status);
    EXPECT_EQ(dictionary_getfloat(d, gensym(c.key), &f), c.float_status);
    EXPECT_EQ(dictionary_getatoms(d, gensym(c.key), &argc, &argv), c.atoms_status);
    EXPECT_EQ(dictionary_getatomarray(d, gensym(c.key), &arr), c.array_status);
    if (c.sym_status != VANTRO_OK) {
        EXPECT_EQ(s, sym_marker);
    }
    if (c.float_status != VANTRO_OK) {
        EXPECT_EQ(f, -7.0);
    }
    if (c.atoms_status != VANTRO_OK) {
        EXPECT_EQ(argc, -7);
        EXPECT_EQ(argv, nullptr);
    }
    if (c.array_status != VANTRO_OK) {
        EXPECT_EQ(arr, nullptr);
    }
    dictionary_free(d);
}

constexpr long OK = VANTRO_OK;
constexpr long WT = VANTRO_ERR_WRONG_TYPE;
constexpr long NF = VANTRO_ERR_NOT_FOUND;

// A single value can also be read as atoms, but not as an atom array object. An array, even an
// empty one, can be read both ways but never as a symbol or float. The sub-dictionary is the wrong
// type for all four getters, and an absent key is reported as not found, not as a wrong type.
const GetCase kGetCases[] = {
    {"symbol_entry", "schema", OK, WT, OK, WT}, {"float_entry", "gain", WT, OK, OK, WT},
    {"long_entry", "order", WT, OK, OK, WT},    {"array_entry", "zeroes", WT, WT, OK, OK},
    {"empty_array", "empty", WT, WT, OK, OK},   {"sub_dictionary", "sub", WT, WT, WT, WT},
    {"absent", "poles", NF, NF, NF, NF},
};

INSTANTIATE_TEST_SUITE_P(Cases, DictionaryGet, ::testing::ValuesIn(kGetCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Dictionary, ValuesOfSuccessfulGets) {
    t_dictionary *d = sample();
    t_symbol *s = nullptr;
    ASSERT_EQ(dictionary_getsym(d, gensym("schema"), &s), 0);
    EXPECT_EQ(s, gensym("tapsmith"));
    double f = 0;
    ASSERT_EQ(dictionary_getfloat(d, gensym("order"), &f), 0);
    EXPECT_EQ(f, 3.0); // a long entry read as float
    long argc = 0;
    t_atom *argv = nullptr;
    // A single value read as atoms comes back as a list of one.
    ASSERT_EQ(dictionary_getatoms(d, gensym("gain"), &argc, &argv), 0);
    ASSERT_EQ(argc, 1);
    EXPECT_EQ(argv[0].type, VT_FLOAT);
    EXPECT_EQ(argv[0].value.f, 0.25);
    ASSERT_EQ(dictionary_getatoms(d, gensym("zeroes"), &argc, &argv), 0);
    ASSERT_EQ(argc, 4);
    EXPECT_EQ(argv[0].type, VT_LONG);
    EXPECT_EQ(argv[2].value.s, gensym("x"));
    // The child is only borrowed: d still owns it, and freeing d ends its life.
    t_dictionary *child = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("sub"), &child), 0);
    ASSERT_EQ(dictionary_getfloat(child, gensym("inner"), &f), 0);
    EXPECT_EQ(f, 1.0);
    EXPECT_EQ(dictionary_getdictionary(d, gensym("gain"), &child), VANTRO_ERR_WRONG_TYPE);
    dictionary_free(d);
}

TEST(Dictionary, AtomArrayAnswersGetatoms64) {
    t_dictionary *d = sample();
    t_object *arr = nullptr;
    ASSERT_EQ(dictionary_getatomarray(d, gensym("zeroes"), &arr), 0);
    // The method is called by name through untyped pointers, so the compiler cannot check this
    // type. It has to be 64 bits wide, as getatoms64 writes that much.
    int64_t count = -1;
    t_atom *atoms = nullptr;
    EXPECT_EQ(object_method_imp(arr, gensym("getatoms64"), &count, &atoms), nullptr);
    ASSERT_EQ(count, 4);
    long argc = 0;
    t_atom *argv = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("zeroes"), &argc, &argv), 0);
    EXPECT_EQ(atoms, argv); // the same storage, owned by the dictionary
    EXPECT_EQ(atom_getfloat(&atoms[1]), 0.5);
    ASSERT_EQ(dictionary_getatomarray(d, gensym("empty"), &arr), 0);
    EXPECT_EQ(object_method_imp(arr, gensym("getatoms64"), &count, &atoms), nullptr);
    EXPECT_EQ(count, 0);
    // Null is also what a successful getatoms64 returns, so the result alone does not tell a
    // missing method from a call that worked. Callers have to look at the count and the pointer.
    EXPECT_EQ(object_method_imp(arr, gensym("nosuchmethod"), &count, &atoms), nullptr);
    dictionary_free(d);
}

// The default replaces both an absent key and an entry of the wrong type, and the status is
// success in both cases, so a caller cannot tell them apart.
TEST(Dictionary, DefaultsForAbsentAndWrongType) {
    t_dictionary *d = sample();
    t_symbol *def = gensym("");
    t_symbol *s = nullptr;
    EXPECT_EQ(dictionary_getdefsym(d, gensym("schema"), &s, def), 0);
    EXPECT_EQ(s, gensym("tapsmith"));
    EXPECT_EQ(dictionary_getdefsym(d, gensym("response"), &s, def), 0);
    EXPECT_EQ(s, def);
    // Still holds the default from the call before; without the reset the next check would pass
    // even if nothing were written.
    s = nullptr;
    EXPECT_EQ(dictionary_getdefsym(d, gensym("gain"), &s, def), 0);
    EXPECT_EQ(s, def);
    double f = -1;
    EXPECT_EQ(dictionary_getdeffloat(d, gensym("gain"), &f, 9.0), 0);
    EXPECT_EQ(f, 0.25);
    EXPECT_EQ(dictionary_getdeffloat(d, gensym("ripple"), &f, 0.0), 0);
    EXPECT_EQ(f, 0.0);
    EXPECT_EQ(dictionary_getdeffloat(d, gensym("schema"), &f, 1.5), 0);
    EXPECT_EQ(f, 1.5);
    // A null dictionary is an error, yet the default is written, so the out-parameter is usable
    // even if the status is ignored.
    EXPECT_EQ(dictionary_getdeffloat(nullptr, gensym("gain"), &f, 2.5), VANTRO_ERR_BAD_ARG);
    EXPECT_EQ(f, 2.5);
    dictionary_free(d);
}

TEST(Dictionary, NullArgumentsAreRefused) {
    t_dictionary *d = sample();
    t_symbol *s = nullptr;
    EXPECT_EQ(dictionary_getsym(nullptr, gensym("schema"), &s), VANTRO_ERR_BAD_ARG);
    EXPECT_EQ(dictionary_getsym(d, nullptr, &s), VANTRO_ERR_BAD_ARG);
    // A null array is refused with a count of 2, whereas sample() appends one with a count of 0 as
    // a valid empty array.
    EXPECT_EQ(dictionary_appendatoms(d, gensym("k"), 2, nullptr), VANTRO_ERR_BAD_ARG);
    EXPECT_EQ(dictionary_appendatoms(d, gensym("k"), -1, nullptr), VANTRO_ERR_BAD_ARG);
    EXPECT_EQ(dictionary_appenddictionary(d, gensym("self"), d), VANTRO_ERR_BAD_ARG);
    dictionary_free(d);
}

TEST(Dictionary, EverySubDictionaryHasOneOwner) {
    t_dictionary *top = dictionary_new();
    t_dictionary *child = dictionary_new();
    t_dictionary *grandchild = dictionary_new();
    ASSERT_EQ(dictionary_appenddictionary(top, gensym("c"), child), VANTRO_OK);
    ASSERT_EQ(dictionary_appenddictionary(child, gensym("g"), grandchild), VANTRO_OK);
    t_dictionary *other = dictionary_new();
    // A second parent, the registry, or a cycle would free the child twice.
    EXPECT_EQ(dictionary_appenddictionary(other, gensym("c"), child), VANTRO_ERR_BAD_ARG);
    // A held child cannot get a name of its own, and the failed call must not leave the name
    // behind.
    EXPECT_EQ(dictobj_register(child, gensym("review_child")), VANTRO_ERR_BAD_ARG);
    EXPECT_EQ(dictobj_findregistered_retain(gensym("review_child")), nullptr);
    // This would close the ring top, child, grandchild, top. As top has no parent yet, the rule of
    // one owner alone would let it through, so the ancestors have to be checked as well.
    EXPECT_EQ(dictionary_appenddictionary(grandchild, gensym("t"), top), VANTRO_ERR_BAD_ARG);
    dictionary_free(child); // held by top: left alone
    t_dictionary *found = nullptr;
    ASSERT_EQ(dictionary_getdictionary(top, gensym("c"), &found), VANTRO_OK);
    EXPECT_EQ(found, child);
    dictionary_free(other);
    dictionary_free(top); // frees child and grandchild once each
}

// Replacing a value keeps the key's position and the number of entries, even when the kind
// changes: "a" stays at index 0 but is now an array, so reading it as a float fails.
TEST(Dictionary, AppendReplacesInPlace) {
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("a"), 1);
    dictionary_appendlong(d, gensym("b"), 2);
    t_atom one;
    atom_setlong(&one, 5);
    dictionary_appendatoms(d, gensym("a"), 1, &one); // now an array
    ASSERT_EQ(dictionary_entry_count(d), 2);
    EXPECT_EQ(dictionary_entry_key(d, 0), gensym("a"));
    EXPECT_EQ(dictionary_entry_key(d, 1), gensym("b"));
    EXPECT_EQ(dictionary_entry_key(d, 2), nullptr);
    t_object *arr = nullptr;
    EXPECT_EQ(dictionary_getatomarray(d, gensym("a"), &arr), 0);
    double f = 0;
    EXPECT_EQ(dictionary_getfloat(d, gensym("a"), &f), VANTRO_ERR_WRONG_TYPE);
    dictionary_free(d);
}

// Retains and releases as seen through the totals, relative to the start of the test.
struct Counts {
    // The starting values are taken when the object is constructed, so declare it before the calls
    // to be counted. The totals belong to the whole process and may already be above zero.
    long retains0 = dictobj_retain_total();
    long releases0 = dictobj_release_total();
    long outstanding0 = dictobj_outstanding();
    long retains() const { return dictobj_retain_total() - retains0; }
    long releases() const { return dictobj_release_total() - releases0; }
    long outstanding() const { return dictobj_outstanding() - outstanding0; }
};

TEST(Registry, RetainAndReleaseAreCounted) {
    Counts c;
    t_dictionary *d = sample();
    ASSERT_EQ(dictobj_register(d, gensym("reg_counted")), 0);
    // A dictionary can be registered under one name at a time.
    EXPECT_EQ(dictobj_register(d, gensym("reg_twice")), VANTRO_ERR_BAD_ARG);
    EXPECT_EQ(dictobj_findregistered_retain(gensym("reg_nosuch")), nullptr);
    EXPECT_EQ(c.retains(), 0);
    // Every successful lookup adds a retain, even for the same dictionary, and needs its own
    // release. The failed lookup above added none.
    t_dictionary *a = dictobj_findregistered_retain(gensym("reg_counted"));
    t_dictionary *b = dictobj_findregistered_retain(gensym("reg_counted"));
    EXPECT_EQ(a, d);
    EXPECT_EQ(b, d);
    EXPECT_EQ(c.retains(), 2);
    EXPECT_EQ(c.outstanding(), 2);
    EXPECT_EQ(dictobj_release(a), 0);
    EXPECT_EQ(dictobj_release(b), 0);
    EXPECT_EQ(c.releases(), 2);
    EXPECT_EQ(c.outstanding(), 0);
    // One release too many shows in the totals.
    EXPECT_EQ(dictobj_release(d), VANTRO_ERR_GENERIC);
    // The refused release is counted all the same: 3 releases against 2 retains leave -1.
    EXPECT_EQ(c.releases(), 3);
    EXPECT_EQ(c.outstanding(), -1);
    dictionary_free(d); // registered: left alone
    EXPECT_EQ(dictobj_findregistered_retain(gensym("reg_counted")), d);
    dictobj_release(d);
    EXPECT_EQ(dictobj_unregister(gensym("reg_counted")), 0);
    EXPECT_EQ(dictobj_unregister(gensym("reg_counted")), VANTRO_ERR_NOT_FOUND);
    EXPECT_EQ(dictobj_findregistered_retain(gensym("reg_counted")), nullptr);
}

// Registering under a name in use hands the name to the new dictionary at once, while the old one
// lives on for whoever retained it.
TEST(Registry, ReplacedWhileRetainedStaysValidUntilReleased) {
    Counts c;
    t_dictionary *first = sample();
    ASSERT_EQ(dictobj_register(first, gensym("reg_replace")), 0);
    t_dictionary *held = dictobj_findregistered_retain(gensym("reg_replace"));
    ASSERT_EQ(held, first);
    t_dictionary *second = dictionary_new();
    ASSERT_EQ(dictobj_register(second, gensym("reg_replace")), 0);
    // The first is still readable by its holder.
    double gain = 0;
    EXPECT_EQ(dictionary_getfloat(held, gensym("gain"), &gain), 0);
    EXPECT_EQ(gain, 0.25);
    // This drops the last hold on the first dictionary, so neither held nor first may be used from
    // here on.
    EXPECT_EQ(dictobj_release(held), 0);
    EXPECT_EQ(c.outstanding(), 0);
    t_dictionary *now = dictobj_findregistered_retain(gensym("reg_replace"));
    EXPECT_EQ(now, second);
    dictobj_release(now);
    dictobj_unregister(gensym("reg_replace"));
    // Two lookups succeeded, for held and now, and both were released. Replacing and unregistering
    // must not show up in these totals.
    EXPECT_EQ(c.retains(), c.releases());
}

} // namespace
