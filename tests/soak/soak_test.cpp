// Soak: one instance, 100 000 random events (messages of every kind and filter description
// dictionaries, numpoints mostly small). Every event is checked as the fuzz targets check it
// (lists, statuses, no host block beyond the instance's arrays, no outstanding retain); at the
// end the heap in use and the resident size must not have grown since the warm-up.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "module_harness.h"

namespace {

constexpr long kEvents = 100000;
constexpr long kWarmUp = 10000;
// Largest array a drawn dictionary carries (doubles); the instance holds four.
constexpr int kMaxArray = 600;
// Heap growth allowed after the warm-up, both measured with no dictionary registered: the
// instance's four arrays differ in size from one filter to the next; nothing else may grow.
// The C library's per-thread cache keeps freed blocks counted as in use (up to some hundred
// kilobytes over many sizes), so the tight bound needs it off: ctest runs this test with
// GLIBC_TUNABLES=glibc.malloc.tcache_count=0; run by hand without it, the loose bound applies.
constexpr long kHeapSlackBytes = 4L * (kMaxArray + 2) * 8 + 4096;
constexpr long kHeapSlackWithCacheBytes = 256 * 1024;
constexpr long kRssSlackBytes = 4 * 1024 * 1024;

long resident_bytes() {
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4096;
}

long heap_in_use() {
    return static_cast<long>(mallinfo2().uordblks);
}

// Heap and resident size say something only with the C library's own allocator: sanitizer
// runtimes and valgrind replace it (mallinfo2 then reports nothing) and keep quarantines and
// caches of their own that grow the resident size.
bool thread_cache_off() {
    const char *t = std::getenv("GLIBC_TUNABLES");
    return t && std::strstr(t, "glibc.malloc.tcache_count=0");
}

bool native_allocator() {
    void *probe = std::malloc(1 << 16);
    const bool seen = heap_in_use() >= (1 << 16);
    std::free(probe);
    return seen;
}

TEST(Soak, HundredThousandRandomEventsKeepEverythingBalanced) {
    t_class *cls = fuzz::respscope_class(RESPSCOPE_MODULE_PATH);
    fuzz::Limits lim;
    lim.small_points = true;
    lim.fresh_symbols = false; // random texts would grow the symbol table for good
    lim.max_huge_array = kMaxArray;
    lim.max_longest_array = 0; // none
    t_symbol *const names[] = {gensym("soak-a"), gensym("soak-b"), gensym("soak-c"),
                               gensym("soak-unregistered")};
    std::mt19937_64 rng(20261222);
    std::vector<uint8_t> bytes(96);

    const long blocks_before = sysmem_live_blocks();
    const long bytes_before = sysmem_live_bytes();
    long messages = 0, dictionaries = 0, heap_warm = 0, rss_warm = 0, host_bytes_peak = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        const int connections[6] = {1, 1, 0, 1, 1, 2};
        fuzz::Instance x(cls, {}, connections);
        for (long e = 0; e < kEvents; ++e) {
            for (uint8_t &b : bytes)
                b = static_cast<uint8_t>(rng());
            fuzz::ByteSource in(bytes.data(), bytes.size());
            if (in.chance(180)) {
                x.send(fuzz::random_message(in, lim));
                ++messages;
            } else {
                bool huge = false;
                if (in.chance(220)) {
                    t_dictionary *d = fuzz::random_dictionary(in, lim, &huge);
                    dictobj_register(d, names[in.range(0, 2)]);
                }
                x.send_dictionary(names[in.range(0, 3)]);
                ++dictionaries;
            }
            host_bytes_peak = std::max(host_bytes_peak, sysmem_live_bytes() - bytes_before);
            if (e + 1 == kWarmUp) {
                for (t_symbol *name : names) // measured with an empty registry
                    dictobj_unregister(name);
                heap_warm = heap_in_use();
                rss_warm = resident_bytes();
            }
        }
        for (t_symbol *name : names)
            dictobj_unregister(name);
        const long heap_end = heap_in_use();
        const long rss_end = resident_bytes();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("soak: %ld messages, %ld dictionaries in %.2f s; heap in use %ld -> %ld bytes, "
                    "resident %ld -> %ld bytes (after %ld warm-up events); host bytes beyond the "
                    "start at most %ld; instance arrays: %ld blocks\n",
                    messages, dictionaries, seconds, heap_warm, heap_end, rss_warm, rss_end,
                    kWarmUp, host_bytes_peak, x.own_blocks());
        // Between events the host allocator holds the instance's four arrays and nothing else.
        EXPECT_LE(host_bytes_peak, 4L * (kMaxArray + 2) * static_cast<long>(sizeof(double)) + 4096);
        if (native_allocator()) {
            EXPECT_LE(heap_end - heap_warm,
                      thread_cache_off() ? kHeapSlackBytes : kHeapSlackWithCacheBytes)
                << "heap grew";
            EXPECT_LE(rss_end - rss_warm, kRssSlackBytes) << "resident size grew";
        } else {
            std::printf("soak: allocator replaced (sanitizer or valgrind): heap and resident size "
                        "not judged\n");
        }
        EXPECT_EQ(dictobj_outstanding(), 0);
    }
    EXPECT_EQ(sysmem_live_blocks(), blocks_before) << "host blocks live after the instance is gone";
    EXPECT_EQ(dictobj_outstanding(), 0);
    EXPECT_EQ(dictobj_retain_total(), dictobj_release_total());
}

} // namespace
