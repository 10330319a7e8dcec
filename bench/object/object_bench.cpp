// Whole messages through the loaded module: "buttertest_double" (all six views) at 512, 4096
// and 32767 points, and one "list" at 512, with receivers on every outlet.
// Run: object_bench --benchmark_out=object.json --benchmark_out_format=json
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "vantro/host.h"
#include "vantro/vantro.h"

namespace {

struct Received {
    long lists = 0;
    double checksum = 0.0; // keeps the delivered values observable
};

void receive(void *ctx, t_outlet *, t_symbol *, long argc, const t_atom *argv)
{
    Received *r = static_cast<Received *>(ctx);
    ++r->lists;
    if (argc > 0)
        r->checksum += argv[argc - 1].value.f;
}

t_class *load_class()
{
    static t_class *cls = [] {
        char error[512] = {0};
        if (!vantro_module_load(RESPSCOPE_MODULE_PATH, error, sizeof error)) {
            std::fprintf(stderr, "object_bench: %s\n", error);
            std::exit(2);
        }
        return class_findbyname(common_symbols_gettable()->class_namespace, gensym("respscope"));
    }();
    return cls;
}

// One instance with numpoints set and all outlets connected; runs `message` per iteration.
void run_message(benchmark::State &state, const char *message, long argc, t_atom *argv)
{
    t_atom np;
    atom_setlong(&np, state.range(0));
    t_atom args[2];
    atom_setsym(&args[0], gensym("@numpoints"));
    args[1] = np;
    t_object *x = object_new_typed(load_class(), 2, args);
    Received received;
    for (long i = 0; i < object_outlet_count(x); ++i)
        outlet_connect(object_outlet(x, i), receive, &received);
    t_symbol *selector = gensym(message);
    for (auto _ : state)
        object_send(x, selector, argc, argv);
    benchmark::DoNotOptimize(received.checksum);
    if (received.lists != 6 * static_cast<long>(state.iterations()))
        state.SkipWithError("not every view delivered a list");
    state.counters["points"] = static_cast<double>(state.range(0));
    object_free(x);
}

void BM_buttertest_double(benchmark::State &state)
{
    run_message(state, "buttertest_double", 0, nullptr);
}
BENCHMARK(BM_buttertest_double)->Arg(512)->Arg(4096)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_list_biquad(benchmark::State &state)
{
    const double v[5] = {0.5, 0.25, 0.125, -0.5, 0.25};
    t_atom atoms[5];
    for (int i = 0; i < 5; ++i)
        atom_setfloat(&atoms[i], v[i]);
    run_message(state, "list", 5, atoms);
}
BENCHMARK(BM_list_biquad)->Arg(512)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
