// Every kernel set (scalar, SSE2 and, where the processor has them, AVX2 and AVX-512) gives
// bit-identical results to the plain scalar transcription, in both precisions, for every transform and every length.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "kernels.h"
#include "fht_reference.h"
#include "respscope/fht.h"
#include "support/expect_bits.h"

namespace {

using respscope::simd::Isa;
using respscope::spectral::Kernels;

// The same seed and length give the same signal on each run, so a failure can be reproduced.
// Values are drawn as double and then narrowed to T, so for one seed the float signal is the
// double signal rounded.
template <class T>
std::vector<T> random_signal(int32_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<T> v(static_cast<size_t>(n));
    for (T &x : v)
        x = static_cast<T>(dist(rng));
    return v;
}

using respscope::test::same_bits;

// Runs one transform through a kernel set and through the reference on the same input.
template <class T, class Lib, class Ref>
void expect_identical_pair(int32_t n, Lib lib, Ref ref) {
    // The two parts get different seeds, for n = 4 the seeds 4 and 28, so a kernel that mixes up
    // the real and imaginary arrays does not pass by symmetry. The unsigned product stays small:
    // at n = 131072 it is 917504.
    std::vector<T> re = random_signal<T>(n, static_cast<uint32_t>(n)),
                   im = random_signal<T>(n, 7u * n);
    // Copied before either call, because the transforms overwrite their input in place.
    std::vector<T> rre = re, rim = im;
    lib(n, re.data(), im.data());
    ref(n, rre.data(), rim.data());
    EXPECT_TRUE(same_bits(re, rre));
    // For the one-array transforms the wrappers ignore the second pointer, so both copies of im
    // stay as drawn and this check holds trivially.
    EXPECT_TRUE(same_bits(im, rim));
}

// (instruction set, log2 n).
class KernelBits : public ::testing::TestWithParam<std::tuple<Isa, int>> {
protected:
    int32_t n() const { return int32_t{1} << std::get<1>(GetParam()); }
};

TEST_P(KernelBits, MatchesScalarTranscription) {
    namespace ref = fht_reference;
    const Isa isa = std::get<0>(GetParam());
    // A null result means the set cannot be run here. The skip below returns from the test body,
    // so k is not dereferenced after it.
    const Kernels *k = respscope::spectral::kernels_for(isa);
    if (!k)
        GTEST_SKIP() << respscope::simd::isa_name(isa)
                     << " kernels are not built or this processor does not run them";
    {
        // The trace lasts until the closing brace, so a failure inside the shared helper names the
        // transform that caused it.
        SCOPED_TRACE("fht");
        // fht32 takes the array before the length and has no imaginary part; the lambda adapts it
        // to the (n, re, im) call the helper makes.
        expect_identical_pair<float>(
            n(), [k](int32_t n, float *a, float *) { k->fht32(a, n); },
            [](int32_t n, float *a, float *) { ref::fht(a, n); });
        expect_identical_pair<double>(
            n(), [k](int32_t n, double *a, double *) { k->fht64(a, n); },
            [](int32_t n, double *a, double *) { ref::fht(a, n); });
    }
    {
        SCOPED_TRACE("fft");
        // The complex transforms already have the helper's argument order, so the kernel pointers
        // are passed directly.
        expect_identical_pair<float>(n(), k->fft32,
                                     [](int32_t n, float *a, float *b) { ref::fft(n, a, b); });
        expect_identical_pair<double>(n(), k->fft64,
                                      [](int32_t n, double *a, double *b) { ref::fft(n, a, b); });
    }
    {
        SCOPED_TRACE("ifft");
        // The inverse gets fresh random input rather than the output of fft, so an error in one
        // does not carry over to the other.
        expect_identical_pair<float>(n(), k->ifft32,
                                     [](int32_t n, float *a, float *b) { ref::ifft(n, a, b); });
        expect_identical_pair<double>(n(), k->ifft64,
                                      [](int32_t n, double *a, double *b) { ref::ifft(n, a, b); });
    }
    {
        SCOPED_TRACE("realfft");
        expect_identical_pair<float>(
            n(), [k](int32_t n, float *a, float *) { k->realfft32(n, a); },
            [](int32_t n, float *a, float *) { ref::realfft(n, a); });
        expect_identical_pair<double>(
            n(), [k](int32_t n, double *a, double *) { k->realfft64(n, a); },
            [](int32_t n, double *a, double *) { ref::realfft(n, a); });
    }
    {
        SCOPED_TRACE("realifft");
        expect_identical_pair<float>(
            n(), [k](int32_t n, float *a, float *) { k->realifft32(n, a); },
            [](int32_t n, float *a, float *) { ref::realifft(n, a); });
        expect_identical_pair<double>(
            n(), [k](int32_t n, double *a, double *) { k->realifft64(n, a); },
            [](int32_t n, double *a, double *) { ref::realifft(n, a); });
    }
}

// Each set is paired with each exponent from 2 to 17, as Range leaves out its end: lengths 4 to
// 131072.
INSTANTIATE_TEST_SUITE_P(SetsAndPowersOfTwo, KernelBits,
                         ::testing::Combine(::testing::ValuesIn(respscope::simd::kIsas),
                                            ::testing::Range(2, 18)),
                         [](const ::testing::TestParamInfo<std::tuple<Isa, int>> &info) {
                             // Test names must be unique and hold only letters, digits and
                             // underscores, so isa_name has to keep to these. Exponent 10 gives
                             // the ending "_n1024".
                             return std::string(
                                        respscope::simd::isa_name(std::get<0>(info.param))) +
                                    "_n" + std::to_string(1 << std::get<1>(info.param));
                         });

class ExportedBits : public ::testing::TestWithParam<int> {
protected:
    int32_t n() const { return int32_t{1} << GetParam(); }
};

// The exported functions run the fastest set; they too must match the transcription.
TEST_P(ExportedBits, ExportedFunctionsMatchScalarTranscription) {
    // y is declared after x and copies it before the in-place call. With a fixed seed, a shorter
    // signal is the beginning of a longer one.
    std::vector<double> x = random_signal<double>(n(), 3), y = x;
    fht64(x.data(), n());
    fht_reference::fht(y.data(), n());
    EXPECT_TRUE(same_bits(x, y));
    std::vector<float> xf = random_signal<float>(n(), 4), yf = xf;
    fht(xf.data(), n());
    fht_reference::fht(yf.data(), n());
    EXPECT_TRUE(same_bits(xf, yf));
}

// The exponents match those of the kernel suite, so both cover the same lengths.
INSTANTIATE_TEST_SUITE_P(PowersOfTwo, ExportedBits, ::testing::Range(2, 18),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "n" + std::to_string(1 << info.param);
                         });

} // namespace
