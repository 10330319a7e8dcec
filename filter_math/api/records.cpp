// Reading and writing state-space records for the core, and handing out complex lists.
#include "records.h"

#include <algorithm>

#include "vantro/memory.h"

namespace respscope::filtermath {

namespace {

int64_t stored_count(const _matrix64 *m) {
    if (m == nullptr || m->data == nullptr || m->columns <= 0 || m->rows <= 0 || m->count <= 0) {
        return 0;
    }
    return std::min<int64_t>(m->count, int64_t{m->columns} * m->rows);
}

// m <- the shape and elements of `values`; nothing is written when the shape is refused.
void write_matrix(const Dense &values, _matrix64 *m) {
    const auto columns = static_cast<int32_t>(values.columns);
    const auto rows = static_cast<int32_t>(values.rows);
    matrix64_resize(m, columns, rows);
    if (!has_storage(m, columns, rows)) {
        return;
    }
    std::copy(values.data.begin(), values.data.end(), m->data);
}

Dense read_matrix(const _matrix64 *m) {
    Dense values(m->rows, m->columns);
    std::copy(m->data, m->data + m->count, values.data.begin());
    return values;
}

} // namespace

int32_t ss_order(const _statespace *ss) {
    if (ss == nullptr || ss->a == nullptr) {
        return 0;
    }
    const _matrix64 *a = ss->a;
    const int64_t claimed = int64_t{a->columns} * a->rows;
    if (claimed <= 0 || a->data == nullptr || a->count < claimed) {
        return 0;
    }
    const int32_t n = std::min(a->rows, a->columns);
    // The compound matrix of n + 1 rows and columns must be a matrix record of its own.
    return n < kMaxOrder ? n : 0;
}

double stored_value(const _matrix64 *m, int64_t index) {
    return index >= 0 && index < stored_count(m) ? m->data[index] : 0.0;
}

StateSpace read_leading_system(const _statespace *ss) {
    const int32_t n = ss_order(ss);
    StateSpace system{Dense(n, n), Dense(n, 1), Dense(1, n), 0.0};
    if (ss == nullptr) {
        return system;
    }
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t c = 0; c < n; ++c) {
            system.a(r, c) = stored_value(ss->a, int64_t{r} * ss->a->columns + c);
        }
        system.b(r, 0) = stored_value(ss->b, r);
        system.c(0, r) = stored_value(ss->c, r);
    }
    system.d = stored_value(ss->d, 0);
    return system;
}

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

StateSpace read_states(const _statespace *ss) {
    return StateSpace{read_matrix(ss->a), read_matrix(ss->b), read_matrix(ss->c), ss->d->data[0]};
}

void write_states(const StateSpace &system, _statespace *ss) {
    write_matrix(system.a, ss->a);
    write_matrix(system.b, ss->b);
    write_matrix(system.c, ss->c);
    ss->d->data[0] = system.d;
}

void hand_out(const complex64_list &values, double **place, int64_t *count) {
    int64_t doubles = 2 * static_cast<int64_t>(values.size());
    if (place != nullptr) {
        double *block = static_cast<double *>(sysmem_newptr(static_cast<long>(doubles * 8)));
        if (block == nullptr) {
            doubles = 0;
        }
        for (size_t k = 0; block != nullptr && k < values.size(); ++k) {
            block[2 * k] = values[k].real();
            block[2 * k + 1] = values[k].imag();
        }
        *place = block;
    }
    if (count != nullptr) {
        *count = doubles;
    }
}

} // namespace respscope::filtermath
