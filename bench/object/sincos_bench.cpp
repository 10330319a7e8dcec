// Nanoseconds per sine/cosine pair: the coefficient sums of FIR filters (101 and 1023 taps,
// denominator [1]) on the frequency grid, whose cost is points x taps pairs, against a plain
// loop of the vector sine/cosine alone over the same kind of angles (their limit). Both run
// on the widest instruction set (RESPSCOPE_ISA lowers it); items are pairs, so
// 1e9 / items_per_second is nanoseconds per pair.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "respscope_views.h"
#include "respscope/constants.h"
#include "sincos_loop.h"

namespace {

respscope::simd::IsaTables<SincosLoop> kLoops = RESPSCOPE_SIMD_TABLES(sincos_loop_);

// Angles k * omega of a 1023-tap filter on a 4096-point grid, a sample of them.
std::vector<double> angles() {
    std::vector<double> x;
    for (int32_t i = 0; i < 4096; i += 4)
        for (int k = 1; k < 1023; k += 16)
            x.push_back(static_cast<double>(k) * (i * respscope::kPi / 4096));
    x.resize(x.size() / 8 * 8);
    return x;
}

void BM_plain_sincos(benchmark::State &state) {
    const SincosLoop &loop = respscope::simd::widest_table(kLoops, respscope_isa_best());
    const std::vector<double> x = angles();
    double sink = 0.0;
    for (auto _ : state)
        sink += loop.run(x.data(), static_cast<int32_t>(x.size()));
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(static_cast<int64_t>(x.size()) * state.iterations());
}
BENCHMARK(BM_plain_sincos);

// Args: taps, points.
void BM_fir_sums(benchmark::State &state) {
    const int64_t taps = state.range(0);
    const int32_t n = static_cast<int32_t>(state.range(1));
    std::vector<double> b(static_cast<size_t>(taps), 1.0 / static_cast<double>(taps)), a = {1.0};
    std::vector<double> omega(static_cast<size_t>(n)), out(4 * static_cast<size_t>(n));
    respscope_grid(n, omega.data());
    respscope_sums s = {out.data(), out.data() + n, out.data() + 2 * n, out.data() + 3 * n};
    for (auto _ : state) {
        respscope_coef_sums(b.data(), taps, a.data(), 1, omega.data(), n, &s, respscope_isa_best());
        benchmark::ClobberMemory();
    }
    const double pairs = static_cast<double>(n) * static_cast<double>(taps - 1);
    state.SetItemsProcessed(static_cast<int64_t>(pairs) * state.iterations());
}
BENCHMARK(BM_fir_sums)
    ->Args({101, 4096})
    ->Args({101, 32767})
    ->Args({1023, 4096})
    ->Args({1023, 32767});

} // namespace

int main(int argc, char **argv) {
    std::fprintf(stderr, "sincos_bench: %s lanes\n",
                 respscope::simd::isa_name(respscope_isa_best()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
