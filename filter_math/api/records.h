// Shell side of the filter math library: reading state-space records into the core's typed
// state space and writing them back, and handing complex lists out as host blocks.
#pragma once
#include <stdint.h>

#include "types.h"
#include "respscope/statespace.h"

namespace respscope::filtermath {

// Orders from kMaxOrder on would overflow the element count of an (n + 1) x (n + 1) record.
constexpr int32_t kMaxOrder = 46340;

// Tolerant reads, for the conversions back from state space. The order n is the size of the
// leading square block of A (min of its rows and columns); 0 for a null record, a null A, an A
// without the storage its shape claims, or an order from kMaxOrder on.
int32_t ss_order(const _statespace *ss);
// Data value `index` of m in storage order; 0.0 when m is null, has no storage or is too short.
double stored_value(const _matrix64 *m, int64_t index);
// The leading n x n block of A, the first n values of B and C and D's first value (absent
// values read as 0), for n = ss_order(ss).
StateSpace read_leading_system(const _statespace *ss);

// Strict shapes, for the in-place transformations. True when m is non-null, has this shape, a
// count that matches it and storage for its elements (if it has any).
bool has_storage(const _matrix64 *m, int32_t columns, int32_t rows);
// N when A is N x N, B a column of N rows, C a row of N columns and D 1 x 1 (all with
// storage); -1 for a null record or any other shape.
int32_t statespace_states(const _statespace *ss);
// The record's matrices, of statespace_states(ss) = N >= 0 states.
StateSpace read_states(const _statespace *ss);
// Brings ss to the shapes of `system` and copies its elements in; a shape the matrix library
// or the host refuses leaves that matrix as far as it was brought, its elements unwritten.
void write_states(const StateSpace &system, _statespace *ss);

// A new host block holding the values interleaved (re, im); *count receives the doubles.
// A failed allocation hands out a null block with count 0; a null place gets no block.
void hand_out(const complex64_list &values, double **place, int64_t *count);

} // namespace respscope::filtermath
