// Timing of the matrix library on square matrices of order 4 to 256: products, inverse,
// left division and the element-wise sum, beside Eigen's product and inverse of the same
// data. Destinations keep their shape across iterations, as in the filter math code.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <random>

#include "respscope/matrix64.h"

namespace {

// An owned n x n record with entries in [-1, 1) plus n on the diagonal (invertible).
struct Square {
    // The default initializer creates the record before the constructor body runs, so
    // matrix64_resize already has one to shape.
    _matrix64 *m = matrix64_new();
    explicit Square(int32_t n, uint64_t seed) {
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        matrix64_resize(m, n, n);
        // The data is row-major, so entry (i, i) sits at i * (n + 1): for n = 4 these are k = 0,
        // 5, 10 and 15. Each of them ends up at n - 1 or more, while the n - 1 other entries of
        // its row add up to at most n - 1 in magnitude.
        for (int32_t k = 0; k < m->count; ++k)
            m->data[k] = uniform(rng) + (k % (n + 1) == 0 ? n : 0.0);
    }
    ~Square() { matrix64_free(m); }
    // The destructor frees m, so a copied Square would free the same record twice.
    Square(const Square &) = delete;
    Square &operator=(const Square &) = delete;

    // The Map only views the row-major data; returning it as a MatrixXd copies the values into
    // Eigen's column-major storage. The result therefore outlives the Square, which the callers
    // below need because they call this on temporaries.
    Eigen::MatrixXd eigen() const {
        return Eigen::Map<
            const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
            m->data, m->rows, m->columns);
    }
};

void set_product_rate(benchmark::State &state, int64_t n) {
    // Counts n multiplications and n additions for each of the n * n results, so n = 4 gives 128
    // per product. It has to be called after the timing loop, when iterations() is the number
    // completed.
    state.counters["flop/s"] =
        benchmark::Counter(2.0 * n * n * n * state.iterations(), benchmark::Counter::kIsRate);
}

template <class Call>
void run(benchmark::State &state, Call call) {
    for (auto _ : state) {
        // Nonzero means failure. SkipWithError does not leave the loop itself, hence the break.
        if (call() != 0) {
            state.SkipWithError("call failed");
            break;
        }
        benchmark::ClobberMemory();
    }
}

void BM_multiply(benchmark::State &state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    Square a(n, 1), b(n, 2), out(n, 3);
    run(state, [&] { return matrix64_multiply(out.m, a.m, b.m, false); });
    set_product_rate(state, n);
}

void BM_multiply_correctly(benchmark::State &state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    Square a(n, 1), b(n, 2), out(n, 3);
    run(state, [&] { return matrix64_multiply_correctly(out.m, a.m, b.m); });
    set_product_rate(state, n);
}

void BM_eigen_product(benchmark::State &state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    // Seeds 1 and 2 match BM_multiply, so both products work on equal values.
    const Eigen::MatrixXd a = Square(n, 1).eigen(), b = Square(n, 2).eigen();
    Eigen::MatrixXd out(n, n);
    run(state, [&] {
        // Without noalias Eigen would evaluate the product into a temporary and then copy it, and
        // the timing would include that.
        out.noalias() = a * b;
        return 0;
    });
    set_product_rate(state, n);
}

void BM_inverse(benchmark::State &state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    Square a(n, 1), out(n, 3);
    run(state, [&] { return matrix64_inverse(out.m, a.m); });
}

void BM_eigen_inverse(benchmark::State &state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const Eigen::MatrixXd a = Square(n, 1).eigen();
    Eigen::MatrixXd out(n, n);
    run(state, [&] {
        out = a.inverse();
        return 0;
    });
}

void BM_divide_left(benchmark::State &state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    Square a(n, 1), b(n, 2), out(n, 3);
    run(state, [&] { return matrix64_divide_left(out.m, a.m, b.m, false); });
}

void BM_add(benchmark::State &state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    Square a(n, 1), b(n, 2), out(n, 3);
    run(state, [&] { return matrix64_add(out.m, a.m, b.m); });
    // Two matrices read and one written, 8 bytes per entry: 384 bytes per call at n = 4.
    state.SetBytesProcessed(state.iterations() * 3 * int64_t{n} * n * 8);
}

} // namespace

BENCHMARK(BM_multiply)->RangeMultiplier(2)->Range(4, 256);
BENCHMARK(BM_multiply_correctly)->RangeMultiplier(2)->Range(4, 256);
BENCHMARK(BM_eigen_product)->RangeMultiplier(2)->Range(4, 256);
BENCHMARK(BM_inverse)->RangeMultiplier(2)->Range(4, 256);
BENCHMARK(BM_eigen_inverse)->RangeMultiplier(2)->Range(4, 256);
BENCHMARK(BM_divide_left)->RangeMultiplier(2)->Range(4, 256);
// Steps of 4 give orders 4, 16, 64, 256 and 1024; at 1024 the three matrices take 8 MiB each.
BENCHMARK(BM_add)->RangeMultiplier(4)->Range(4, 1024);

BENCHMARK_MAIN();
