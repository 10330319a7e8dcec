// Internal to the state-space code: the shape check before in-place work on a record's
// elements, and a matrix record that lives for one scope.
#pragma once
#include <stdint.h>
#include "respscope/statespace.h"

namespace respscope_detail {

// True when m is non-null, has this shape, a count that matches it and storage for its
// elements (if it has any).
bool has_storage(const _matrix64 *m, int32_t columns, int32_t rows);
// N when A is N x N, B a column of N rows, C a row of N columns and D 1 x 1 (all with
// storage); -1 for a null record or any other shape.
int32_t statespace_states(const _statespace *ss);

// A temporary matrix record (as matrix64_new makes it), released at the end of its scope.
struct Scratch {
    _matrix64 *m = matrix64_new();
    Scratch() = default;
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    ~Scratch() { matrix64_free(m); }
};

} // namespace respscope_detail
