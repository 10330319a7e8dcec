// Transform kernels on AVX2, four lanes at a time; built with -mavx2 (never with FMA) and only
// reached after the processor check in fht.cpp.
#include "fht_kernel.h"

#if defined(RESPSCOPE_HAVE_AVX2_KERNELS)
#include <immintrin.h>

namespace {

// Supplies the AVX2 loads, stores, transposes and tile swaps from which make_kernels builds one
// kernel table. The Ops structs compute in four doubles for both precisions: floats are widened on
// load and rounded back on store. The Mix structs stay in the array's own precision, so the float
// one has eight lanes. Reversed accesses take the address of the highest element, which belongs to
// lane 0, and reach downwards from there.
inline __m256d reverse4(__m256d v) { return _mm256_permute4x64_pd(v, 0x1B); }

// The unpacks pair elements inside each 128-bit half, and the permutes then join halves. With rows
// a to d, t0 = a0 b0 a2 b2 and t2 = c0 d0 c2 d2, so selector 0x20 gives column 0 (a0 b0 c0 d0) and
// 0x31 gives column 2 (a2 b2 c2 d2).
inline void transpose4x4(__m256d &a, __m256d &b, __m256d &c, __m256d &d) {
    const __m256d t0 = _mm256_unpacklo_pd(a, b), t1 = _mm256_unpackhi_pd(a, b);
    const __m256d t2 = _mm256_unpacklo_pd(c, d), t3 = _mm256_unpackhi_pd(c, d);
    a = _mm256_permute2f128_pd(t0, t2, 0x20);
    b = _mm256_permute2f128_pd(t1, t3, 0x20);
    c = _mm256_permute2f128_pd(t0, t2, 0x31);
    d = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// 4x4 transposes between four rows at stride `from` and four rows at stride `to`; the same
// shuffle serves both directions of the region buffer.
inline void transpose4(const double *src, int32_t from, double *dst, int32_t to) {
    // All four rows are in registers before the first store. The loads and stores are the
    // unaligned forms, so neither pointer nor stride has to respect a vector boundary.
    __m256d r0 = _mm256_loadu_pd(src), r1 = _mm256_loadu_pd(src + from);
    __m256d r2 = _mm256_loadu_pd(src + 2 * from), r3 = _mm256_loadu_pd(src + 3 * from);
    transpose4x4(r0, r1, r2, r3);
    _mm256_storeu_pd(dst, r0);
    _mm256_storeu_pd(dst + to, r1);
    _mm256_storeu_pd(dst + 2 * to, r2);
    _mm256_storeu_pd(dst + 3 * to, r3);
}

inline void transpose4(const float *src, int32_t from, float *dst, int32_t to) {
    __m128 r0 = _mm_loadu_ps(src), r1 = _mm_loadu_ps(src + from);
    __m128 r2 = _mm_loadu_ps(src + 2 * from), r3 = _mm_loadu_ps(src + 3 * from);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(dst, r0);
    _mm_storeu_ps(dst + to, r1);
    _mm_storeu_ps(dst + 2 * to, r2);
    _mm_storeu_ps(dst + 3 * to, r3);
}

// Rows rows[rev2 t] of a 4x4 tile, transposed: out[u] holds element u of every such row.
inline void load_tile(double *const *rows, __m256d *out) {
    out[0] = _mm256_loadu_pd(rows[0]);
    out[1] = _mm256_loadu_pd(rows[2]);
    out[2] = _mm256_loadu_pd(rows[1]);
    out[3] = _mm256_loadu_pd(rows[3]);
    transpose4x4(out[0], out[1], out[2], out[3]);
}

// Row u of the transposed tile goes to row rev2 u.
inline void store_tile(double *const *rows, const __m256d *in) {
    _mm256_storeu_pd(rows[0], in[0]);
    _mm256_storeu_pd(rows[2], in[1]);
    _mm256_storeu_pd(rows[1], in[2]);
    _mm256_storeu_pd(rows[3], in[3]);
}

// Transposes 8x8 in three steps, because unpack and shuffle work only inside 128-bit halves.
// Elements of two rows are interleaved, then those of four rows are gathered, and last the halves
// of rows 0-3 and 4-7 are joined. So out[0] ends with element 0 of all eight loaded rows and
// out[4] with element 4.
inline void load_tile(float *const *rows, __m256 *out) {
    constexpr int rev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    __m256 r[8], t[8];
    for (int i = 0; i < 8; ++i) r[i] = _mm256_loadu_ps(rows[rev3[i]]);
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_ps(r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_ps(r[i], r[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
        r[i] = _mm256_shuffle_ps(t[i], t[i + 2], _MM_SHUFFLE(1, 0, 1, 0));
        r[i + 1] = _mm256_shuffle_ps(t[i], t[i + 2], _MM_SHUFFLE(3, 2, 3, 2));
        r[i + 2] = _mm256_shuffle_ps(t[i + 1], t[i + 3], _MM_SHUFFLE(1, 0, 1, 0));
        r[i + 3] = _mm256_shuffle_ps(t[i + 1], t[i + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
    for (int i = 0; i < 4; ++i) {
        out[i] = _mm256_permute2f128_ps(r[i], r[i + 4], 0x20);
        out[i + 4] = _mm256_permute2f128_ps(r[i], r[i + 4], 0x31);
    }
}

inline void store_tile(float *const *rows, const __m256 *in) {
    constexpr int rev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // Register u goes to row rev3 u, for example in[1] to rows[4] and in[3] to rows[6]; together
    // with the reversed load order this bit-reverses both tile indices.
    for (int u = 0; u < 8; ++u) _mm256_storeu_ps(rows[rev3[u]], in[u]);
}

// buf[p*4 + l] = x[l*B + p], four positions at a time, and back.
template <class T>
inline void transpose_in4(const T *x, int32_t B, T *buf) {
    // B must be a multiple of 4, since each step moves four whole positions. With B = 256, element
    // 5 of region 2 is x[517] and lands in buf[5*4 + 2] = buf[22].
    for (int32_t p = 0; p < B; p += 4) transpose4(x + p, B, buf + 4 * p, 4);
}

template <class T>
inline void transpose_out4(const T *buf, int32_t B, T *x) {
    // The same transpose with the two strides exchanged, which undoes transpose_in4.
    for (int32_t p = 0; p < B; p += 4) transpose4(buf + 4 * p, 4, x + p, B);
}

// Operations for double arrays. R is the register type of the arithmetic and V that of the results
// being stored; here both are the same, so narrow changes nothing and the functions ending in v
// simply forward.
struct Avx2OpsD {
    using R = __m256d;
    static constexpr int W = 4;
    static R ld(const double *p) { return _mm256_loadu_pd(p); }
    // Lane 0 receives p[0] and lane 3 receives p[-3], so the four elements ending at p must be
    // readable.
    static R ldrev(const double *p) { return reverse4(_mm256_loadu_pd(p - 3)); }
    static R ldd(const double *p) { return _mm256_loadu_pd(p); }
    static R bc(double v) { return _mm256_set1_pd(v); }
    static R addx(const double *a, const double *b) { return ld(a) + ld(b); }
    static R subx(const double *a, const double *b) { return ld(a) - ld(b); }
    static void transpose_in(const double *x, int32_t B, double *buf) { transpose_in4(x, B, buf); }
    // 4x4 tiles: with 8x8 ones the 32 registers spill and the run is about twice as slow.
    static constexpr int kTileBits = 2;
    static void swap_tiles(double *const *p, double *const *q) {
        // Both tiles are loaded before either is stored, so p and q may name the same tile: both
        // stores then write equal values.
        __m256d tp[4], tq[4];
        load_tile(p, tp);
        load_tile(q, tq);
        store_tile(q, tp);
        store_tile(p, tq);
    }
    static void transpose_out(const double *buf, int32_t B, double *x) { transpose_out4(buf, B, x); }
    static void st(double *p, R v) { _mm256_storeu_pd(p, v); }
    static void strev(double *p, R v) { _mm256_storeu_pd(p - 3, reverse4(v)); }
    // dst[l] = src[rev2 l]: lanes 0, 2, 1, 3.
    static void ld_revlanes(const double *src, double *dst) {
        _mm256_storeu_pd(dst, _mm256_permute4x64_pd(_mm256_loadu_pd(src), 0xD8));
    }
    // Lanes 0..2 as a pair and a single (masked stores are slow on some processors).
    static void stpart(double *p, R v) {
        // p[3] is left untouched, which matters when that element belongs to data the caller must
        // keep.
        _mm_storeu_pd(p, _mm256_castpd256_pd128(v));
        _mm_store_sd(p + 2, _mm256_extractf128_pd(v, 1));
    }
    // Lanes 0..2 to p, p-1, p-2.
    static void strevpart(double *p, R v) {
        // After the reversal the upper half holds lanes 1 and 0, which go to p-1 and p. Lane 2 is
        // the upper element of the lower half and goes to p-2; p[-3] is not written.
        const R r = reverse4(v);
        _mm_storeu_pd(p - 1, _mm256_extractf128_pd(r, 1));
        _mm_storeh_pd(p - 2, _mm256_castpd256_pd128(r));
    }
    using V = R;
    static V narrow(R v) { return v; }
    static V bcv(double v) { return bc(v); }
    static void stv(double *p, V v) { st(p, v); }
    static void strevv(double *p, V v) { strev(p, v); }
    static void stpartv(double *p, V v) { stpart(p, v); }
    static void strevpartv(double *p, V v) { strevpart(p, v); }
};

// Operations for float arrays. W is 4 because the arithmetic runs on doubles, although eight
// floats would fit a register.
struct Avx2OpsF {
    using R = __m256d;
    static constexpr int W = 4;
    static R ld(const float *p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
    static R ldrev(const float *p) { return reverse4(ld(p - 3)); }
    static R ldd(const double *p) { return _mm256_loadu_pd(p); }
    static R bc(double v) { return _mm256_set1_pd(v); }
    // Four floats added as floats, then widened.
    static R addx(const float *a, const float *b) { return _mm256_cvtps_pd(_mm_add_ps(_mm_loadu_ps(a), _mm_loadu_ps(b))); }
    // The difference is rounded to float before widening. For example, 1 - 2^-30 becomes exactly 1
    // here, while widening first would keep the small part, so swapping the steps changes result
    // bits.
    static R subx(const float *a, const float *b) { return _mm256_cvtps_pd(_mm_sub_ps(_mm_loadu_ps(a), _mm_loadu_ps(b))); }
    static void transpose_in(const float *x, int32_t B, float *buf) { transpose_in4(x, B, buf); }
    // A tile row is eight floats, one full register, because tile swaps only move data and need no
    // widening.
    static constexpr int kTileBits = 3;
    static void swap_tiles(float *const *p, float *const *q) {
        __m256 tp[8], tq[8];
        load_tile(p, tp);
        load_tile(q, tq);
        store_tile(q, tp);
        store_tile(p, tq);
    }
    static void transpose_out(const float *buf, int32_t B, float *x) { transpose_out4(buf, B, x); }
    // This conversion is where double results are rounded to float.
    static void st(float *p, R v) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }
    static void strev(float *p, R v) { st(p - 3, reverse4(v)); }
    static void ld_revlanes(const float *src, float *dst) {
        const __m128 v = _mm_loadu_ps(src);
        _mm_storeu_ps(dst, _mm_shuffle_ps(v, v, 0xD8));
    }
    // Four floats, for the mixing folded into the last stage.
    using V = __m128;
    // Rounds to float first, so whatever is then done on V is float arithmetic, not double.
    static V narrow(R v) { return _mm256_cvtpd_ps(v); }
    static V bcv(float v) { return _mm_set1_ps(v); }
    static V reversev(V v) { return _mm_shuffle_ps(v, v, 0x1B); }
    static void stv(float *p, V v) { _mm_storeu_ps(p, v); }
    static void strevv(float *p, V v) { _mm_storeu_ps(p - 3, reversev(v)); }
    static void stpartv(float *p, V v) {
        // The 64-bit store writes lanes 0 and 1, then movehl brings lane 2 to the bottom for the
        // single store. p[3] keeps its value.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_castps_si128(v));
        _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
    }
    static void strevpartv(float *p, V v) {
        // The shuffle puts lane 1 before lane 0, so they land at p-1 and p; lane 2 follows at p-2,
        // and p[-3] keeps its value.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p - 1), _mm_castps_si128(_mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 1))));
        _mm_store_ss(p - 2, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)));
    }
    static void stpart(float *p, R v) { stpartv(p, narrow(v)); }
    static void strevpart(float *p, R v) { strevpartv(p, narrow(v)); }
};

struct Avx2MixD {
    using V = __m256d;
    static constexpr int W = 4;
    static V bc(double v) { return _mm256_set1_pd(v); }
    static V ld(const double *p) { return _mm256_loadu_pd(p); }
    static V ldrev(const double *p) { return Avx2OpsD::ldrev(p); }
    static void st(double *p, V v) { _mm256_storeu_pd(p, v); }
    static void strev(double *p, V v) { Avx2OpsD::strev(p, v); }
};

// Eight floats at a time without widening, so a loop using this struct advances twice as far per
// vector as one using Avx2MixD.
struct Avx2MixF {
    using V = __m256;
    static constexpr int W = 8;
    // The index permute can move elements across the 128-bit halves, which a plain
    // _mm256_shuffle_ps cannot.
    static V reverse8(V v) { return _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0)); }
    static V bc(float v) { return _mm256_set1_ps(v); }
    static V ld(const float *p) { return _mm256_loadu_ps(p); }
    // p is the highest of the eight elements, so the load starts seven below it and lane 0
    // receives p[0].
    static V ldrev(const float *p) { return reverse8(_mm256_loadu_ps(p - 7)); }
    static void st(float *p, V v) { _mm256_storeu_ps(p, v); }
    static void strev(float *p, V v) { _mm256_storeu_ps(p - 7, reverse8(v)); }
};

// The arguments go in as float operations, double operations, float mixing, double mixing.
const respscope::fht_detail::Kernels kAvx2 = make_kernels<Avx2OpsF, Avx2OpsD, Avx2MixF, Avx2MixD>("avx2");

}  // namespace

namespace respscope {
namespace fht_detail {
// kAvx2 is local to this unit, so this accessor is how other units reach it. The table has static
// storage, and callers must not free it.
const Kernels *kernels_avx2_table() { return &kAvx2; }
}  // namespace fht_detail
}  // namespace respscope
#endif
