// Draws typed values from a byte string (a fuzzer input or a pseudo-random stream): integers
// in a range, doubles with the special values over-represented, choices. Runs dry gracefully:
// once the bytes are used up every draw gives the low end of its range. Callers draw in
// separate statements, so that the stream is read in the same order under every compiler.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace fuzz {

class ByteSource {
public:
    ByteSource(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    size_t remaining() const { return size_ - pos_; }

    uint64_t bits(int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes && pos_ < size_; ++i)
            v = (v << 8) | data_[pos_++];
        return v;
    }
    // Uniform-ish in [lo, hi] (hi >= lo), using only as many bytes as the span needs.
    int64_t range(int64_t lo, int64_t hi) {
        const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
        if (span == 0)
            return lo;
        int bytes = 0;
        for (uint64_t s = span; s != 0; s >>= 8)
            ++bytes;
        const uint64_t v = bits(bytes);
        const uint64_t off = span == std::numeric_limits<uint64_t>::max() ? v : v % (span + 1);
        return static_cast<int64_t>(static_cast<uint64_t>(lo) + off);
    }
    bool flag() { return bits(1) & 1; }
    // True with probability about num/256.
    bool chance(int num) { return static_cast<int>(bits(1)) < num; }
    template <class T, size_t N>
    const T &pick(const T (&items)[N]) {
        return items[static_cast<size_t>(range(0, static_cast<int64_t>(N) - 1))];
    }

    // Any 64-bit pattern, reinterpreted.
    double raw_double() {
        const uint64_t v = bits(8);
        double d;
        std::memcpy(&d, &v, sizeof d);
        return d;
    }
    // Mostly ordinary values of moderate size; now and then zero, signed zero, NaN, infinities,
    // subnormals, huge values or an arbitrary bit pattern.
    double number() {
        switch (range(0, 15)) {
        case 0:
            return 0.0;
        case 1:
            return -0.0;
        case 2:
            return std::numeric_limits<double>::quiet_NaN();
        case 3:
            return std::numeric_limits<double>::infinity();
        case 4:
            return -std::numeric_limits<double>::infinity();
        case 5:
            return std::numeric_limits<double>::denorm_min() * static_cast<double>(range(1, 1000));
        case 6: {
            const double sign = flag() ? -1.0 : 1.0;
            return sign * 1e300 * static_cast<double>(range(1, 100));
        }
        case 7:
            return raw_double();
        default:
            return moderate(10.0);
        }
    }
    // A finite value in [-scale, scale] with 16 bits of resolution.
    double moderate(double scale) {
        return (static_cast<double>(range(0, 65535)) / 32767.5 - 1.0) * scale;
    }

private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace fuzz
