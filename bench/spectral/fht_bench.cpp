// Speed of the Hartley and Fourier transforms against FFTW and KISS FFT, n = 64 .. 131072.
// Names are <transform>/<n>; ratios.py pairs each of ours with its peers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "fht_internal.h"
#include "respscope/fht.h"

#if defined(RESPSCOPE_BENCH_FFTW) || defined(RESPSCOPE_BENCH_FFTWF)
#include <fftw3.h>
#endif
#if defined(RESPSCOPE_BENCH_KISSFFT)
#include <kissfft.hh>
#endif

namespace {

constexpr int kMinLog2 = 6, kMaxLog2 = 17;
// In-place transforms grow the data by up to n per call; refreshing the input every few calls
// keeps it finite (float included) at a small, equal cost for every contender.
constexpr unsigned kRefreshEvery = 4;

// Up to two arrays of n values, refreshed from a fixed random signal.
template <class T>
class Signal {
public:
    Signal(size_t n, size_t arrays, T *a = nullptr, T *b = nullptr) : n_(n), own_(arrays * n) {
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> dist(-1.0, 1.0);
        pristine_.resize(arrays * n);
        for (T &v : pristine_) v = static_cast<T>(dist(rng));
        a_ = a ? a : own_.data();
        b_ = b ? b : (arrays > 1 ? own_.data() + n : nullptr);
        refresh();
    }
    void maybe_refresh() {
        if (++calls_ % kRefreshEvery == 0) refresh();
    }
    T *a() { return a_; }
    T *b() { return b_; }

private:
    void refresh() {
        std::memcpy(a_, pristine_.data(), n_ * sizeof(T));
        if (b_) std::memcpy(b_, pristine_.data() + n_, n_ * sizeof(T));
    }
    size_t n_;
    std::vector<T> own_, pristine_;
    T *a_ = nullptr, *b_ = nullptr;
    unsigned calls_ = 0;
};

template <class T, class F>
void run(benchmark::State &state, size_t arrays, F transform) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    Signal<T> s(static_cast<size_t>(n), arrays);
    for (auto _ : state) {
        s.maybe_refresh();
        transform(n, s.a(), s.b());
        benchmark::ClobberMemory();
    }
}

void BM_fht64(benchmark::State &st) { run<double>(st, 1, [](int32_t n, double *a, double *) { fht64(a, n); }); }
void BM_fht(benchmark::State &st) { run<float>(st, 1, [](int32_t n, float *a, float *) { fht(a, n); }); }
void BM_fft64(benchmark::State &st) { run<double>(st, 2, fft64); }
void BM_fft(benchmark::State &st) { run<float>(st, 2, fft); }
void BM_ifft64(benchmark::State &st) { run<double>(st, 2, ifft64); }
void BM_realfft64(benchmark::State &st) {
    run<double>(st, 1, [](int32_t n, double *a, double *) { realfft64(n, a); });
}
void BM_realfft(benchmark::State &st) { run<float>(st, 1, [](int32_t n, float *a, float *) { realfft(n, a); }); }

#define SWEEP(bm) BENCHMARK(bm)->Name(&#bm[3])->RangeMultiplier(2)->Range(1 << kMinLog2, 1 << kMaxLog2)
SWEEP(BM_fht64);
SWEEP(BM_fht);
SWEEP(BM_fft64);
SWEEP(BM_fft);
SWEEP(BM_ifft64);
SWEEP(BM_realfft64);
SWEEP(BM_realfft);

#if defined(RESPSCOPE_BENCH_FFTW)
// FFTW plans with FFTW_MEASURE on FFTW's own aligned buffers, planned before the data is set
// (measuring overwrites the arrays).
struct FftwBuffers {
    explicit FftwBuffers(size_t doubles) : p(static_cast<double *>(fftw_malloc(doubles * sizeof(double)))) {}
    ~FftwBuffers() { fftw_free(p); }
    double *p;
};

void BM_fftw_dht(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    FftwBuffers buf(static_cast<size_t>(n));
    fftw_plan plan = fftw_plan_r2r_1d(n, buf.p, buf.p, FFTW_DHT, FFTW_MEASURE);
    Signal<double> s(static_cast<size_t>(n), 1, buf.p);
    for (auto _ : state) {
        s.maybe_refresh();
        fftw_execute(plan);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
}

void BM_fftw_split(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    FftwBuffers buf(2 * static_cast<size_t>(n));
    double *re = buf.p, *im = buf.p + n;
    fftw_iodim dim{n, 1, 1};
    fftw_plan plan = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, FFTW_MEASURE);
    Signal<double> s(static_cast<size_t>(n), 2, re, im);
    for (auto _ : state) {
        s.maybe_refresh();
        fftw_execute(plan);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
}

void BM_fftw_r2c(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    FftwBuffers in(static_cast<size_t>(n)), out(static_cast<size_t>(n) + 2);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.p, reinterpret_cast<fftw_complex *>(out.p), FFTW_MEASURE);
    Signal<double> s(static_cast<size_t>(n), 1, in.p);
    for (auto _ : state) {
        s.maybe_refresh();
        fftw_execute(plan);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
}
SWEEP(BM_fftw_dht);
SWEEP(BM_fftw_split);
SWEEP(BM_fftw_r2c);
#endif

#if defined(RESPSCOPE_BENCH_FFTWF)
void BM_fftwf_split(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    float *buf = static_cast<float *>(fftwf_malloc(2 * static_cast<size_t>(n) * sizeof(float)));
    float *re = buf, *im = buf + n;
    fftwf_iodim dim{n, 1, 1};
    fftwf_plan plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, FFTW_MEASURE);
    Signal<float> s(static_cast<size_t>(n), 2, re, im);
    for (auto _ : state) {
        s.maybe_refresh();
        fftwf_execute(plan);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(buf);
}
SWEEP(BM_fftwf_split);
#endif

#if defined(RESPSCOPE_BENCH_KISSFFT)
// KISS FFT's C++ header in double: a complex transform of n points, and the real transform of
// n values (a complex transform of n/2 points and its post-processing).
void BM_kiss_complex(benchmark::State &state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const kissfft<double> plan(n, false);
    Signal<double> s(2 * n, 1);
    std::vector<std::complex<double>> out(n);
    for (auto _ : state) {
        s.maybe_refresh();
        plan.transform(reinterpret_cast<const std::complex<double> *>(s.a()), out.data());
        benchmark::ClobberMemory();
    }
}

void BM_kiss_real(benchmark::State &state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const kissfft<double> plan(n / 2, false);
    Signal<double> s(n, 1);
    std::vector<std::complex<double>> out(n / 2 + 1);
    for (auto _ : state) {
        s.maybe_refresh();
        plan.transform_real(s.a(), out.data());
        benchmark::ClobberMemory();
    }
}
SWEEP(BM_kiss_complex);
SWEEP(BM_kiss_real);
#endif

}  // namespace

int main(int argc, char **argv) {
#if !defined(RESPSCOPE_BENCH_FFTW)
    std::fprintf(stderr, "spectral_bench: FFTW (double) not installed, its peers are skipped\n");
#endif
#if !defined(RESPSCOPE_BENCH_FFTWF)
    std::fprintf(stderr, "spectral_bench: FFTW (float) not installed, its peer is skipped\n");
#endif
#if !defined(RESPSCOPE_BENCH_KISSFFT)
    std::fprintf(stderr, "spectral_bench: kissfft.hh not installed, KISS FFT peers are skipped\n");
#endif
    std::fprintf(stderr, "spectral_bench: transforms run the %s kernels\n",
                 respscope::fht_detail::kernels().name);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
