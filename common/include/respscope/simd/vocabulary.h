// What every instruction set's lane set (simd/scalar.h, sse2.h, avx2.h, avx512.h) supplies: the
// one vector vocabulary the kernels of the object and of the spectral library are written over.
// Each set lives in its own namespace (respscope::simd::avx2::Avx2, also named
// respscope::simd::Avx2), and its header refuses to compile without the set's flags, so that
// its code is never built without them; its functions are always inlined. The code written
// over the vocabulary (simd/math.h, the kernels) stays in anonymous namespaces: each unit
// instantiates it, the one-lane leftovers included, under its own set's flags.
// Each set is a struct of static functions with these names and meanings; nothing else
// differs between the sets, and every operation is the IEEE operation per lane (no
// contraction), so code written once over the vocabulary gives the same bits on every set.
//
//   kIsa, kName                  the set and its name
//   kLanes, kFloatLanes          the lanes of Doubles and of Floats
//   Doubles, Mask                kLanes doubles; kLanes 64-bit integers (a lane mask is all
//                                ones or all zeros; wrapping arithmetic); + - * / and the
//                                bit operators apply
//   Floats                       kFloatLanes floats, a full register (mixing passes)
//   HalfFloats                   kLanes floats (a Doubles value rounded to float)
//
//   broadcast(v)                 every lane v
//   load(p), store(p, v)         lanes p[0 .. kLanes-1]
//   load_reversed(p)             lanes p[0], p[-1], ..., p[-(kLanes-1)]; store_reversed alike
//   store_leading(p, v)          lanes 0 .. kLanes-2 only (store_leading_reversed alike)
//   load_widened(q) ...          the same from and to float arrays, widened on load and
//                                rounded on store (store_narrowed...)
//   add_floats(a, b)             a[l] + b[l] in float, widened (subtract_floats alike)
//   ..._floats                   the Floats counterparts of broadcast, load, store
//   narrow(v), ..._half          Doubles rounded to HalfFloats; their broadcast and stores
//   sqrt(v)                      correctly rounded per lane
//   select(m, yes, no)           yes where the mask lane is set, no elsewhere
//   less, less_equal, greater,   comparisons to a Mask (false for not-a-number)
//   greater_equal
//   bits(v), from_bits(m)        the lanes' bit patterns and back
//   lane(v, j), set_lane(v, j, x), all_set(m)
//   transpose(rows)              in-register transpose of kLanes Doubles (or of kLanes
//                                HalfFloats, or of kFloatLanes Floats)
//   permute_bit_reversed(v)      lane l takes lane bit-reverse(l) (Doubles or HalfFloats)
//   kTileBitsDouble/Float        log2 of the side of the tiles the bit reversal swaps
#pragma once
#include <stdint.h>
#include <string.h>

#include "respscope/simd/isa.h"

// Everything the sets define is inlined into the kernels of their own unit; the argument
// passing the ABI note is about never happens.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#define RESPSCOPE_SIMD_INLINE inline __attribute__((always_inline))
