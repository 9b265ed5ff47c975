// Where the large blocks of an opening live: decoded pictures, the scene's walls, and the
// driver's texture storage, made anew for every texture of every opening and freed with the
// scene window's context.
//
// Touching memory the process has never touched costs a page fault per 4 KB page, and in a
// virtual machine such a fault can cost far more than the work done on the page: about 2.8 ms
// a megabyte were measured, where clearing a megabyte takes a few hundredths of that. So:
//  - blocks we allocate ourselves are placed on huge pages where the system offers them, so
//    that their first touch faults once per 2 MB;
//  - the heap keeps blocks of texture size once they are freed, so the next opening reuses
//    memory the last one touched;
//  - fresh heap memory that the driver's block is about to take is marked for huge pages too.
// All of it is hints and settings of glibc's allocator: where the system refuses or another
// allocator is in use (the sanitizers), only the speed changes.
#pragma once

#include <cstddef>

// From 2 MB up, whole huge pages: a block of 2.5 MB takes two. Smaller blocks come from
// operator new. FreeLargeBlock must be given the size that was allocated.
void* AllocateLargeBlock(std::size_t bytes);
void FreeLargeBlock(void* block, std::size_t bytes) noexcept;

// For containers that may grow large and are filled at once, such as the scene's walls.
template <typename T>
struct LargeBlockAllocator {
    using value_type = T;

    LargeBlockAllocator() = default;
    template <typename U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) {}

    T* allocate(std::size_t n) { return static_cast<T*>(AllocateLargeBlock(n * sizeof(T))); }
    void deallocate(T* block, std::size_t n) noexcept { FreeLargeBlock(block, n * sizeof(T)); }

    template <typename U>
    bool operator==(const LargeBlockAllocator<U>&) const {
        return true;
    }
};

// The program-wide setting, made once at start, before any thread: blocks up to 32 MB come
// from the heap instead of their own mappings, the heap grows in 64 MB steps, and up to
// 256 MB of freed memory stays at its top.
void KeepLargeBlocksOnTheHeap();

// Called on the allocating thread just before code we do not own (the GL driver) allocates a
// block of about `bytes` and writes all of it: marks the heap's fresh top for huge pages,
// growing the heap first if the block would not fit. Does nothing for blocks under 4 MB, or
// where the block would not come from the heap.
void PrepareHeapForLargeBlock(std::size_t bytes);
