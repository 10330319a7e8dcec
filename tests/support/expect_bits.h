// GoogleTest forms of the bit-for-bit comparison: usable in EXPECT_TRUE / ASSERT_TRUE, and on
// failure they name the first differing element with both values and their bits in hex.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/bit_compare.h"

namespace respscope::test {

// "0.1 (0x3fb999999999999a)": the value to 17 significant digits and its representation.
template <class T>
std::string describe_bits(T x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g (0x%0*llx)", static_cast<double>(x),
                  static_cast<int>(2 * sizeof(T)), static_cast<unsigned long long>(bits(x)));
    return text;
}

// Success when the two arrays have the same length and representation element by element.
template <class T>
::testing::AssertionResult same_bits(const T *a, size_t a_count, const T *b, size_t b_count) {
    if (a_count != b_count)
        return ::testing::AssertionFailure() << "lengths differ: " << a_count << " and " << b_count;
    const size_t i = first_bit_difference(a, b, a_count);
    if (i == a_count)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "element " << i << " of " << a_count << " differs: " << describe_bits(a[i]) << " and "
           << describe_bits(b[i]);
}

template <class T>
::testing::AssertionResult same_bits(const std::vector<T> &a, const std::vector<T> &b) {
    return same_bits(a.data(), a.size(), b.data(), b.size());
}

} // namespace respscope::test
