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
    int64_t count;   // attribute "count" (long)
    double gain;     // attribute "gain" (float64)
    t_symbol *label; // attribute "label" (symbol)
    long bangs;      // calls of "bang" (no arguments)
    t_symbol *named; // last argument of "name" (one symbol)
    t_symbol *whole_selector;
    std::vector<t_atom> *whole_atoms; // arguments of the last "list"/"set" (whole message)
    long *released;                   // incremented by the releaser
    float scale;                      // attribute "scale" (float32)
    char flag;                        // attribute "flag" (char)
    int64_t clamped;  // attribute "clamped": own setter keeps it in 0..10, own getter adds 1000
    int64_t got_long; // argument of "setlong" (one long)
    double got_float; // argument of "setfloat" (one float)
};

inline long g_released = 0;
inline long g_outlets_at_release = -1; // the host must release the outlets after the releaser

inline void testobj_bang(t_testobj *x) {
    ++x->bangs;
}
inline void testobj_name(t_testobj *x, t_symbol *s) {
    x->named = s;
}
inline void testobj_setlong(t_testobj *x, int64_t v) {
    x->got_long = v;
}
inline void testobj_setfloat(t_testobj *x, double v) {
    x->got_float = v;
}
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

inline long testobj_set_clamped(t_testobj *x, t_object *, long argc, t_atom *argv) {
    if (argc < 1)
        return -1;
    const int64_t v = atom_getlong(argv);
    x->clamped = v < 0 ? 0 : v > 10 ? 10 : v;
    return 0;
}
inline long testobj_get_clamped(t_testobj *x, t_object *, long *argc, t_atom **argv) {
    if (*argc < 1)
        return -1;
    atom_setlong(*argv, x->clamped + 1000);
    *argc = 1;
    return 0;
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
    if (!x)
        return nullptr;
    for (int i = 2; i >= 0; --i)
        x->outlets[i] = outlet_new(x, nullptr);
    x->whole_atoms = new std::vector<t_atom>;
    x->released = &g_released;
    x->count = 1;
    attr_args_process(x, static_cast<short>(argc), argv);
    return x;
}

// Registers the class once per process, as ext_main would, and returns it.
inline t_class *test_class() {
    t_class *&c = class_slot();
    if (c)
        return c;
    c = class_new("testobj", reinterpret_cast<t_method>(testobj_new),
                  reinterpret_cast<t_method>(testobj_free), sizeof(t_testobj), nullptr, VT_WHOLE,
                  VT_NONE);
    class_addmethod(c, reinterpret_cast<t_method>(testobj_bang), "bang", VT_NONE);
    class_addmethod(c, reinterpret_cast<t_method>(testobj_name), "name", VT_SYM, VT_NONE);
    class_addmethod(c, reinterpret_cast<t_method>(testobj_setlong), "setlong", VT_LONG, VT_NONE);
    class_addmethod(c, reinterpret_cast<t_method>(testobj_setfloat), "setfloat", VT_FLOAT, VT_NONE);
    // Two typed arguments: a list this host does not call.
    class_addmethod(c, reinterpret_cast<t_method>(testobj_name), "pair", VT_SYM, VT_LONG, VT_NONE);
    class_addmethod(c, reinterpret_cast<t_method>(testobj_whole), "list", VT_WHOLE, VT_NONE);
    class_addmethod(c, reinterpret_cast<t_method>(testobj_whole), "set", VT_WHOLE, VT_NONE);
    class_addmethod(c, reinterpret_cast<t_method>(testobj_assist), "assist", VT_PRIVATE, VT_NONE);
    class_addmethod(c, reinterpret_cast<t_method>(testobj_echo), "echo", VT_PRIVATE, VT_NONE);
    t_common_symbols *cs = common_symbols_gettable();
    class_addattr(c, attr_offset_new("count", cs->long_type, 0, nullptr, nullptr,
                                     offsetof(t_testobj, count)));
    class_addattr(
        c, attr_offset_new("gain", cs->float_type, 0, nullptr, nullptr, offsetof(t_testobj, gain)));
    class_addattr(c, attr_offset_new("label", cs->symbol_type, 0, nullptr, nullptr,
                                     offsetof(t_testobj, label)));
    class_addattr(c, attr_offset_new("scale", gensym("float32"), 0, nullptr, nullptr,
                                     offsetof(t_testobj, scale)));
    class_addattr(
        c, attr_offset_new("flag", gensym("char"), 0, nullptr, nullptr, offsetof(t_testobj, flag)));
    class_addattr(c, attr_offset_new("clamped", cs->long_type, 0,
                                     reinterpret_cast<t_method>(testobj_get_clamped),
                                     reinterpret_cast<t_method>(testobj_set_clamped),
                                     offsetof(t_testobj, clamped)));
    // A field past the end of the record: the host must refuse to touch it.
    class_addattr(
        c, attr_offset_new("outside", cs->long_type, 0, nullptr, nullptr, sizeof(t_testobj)));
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
    static void sink(void *ctx, const char *line) {
        static_cast<ConsoleCapture *>(ctx)->lines.push_back(line);
    }
};

} // namespace testclass
