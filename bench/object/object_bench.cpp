// Whole messages through the loaded module: "buttertest_double" and the biquad "list" (all
// six views, receivers on every outlet) at 512, 4096 and 32767 points, "dictionary" with the
// test filter and only some outlets connected, Butterworth low-passes as sections against the
// same filters' coefficients, and the time views alone of the test filter, a biquad and FIR
// filters, and, when RESPSCOPE_BENCH_FILTERS names a JSON file of filters
// ({"name": {"b": [...], "a": [...]}}, as views_scipy.py --filters-json writes it),
// "dictionary" with each of them on every outlet (BM_filter_<name>). Counters: host
// allocations per message. RESPSCOPE_ISA lowers the kernels' instruction set.
// Run: object_bench --benchmark_out=object.json --benchmark_out_format=json, or
// compare_views.py for the ratio table against scipy.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <cmath>
#include <complex>

#include "respscope/poly.h"
#include "respscope/sos.h"
#include "respscope/views.h"
#include "respscope/zpk.h"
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

void receive(void *ctx, t_outlet *, t_symbol *, long argc, const t_atom *argv) {
    Received *r = static_cast<Received *>(ctx);
    ++r->lists;
    if (argc > 0)
        r->checksum += argv[argc - 1].value.f;
}

t_class *load_class() {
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

void append_numbers(t_dictionary *d, const char *key, const std::vector<double> &v) {
    std::vector<t_atom> atoms(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        atom_setfloat(&atoms[i], v[i]);
    dictionary_appendatoms(d, gensym(key), static_cast<long>(atoms.size()), atoms.data());
}

t_symbol *test_filter_dictionary() {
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
                 const std::vector<long> &outlets) {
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

// Every outlet, one per view.
const std::vector<long> kAllOutlets = [] {
    std::vector<long> outlets;
    for (long outlet = 0; outlet < respscope::kViewCount; ++outlet)
        outlets.push_back(outlet);
    return outlets;
}();

void BM_buttertest_double(benchmark::State &state) {
    run_message(state, "buttertest_double", 0, nullptr, kAllOutlets);
}
BENCHMARK(BM_buttertest_double)->Arg(512)->Arg(4096)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_list_biquad(benchmark::State &state) {
    const double v[5] = {0.5, 0.25, 0.125, -0.5, 0.25};
    t_atom atoms[5];
    for (int i = 0; i < 5; ++i)
        atom_setfloat(&atoms[i], v[i]);
    run_message(state, "list", 5, atoms, kAllOutlets);
}
BENCHMARK(BM_list_biquad)->Arg(512)->Arg(4096)->Arg(32767)->Unit(benchmark::kMillisecond);

// "dictionary" with the test filter: every outlet, the frequency views only, the time views
// only, the magnitude only.
void run_dictionary(benchmark::State &state, const std::vector<long> &outlets) {
    t_atom name;
    atom_setsym(&name, test_filter_dictionary());
    run_message(state, "dictionary", 1, &name, outlets);
}
void BM_dictionary_all(benchmark::State &state) {
    run_dictionary(state, kAllOutlets);
}
void BM_dictionary_freq(benchmark::State &state) {
    run_dictionary(state, {0, 1, 2, 3});
}
void BM_dictionary_time(benchmark::State &state) {
    run_dictionary(state, {4, 5});
}
void BM_dictionary_magnitude(benchmark::State &state) {
    run_dictionary(state, {0});
}
void BM_dictionary_step(benchmark::State &state) {
    run_dictionary(state, {5});
}
BENCHMARK(BM_dictionary_all)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dictionary_freq)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dictionary_time)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dictionary_magnitude)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dictionary_step)->Arg(4096)->Unit(benchmark::kMillisecond);

