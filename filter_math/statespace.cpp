// The state-space record: creation, release and the shape check shared by the in-place
// transformations.
#include "respscope/statespace.h"

#include "statespace_internal.h"
#include "vantro/memory.h"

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

namespace respscope_detail {

bool has_storage(const _matrix64 *m, int32_t columns, int32_t rows) {
    // Storage may be missing only where there is nothing to store. A count that disagrees with
    // the shape makes the matrix library refuse the record, and the results of its calls would
    // then be missing.
    const int64_t count = int64_t{columns} * rows;
    return m != nullptr && m->columns == columns && m->rows == rows && m->count == count &&
           (m->data != nullptr || count == 0);
}

int32_t statespace_states(const _statespace *ss) {
    if (ss == nullptr || ss->a == nullptr) {
        return -1;
    }
    const int32_t n = ss->a->columns;
    if (n < 0 || !has_storage(ss->a, n, n) || !has_storage(ss->b, 1, n) ||
        !has_storage(ss->c, n, 1) || !has_storage(ss->d, 1, 1)) {
        return -1;
    }
    return n;
}

} // namespace respscope_detail
