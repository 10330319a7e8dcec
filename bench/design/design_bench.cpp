// The equiripple design of 255 taps at grid density 16 (remez_design, the low-pass layout of
// bench/peers/remez_scipy.py), and in the same run scipy's remez on that layout: the peer's
// median milliseconds, ours (wall clock over the timed loop) and the ratio scipy / ours are
// counters of BM_remez_255_density16
// (the peer is skipped, with a message, when /usr/bin/python3 has no scipy).
// Run: design_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <string>

#include "fir_remez.h"

namespace {

namespace rd = respscope::design;

rd::RemezSpec lowpass_255() {
    rd::RemezSpec spec;
    spec.taps = 255;
    spec.bands = {0.0, 0.2, 0.25, 1.0};
    spec.desired = {1.0, 0.0};
    spec.weight = {1.0, 1.0};
    spec.grid_density = 16;
    return spec;
}

// scipy's median milliseconds per design, or a negative value when the peer cannot run.
double scipy_ms() {
    const std::string command = std::string("/usr/bin/python3 ") + RESPSCOPE_REMEZ_PEER;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    if (pclose(pipe) != 0)
        return -1;
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.contains("ms"))
        return -1;
    return doc["ms"].get<double>();
}

void BM_remez_255_density16(benchmark::State &state) {
    const rd::RemezSpec spec = lowpass_255();
    bool converged = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const rd::RemezResult r = rd::remez_design(spec);
        converged = converged && r.converged;
        benchmark::DoNotOptimize(r.coefficients.data());
    }
    const double ours_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        static_cast<double>(state.iterations());
    if (!converged)
        state.SkipWithError("the design did not converge");
    // The peer runs between this benchmark's timing runs, on the same machine state.
    const double peer = scipy_ms();
    if (peer > 0) {
        state.counters["scipy_ms"] = peer;
        state.counters["ours_ms"] = ours_ms;
        state.counters["scipy_per_ours"] = peer / ours_ms;
    } else {
        std::fprintf(stderr, "design_bench: scipy peer skipped (no /usr/bin/python3 scipy)\n");
    }
}
BENCHMARK(BM_remez_255_density16)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
