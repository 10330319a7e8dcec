// The loaded module, instances with capturing receivers, and dictionaries for the tests.
#include "module_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace object_test {

namespace {

// Shared by all tests in the process and filled until clear_console() empties it, so a test clears
// it right before the message whose lines it checks.
std::vector<std::string> g_console;

void console_sink(void *, const char *line) {
    g_console.emplace_back(line);
}

// Loads the module when the first test asks for the class and unloads it at exit.
class ModuleEnvironment : public ::testing::Environment {
public:
    // Loading happens once; after a failed load module_ stays null, so the next call tries again
    // and records another failure.
    t_class *cls() {
        if (!module_) {
            std::string error;
            module_ =
                respscope::test::load_module(RESPSCOPE_MODULE_PATH, console_sink, nullptr, &error);
            EXPECT_NE(module_, nullptr) << error;
        }
        return respscope::test::find_respscope_class();
    }
    void TearDown() override {
        if (module_)
            vantro_module_unload(module_);
        module_ = nullptr;
    }

private:
    t_module *module_ = nullptr;
};

// Registered during static initialisation, before the tests run. GoogleTest owns the environment
// and deletes it, so this pointer must not be deleted.
ModuleEnvironment *g_env =
    static_cast<ModuleEnvironment *>(::testing::AddGlobalTestEnvironment(new ModuleEnvironment));

// Null, empty or unparsable text gives an empty vector. The parsed array belongs to the caller, so
// it is copied and then freed here.
std::vector<t_atom> parse(const char *text) {
    long argc = 0;
    t_atom *argv = nullptr;
    std::vector<t_atom> out;
    if (text && *text && atoms_from_text(text, &argc, &argv) == 0) {
        out.assign(argv, argv + argc);
        free(argv);
    }
    return out;
}

} // namespace

t_class *respscope_class() {
    t_class *c = g_env->cls();
    EXPECT_NE(c, nullptr) << "class respscope not registered";
    return c;
}

const std::vector<std::string> &console() {
    return g_console;
}
void clear_console() {
    g_console.clear();
}

std::vector<int> all_outlets() {
    std::vector<int> outlets;
    for (int outlet = 0; outlet < respscope::kViewCount; ++outlet)
        outlets.push_back(outlet);
    return outlets;
}

// Creates the instance from attribute text with the given outlets connected. A failed creation is
// recorded but does not stop the test, hence the guard here and in the destructor.
Scope::Scope(const char *args, std::vector<int> connect)
    : instance_(respscope_class(), parse(args), connect, true) {
    EXPECT_NE(object(), nullptr);
    if (object()) {
        EXPECT_EQ(object_outlet_count(object()), RESPSCOPE_OUTLETS);
    }
}

Scope::~Scope() {
    if (object()) {
        EXPECT_EQ(instance_.release(), 0) << "release frees exactly the instance's arrays";
    }
}

// Every message sent through a Scope is also a leak check: no host blocks beyond the expected ones
// may remain afterwards.
long Scope::send(const char *text) {
    const long status = object_send_text(object(), text);
    EXPECT_EQ(extra_blocks(), 0) << "host blocks left behind by \"" << text << "\"";
    return status;
}

// Sends just the name; the object looks the dictionary up itself, so publish() has to come first
// if it is to be found.
long Scope::send_dictionary(const char *name) {
    t_atom a = sym_atom(name);
    const long status = object_send(object(), gensym("dictionary"), 1, &a);
    EXPECT_EQ(extra_blocks(), 0) << "host blocks left behind by dictionary " << name;
    return status;
}

std::vector<int> Scope::order() const {
    std::vector<int> out;
    for (const Sent &s : sent())
        out.push_back(s.outlet);
    return out;
}

// Expects exactly one list from the outlet. With none it records a failure and returns an empty
// vector; with several it records a failure and returns the last.
std::vector<double> Scope::list(int outlet) const {
    const Sent *found = nullptr;
    int count = 0;
    for (const Sent &s : sent())
        if (s.outlet == outlet) {
            found = &s;
            ++count;
        }
    EXPECT_EQ(count, 1) << "lists from outlet " << outlet;
    if (!found)
        return {};
    EXPECT_TRUE(found->well_formed) << "outlet " << outlet;
    return found->values;
}

DictBuilder::DictBuilder() : d_(dictionary_new()) {}
DictBuilder::~DictBuilder() {
    if (d_)
        dictionary_free(d_);
}
DictBuilder &DictBuilder::sym(const char *key, const char *value) {
    dictionary_appendsym(d_, gensym(key), gensym(value));
    return *this;
}
DictBuilder &DictBuilder::number(const char *key, double value) {
    dictionary_appendfloat(d_, gensym(key), value);
    return *this;
}
DictBuilder &DictBuilder::integer(const char *key, int64_t value) {
    dictionary_appendlong(d_, gensym(key), value);
    return *this;
}
// Stores every value as a float atom, even a whole number; use integer() or long_atom() where the
// integer type matters.
DictBuilder &DictBuilder::numbers(const char *key, const std::vector<double> &values) {
    std::vector<t_atom> a;
    for (double v : values)
        a.push_back(float_atom(v));
    return atoms(key, a);
}
DictBuilder &DictBuilder::atoms(const char *key, const std::vector<t_atom> &values) {
    dictionary_appendatoms(d_, gensym(key), static_cast<long>(values.size()), values.data());
    return *this;
}
// Hands the dictionary to the registry. Clearing d_ keeps the destructor from freeing it a second
// time, and it means that nothing more can be added through this builder.
void DictBuilder::publish(const char *name) {
    dictobj_register(d_, gensym(name));
    d_ = nullptr;
}

t_atom float_atom(double v) {
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}
t_atom long_atom(int64_t v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
}
t_atom sym_atom(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

} // namespace object_test
