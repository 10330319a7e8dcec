// Shells of the state-space record (creation, release) and of the realisation of a
// zeros-poles-gain filter (core/zpk2ss.cpp).
#include "respscope/statespace.h"

#include "zpk2ss.h"
#include "records.h"
#include "vantro/memory.h"

using namespace respscope::filtermath;

namespace {
// Largest N whose N x N element count fits the matrix library's 32-bit counts.
constexpr size_t kMaxStates = 46340;
} // namespace

_statespace *statespace_new() {
    auto *ss = static_cast<_statespace *>(sysmem_newptrclear(sizeof(_statespace)));
    ss->a = matrix64_new();
    ss->b = matrix64_new();
    ss->c = matrix64_new();
    ss->d = matrix64_new();
    return ss;
}

void statespace_free(_statespace *ss) {
    if (ss == nullptr) {
        return;
    }
    for (_matrix64 *m : {ss->a, ss->b, ss->c, ss->d}) {
        if (m != nullptr) {
            matrix64_free(m);
        }
    }
    sysmem_freeptr(ss);
}

void filtermath_zpk2ss(const t_zpk *zpk, _statespace *ss) {
    if (zpk == nullptr || ss == nullptr || ss->a == nullptr || ss->b == nullptr ||
        ss->c == nullptr || ss->d == nullptr || zpk->poles.size() > kMaxStates) {
        return;
    }
    const auto n = static_cast<int32_t>(zpk->poles.size());
    matrix64_resize(ss->a, n, n);
    matrix64_resize(ss->b, 1, n);
    matrix64_resize(ss->c, n, 1);
    matrix64_resize(ss->d, 1, 1);
    // A malformed matrix, or storage the host refused, keeps its old shape: write nothing then.
    if (statespace_states(ss) != n) {
        return;
    }
    write_states(realise(zpk->zeros, zpk->poles, zpk->gain), ss);
}
