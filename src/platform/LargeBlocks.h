// Where large, short-lived blocks live: the driver's texture storage, made anew for every
// texture of every opening and freed with the scene window's context.
//
// Touching memory the process has never touched costs a page fault per 4 KB page, and in a
// virtual machine such a fault can cost more than the clear and the copy that follow it: about
// 2.8 ms a megabyte against a tenth of that for the work itself. Two things keep that cost
// down, and both only steer glibc's allocator, so where it is not in use (the sanitizers, other
// C libraries) they change nothing:
//  - the heap keeps blocks of texture size once they are freed, so the next opening reuses
//    memory the last one touched;
//  - fresh heap memory that such a block is about to take is marked for huge pages, so the
//    first touch faults once per 2 MB.
#pragma once

#include <cstddef>

// The program-wide setting, made once at start, before any thread: blocks up to 32 MB come
// from the heap instead of their own mappings, the heap grows in 64 MB steps, and up to
// 256 MB of freed memory stays at its top.
void KeepLargeBlocksOnTheHeap();

// Called on the allocating thread just before code we do not own (the GL driver) allocates a
// block of about `bytes` and writes all of it: marks the heap's fresh top for huge pages,
// growing the heap first if the block would not fit. Does nothing for blocks under 4 MB, or
// where the block would not come from the heap.
void PrepareHeapForLargeBlock(std::size_t bytes);

