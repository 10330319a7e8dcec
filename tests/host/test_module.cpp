// A loadable test module: its ext_main registers the class "hostmod" with a "bang" method that
// counts calls in a module-wide counter readable through the "count" message's console line.
#include <cstdio>

#include "vantro/host.h"
#include "vantro/object.h"

namespace {

struct t_hostmod {
    t_object header;
    t_outlet *out;
};

t_class *s_class = nullptr;
long s_bangs = 0;

void *hostmod_new(t_symbol *, long, t_atom *) {
    t_hostmod *x = static_cast<t_hostmod *>(object_alloc(s_class));
    if (x)
        x->out = outlet_new(x, nullptr);
    return x;
}

void hostmod_bang(t_hostmod *x) {
    ++s_bangs;
    t_atom a;
    atom_setlong(&a, s_bangs);
    outlet_list(x->out, nullptr, 1, &a);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void ext_main(void) {
    s_class = class_new("hostmod", reinterpret_cast<t_method>(hostmod_new), nullptr,
                        sizeof(t_hostmod), nullptr, VT_WHOLE, VT_NONE);
    class_addmethod(s_class, reinterpret_cast<t_method>(hostmod_bang), "bang", VT_NONE);
    class_register(common_symbols_gettable()->class_namespace, s_class);
}
