// Fuzz target: the filter math entry points on zeros-poles-gain sets and state spaces of
// random sizes. Each input draws a zeros-poles-gain set (mostly conjugate pairs, some lone
// values, now and then non-finite ones), realises it with filtermath_zpk2ss, applies a random
// run of frequency transformations and the bilinear transform (sometimes to a record of the
// wrong shape, which must stay untouched), then takes it back with filtermath_ss_tzero,
// filtermath_ss2zpk, filtermath_ss2coefs and the characteristic polynomial, and splits the set
// into second-order sections and coefficients; draws the analog prototypes. Checked: every shape and count the headers
// promise, statuses 0 or -1, and no host block left live.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "byte_source.h"
#include "fuzz_check.h"
#include "respscope/filtermath.h"
#include "vantro/memory.h"

namespace {

constexpr int kMaxStates = 48; // transformations double the order; keep one input cheap

const char *const kSymbols[] = {"lowpass",     "highpass",    "bandpass",    "bandstop",
                                "butterworth", "chebyshev-1", "chebyshev-2", ""};
t_symbol *random_symbol(fuzz::ByteSource &in) {
    return in.chance(20) ? nullptr : gensym(in.pick(kSymbols));
}

double value(fuzz::ByteSource &in, double scale) {
    return in.chance(10) ? in.number() : in.moderate(scale);
}

// Mostly conjugate pairs next to each other, some real values, now and then a lone complex one.
void roots(fuzz::ByteSource &in, complex64_list &out, int64_t max) {
    const int64_t n = in.range(0, max);
    while (static_cast<int64_t>(out.size()) < n) {
        const double re = value(in, 2.0);
        const int64_t kind = in.range(0, 7);
        if (kind < 5) {
            const double im = value(in, 2.0);
            out.emplace_back(re, im);
            out.emplace_back(re, -im);
        } else if (kind < 7) {
            out.emplace_back(re, 0.0);
        } else {
            out.emplace_back(re, value(in, 2.0));
        }
    }
}

bool shape(const _matrix64 *m, int32_t columns, int32_t rows) {
    return m->columns == columns && m->rows == rows && m->count == columns * rows &&
           (m->count == 0 || m->data);
}
void expect_states(const _statespace *ss, int32_t n, const char *what) {
    FUZZ_CHECK(shape(ss->a, n, n) && shape(ss->b, 1, n) && shape(ss->c, n, 1) && shape(ss->d, 1, 1),
               "%s: not a state space of %d states", what, n);
}

struct MatrixSnap {
    int32_t columns, rows, count;
    double *data;
    std::vector<uint8_t> bytes;
};
MatrixSnap snap(const _matrix64 *m) {
    MatrixSnap s{m->columns, m->rows, m->count, m->data, {}};
    if (m->data && m->count > 0)
        s.bytes.assign(reinterpret_cast<const uint8_t *>(m->data),
                       reinterpret_cast<const uint8_t *>(m->data + m->count));
    return s;
}
bool same(const _matrix64 *m, const MatrixSnap &s) {
    return m->columns == s.columns && m->rows == s.rows && m->count == s.count &&
           m->data == s.data &&
           (s.bytes.empty() || std::memcmp(m->data, s.bytes.data(), s.bytes.size()) == 0);
}

// Applies one transformation and checks the order it leaves; a record of the wrong shape must
// stay untouched.
void transform(fuzz::ByteSource &in, _statespace *ss, int32_t &n, bool well_shaped) {
    const double wo = value(in, 4.0), bw = value(in, 2.0);
    const int64_t op = in.range(0, 4);
    if ((op == 2 || op == 3) && 2 * n > kMaxStates)
        return;
    const MatrixSnap before[4] = {snap(ss->a), snap(ss->b), snap(ss->c), snap(ss->d)};
    const char *what = "";
    switch (op) {
    case 0:
        filtermath_lp2lp(ss, wo);
        what = "lp2lp";
        break;
    case 1:
        filtermath_lp2hp(ss, wo);
        what = "lp2hp";
        break;
    case 2:
        filtermath_lp2bp(ss, wo, bw);
        what = "lp2bp";
        break;
    case 3:
        filtermath_lp2bs(ss, random_symbol(in), wo, bw);
        what = "lp2bs";
        break;
    default:
        filtermath_bilinear(ss, in.chance(200) ? in.moderate(4.0) + 4.5 : in.number());
        what = "bilinear";
        break;
    }
    if (!well_shaped) {
        FUZZ_CHECK(same(ss->a, before[0]) && same(ss->b, before[1]) && same(ss->c, before[2]) &&
                       same(ss->d, before[3]),
                   "%s changed a record of the wrong shape", what);
        return;
    }
    if (op == 2 || op == 3)
        n *= 2;
    expect_states(ss, n, what);
}

// The transmission zeros, then one of the four calls that solve an eigenvalue problem of A
// (one per input: with non-finite elements each runs the solver to its iteration limit).
void back_to_zpk(fuzz::ByteSource &in, const _statespace *ss, int32_t n) {
    t_zpk *out = zpk_new();
    const bool polynomial = in.flag();
    filtermath_ss_tzero(ss, out, polynomial);
    FUZZ_CHECK(static_cast<int64_t>(out->zeros.size()) <= n + (polynomial ? 1 : 0),
               "ss_tzero: %zu values for %d states", out->zeros.size(), n);
    zpk_free(out);

    double *zeros = nullptr, *poles = nullptr, gain = 0.0;
    int64_t zc = -1, pc = -1;
    switch (in.range(0, 3)) {
    case 0:
        filtermath_ss2zpk(ss, &zeros, &zc, &poles, &pc, &gain);
        FUZZ_CHECK(pc == 2 * int64_t{n} && poles, "ss2zpk: %lld pole doubles for %d states",
                   (long long)pc, n);
        FUZZ_CHECK(zc >= 0 && zc <= 2 * int64_t{n} && zc % 2 == 0 && zeros,
                   "ss2zpk: %lld zero doubles", (long long)zc);
        break;
    case 1: {
        t_symbol *const type = random_symbol(in);
        const double w0 = value(in, 3.0);
        filtermath_ss2zpk_butterworth(ss, type, &zeros, &zc, &poles, &pc, &gain, w0);
        FUZZ_CHECK(pc == 2 * int64_t{n} && zc == 2 * int64_t{n} && zeros && poles,
                   "ss2zpk_butterworth counts");
        break;
    }
    case 2: {
        double *coefs = nullptr;
        int64_t count = -1;
        filtermath_ss2coefs(ss, nullptr, nullptr, &coefs, &count);
        FUZZ_CHECK(count == int64_t{n} + 1 && coefs, "ss2coefs: %lld coefficients for %d states",
                   (long long)count, n);
        sysmem_freeptr(coefs);
        break;
    }
    default: {
        _matrix64 *p = matrix64_new();
        const int64_t status = filtermath_poly(ss->a, p);
        FUZZ_CHECK(status == (ss->a->columns == ss->a->rows ? 0 : -1), "poly: status %lld",
                   (long long)status);
        if (status == 0)
            FUZZ_CHECK(shape(p, 1, ss->a->rows + 1), "poly: not a column of n + 1");
        matrix64_free(p);
        break;
    }
    }
    sysmem_freeptr(zeros);
    sysmem_freeptr(poles);
}

void sections_and_coefficients(fuzz::ByteSource &in, const t_zpk *zpk) {
    double *sos = nullptr;
    int64_t count = -1;
    t_symbol *const response = random_symbol(in);
    t_symbol *const topology = random_symbol(in);
    filtermath_zpk2sos(zpk, response, topology, &sos, &count);
    const int64_t sections = (static_cast<int64_t>(zpk->poles.size()) + 1) / 2;
    FUZZ_CHECK(count == 5 * sections, "zpk2sos: %lld doubles for %zu poles", (long long)count,
               zpk->poles.size());
    FUZZ_CHECK(count == 0 || sos, "zpk2sos: no array");
    sysmem_freeptr(sos);

    double *num = nullptr, *den = nullptr;
    int64_t nc = -1, dc = -1;
    filtermath_zpk2tf(zpk, random_symbol(in), &num, &nc, &den, &dc);
    FUZZ_CHECK(nc == static_cast<int64_t>(zpk->zeros.size()) + 1 &&
                   dc == static_cast<int64_t>(zpk->poles.size()) + 1 && num && den,
               "zpk2tf: %lld and %lld coefficients", (long long)nc, (long long)dc);
    sysmem_freeptr(num);
    sysmem_freeptr(den);
}

void prototypes(fuzz::ByteSource &in) {
    const int32_t n = static_cast<int32_t>(in.range(-3, 40));
    const double db = in.chance(200) ? in.moderate(20.0) + 20.5 : in.number();
    t_zpk *r = nullptr;
    switch (in.range(0, 4)) {
    case 0:
        filtermath_buttap(n, &r);
        if (n >= 0)
            FUZZ_CHECK(r && r->zeros.empty() && r->poles.size() == size_t(n), "buttap %d", n);
        break;
    case 1:
        filtermath_cheby1ap(n, db, &r);
        if (n >= 0)
            FUZZ_CHECK(r && r->zeros.empty() && r->poles.size() == size_t(n), "cheby1ap %d", n);
        break;
    case 2:
        filtermath_cheby2ap(n, db, &r);
        if (n >= 0)
            FUZZ_CHECK(r && r->zeros.size() == size_t(n - n % 2) && r->poles.size() == size_t(n),
                       "cheby2ap %d", n);
        break;
    case 3: {
        const double rs = in.chance(200) ? db + in.moderate(40.0) + 40.0 : in.number();
        filtermath_ellipap(n, db, rs, &r);
        if (n >= 0)
            FUZZ_CHECK(r && r->zeros.size() == size_t(n < 2 ? 0 : n - n % 2) &&
                           r->poles.size() == size_t(n),
                       "ellipap %d", n);
        break;
    }
    default: {
        const char *const norms[] = {"phase", "delay", "mag", "magnitude"};
        const int64_t k = in.range(0, 4);
        filtermath_besselap_norm(n, k < 4 ? gensym(norms[k]) : nullptr, &r);
        if (n >= 0 && k < 3) {
            FUZZ_CHECK(r && r->zeros.empty() && r->poles.size() == size_t(n), "besselap_norm %d",
                       n);
            // Either poles in the left half-plane or, for orders they cannot be placed at,
            // every value NaN.
            const bool placed = !std::isnan(r->gain);
            for (const complex64 &p : r->poles)
                FUZZ_CHECK(placed ? p.real() < 0.0 && std::isfinite(p.imag())
                                  : std::isnan(p.real()) && std::isnan(p.imag()),
                           "besselap_norm %d pole", n);
        } else {
            FUZZ_CHECK(r == nullptr, "besselap_norm wrote a record for a refused call");
        }
        break;
    }
    }
    if (n < 0)
        FUZZ_CHECK(r == nullptr, "a negative order wrote a record");
    zpk_free(r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::ByteSource in(data, size);
    const long blocks_before = sysmem_live_blocks();
    t_zpk *zpk = zpk_new();
    roots(in, zpk->zeros, 14);
    roots(in, zpk->poles, 14);
    zpk->gain = value(in, 3.0);

    _statespace *ss = statespace_new();
    FUZZ_CHECK(ss && ss->a && ss->b && ss->c && ss->d, "statespace_new");
    filtermath_zpk2ss(zpk, ss);
    int32_t n = static_cast<int32_t>(zpk->poles.size());
    expect_states(ss, n, "zpk2ss");

    // Now and then a record of the wrong shape: the transformations must leave it alone.
    bool well_shaped = true;
    if (in.chance(30)) {
        _matrix64 *const parts[] = {ss->a, ss->b, ss->c, ss->d};
        _matrix64 *m = parts[in.range(0, 3)];
        const int32_t dc = static_cast<int32_t>(in.range(0, 2));
        const int32_t dr = static_cast<int32_t>(in.range(dc == 0 ? 1 : 0, 2));
        matrix64_resize(m, m->columns + dc, m->rows + dr);
        well_shaped = false;
        for (int32_t i = 0; i < m->count; ++i)
            m->data[i] = value(in, 1.0);
    }
    const int64_t steps = in.range(0, 3);
    for (int64_t i = 0; i < steps; ++i)
        transform(in, ss, n, well_shaped);
    if (well_shaped)
        back_to_zpk(in, ss, n);
    sections_and_coefficients(in, zpk);
    prototypes(in);

    statespace_free(ss);
    zpk_free(zpk);
    FUZZ_CHECK(sysmem_live_blocks() == blocks_before, "%ld host blocks live after the input",
               sysmem_live_blocks() - blocks_before);
    return 0;
}
