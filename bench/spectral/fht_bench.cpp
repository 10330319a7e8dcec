// Speed of the Hartley and Fourier transforms against FFTW and KISS FFT, n = 64 .. 131072.
// "<name>/<n>" times one contender; "ratio:<ours>:<peer>/<n>" alternates short bursts of ours
// and of the peer and reports time(ours) / time(peer) of the fastest bursts as the counter
// "ratio", so that both see the same load on a shared machine. ratios.py prints the table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <complex>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernels.h"
#include "respscope/fht.h"

#if defined(RESPSCOPE_BENCH_FFTW) || defined(RESPSCOPE_BENCH_FFTWF)
#include <fftw3.h>
#endif
#if defined(RESPSCOPE_BENCH_KISSFFT)
#include <kissfft.hh>
#endif

namespace {

// Times transforms through one list of named factories. The add functions fill the list, then main
// registers a plain benchmark for each entry and a ratio benchmark for each pair whose two names
// are both present. Calling a factory with n does the allocation and planning and returns a
// closure that shares ownership of that state. Each call of the closure refreshes its input when
// due and runs one transform, so setup stays outside the timed loops while the occasional refresh
// is inside them. The list must be complete before main looks up pairs.
constexpr int kMinLog2 = 6, kMaxLog2 = 17;
// In-place transforms grow the data by up to n per call; refreshing the input every few calls
// keeps it finite (float included) at a small, equal cost for every contender.
constexpr unsigned kRefreshEvery = 4;

// Up to two arrays of n values (in caller storage or its own), refreshed from a fixed signal.
template <class T>
class Signal {
public:
    // The generator has a fixed seed, so contenders with the same element type and total length
    // start from identical values. Storage passed as a or b is borrowed and must outlive the calls
    // to maybe_refresh; own_ is allocated either way. With one array b() is null, so a transform
    // run on such a signal must ignore its second pointer.
    Signal(size_t n, size_t arrays, T *a = nullptr, T *b = nullptr) : n_(n), own_(arrays * n) {
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> dist(-1.0, 1.0);
        pristine_.resize(arrays * n);
        for (T &v : pristine_)
            v = static_cast<T>(dist(rng));
        a_ = a ? a : own_.data();
        b_ = arrays > 1 ? (b ? b : own_.data() + n) : nullptr;
        refresh();
    }
    void maybe_refresh() {
        // The constructor has already filled the arrays, so calls 1 to 3 go on with the data as it
        // is and call 4 copies it afresh. At most four transforms run between copies: at n = 2^17
        // a growth of n per call reaches about 2^68, well below the float limit near 2^128.
        // Wrapping of the unsigned counter keeps the rhythm, since 2^32 is a multiple of 4.
        if (++calls_ % kRefreshEvery == 0)
            refresh();
    }
    T *a() { return a_; }
    T *b() { return b_; }

private:
    void refresh() {
        // pristine_ holds the values for a first and those for b from index n_, whether or not the
        // two destinations are adjacent.
        std::memcpy(a_, pristine_.data(), n_ * sizeof(T));
        if (b_)
            std::memcpy(b_, pristine_.data() + n_, n_ * sizeof(T));
    }
    size_t n_;
    std::vector<T> own_, pristine_;
    T *a_ = nullptr, *b_ = nullptr;
    unsigned calls_ = 0;
};

// A contender owns its buffers (and plan) and runs one transform per call.
using Contender = std::function<void()>;
using Factory = std::function<Contender(int32_t n)>;

template <class T, class F>
Contender ours(int32_t n, size_t arrays, F transform) {
    // std::function requires a copyable target, and copies of the closure share this one Signal,
    // which is released with the last of them.
    auto s = std::make_shared<Signal<T>>(static_cast<size_t>(n), arrays);
    return [s, n, transform] {
        s->maybe_refresh();
        transform(n, s->a(), s->b());
    };
}

struct Entry {
    // Only the pointer is kept, so the name must outlive the list; the entries below use string
    // literals.
    const char *name;
    Factory make;
};

std::vector<Entry> &contenders() {
    // Built on first use and kept until exit. Adding an entry may move the elements, which
    // invalidates pointers obtained from find.
    static std::vector<Entry> all;
    return all;
}

void add_ours() {
    auto &c = contenders();
    c.push_back({"fht64", [](int32_t n) {
                     // The wrapper adapts fht64's argument order to the (n, a, b) form that ours()
                     // calls and drops b, which is null for a single array.
                     return ours<double>(n, 1, [](int32_t m, double *a, double *) { fht64(a, m); });
                 }});
    c.push_back({"fht", [](int32_t n) {
                     return ours<float>(n, 1, [](int32_t m, float *a, float *) { fht(a, m); });
                 }});
    // fft64 already takes the length and two arrays in that order, so it needs no wrapper.
    c.push_back({"fft64", [](int32_t n) { return ours<double>(n, 2, fft64); }});
    c.push_back({"fft", [](int32_t n) { return ours<float>(n, 2, fft); }});
    c.push_back({"ifft64", [](int32_t n) { return ours<double>(n, 2, ifft64); }});
    c.push_back({"realfft64", [](int32_t n) {
                     return ours<double>(n, 1,
                                         [](int32_t m, double *a, double *) { realfft64(m, a); });
                 }});
    c.push_back({"realfft", [](int32_t n) {
                     return ours<float>(n, 1, [](int32_t m, float *a, float *) { realfft(m, a); });
                 }});
}

#if defined(RESPSCOPE_BENCH_FFTW)
// FFTW plans with FFTW_MEASURE on FFTW's own aligned buffers, planned before the data is set
// (measuring overwrites the arrays). FFTW keeps its wisdom, so planning again is quick.
struct FftwRun {
    double *buf = nullptr;
    fftw_plan plan = nullptr;
    std::unique_ptr<Signal<double>> sig;
    // The plan and the buffer belong to this struct, while sig merely borrows buf. The members are
    // destroyed after this body, which is fine because Signal's destructor never touches borrowed
    // storage.
    ~FftwRun() {
        fftw_destroy_plan(plan);
        fftw_free(buf);
    }
};

void add_fftw() {
    auto &c = contenders();
    c.push_back({"fftw_dht", [](int32_t n) -> Contender {
                     auto r = std::make_shared<FftwRun>();
                     r->buf = static_cast<double *>(
                         fftw_malloc(static_cast<size_t>(n) * sizeof(double)));
                     // Input and output are the same buffer, so each execution transforms the
                     // previous result until the next refresh.
                     r->plan = fftw_plan_r2r_1d(n, r->buf, r->buf, FFTW_DHT, FFTW_MEASURE);
                     // Constructing the Signal writes the input into buf, so it has to come after
                     // the planning call.
                     r->sig = std::make_unique<Signal<double>>(static_cast<size_t>(n), 1, r->buf);
                     return [r] {
                         r->sig->maybe_refresh();
                         fftw_execute(r->plan);
                     };
                 }});
    c.push_back(
        {"fftw_split", [](int32_t n) -> Contender {
             auto r = std::make_shared<FftwRun>();
             r->buf =
                 static_cast<double *>(fftw_malloc(2 * static_cast<size_t>(n) * sizeof(double)));
             // Both parts lie in one allocation, the real values first and the imaginary values
             // from index n, so a single fftw_free releases them.
             double *re = r->buf, *im = r->buf + n;
             // Length n with input and output strides of 1. The plan call below passes one such
             // dimension and no batch dimensions, which makes a single transform, in place because
             // the output pointers repeat the input ones.
             fftw_iodim dim{n, 1, 1};
             r->plan = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, FFTW_MEASURE);
             r->sig = std::make_unique<Signal<double>>(static_cast<size_t>(n), 2, re, im);
             return [r] {
                 r->sig->maybe_refresh();
                 fftw_execute(r->plan);
             };
         }});
    c.push_back({"fftw_r2c", [](int32_t n) -> Contender {
                     auto r = std::make_shared<FftwRun>();
                     // Out of place: n real inputs are followed by n / 2 + 1 complex outputs,
                     // which take n + 2 doubles. For n = 64 that makes 130 doubles, with the
                     // output starting at index 64.
                     r->buf = static_cast<double *>(
                         fftw_malloc((2 * static_cast<size_t>(n) + 2) * sizeof(double)));
                     r->plan = fftw_plan_dft_r2c_1d(
                         n, r->buf, reinterpret_cast<fftw_complex *>(r->buf + n), FFTW_MEASURE);
                     r->sig = std::make_unique<Signal<double>>(static_cast<size_t>(n), 1, r->buf);
                     return [r] {
                         r->sig->maybe_refresh();
                         fftw_execute(r->plan);
                     };
                 }});
}
#endif

