// Bit-for-bit comparison of floating-point values, without GoogleTest (the fuzz targets use
// it too); expect_bits.h turns it into assertions with a readable failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace respscope::test {

// The value's representation as an integer of its width.
inline uint64_t bits(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}
inline uint32_t bits(float x) {
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

// True when a and b have the same representation (so 0.0 and -0.0 differ, and a NaN equals
// only a NaN with the same payload).
inline bool same_bits(double a, double b) {
    return bits(a) == bits(b);
}
inline bool same_bits(float a, float b) {
    return bits(a) == bits(b);
}

// The first index below `count` where a and b differ in representation; `count` when none.
template <class T>
size_t first_bit_difference(const T *a, const T *b, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!same_bits(a[i], b[i]))
            return i;
    return count;
}

} // namespace respscope::test