// A digital Butterworth low-pass of the given order with its cutoff at `cutoff` times the
// Nyquist frequency: analog poles on the prewarped circle, the bilinear transform, all zeros
// at -1, unit gain at frequency 0. Registered twice: as sections and as coefficients.
struct Registered {
    t_symbol *sections, *coefficients;
};
Registered butterworth_dictionaries(int order, double cutoff) {
    const double pi = 3.141592653589793;
    const double wa = 2.0 * std::tan(pi * cutoff / 2.0);
    std::vector<double> zeros, poles;
    std::complex<double> gain = 1.0;
    for (int k = 0; k < order; ++k) {
        const std::complex<double> s =
            wa * std::polar(1.0, pi * (2.0 * k + order + 1.0) / (2.0 * order));
        const std::complex<double> p = (1.0 + s / 2.0) / (1.0 - s / 2.0);
        poles.insert(poles.end(), {p.real(), p.imag()});
        zeros.insert(zeros.end(), {-1.0, 0.0});
        gain *= (1.0 - p) / 2.0;
    }
    t_zpk *record = zpk_new_init(zeros.data(), static_cast<int64_t>(zeros.size()), poles.data(),
                                 static_cast<int64_t>(poles.size()), gain.real());
    double *sos = nullptr, *num = nullptr, *den = nullptr;
    int64_t sos_count = 0, num_count = 0, den_count = 0;
    filtermath_zpk2sos(record, gensym("butterworth"), gensym("lowpass"), &sos, &sos_count);
    filtermath_zpk2tf(record, gensym("lowpass"), &num, &num_count, &den, &den_count);
    zpk_free(record);
    const std::string base = "bench_butterworth" + std::to_string(order);
    Registered r{gensym((base + "_sections").c_str()), gensym((base + "_coefficients").c_str())};
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("schema"), gensym("tapsmith"));
    append_numbers(d, "sos", std::vector<double>(sos, sos + sos_count));
    dictobj_register(d, r.sections);
    d = dictionary_new();
    dictionary_appendsym(d, gensym("schema"), gensym("tapsmith"));
    append_numbers(d, "numerator", std::vector<double>(num, num + num_count));
    append_numbers(d, "denominator", std::vector<double>(den, den + den_count));
    dictobj_register(d, r.coefficients);
    sysmem_freeptr(sos);
    sysmem_freeptr(num);
    sysmem_freeptr(den);
    return r;
}

// Arguments: numpoints, filter order. All six outlets, or the given ones.
void run_butterworth(benchmark::State &state, bool sections,
                     const std::vector<long> &outlets = kAllOutlets) {
    load_class(); // the module's symbols first
    const Registered r = butterworth_dictionaries(static_cast<int>(state.range(1)), 0.2);
    t_atom name;
    atom_setsym(&name, sections ? r.sections : r.coefficients);
    run_message(state, "dictionary", 1, &name, outlets);
    dictobj_unregister(r.sections);
    dictobj_unregister(r.coefficients);
}
void BM_butterworth_sections(benchmark::State &state) {
    run_butterworth(state, true);
}
void BM_butterworth_coefficients(benchmark::State &state) {
    run_butterworth(state, false);
}
void BM_butterworth_sections_magnitude(benchmark::State &state) {
    run_butterworth(state, true, {0});
}
void BM_butterworth_sections_phase(benchmark::State &state) {
    run_butterworth(state, true, {1});
}
void BM_butterworth_sections_time(benchmark::State &state) {
    run_butterworth(state, true, {4, 5});
}
void BM_butterworth_coefficients_magnitude(benchmark::State &state) {
    run_butterworth(state, false, {0});
}
void BM_butterworth_coefficients_phase(benchmark::State &state) {
    run_butterworth(state, false, {1});
}
void BM_butterworth_coefficients_time(benchmark::State &state) {
    run_butterworth(state, false, {4, 5});
}
BENCHMARK(BM_butterworth_sections_magnitude)->Args({4096, 20})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_butterworth_sections_phase)->Args({4096, 20})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_butterworth_sections_time)->Args({4096, 20})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_butterworth_coefficients_magnitude)->Args({4096, 20})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_butterworth_coefficients_phase)->Args({4096, 20})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_butterworth_coefficients_time)->Args({4096, 20})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_butterworth_sections)
    ->Args({4096, 4})
    ->Args({4096, 10})
    ->Args({4096, 20})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_butterworth_coefficients)
    ->Args({4096, 4})
    ->Args({4096, 10})
    ->Args({4096, 20})
    ->Unit(benchmark::kMillisecond);

