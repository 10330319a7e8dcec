// The host allocator, with bookkeeping of live blocks so that leaks can be asserted.
#pragma once
#include "vantro/export.h"

VANTRO_BEGIN_DECLS

// A block of `bytes` bytes (contents undefined). A request of 0 bytes gives a valid, unique block.
VANTRO_API void *sysmem_newptr(long bytes);
// A zero-filled block of `bytes` bytes.
VANTRO_API void *sysmem_newptrclear(long bytes);
// Resizes `block` to `bytes` bytes, keeping the common prefix and zero-filling what is added.
// May move the block; returns its new address. A null block behaves as sysmem_newptrclear.
VANTRO_API void *sysmem_resizeptrclear(void *block, long bytes);
// Releases a block from any of the calls above; null is ignored.
VANTRO_API void sysmem_freeptr(void *block);

// Bookkeeping (host stand-in only): blocks and bytes currently allocated and not released.
VANTRO_API long sysmem_live_blocks(void);
VANTRO_API long sysmem_live_bytes(void);
// Total number of allocations made since the process started (host stand-in only).
VANTRO_API long sysmem_total_allocations(void);

VANTRO_END_DECLS
