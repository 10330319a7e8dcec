// Frequency transformations of a low-pass state space, in place: the state-space forms of
// s -> s/wo, wo/s, (s^2 + wo^2)/(bw s) and bw s/(s^2 + wo^2).
#include "respscope/transforms.h"

#include "statespace_internal.h"

namespace {

using respscope_detail::Scratch;

// Largest N whose doubled state count still fits the matrix library's 32-bit counts.
constexpr int32_t kMaxWidenedStates = 23170;

// Statuses of the products and inverses here are not tested: the shape check on entry makes
// every product fit, and a singular A is left to give non-finite values.

// Writes the top-right (I x wo) and bottom-left ((-I) x wo) blocks of a 2N x 2N matrix; the
// negated identity carries -0.0 off its diagonal, as its product with wo does.
void put_coupling_blocks(_matrix64 *a, int32_t n, double wo) {
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t j = 0; j < n; ++j) {
            matrix64_set(a, n + j, r, (r == j ? 1.0 : 0.0) * wo);
            matrix64_set(a, j, n + r, (r == j ? -1.0 : -0.0) * wo);
        }
    }
}

// C <- [row, 0] with 2N columns.
void widen_row(_matrix64 *c, const _matrix64 *row, int32_t n) {
    matrix64_resize(c, 2 * n, 1);
    for (int32_t j = 0; j < n; ++j) {
        c->data[j] = row->data[j];
        c->data[n + j] = 0.0;
    }
}

} // namespace

void filtermath_lp2lp(_statespace *ss, double wo) {
    if (respscope_detail::statespace_states(ss) < 0) {
        return;
    }
    matrix64_scale(ss->a, ss->a, wo);
    matrix64_scale(ss->b, ss->b, wo);
}

void filtermath_lp2hp(_statespace *ss, double wo) {
    if (respscope_detail::statespace_states(ss) < 0) {
        return;
    }
    Scratch ai, t;
    (void)matrix64_inverse(ai.m, ss->a);
    (void)matrix64_multiply_correctly(t.m, ai.m, ss->c); // C A^-1
    matrix64_copy(ss->c, t.m);
    (void)matrix64_multiply_correctly(t.m, ss->b, ss->c); // (C A^-1) B
    ss->d->data[0] = ss->d->data[0] - t.m->data[0];
    (void)matrix64_multiply_correctly(t.m, ss->b, ai.m); // A^-1 B
    matrix64_scale(ss->b, t.m, -wo);
    matrix64_scale(ss->a, ai.m, wo);
}

void filtermath_lp2bp(_statespace *ss, double wo, double bw) {
    const int32_t n = respscope_detail::statespace_states(ss);
    if (n < 0 || n > kMaxWidenedStates) {
        return;
    }
    const double q = wo / bw;
    const double f = 1.0 / q;
    // The whole widened A is formed first and scaled by wo afterwards, so the top-left
    // elements are (a f) wo.
    Scratch wide;
    matrix64_resize(wide.m, 2 * n, 2 * n);
    matrix64_clear(wide.m);
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t j = 0; j < n; ++j) {
            matrix64_set(wide.m, j, r, matrix64_get(ss->a, j, r) * f);
        }
    }
    put_coupling_blocks(wide.m, n, 1.0);
    matrix64_scale(ss->a, wide.m, wo);

    Scratch old_b;
    matrix64_copy(old_b.m, ss->b);
    matrix64_resize(ss->b, 1, 2 * n);
    for (int32_t r = 0; r < n; ++r) {
        ss->b->data[r] = (old_b.m->data[r] * f) * wo;
        ss->b->data[n + r] = 0.0;
    }
    Scratch old_c;
    matrix64_copy(old_c.m, ss->c);
    widen_row(ss->c, old_c.m, n);
}

void filtermath_lp2bs(_statespace *ss, t_symbol *response, double wo, double bw) {
    const int32_t n = respscope_detail::statespace_states(ss);
    if (n < 0 || n > kMaxWidenedStates) {
        return;
    }
    Scratch ai, cai, t;
    (void)matrix64_inverse(ai.m, ss->a);
    (void)matrix64_multiply_correctly(cai.m, ai.m, ss->c); // C A^-1
    if (response == gensym("chebyshev-2")) {
        // The type II prototype passes DC at exactly 1.
        ss->d->data[0] = 1.0;
    } else {
        (void)matrix64_multiply_correctly(t.m, ss->b, cai.m); // (C A^-1) B, all N terms
        ss->d->data[0] = ss->d->data[0] - t.m->data[0];
    }
    widen_row(ss->c, cai.m, n);

    const double q = wo / bw;
    const double g = wo / q;
    (void)matrix64_multiply_correctly(t.m, ss->b, ai.m); // A^-1 B
    matrix64_resize(ss->b, 1, 2 * n);
    for (int32_t r = 0; r < n; ++r) {
        ss->b->data[r] = t.m->data[r] * -g;
        ss->b->data[n + r] = 0.0;
    }

    matrix64_resize(ss->a, 2 * n, 2 * n);
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t j = 0; j < n; ++j) {
            matrix64_set(ss->a, j, r, matrix64_get(ai.m, j, r) * g);
            matrix64_set(ss->a, n + j, n + r, 0.0);
        }
    }
    put_coupling_blocks(ss->a, n, wo);
}
