// Fuzz target: the object's message intake. Each input makes one instance (random creation
// arguments, random outlets connected), sends it a run of random messages (any selector,
// atom types and counts, numpoints over the whole integer range, non-finite coefficients)
// and releases it; every message is checked (status, lists, allocator and retain balance).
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
    const long blocks_before = sysmem_live_blocks();
    {
        std::vector<t_atom> args;
        const int64_t nargs = in.range(0, 4);
        for (int64_t i = 0; i < nargs; ++i) {
            if (in.chance(128)) {
                t_atom at;
                atom_setsym(&at, gensym("@numpoints"));
                args.push_back(at);
                args.push_back(fuzz::random_points_atom(in, lim));
            } else {
                args.push_back(fuzz::random_atom(in, lim));
            }
        }
        int connections[6];
        for (int &c : connections)
            c = static_cast<int>(in.range(0, 3)) % 3; // 0 twice as likely as 1 or 2
        fuzz::Instance x(g_class, args, connections);
        for (int i = 0; i < 12 && !in.empty(); ++i)
            x.send(fuzz::random_message(in, lim));
    }
    FUZZ_CHECK(sysmem_live_blocks() == blocks_before, "%ld host blocks live after the input",
               sysmem_live_blocks() - blocks_before);
    FUZZ_CHECK(dictobj_outstanding() == 0, "dictionary retains outstanding");
    return 0;
}
