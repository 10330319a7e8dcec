// Fuzz target: the dictionary intake. Each input registers one or two random filter
// description dictionaries (keys present or missing, the sections key among them, wrong value
// types, arrays of any length including odd and huge ones), makes an instance with a random set of connected outlets and
// sends it "dictionary" with registered and unregistered names, now and then a "list" or a
// replacement of the registered dictionary in between. Every message is checked as in the
// message target; after the input no host block and no retain is left.
#include <cstddef>
#include <cstdint>

#include "module_harness.h"

namespace {
t_class *g_class = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g_class = fuzz::respscope_class(RESPSCOPE_MODULE_PATH);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::ByteSource in(data, size);
    const fuzz::Limits lim;
    t_symbol *const names[] = {gensym("fuzz-a"), gensym("fuzz-b"), gensym("fuzz-unregistered")};
    const long blocks_before = sysmem_live_blocks();
    bool huge = false;
    dictobj_register(fuzz::random_dictionary(in, lim, &huge), names[0]);
    if (in.flag())
        dictobj_register(fuzz::random_dictionary(in, lim, &huge), names[1]);
    {
        // Huge arrays with many points would make one input slow; the lengths are what matters.
        t_atom args[2];
        atom_setsym(&args[0], gensym("@numpoints"));
        atom_setlong(&args[1], huge             ? in.range(-2, 48)
                               : in.chance(230) ? in.range(-2, 600)
                                                : in.range(INT32_MIN, INT32_MAX));
        int connections[6];
        for (int &c : connections)
            c = static_cast<int>(in.range(0, 4)) % 3;
        fuzz::Instance x(g_class, std::vector<t_atom>(args, args + 2), connections);
        for (int i = 0; i < 6 && !in.empty(); ++i) {
            switch (in.range(0, 7)) {
            case 0: { // a coefficient message between dictionaries
                fuzz::Message m{gensym("list"), {}};
                for (int k = 0; k < 5; ++k) {
                    t_atom a;
                    atom_setfloat(&a, in.number());
                    m.atoms.push_back(a);
                }
                x.send(m);
                break;
            }
            case 1: { // a new dictionary under a registered name
                t_dictionary *d = fuzz::random_dictionary(in, lim, &huge);
                dictobj_register(d, names[in.range(0, 1)]);
                if (huge && x.served_points() > 48) {
                    t_atom a;
                    atom_setlong(&a, 48);
                    x.send(fuzz::Message{gensym("numpoints"), {a}});
                }
                break;
            }
            default:
                x.send_dictionary(in.pick(names));
                break;
            }
        }
    }
    dictobj_unregister(names[0]);
    dictobj_unregister(names[1]);
    FUZZ_CHECK(sysmem_live_blocks() == blocks_before, "%ld host blocks live after the input",
               sysmem_live_blocks() - blocks_before);
    FUZZ_CHECK(dictobj_outstanding() == 0, "dictionary retains outstanding");
    return 0;
}
