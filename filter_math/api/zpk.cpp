// Shells of the zeros-poles-gain record (taking interleaved doubles apart), the complex
// orderings and the complex product (core/complex_order.h, core/complex_product.cpp).
#include "respscope/sos.h"
#include "respscope/zpk.h"

#include "complex_order.h"

using namespace respscope::filtermath;

t_zpk::~t_zpk() {
    // Poles first, then zeros, as zpk_free releases them.
    complex64_list().swap(poles);
    complex64_list().swap(zeros);
}

t_zpk *zpk_new() {
    return new t_zpk();
}

namespace {
// Appends (v[i], v[i + 1]) for each complete pair; a trailing lone double is not read.
void append_pairs(complex64_list &out, const double *v, int64_t count) {
    if (count < 2 || v == nullptr)
        return;
    out.reserve(static_cast<size_t>(count / 2));
    for (int64_t i = 0; i + 1 < count; i += 2)
        out.emplace_back(v[i], v[i + 1]);
}
} // namespace

t_zpk *zpk_new_init(const double *z, int64_t nz, const double *p, int64_t np, double k) {
    t_zpk *r = new t_zpk();
    append_pairs(r->zeros, z, nz);
    append_pairs(r->poles, p, np);
    r->gain = k;
    return r;
}

void zpk_free(t_zpk *r) {
    delete r;
}

bool complex64_cmp(const complex64 &a, const complex64 &b) {
    return ascending(a, b);
}

bool complex64_cmp_reverse(const complex64 &a, const complex64 &b) {
    return complex64_cmp(b, a);
}

bool complex64pair_cmp(const t_complex64pair &a, const t_complex64pair &b) {
    return a.key < b.key;
}

complex64 filtermath_product(complex64 x, complex64 y) {
    return product(x, y);
}