// The time views alone (outlets 4 and 5) of a coefficient dictionary.
t_symbol *coefficient_dictionary(const char *name, const std::vector<double> &b,
                                 const std::vector<double> &a) {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("schema"), gensym("tapsmith"));
    append_numbers(d, "numerator", b);
    append_numbers(d, "denominator", a);
    dictobj_register(d, gensym(name));
    return gensym(name);
}
void run_time_views(benchmark::State &state, t_symbol *dictionary) {
    t_atom name;
    atom_setsym(&name, dictionary);
    run_message(state, "dictionary", 1, &name, {4, 5});
}
// A windowed low-pass of the given length (values matter little: no tap is zero).
std::vector<double> fir_taps(int taps) {
    std::vector<double> h(static_cast<size_t>(taps));
    for (int k = 0; k < taps; ++k) {
        const double t = k - (taps - 1) / 2.0;
        const double sinc =
            t == 0.0 ? 0.25 : std::sin(0.25 * 3.141592653589793 * t) / (3.141592653589793 * t);
        h[k] = sinc * (0.54 - 0.46 * std::cos(2 * 3.141592653589793 * k / (taps - 1))) + 1e-9;
    }
    return h;
}
void BM_time_testfilter(benchmark::State &state) {
    load_class();
    static t_symbol *name = coefficient_dictionary("bench_time_test", kTestB, kTestA);
    run_time_views(state, name);
}
void BM_time_biquad(benchmark::State &state) {
    load_class();
    static t_symbol *name =
        coefficient_dictionary("bench_time_biquad", {0.5, 0.25, 0.125}, {1, -0.5, 0.25});
    run_time_views(state, name);
}
void BM_time_fir(benchmark::State &state) {
    load_class();
    const int taps = static_cast<int>(state.range(1));
    const std::string name = "bench_time_fir" + std::to_string(taps);
    run_time_views(state, coefficient_dictionary(name.c_str(), fir_taps(taps), {1.0}));
    dictobj_unregister(gensym(name.c_str()));
}
BENCHMARK(BM_time_testfilter)->Arg(4096)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_time_biquad)->Arg(4096)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_time_fir)
    ->Args({4096, 101})
    ->Args({32767, 101})
    ->Args({4096, 1023})
    ->Args({32767, 1023})
    ->Unit(benchmark::kMicrosecond);

// "dictionary" with a filter of the RESPSCOPE_BENCH_FILTERS file, every outlet connected.
void run_named_filter(benchmark::State &state, t_symbol *name) {
    t_atom atom;
    atom_setsym(&atom, name);
    run_message(state, "dictionary", 1, &atom, kAllOutlets);
}

void register_file_filters() {
    const char *path = std::getenv("RESPSCOPE_BENCH_FILTERS");
    if (!path)
        return;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "object_bench: cannot read %s\n", path);
        std::exit(2);
    }
    load_class(); // the module's symbols first
    const nlohmann::json filters = nlohmann::json::parse(in);
    for (const auto &entry : filters.items()) {
        const std::string name = "bench_" + entry.key();
        t_symbol *dictionary =
            coefficient_dictionary(name.c_str(), entry.value()["b"].get<std::vector<double>>(),
                                   entry.value()["a"].get<std::vector<double>>());
        benchmark::RegisterBenchmark(("BM_filter_" + entry.key()).c_str(), run_named_filter,
                                     dictionary)
            ->Arg(512)
            ->Arg(4096)
            ->Arg(32767)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char **argv) {
    register_file_filters();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
