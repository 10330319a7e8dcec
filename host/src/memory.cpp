// The host allocator: blocks carry a small header with their size, so live blocks and bytes
// can be counted and resizing knows how much to clear.
#include "vantro/memory.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The header keeps the payload aligned as malloc's own result is.
struct alignas(alignof(std::max_align_t)) BlockHeader {
    size_t bytes;
    uint64_t magic;
};
constexpr uint64_t kLiveMagic = 0x76616e74726f4d4dULL;
constexpr uint64_t kFreedMagic = 0x6672656564626c6bULL;

std::atomic<long> g_live_blocks{0};
std::atomic<long> g_live_bytes{0};
std::atomic<long> g_total_allocations{0};

BlockHeader *header_of(void *block) {
    return reinterpret_cast<BlockHeader *>(static_cast<char *>(block) - sizeof(BlockHeader));
}

void *payload_of(BlockHeader *h) {
    return reinterpret_cast<char *>(h) + sizeof(BlockHeader);
}

// Requests beyond this are refused (null) instead of wrapping the size arithmetic.
constexpr size_t kMaxRequest = (static_cast<size_t>(1) << 46);

void *allocate(long bytes, bool clear) {
    if (bytes < 0 || static_cast<size_t>(bytes) > kMaxRequest)
        return nullptr;
    const size_t n = static_cast<size_t>(bytes);
    // A zero-byte request still gets its own header, hence a unique address.
    void *raw =
        clear ? std::calloc(1, sizeof(BlockHeader) + n) : std::malloc(sizeof(BlockHeader) + n);
    if (!raw)
        return nullptr;
    BlockHeader *h = static_cast<BlockHeader *>(raw);
    h->bytes = n;
    h->magic = kLiveMagic;
    g_live_blocks.fetch_add(1, std::memory_order_relaxed);
    g_live_bytes.fetch_add(bytes, std::memory_order_relaxed);
    g_total_allocations.fetch_add(1, std::memory_order_relaxed);
    return payload_of(h);
}

// A block that is not ours (or was freed already) is a caller fault the host cannot survive.
void check_live(BlockHeader *h) {
    if (h->magic != kLiveMagic)
        std::abort();
}

} // namespace

void *sysmem_newptr(long bytes) {
    return allocate(bytes, false);
}

void *sysmem_newptrclear(long bytes) {
    return allocate(bytes, true);
}

void *sysmem_resizeptrclear(void *block, long bytes) {
    if (!block)
        return allocate(bytes, true);
    if (bytes < 0 || static_cast<size_t>(bytes) > kMaxRequest)
        return nullptr;
    BlockHeader *h = header_of(block);
    check_live(h);
    const size_t old_bytes = h->bytes;
    const size_t n = static_cast<size_t>(bytes);
    void *raw = std::realloc(h, sizeof(BlockHeader) + n);
    if (!raw)
        return nullptr; // the old block stays valid, as with realloc
    h = static_cast<BlockHeader *>(raw);
    h->bytes = n;
    if (n > old_bytes)
        std::memset(static_cast<char *>(payload_of(h)) + old_bytes, 0, n - old_bytes);
    g_live_bytes.fetch_add(static_cast<long>(n) - static_cast<long>(old_bytes),
                           std::memory_order_relaxed);
    g_total_allocations.fetch_add(1, std::memory_order_relaxed);
    return payload_of(h);
}

void sysmem_freeptr(void *block) {
    if (!block)
        return;
    BlockHeader *h = header_of(block);
    check_live(h);
    h->magic = kFreedMagic;
    g_live_blocks.fetch_sub(1, std::memory_order_relaxed);
    g_live_bytes.fetch_sub(static_cast<long>(h->bytes), std::memory_order_relaxed);
    std::free(h);
}

long sysmem_live_blocks(void) {
    return g_live_blocks.load(std::memory_order_relaxed);
}

long sysmem_live_bytes(void) {
    return g_live_bytes.load(std::memory_order_relaxed);
}

long sysmem_total_allocations(void) {
    return g_total_allocations.load(std::memory_order_relaxed);
}
