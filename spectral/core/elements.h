// How the transforms' passes reach arrays of float or double through a lane set L of the
// vector vocabulary: Elements (computed in double, a float array widened on load and rounded
// on store) for the Hartley passes, Packed (computed in the element type) for the mixing
// passes. Written once for every lane set.
#pragma once
#include <type_traits>

#include "respscope/simd/scalar.h"

namespace respscope {
namespace spectral {
namespace {

// Declared without a body: the two partial specialisations below cover double and float, and using
// a member with another element type stops the compilation.
template <class L, class T>
struct Elements;

// Array and arithmetic share one type here, so loads and stores convert nothing, and the rounded
// and row variants reduce to the plain operations.
template <class L>
struct Elements<L, double> {
    using Lanes = L;
    using Vector = typename L::Doubles;
    static constexpr int kLanes = L::kLanes;
    static RESPSCOPE_SIMD_INLINE Vector broadcast(double v) { return L::broadcast(v); }
    static RESPSCOPE_SIMD_INLINE Vector load(const double *p) { return L::load(p); }
    // p addresses lane 0 and the later lanes lie below it: with four lanes and p = x + 9, lanes 0
    // to 3 are x[9], x[8], x[7] and x[6]. This lines up g, whose index falls, with f, whose index
    // rises.
    static RESPSCOPE_SIMD_INLINE Vector load_reversed(const double *p) {
        return L::load_reversed(p);
    }
    static RESPSCOPE_SIMD_INLINE void store(double *p, Vector v) { L::store(p, v); }
    static RESPSCOPE_SIMD_INLINE void store_reversed(double *p, Vector v) {
        L::store_reversed(p, v);
    }
    static RESPSCOPE_SIMD_INLINE void store_leading(double *p, Vector v) { L::store_leading(p, v); }
    static RESPSCOPE_SIMD_INLINE void store_leading_reversed(double *p, Vector v) {
        L::store_leading_reversed(p, v);
    }
    // Sum and difference of two array elements, in the element type.
    static RESPSCOPE_SIMD_INLINE Vector sum(const double *a, const double *b) {
        return L::load(a) + L::load(b);
    }
    static RESPSCOPE_SIMD_INLINE Vector difference(const double *a, const double *b) {
        return L::load(a) - L::load(b);
    }

    // Results rounded to the element type, for the mixing folded into realfft's last stage.
    using Rounded = Vector;
    // Nothing to round: the values are already what a store followed by a load would give, so
    // mixing them directly matches the separate pass.
    static RESPSCOPE_SIMD_INLINE Rounded round(Vector v) { return v; }
    static RESPSCOPE_SIMD_INLINE Rounded broadcast_rounded(double v) { return L::broadcast(v); }
    static RESPSCOPE_SIMD_INLINE void store_rounded(double *p, Rounded v) { L::store(p, v); }
    static RESPSCOPE_SIMD_INLINE void store_rounded_reversed(double *p, Rounded v) {
        L::store_reversed(p, v);
    }
    static RESPSCOPE_SIMD_INLINE void store_rounded_leading(double *p, Rounded v) {
        L::store_leading(p, v);
    }
    static RESPSCOPE_SIMD_INLINE void store_rounded_leading_reversed(double *p, Rounded v) {
        L::store_leading_reversed(p, v);
    }

    // Rows of kLanes elements for the region buffer's transposes, and the tile rows of the
    // bit reversal (2^kTileBits elements).
    using Row = Vector;
    static RESPSCOPE_SIMD_INLINE Row load_row(const double *p) { return L::load(p); }
    static RESPSCOPE_SIMD_INLINE void store_row(double *p, Row v) { L::store(p, v); }
    using TileRow = Vector;
    static constexpr int kTileBits = L::kTileBitsDouble;
    // True when one register holds exactly one tile row, for example kTileBits = 2 with four
    // lanes. The second test excludes a one-lane set, where kTileBits = 0 would also satisfy the
    // equality.
    static constexpr bool kTilesInRegisters = (1 << kTileBits) == kLanes && kLanes > 1;
    // Reads kLanes elements, which is a whole tile row only when kTilesInRegisters is true.
    static RESPSCOPE_SIMD_INLINE TileRow load_tile_row(const double *p) { return L::load(p); }
    static RESPSCOPE_SIMD_INLINE void store_tile_row(double *p, TileRow v) { L::store(p, v); }
};

// Memory holds floats but the arithmetic runs in doubles, so a step covers kLanes elements, the
// count of doubles in a vector, and not kFloatLanes.
template <class L>
struct Elements<L, float> {
    using Lanes = L;
    using Vector = typename L::Doubles;
    static constexpr int kLanes = L::kLanes;
    static RESPSCOPE_SIMD_INLINE Vector broadcast(double v) { return L::broadcast(v); }
    static RESPSCOPE_SIMD_INLINE Vector load(const float *p) { return L::load_widened(p); }
    static RESPSCOPE_SIMD_INLINE Vector load_reversed(const float *p) {
        return L::load_widened_reversed(p);
    }
    // Intermediate results of a butterfly stay in double; rounding to float happens here, once per
    // stored result.
    static RESPSCOPE_SIMD_INLINE void store(float *p, Vector v) { L::store_narrowed(p, v); }
    static RESPSCOPE_SIMD_INLINE void store_reversed(float *p, Vector v) {
        L::store_narrowed_reversed(p, v);
    }
    static RESPSCOPE_SIMD_INLINE void store_leading(float *p, Vector v) {
        L::store_narrowed_leading(p, v);
    }
    static RESPSCOPE_SIMD_INLINE void store_leading_reversed(float *p, Vector v) {
        L::store_narrowed_leading_reversed(p, v);
    }
    // Adds in float and then widens, so the sum is rounded to float. Replacing it with load(a) +
    // load(b) would change bits: 16777216 + 1 gives 16777216 in float but 16777217 in double.
    static RESPSCOPE_SIMD_INLINE Vector sum(const float *a, const float *b) {
        return L::add_floats(a, b);
    }
    static RESPSCOPE_SIMD_INLINE Vector difference(const float *a, const float *b) {
        return L::subtract_floats(a, b);
    }

