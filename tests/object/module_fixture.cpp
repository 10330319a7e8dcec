// The loaded module, instances with capturing receivers, and dictionaries for the tests.
#include "module_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace object_test {

namespace {

std::vector<std::string> g_console;

void console_sink(void *, const char *line) { g_console.emplace_back(line); }

// Loads the module when the first test asks for the class and unloads it at exit.
class ModuleEnvironment : public ::testing::Environment {
public:
    t_class *cls()
    {
        if (!module_) {
            char error[512] = {0};
            vantro_console_set_sink(console_sink, nullptr);
            module_ = vantro_module_load(RESPSCOPE_MODULE_PATH, error, sizeof error);
            EXPECT_NE(module_, nullptr) << error;
        }
        t_class *c = class_findbyname(common_symbols_gettable()->class_namespace, gensym("respscope"));
        return c;
    }
    void TearDown() override
    {
        if (module_)
            vantro_module_unload(module_);
        module_ = nullptr;
    }

private:
    t_module *module_ = nullptr;
};

ModuleEnvironment *g_env =
    static_cast<ModuleEnvironment *>(::testing::AddGlobalTestEnvironment(new ModuleEnvironment));

std::vector<t_atom> parse(const char *text)
{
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

t_class *respscope_class()
{
    t_class *c = g_env->cls();
    EXPECT_NE(c, nullptr) << "class respscope not registered";
    return c;
}

const std::vector<std::string> &console() { return g_console; }
void clear_console() { g_console.clear(); }

Scope::Scope(const char *args, std::initializer_list<int> connect)
{
    t_class *c = respscope_class();
    std::vector<t_atom> argv = parse(args);
    if (c)
        object_ = object_new_typed(c, static_cast<long>(argv.size()), argv.data());
    EXPECT_NE(object_, nullptr);
    if (!object_)
        return;
    EXPECT_EQ(object_outlet_count(object_), RESPSCOPE_OUTLETS);
    taps_.reserve(connect.size()); // receivers keep pointers into the vector
    for (int i : connect) {
        taps_.push_back(Tap{this, i});
        outlet_connect(object_outlet(object_, i), receive, &taps_.back());
    }
    baseline_blocks_ = sysmem_live_blocks();
}

Scope::~Scope()
{
    if (!object_)
        return;
    const long before = sysmem_live_blocks();
    const t_respscope *r = record();
    const long own = (r->num != nullptr) + (r->den != nullptr) + (r->zeros != nullptr) +
                     (r->poles != nullptr) + (r->sos != nullptr);
    object_free(object_);
    EXPECT_EQ(sysmem_live_blocks(), before - own) << "release frees exactly the instance's arrays";
}

void Scope::receive(void *ctx, t_outlet *, t_symbol *selector, long argc, const t_atom *argv)
{
    Tap *tap = static_cast<Tap *>(ctx);
    Sent s{tap->outlet, {}, selector == gensym("list"), sysmem_live_bytes()};
    for (long i = 0; i < argc; ++i) {
        s.well_formed = s.well_formed && argv[i].type == VT_FLOAT;
        s.values.push_back(argv[i].value.f);
    }
    tap->scope->sent_.push_back(std::move(s));
}

long Scope::extra_blocks() const
{
    const t_respscope *r = record();
    const long own = (r->num != nullptr) + (r->den != nullptr) + (r->zeros != nullptr) +
                     (r->poles != nullptr) + (r->sos != nullptr);
    return sysmem_live_blocks() - baseline_blocks_ - own;
}

long Scope::send(const char *text)
{
    const long status = object_send_text(object_, text);
    EXPECT_EQ(extra_blocks(), 0) << "host blocks left behind by \"" << text << "\"";
    return status;
}

long Scope::send_dictionary(const char *name)
{
    t_atom a = sym_atom(name);
    const long status = object_send(object_, gensym("dictionary"), 1, &a);
    EXPECT_EQ(extra_blocks(), 0) << "host blocks left behind by dictionary " << name;
    return status;
}

std::vector<int> Scope::order() const
{
    std::vector<int> out;
    for (const Sent &s : sent_)
        out.push_back(s.outlet);
    return out;
}

std::vector<double> Scope::list(int outlet) const
{
    const Sent *found = nullptr;
    int count = 0;
    for (const Sent &s : sent_)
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
DictBuilder::~DictBuilder()
{
    if (d_)
        dictionary_free(d_);
}
DictBuilder &DictBuilder::sym(const char *key, const char *value)
{
    dictionary_appendsym(d_, gensym(key), gensym(value));
    return *this;
}
DictBuilder &DictBuilder::number(const char *key, double value)
{
    dictionary_appendfloat(d_, gensym(key), value);
    return *this;
}
DictBuilder &DictBuilder::integer(const char *key, int64_t value)
{
    dictionary_appendlong(d_, gensym(key), value);
    return *this;
}
DictBuilder &DictBuilder::numbers(const char *key, const std::vector<double> &values)
{
    std::vector<t_atom> a;
    for (double v : values)
        a.push_back(float_atom(v));
    return atoms(key, a);
}
DictBuilder &DictBuilder::atoms(const char *key, const std::vector<t_atom> &values)
{
    dictionary_appendatoms(d_, gensym(key), static_cast<long>(values.size()), values.data());
    return *this;
}
void DictBuilder::publish(const char *name)
{
    dictobj_register(d_, gensym(name));
    d_ = nullptr;
}

t_atom float_atom(double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}
t_atom long_atom(int64_t v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}
t_atom sym_atom(const char *s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

} // namespace object_test
