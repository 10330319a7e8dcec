// State-space record (x' = Ax + Bu, y = Cx + Du) and the realisation of a zeros-poles-gain filter.
#pragma once
#include "respscope/export.h"
#include "respscope/matrix64.h"
#include "respscope/zpk.h"

// Four owned matrix records; for N states A is N x N, B a column of N rows, C a row of N
// columns and D 1 x 1. The records are never replaced, only resized and rewritten.
struct _statespace {
    _matrix64 *a;
    _matrix64 *b;
    _matrix64 *c;
    _matrix64 *d;
};

// A new record on the host allocator with four empty matrices (as matrix64_new makes them).
// The caller owns it and releases it with statespace_free.
RESPSCOPE_API _statespace *statespace_new();
// Releases a, b, c and d (storage and record) and then the record; null is ignored, and so is
// a null matrix pointer.
RESPSCOPE_API void statespace_free(_statespace *ss);
// Writes all four matrices of ss as a series of first- and second-order sections realising
// k * prod(s - z) / prod(s - p); zpk is only read. Poles are sorted (complex64_cmp, values with
// a NaN part last) and the real ones moved to the end; sections pair neighbouring entries by
// position, so conjugates must be neighbours after that sort, and zeros pair from the end of
// the list. Of nz zeros and N poles only the last min(nz, N) zeros are realised, and of an odd
// number of those the first is dropped. Elements not belonging to a section are cleared,
// whatever ss held. Null arguments (or a null matrix) and N > 46340 leave ss untouched; a
// matrix record the matrix library refuses (count not columns x rows, or no storage for its
// elements), or storage the host refuses, leaves the shapes as far as they were brought and
// writes no element.
RESPSCOPE_API void filtermath_zpk2ss(const t_zpk *zpk, _statespace *ss);
