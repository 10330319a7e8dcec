// Whole messages through the loaded module: "buttertest_double" and the biquad "list" (all
// six views, receivers on every outlet) at 512, 4096 and 32767 points, and "dictionary" with
// the test filter and only some outlets connected. Counters: host allocations per message.
// Run: object_bench --benchmark_out=object.json --benchmark_out_format=json, or
// compare_views.py for the ratio table against scipy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vantro/dictionary.h"
#include "vantro/host.h"
#include "vantro/memory.h"
#include "vantro/vantro.h"
#include "test_filter_table.h"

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

using respscope_test::kTestA;
using respscope_test::kTestB;

void append_numbers(t_dictionary *d, const char *key, const std::vector<double> &v)
{
    std::vector<t_atom> atoms(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        atom_setfloat(&atoms[i], v[i]);
    dictionary_appendatoms(d, gensym(key), static_cast<long>(atoms.size()), atoms.data());
}

t_symbol *test_filter_dictionary()
{
    static t_symbol *name = [] {
        t_dictionary *d = dictionary_new();
        dictionary_appendsym(d, gensym("schema"), gensym("tapsmith"));
        append_numbers(d, "numerator", kTestB);
        append_numbers(d, "denominator", kTestA);
        dictobj_register(d, gensym("bench_testfilter"));
        return gensym("bench_testfilter");
    }();
    return name;
}

// One instance with numpoints set and the given outlets connected; runs `message` per
// iteration and checks that each connected outlet got one list per message.
void run_message(benchmark::State &state, const char *message, long argc, t_atom *argv,
                 const std::vector<long> &outlets)
{
    t_atom args[2];
    atom_setsym(&args[0], gensym("@numpoints"));
    atom_setlong(&args[1], state.range(0));
    t_object *x = object_new_typed(load_class(), 2, args);
    Received received;
    for (long o : outlets)
        outlet_connect(object_outlet(x, o), receive, &received);
    t_symbol *selector = gensym(message);
    object_send(x, selector, argc, argv); // installs the coefficient arrays
    received.lists = 0;
    const long allocations = sysmem_total_allocations();
    const long live = sysmem_live_blocks();
    for (auto _ : state)
        object_send(x, selector, argc, argv);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocs_per_msg"] =
        static_cast<double>(sysmem_total_allocations() - allocations) / iterations;
    benchmark::DoNotOptimize(received.checksum);
    if (received.lists != static_cast<long>(outlets.size()) * static_cast<long>(iterations))
        state.SkipWithError("not every connected view delivered a list");
    if (sysmem_live_blocks() != live)
        state.SkipWithError("host allocations left behind");
    state.counters["points"] = static_cast<double>(state.range(0));
    object_free(x);
}

const std::vector<long> kAllOutlets = {0, 1, 2, 3, 4, 5};

void BM_buttertest_double(benchmark::State &state)
{
    run_message(state, "buttertest_double", 0, nullptr, kAllOutlets);
}
BENCHMARK(BM_buttertest_double)->Arg(512)->Arg(4096)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_list_biquad(benchmark::State &state)
{
    const double v[5] = {0.5, 0.25, 0.125, -0.5, 0.25};
    t_atom atoms[5];
    for (int i = 0; i < 5; ++i)
        atom_setfloat(&atoms[i], v[i]);
    run_message(state, "list", 5, atoms, kAllOutlets);
}
BENCHMARK(BM_list_biquad)->Arg(512)->Arg(4096)->Arg(32767)->Unit(benchmark::kMillisecond);

// "dictionary" with the test filter: every outlet, the frequency views only, the time views
// only, the magnitude only.
void run_dictionary(benchmark::State &state, const std::vector<long> &outlets)
{
    t_atom name;
    atom_setsym(&name, test_filter_dictionary());
    run_message(state, "dictionary", 1, &name, outlets);
}
void BM_dictionary_all(benchmark::State &state) { run_dictionary(state, kAllOutlets); }
void BM_dictionary_freq(benchmark::State &state) { run_dictionary(state, {0, 1, 2, 3}); }
void BM_dictionary_time(benchmark::State &state) { run_dictionary(state, {4, 5}); }
void BM_dictionary_magnitude(benchmark::State &state) { run_dictionary(state, {0}); }
void BM_dictionary_step(benchmark::State &state) { run_dictionary(state, {5}); }
BENCHMARK(BM_dictionary_all)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dictionary_freq)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dictionary_time)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dictionary_magnitude)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dictionary_step)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
