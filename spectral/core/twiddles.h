// The twiddle factors of the Hartley stages: the recurrence from the constant tables, the
// seed of a stage, and the twiddles of the stages inside a region, shared by all regions and
// all calls: the same recurrence, evaluated once by the compiler (same operations, same bits).
#pragma once
#include <stdint.h>

#include "kernels.h"

namespace respscope {
namespace spectral {
namespace {

// Twiddle recurrence of stage e for i = i0 .. i1-1, in increasing i. Wc and Ws carry the
// recurrence state from one call to the next; the four outputs are indexed from i0.
constexpr void stage_twiddles(double *Wc, double *Ws, int e, int32_t i0, int32_t i1, double *c1,
                              double *s1, double *c2, double *s2) {
    for (int32_t i = i0; i < i1; ++i) {
        const uint32_t ui = static_cast<uint32_t>(i);
        const int t = __builtin_ctz(ui);
        const int L = e - t;
        const double c = Wc[L], s = Ws[L];
        if (L >= 2) {
            // Angle halving: the next i with the same lowest bit lies midway between the
            // angles held at L-1 and at e-d.
            const int d = t + 2 + __builtin_ctz(~(ui >> (t + 2)));
            Wc[L] = halsec[L] * (Wc[L - 1] + Wc[e - d]);
            Ws[L] = halsec[L] * (Ws[L - 1] + Ws[e - d]);
        }
        const int32_t k = i - i0;
        c1[k] = c;
        s1[k] = s;
        c2[k] = c * c - s * s;
        s2[k] = 2.0 * (c * s);
    }
}

constexpr void seed_twiddles(double *Wc, double *Ws, int e) {
    Wc[0] = 0.0;
    Ws[0] = 1.0;
    Wc[1] = 0.7071067811865476;
    Ws[1] = 0.7071067811865476;
    for (int L = 2; L <= e; ++L) {
        Wc[L] = costab[L];
        Ws[L] = sintab[L];
    }
}

constexpr int32_t kTwiddleChunk = 128; // twiddles computed ahead per pass over the blocks

// Twiddles of the stages inside a region, computed once per call and shared by all regions:
// stage e keeps c1, s1, c2, s2 for i = 1 .. kx-1 from offset 4 * (sum of the earlier kx).
constexpr int32_t kRegionTwiddles = 4 * 360;

constexpr void region_twiddles(int lb, bool odd, double *tw) {
    double Wc[20] = {}, Ws[20] = {};
    for (int e = odd ? 3 : 2; (int32_t{4} << e) <= (int32_t{1} << lb); e += 2) {
        const int32_t kx = int32_t{1} << (e - 1);
        seed_twiddles(Wc, Ws, e);
        stage_twiddles(Wc, Ws, e, 1, kx, tw, tw + kx, tw + 2 * kx, tw + 3 * kx);
        tw += 4 * kx;
    }
}

constexpr int32_t region_twiddle_count(int lb, bool odd) {
    int32_t count = 0;
    for (int e = odd ? 3 : 2; e + 2 <= lb; e += 2)
        count += 4 * (int32_t{1} << (e - 1));
    return count;
}

// Regions of up to this size (log2) take their twiddles from the tables below; the stages of
// a region of 2^lb hold a prefix of the table of lb's parity.
constexpr int kRegionTwiddlesLog2 = 11;
static_assert(region_twiddle_count(kRegionTwiddlesLog2, false) <= kRegionTwiddles &&
                  region_twiddle_count(kRegionTwiddlesLog2, true) <= kRegionTwiddles,
              "region twiddle table too small");

struct RegionTwiddleTable {
    double values[kRegionTwiddles];
};

constexpr RegionTwiddleTable region_twiddle_table(bool odd) {
    RegionTwiddleTable table = {};
    region_twiddles(kRegionTwiddlesLog2 - (odd ? 0 : 1), odd, table.values);
    return table;
}

// Indexed by the parity of log2 of the region.
constexpr RegionTwiddleTable kRegionTwiddleTables[2] = {region_twiddle_table(false),
                                                        region_twiddle_table(true)};

} // namespace
} // namespace spectral
} // namespace respscope
