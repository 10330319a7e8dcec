// Frequency transformations of a low-pass state space, in place.
#pragma once
#include "respscope/export.h"
#include "respscope/statespace.h"
#include "vantro/symbol.h"

// Common contract: ss must hold N states in the shapes filtermath_zpk2ss writes (A N x N,
// B a column of N rows, C a row of N columns, D 1 x 1, each with count = columns x rows and
// storage for its elements); any other shape, or a null record, leaves ss untouched. wo and bw are in the prototype's frequency unit and not validated:
// a singular A (high-pass, band-stop) or bw = 0 gives non-finite elements, as computed.

// s -> s / wo: A and B scaled by wo; N states.
RESPSCOPE_API void filtermath_lp2lp(_statespace *ss, double wo);
// s -> wo / s: A = wo A^-1, B = -wo A^-1 B, C = C A^-1, D = D - C A^-1 B; N states.
RESPSCOPE_API void filtermath_lp2hp(_statespace *ss, double wo);
// s -> (s^2 + wo^2) / (bw s), centre wo, bandwidth bw: 2N states (N <= 23170, else untouched).
RESPSCOPE_API void filtermath_lp2bp(_statespace *ss, double wo, double bw);
// s -> bw s / (s^2 + wo^2): 2N states (N <= 23170, else untouched). D = D - C A^-1 B, except
// that D = 1.0 when response is gensym("chebyshev-2") (compared by identity; null matches none).
RESPSCOPE_API void filtermath_lp2bs(_statespace *ss, t_symbol *response, double wo, double bw);
