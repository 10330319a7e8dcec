// A small class registered in-process for the host tests: one method per type code, an
// attribute of each default type, three outlets and an assist hook.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vantro/host.h"
#include "vantro/object.h"

namespace testclass {

struct t_testobj {
    t_object header;
    t_outlet *outlets[3];
    int64_t count;    // attribute "count" (long)
    double gain;      // attribute "gain" (float64)
    t_symbol *label;  // attribute "label" (symbol)
    long bangs;       // calls of "bang" (no arguments)
    t_symbol *named;  // last argument of "name" (one symbol)
    t_symbol *whole_selector;
    std::vector<t_atom> *whole_atoms; // arguments of the last "list"/"set" (whole message)
    long *released;   // incremented by the releaser
};

inline long g_released = 0;
inline long g_outlets_at_release = -1; // the host must release the outlets after the releaser

inline void testobj_bang(t_testobj *x) { ++x->bangs; }
inline void testobj_name(t_testobj *x, t_symbol *s) { x->named = s; }
inline void testobj_whole(t_testobj *x, t_symbol *s, long argc, t_atom *argv) {
    x->whole_selector = s;
    x->whole_atoms->assign(argv, argv + argc);
}
inline void testobj_assist(t_testobj *, void *, long kind, long index, char *text) {
    if (kind == 1) {
        std::strcpy(text, "messages in");
    } else if (index >= 0 && index < 3) {
        const char *names[3] = {"left out", "middle out", "right out"};
        std::strcpy(text, names[index]);
    }
}
inline void *testobj_echo(t_testobj *x, void *p1, void *p2) {
    *static_cast<void **>(p2) = p1;
    return x;
}

inline void *testobj_new(t_symbol *, long argc, t_atom *argv);
inline void testobj_free(t_testobj *x) {
    g_outlets_at_release = object_outlet_count(&x->header);
    delete x->whole_atoms;
    ++*x->released;
}

inline t_class *&class_slot() {
    static t_class *c = nullptr;
    return c;
}

inline void *testobj_new(t_symbol *, long argc, t_atom *argv) {
    t_testobj *x = static_cast<t_testobj *>(object_alloc(class_slot()));
    if (!x) return nullptr;
    for (int i = 2; i >= 0; --i) x->outlets[i] = outlet_new(x, nullptr);
    x->whole_atoms = new std::vector<t_atom>;
    x->released = &g_released;
    x->count = 1;
    attr_args_process(x, static_cast<short>(argc), argv);
    return x;
}

// Registers the class once per process, as ext_main would, and returns it.
inline t_class *test_class() {
    t_class *&c = class_slot();
    if (c) return c;
    c = class_new("testobj", reinterpret_cast<t_method>(testobj_new), reinterpret_cast<t_method>(testobj_free),
                  sizeof(t_testobj), nullptr, VT_WHOLE, VT_NONE);
    class_addmethod(c, reinterpret_cast<t_method>(testobj_bang), "bang", VT_NONE);
    class_addmethod(c, reinterpret_cast<t_method>(testobj_name), "name", VT_SYM, VT_NONE);
    class_addmethod(c, reinterpret_cast<t_method>(testobj_whole), "list", VT_WHOLE, VT_NONE);
    class_addmethod(c, reinterpret_cast<t_method>(testobj_whole), "set", VT_WHOLE, VT_NONE);
    class_addmethod(c, reinterpret_cast<t_method>(testobj_assist), "assist", VT_PRIVATE, VT_NONE);
    class_addmethod(c, reinterpret_cast<t_method>(testobj_echo), "echo", VT_PRIVATE, VT_NONE);
    t_common_symbols *cs = common_symbols_gettable();
    class_addattr(c, attr_offset_new("count", cs->long_type, 0, nullptr, nullptr, offsetof(t_testobj, count)));
    class_addattr(c, attr_offset_new("gain", cs->float_type, 0, nullptr, nullptr, offsetof(t_testobj, gain)));
    class_addattr(c, attr_offset_new("label", cs->symbol_type, 0, nullptr, nullptr, offsetof(t_testobj, label)));
    class_register(cs->class_namespace, c);
    return c;
}

inline t_testobj *make(const char *args = "") {
    long argc = 0;
    t_atom *argv = nullptr;
    atoms_from_text(args, &argc, &argv);
    t_testobj *x = reinterpret_cast<t_testobj *>(object_new_typed(test_class(), argc, argv));
    std::free(argv);
    return x;
}

// Collects console lines while alive.
struct ConsoleCapture {
    std::vector<std::string> lines;
    ConsoleCapture() { vantro_console_set_sink(&ConsoleCapture::sink, this); }
    ~ConsoleCapture() { vantro_console_set_sink(nullptr, nullptr); }
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;
    static void sink(void *ctx, const char *line) { static_cast<ConsoleCapture *>(ctx)->lines.push_back(line); }
};

} // namespace testclass