    using Rounded = typename L::HalfFloats;
    // Must come before the mixing arithmetic: the separate pass reads floats already rounded by a
    // store, so adding the unrounded doubles here could give different last bits.
    static RESPSCOPE_SIMD_INLINE Rounded round(Vector v) { return L::narrow(v); }
    static RESPSCOPE_SIMD_INLINE Rounded broadcast_rounded(float v) { return L::broadcast_half(v); }
    static RESPSCOPE_SIMD_INLINE void store_rounded(float *p, Rounded v) { L::store_half(p, v); }
    static RESPSCOPE_SIMD_INLINE void store_rounded_reversed(float *p, Rounded v) {
        L::store_half_reversed(p, v);
    }
    static RESPSCOPE_SIMD_INLINE void store_rounded_leading(float *p, Rounded v) {
        L::store_half_leading(p, v);
    }
    static RESPSCOPE_SIMD_INLINE void store_rounded_leading_reversed(float *p, Rounded v) {
        L::store_half_leading_reversed(p, v);
    }

    using Row = typename L::HalfFloats;
    // Transposes only move values, so a row stays in float: kLanes elements, with no widening or
    // rounding on the way.
    static RESPSCOPE_SIMD_INLINE Row load_row(const float *p) { return L::load_half(p); }
    static RESPSCOPE_SIMD_INLINE void store_row(float *p, Row v) { L::store_half(p, v); }
    using TileRow = typename L::Floats;
    static constexpr int kTileBits = L::kTileBitsFloat;
    // Compared with kFloatLanes, not kLanes, because a tile row is a full register of floats:
    // kTileBits = 3 fits eight float lanes.
    static constexpr bool kTilesInRegisters =
        (1 << kTileBits) == L::kFloatLanes && L::kFloatLanes > 1;
    static RESPSCOPE_SIMD_INLINE TileRow load_tile_row(const float *p) { return L::load_floats(p); }
    static RESPSCOPE_SIMD_INLINE void store_tile_row(float *p, TileRow v) { L::store_floats(p, v); }
};

// One element at a time, in the element's own lane set: the leftovers of every set.
template <class T>
using OneElement = Elements<simd::Scalar, T>;

// kLanes elements computed in their own type (doubles or floats).
template <class L, class T>
struct Packed;

template <class L>
struct Packed<L, double> {
    using Vector = typename L::Doubles;
    static constexpr int kLanes = L::kLanes;
    static RESPSCOPE_SIMD_INLINE Vector broadcast(double v) { return L::broadcast(v); }
    static RESPSCOPE_SIMD_INLINE Vector load(const double *p) { return L::load(p); }
    static RESPSCOPE_SIMD_INLINE Vector load_reversed(const double *p) {
        return L::load_reversed(p);
    }
    static RESPSCOPE_SIMD_INLINE void store(double *p, Vector v) { L::store(p, v); }
    static RESPSCOPE_SIMD_INLINE void store_reversed(double *p, Vector v) {
        L::store_reversed(p, v);
    }
};

// Unlike Elements for float, nothing is widened: sums and products are rounded in float, and a
// register carries kFloatLanes elements.
template <class L>
struct Packed<L, float> {
    using Vector = typename L::Floats;
    // mix_pass advances by this count: with n = 32 and eight lanes, one vector step covers k = 1
    // to 8, and k = 9 to 15 go one at a time because another step would pass n / 2.
    static constexpr int kLanes = L::kFloatLanes;
    static RESPSCOPE_SIMD_INLINE Vector broadcast(float v) { return L::broadcast_floats(v); }
    static RESPSCOPE_SIMD_INLINE Vector load(const float *p) { return L::load_floats(p); }
    // With n = 32, k = 1 and eight lanes, p is x + 31 and the lanes hold x[31] down to x[24], the
    // mirror partners of x[1] to x[8].
    static RESPSCOPE_SIMD_INLINE Vector load_reversed(const float *p) {
        return L::load_floats_reversed(p);
    }
    static RESPSCOPE_SIMD_INLINE void store(float *p, Vector v) { L::store_floats(p, v); }
    // Takes the same p as load_reversed, so each lane returns to the slot it was read from.
    static RESPSCOPE_SIMD_INLINE void store_reversed(float *p, Vector v) {
        L::store_floats_reversed(p, v);
    }
};

} // namespace
} // namespace spectral
} // namespace respscope