#if defined(RESPSCOPE_BENCH_FFTWF)
struct FftwfRun {
    float *buf = nullptr;
    fftwf_plan plan = nullptr;
    std::unique_ptr<Signal<float>> sig;
    // The single-precision library has its own plan type and allocator, so both must be released
    // through fftwf_ calls.
    ~FftwfRun() {
        fftwf_destroy_plan(plan);
        fftwf_free(buf);
    }
};

void add_fftwf() {
    contenders().push_back(
        {"fftwf_split", [](int32_t n) -> Contender {
             auto r = std::make_shared<FftwfRun>();
             r->buf =
                 static_cast<float *>(fftwf_malloc(2 * static_cast<size_t>(n) * sizeof(float)));
             float *re = r->buf, *im = r->buf + n;
             fftwf_iodim dim{n, 1, 1};
             r->plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, FFTW_MEASURE);
             r->sig = std::make_unique<Signal<float>>(static_cast<size_t>(n), 2, re, im);
             return [r] {
                 r->sig->maybe_refresh();
                 fftwf_execute(r->plan);
             };
         }});
}
#endif

#if defined(RESPSCOPE_BENCH_KISSFFT)
// KISS FFT's C++ header in double: a complex transform of n points, and the real transform of
// n values (a complex transform of n/2 points and its post-processing).
void add_kiss() {
    auto &c = contenders();
    c.push_back({"kiss_complex", [](int32_t n) -> Contender {
                     auto plan = std::make_shared<kissfft<double>>(static_cast<size_t>(n), false);
                     // One array of 2n doubles serves as n interleaved complex values;
                     // std::complex guarantees the layout that the cast below relies on.
                     auto s = std::make_shared<Signal<double>>(2 * static_cast<size_t>(n), 1);
                     auto out = std::make_shared<std::vector<std::complex<double>>>(
                         static_cast<size_t>(n));
                     return [plan, s, out] {
                         s->maybe_refresh();
                         plan->transform(reinterpret_cast<const std::complex<double> *>(s->a()),
                                         out->data());
                     };
                 }});
    c.push_back({"kiss_real", [](int32_t n) -> Contender {
                     auto plan =
                         std::make_shared<kissfft<double>>(static_cast<size_t>(n) / 2, false);
                     auto s = std::make_shared<Signal<double>>(static_cast<size_t>(n), 1);
                     auto out = std::make_shared<std::vector<std::complex<double>>>(
                         static_cast<size_t>(n) / 2 + 1);
                     return [plan, s, out] {
                         s->maybe_refresh();
                         plan->transform_real(s->a(), out->data());
                     };
                 }});
}
#endif

