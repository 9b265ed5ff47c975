#include "platform/LargeBlocks.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

bool OnHugePages(std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    return bytes >= HugePage;
#else
    (void)bytes;
    return false;
#endif
}

}  // namespace

void* AllocateLargeBlock(std::size_t bytes) {
    if (!OnHugePages(bytes)) return ::operator new(bytes);
    const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    if (rounded < bytes) throw std::bad_alloc();
    void* block = std::aligned_alloc(HugePage, rounded);
    if (block == nullptr) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    madvise(block, rounded, MADV_HUGEPAGE);  // a hint: refused, the pages stay small
#endif
    return block;
}

void FreeLargeBlock(void* block, std::size_t bytes) noexcept {
    if (OnHugePages(bytes)) {
        std::free(block);
    } else {
        ::operator delete(block);
    }
}

void KeepLargeBlocksOnTheHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // glibc's ceiling for this setting
    mallopt(M_TOP_PAD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

void PrepareHeapForLargeBlock(std::size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    if (bytes < 2 * HugePage) return;
    // A block of the size asked for, freed at once, is where the driver's block will go: the
    // allocator hands the same free memory out again. Allocating it grows the heap if needed.
    void* probe = std::malloc(bytes + HugePage);
    if (probe == nullptr) return;
    const auto block = reinterpret_cast<std::uintptr_t>(probe);
    const auto heapEnd = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Everything from the block to the heap's end is heap. A block that lies above the heap's
    // end was mapped on its own (a block too large for the heap, or another allocator), and
    // is left alone.
    if (block + bytes <= heapEnd) {
        const std::uintptr_t start = (block + HugePage - 1) / HugePage * HugePage;
        const std::uintptr_t end = heapEnd / HugePage * HugePage;
        // A hint: where the system refuses, the pages stay small.
        if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
    std::free(probe);
#else
    (void)bytes;
#endif
}
