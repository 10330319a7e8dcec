// State-space record (x' = Ax + Bu, y = Cx + Du) and the realisation of a zeros-poles-gain filter.
#pragma once
#include "respscope/export.h"
#include "respscope/matrix64.h"
#include "respscope/zpk.h"

struct _statespace {
    _matrix64 *a;
    _matrix64 *b;
    _matrix64 *c;
    _matrix64 *d;
};

RESPSCOPE_API _statespace *statespace_new();
RESPSCOPE_API void statespace_free(_statespace *ss);
RESPSCOPE_API void filtermath_zpk2ss(const t_zpk *zpk, _statespace *ss);