// Returns null for a name that was not added, as happens when a peer's library is not built in.
// The pointer refers into the list and holds only while nothing more is added.
const Factory *find(const std::string &name) {
    for (const Entry &e : contenders())
        if (name == e.name)
            return &e.make;
    return nullptr;
}

void run_single(benchmark::State &state, Factory make) {
    // Built before the loop, so planning and allocation are not timed. The library may call this
    // function several times while it settles the iteration count, and each call builds a new
    // contender.
    Contender c = make(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        c();
        benchmark::ClobberMemory();
    }
}

double burst_seconds(const Contender &c, int calls) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < calls; ++k) {
        c();
        benchmark::ClobberMemory();
    }
    // The mean time per call of the burst, including the call through std::function and any
    // refresh that fell within it.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / calls;
}

// Alternating bursts of about 20 microseconds; the fastest burst of each is its time.
void run_ratio(benchmark::State &state, Factory make_ours, Factory make_peer) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    Contender a = make_ours(n), b = make_peer(n);
    // Keeps calls * n at 4096 for the smaller powers of two: 64 calls at n = 64, 4 at n = 1024.
    // From n = 2048 on a burst has fewer than four calls, so some bursts contain no refresh and
    // the fastest can be one of those; below that every burst includes its share.
    const int calls = n >= 4096 ? 1 : 4096 / n;
    // Larger than any real burst time, so the first measurement replaces it.
    double best_a = 1e30, best_b = 1e30;
    for (auto _ : state) {
        // Other load on the machine can only lengthen a burst, so the minimum is the steadiest
        // estimate, and running both sides in each iteration exposes them to similar conditions.
        best_a = std::min(best_a, burst_seconds(a, calls));
        best_b = std::min(best_b, burst_seconds(b, calls));
    }
    // Below 1 means ours is faster: 50 ns against 100 ns gives 0.5.
    state.counters["ratio"] = best_a / best_b;
    state.counters["ours_ns"] = best_a * 1e9;
    state.counters["peer_ns"] = best_b * 1e9;
}

