// The allocator's bookkeeping and clearing, and symbol identity.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "vantro/memory.h"
#include "vantro/symbol.h"

namespace {

// The second text is joined from two pieces at run time, so the two strings sit in different
// buffers. Equal pointers then show that lookup goes by content, and the next check that case
// counts.
TEST(Symbol, EqualTextsGiveTheSamePointer) {
    std::string a = "numpoints";
    std::string b = std::string("num") + "points";
    EXPECT_EQ(gensym(a.c_str()), gensym(b.c_str()));
    EXPECT_NE(gensym("numpoints"), gensym("Numpoints"));
    EXPECT_STREQ(gensym("numpoints")->name, "numpoints");
    // The text belongs to the table, not to the caller's buffer.
    a[0] = 'X';
    EXPECT_STREQ(gensym(b.c_str())->name, "numpoints");
}

TEST(Symbol, EmptyAndNullTextsAreTheEmptySymbol) {
    EXPECT_EQ(gensym(""), gensym(nullptr));
    EXPECT_STREQ(gensym("")->name, "");
}

TEST(Symbol, TranslationKeepsTheText) {
    EXPECT_EQ(gensym_tr("Number of Points"), gensym("Number of Points"));
    EXPECT_STREQ(str_tr("Miscellaneous"), "Miscellaneous");
}

TEST(Sysmem, LiveBlocksAndBytesFollowEachCall) {
    // Other tests in the process may have moved these counters, so the test compares differences
    // from a starting reading, not absolute values.
    const long blocks = sysmem_live_blocks();
    const long bytes = sysmem_live_bytes();
    const long total = sysmem_total_allocations();
    void *a = sysmem_newptr(100);
    void *b = sysmem_newptrclear(28);
    EXPECT_EQ(sysmem_live_blocks(), blocks + 2);
    EXPECT_EQ(sysmem_live_bytes(), bytes + 128);
    EXPECT_EQ(sysmem_total_allocations(), total + 2);
    // Shrinking from 100 to 40 bytes keeps the block count and leaves 40 + 28 = 68 bytes counted.
    a = sysmem_resizeptrclear(a, 40);
    EXPECT_EQ(sysmem_live_blocks(), blocks + 2);
    EXPECT_EQ(sysmem_live_bytes(), bytes + 68);
    sysmem_freeptr(a);
    sysmem_freeptr(b);
    // Freeing null must leave the counters alone; a stray decrement would show in the two checks
    // below.
    sysmem_freeptr(nullptr);
    EXPECT_EQ(sysmem_live_blocks(), blocks);
    EXPECT_EQ(sysmem_live_bytes(), bytes);
}

TEST(Sysmem, ZeroByteRequestsGiveUniqueBlocks) {
    const long blocks = sysmem_live_blocks();
    std::set<void *> seen;
    // The last entry resizes a null pointer, which has to act as a fresh allocation.
    void *p[4] = {sysmem_newptr(0), sysmem_newptrclear(0), sysmem_newptr(0),
                  sysmem_resizeptrclear(nullptr, 0)};
    for (void *q : p) {
        ASSERT_NE(q, nullptr);
        seen.insert(q);
    }
    // A set drops duplicates, so a size of 4 proves that no two requests shared a pointer.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(sysmem_live_blocks(), blocks + 4);
    for (void *q : p)
        sysmem_freeptr(q);
    EXPECT_EQ(sysmem_live_blocks(), blocks);
}

TEST(Sysmem, NegativeRequestsAreRefused) {
    const long blocks = sysmem_live_blocks();
    // A negative size has to be caught before it becomes unsigned, where -1 would turn into the
    // largest possible request.
    EXPECT_EQ(sysmem_newptr(-1), nullptr);
    EXPECT_EQ(sysmem_newptrclear(-8), nullptr);
    EXPECT_EQ(sysmem_live_blocks(), blocks);
}

TEST(Sysmem, BlocksAreAlignedForDoubles) {
    // Sizes 1 and 7 are not multiples of 8, so alignment cannot simply follow from the size asked
    // for.
    for (long n : {0L, 1L, 7L, 24L}) {
        void *p = sysmem_newptr(n);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(double), 0u) << n;
        sysmem_freeptr(p);
    }
}

TEST(Sysmem, NewptrclearIsZeroFilled) {
    const long n = 4096;
    unsigned char *p = static_cast<unsigned char *>(sysmem_newptrclear(n));
    for (long i = 0; i < n; ++i)
        ASSERT_EQ(p[i], 0) << i;
    sysmem_freeptr(p);
}

struct ResizeCase {
    const char *name;
    long from;
    long to;
};

void PrintTo(const ResizeCase &c, std::ostream *os) {
    *os << c.name;
}

class SysmemResize : public ::testing::TestWithParam<ResizeCase> {};

// Growing keeps the prefix and clears what is added; shrinking keeps the prefix.
TEST_P(SysmemResize, KeepsPrefixAndClearsTheRest) {
    const ResizeCase c = GetParam();
    unsigned char *p = static_cast<unsigned char *>(sysmem_newptr(c.from));
    // The pattern runs from 0xA0 to 0xBE and is never 0, so a kept byte cannot pass for a cleared
    // one.
    for (long i = 0; i < c.from; ++i)
        p[i] = static_cast<unsigned char>(0xA0 + i % 31);
    // Dirty heap memory first, so that clearing is not an accident of fresh pages.
    void *junk = sysmem_newptr(c.to + 64);
    std::memset(junk, 0xFF, static_cast<size_t>(c.to + 64));
    sysmem_freeptr(junk);
    p = static_cast<unsigned char *>(sysmem_resizeptrclear(p, c.to));
    ASSERT_NE(p, nullptr);
    // The shorter length survives. For 3 to 17, bytes 0..2 must hold the pattern and 3..16 must be
    // 0; for 200 to 5 the second loop does not run.
    const long kept = c.from < c.to ? c.from : c.to;
    for (long i = 0; i < kept; ++i)
        ASSERT_EQ(p[i], static_cast<unsigned char>(0xA0 + i % 31)) << i;
    for (long i = kept; i < c.to; ++i)
        ASSERT_EQ(p[i], 0) << i;
    sysmem_freeptr(p);
}

const ResizeCase kResizeCases[] = {
    {"grow_small", 3, 17}, {"grow_large", 64, 100000}, {"grow_from_empty", 0, 33},
    {"shrink", 200, 5},    {"shrink_to_empty", 9, 0},  {"same", 16, 16},
};

INSTANTIATE_TEST_SUITE_P(Cases, SysmemResize, ::testing::ValuesIn(kResizeCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
