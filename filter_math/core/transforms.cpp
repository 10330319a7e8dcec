// Frequency transformations s -> s/wo, wo/s, (s^2 + wo^2)/(bw s), bw s/(s^2 + wo^2) and the
// bilinear transform, on the typed state space. Every product is the matrix core's (sums in
// increasing k from 0.0), every inverse its LU inverse.
#include "transforms.h"

#include <cmath>

namespace respscope::filtermath {

namespace {

using matrix::multiply;

// x * factor, element by element.
Dense scaled(const Dense &x, double factor) {
    Dense out(x.rows, x.columns);
    for (size_t k = 0; k < x.data.size(); ++k)
        out.data[k] = x.data[k] * factor;
    return out;
}

// Writes the top-right (I x wo) and bottom-left ((-I) x wo) blocks of a 2N x 2N matrix; the
// negated identity carries -0.0 off its diagonal, as its product with wo does.
void put_coupling_blocks(Dense &a, int32_t n, double wo) {
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t j = 0; j < n; ++j) {
            a(r, n + j) = (r == j ? 1.0 : 0.0) * wo;
            a(n + r, j) = (r == j ? -1.0 : -0.0) * wo;
        }
    }
}

// [row, 0] with 2N columns.
Dense widened_row(const Dense &row, int32_t n) {
    Dense wide(1, 2 * n);
    for (int32_t j = 0; j < n; ++j)
        wide(0, j) = row(0, j);
    return wide;
}

// [column; 0] with 2N rows, each value times factor.
Dense widened_column(const Dense &column, int32_t n, double factor) {
    Dense wide(2 * n, 1);
    for (int32_t r = 0; r < n; ++r)
        wide(r, 0) = column(r, 0) * factor;
    return wide;
}

} // namespace

void lowpass_to_lowpass(StateSpace &ss, double wo) {
    ss.a = scaled(ss.a, wo);
    ss.b = scaled(ss.b, wo);
}

bool lowpass_to_highpass(StateSpace &ss, double wo) {
    Dense ai;
    if (!matrix::invert(ss.a.view(), ai))
        return false;
    const Dense cai = multiply(ss.c.view(), ai.view()); // C A^-1
    ss.d = ss.d - multiply(cai.view(), ss.b.view())(0, 0);
    ss.c = cai;
    ss.b = scaled(multiply(ai.view(), ss.b.view()), -wo); // -wo A^-1 B
    ss.a = scaled(ai, wo);
    return true;
}

void lowpass_to_bandpass(StateSpace &ss, double wo, double bw) {
    const int32_t n = ss.states();
    const double q = wo / bw;
    const double f = 1.0 / q;
    // The whole widened A is formed first and scaled by wo afterwards, so the top-left
    // elements are (a f) wo.
    Dense wide(2 * n, 2 * n);
    for (int32_t r = 0; r < n; ++r)
        for (int32_t j = 0; j < n; ++j)
            wide(r, j) = ss.a(r, j) * f;
    put_coupling_blocks(wide, n, 1.0);
    ss.a = scaled(wide, wo);
    Dense b(2 * n, 1);
    for (int32_t r = 0; r < n; ++r)
        b(r, 0) = (ss.b(r, 0) * f) * wo;
    ss.b = b;
    ss.c = widened_row(ss.c, n);
}

bool lowpass_to_bandstop(StateSpace &ss, Response response, double wo, double bw) {
    const int32_t n = ss.states();
    Dense ai;
    if (!matrix::invert(ss.a.view(), ai))
        return false;
    const Dense cai = multiply(ss.c.view(), ai.view()); // C A^-1
    // The type II prototype passes DC at exactly 1.
    ss.d = response == Response::chebyshev2 ? 1.0 : ss.d - multiply(cai.view(), ss.b.view())(0, 0);
    ss.c = widened_row(cai, n);

    const double q = wo / bw;
    const double g = wo / q;
    ss.b = widened_column(multiply(ai.view(), ss.b.view()), n, -g); // A^-1 B
    Dense wide(2 * n, 2 * n);
    for (int32_t r = 0; r < n; ++r)
        for (int32_t j = 0; j < n; ++j)
            wide(r, j) = ai(r, j) * g;
    put_coupling_blocks(wide, n, wo);
    ss.a = wide;
    return true;
}

bool bilinear(StateSpace &ss, double fs) {
    const int32_t n = ss.states();
    const double t = 1.0 / fs;
    const double h = t * 0.5;
    const double r = std::sqrt(t);
    const Dense s = scaled(ss.a, h);
    Dense plus(n, n);  // I + A T/2
    Dense minus(n, n); // I - A T/2
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            const double identity = i == j ? 1.0 : 0.0;
            plus(i, j) = identity + s(i, j);
            minus(i, j) = identity - s(i, j);
        }
    }
    // One inverse serves the three products: it is the same matrix each time.
    Dense m;
    if (!matrix::invert(minus.view(), m))
        return false;
    const Dense cm = multiply(ss.c.view(), m.view());                // C (I - A T/2)^-1
    ss.d = ss.d + multiply(cm.view(), scaled(ss.b, h).view())(0, 0); // ... B T/2
    ss.c = scaled(cm, r);
    ss.b = scaled(multiply(m.view(), ss.b.view()), t / r); // (I - A T/2)^-1 B
    ss.a = multiply(m.view(), plus.view());                // (I - A T/2)^-1 (I + A T/2)
    return true;
}

} // namespace respscope::filtermath