// (ours, peer) pairs with a target ratio; ratios.py holds the same list with the targets.
const char *const kPairs[][2] = {
    {"fht64", "fftw_dht"},     {"fft64", "fftw_split"}, {"realfft64", "fftw_r2c"},
    {"fft", "fftwf_split"},    {"fht64", "kiss_real"},  {"realfft64", "kiss_real"},
    {"fft64", "kiss_complex"}, {"fft", "kiss_complex"},
};

} // namespace

int main(int argc, char **argv) {
    add_ours();
#if defined(RESPSCOPE_BENCH_FFTW)
    add_fftw();
#else
    std::fprintf(stderr, "spectral_bench: FFTW (double) not installed, its peers are skipped\n");
#endif
#if defined(RESPSCOPE_BENCH_FFTWF)
    add_fftwf();
#else
    std::fprintf(stderr, "spectral_bench: FFTW (float) not installed, its peer is skipped\n");
#endif
#if defined(RESPSCOPE_BENCH_KISSFFT)
    add_kiss();
#else
    std::fprintf(stderr, "spectral_bench: kissfft.hh not installed, KISS FFT peers are skipped\n");
#endif
    std::fprintf(stderr, "spectral_bench: transforms run the %s kernels\n",
                 respscope::spectral::kernels().name);

    // Doubling from 2^6 to 2^17 gives 12 sizes per contender.
    for (const Entry &e : contenders())
        benchmark::RegisterBenchmark(e.name, run_single, e.make)
            ->RangeMultiplier(2)
            ->Range(1 << kMinLog2, 1 << kMaxLog2);
    for (const auto &pair : kPairs) {
        const Factory *a = find(pair[0]), *b = find(pair[1]);
        // A pair with an absent side is dropped silently here. Without the float FFTW build, for
        // example, only the pair of fft with fftwf_split goes.
        if (!a || !b)
            continue;
        // The factories are passed by value, so the registered benchmark does not depend on the
        // list's storage.
        benchmark::RegisterBenchmark((std::string("ratio:") + pair[0] + ":" + pair[1]).c_str(),
                                     run_ratio, *a, *b)
            ->RangeMultiplier(2)
            ->Range(1 << kMinLog2, 1 << kMaxLog2);
    }
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv; anything left over ends the program
    // before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
