// The program's setting for large blocks: a block of texture size comes from the heap, not a
// mapping of its own, and once freed its memory stays with the process for the next one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/LargeBlocks.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

TEST(LargeBlocks, ATextureSizedBlockComesFromTheHeapAndStaysThereWhenFreed) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a setting of glibc's own allocator";
#else
    KeepLargeBlocksOnTheHeap();
    constexpr std::size_t Bytes = std::size_t{16} << 20;  // a 2048 x 2048 RGBA texture
    const struct mallinfo2 before = mallinfo2();
    void* block = std::malloc(Bytes);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, Bytes);
    const struct mallinfo2 held = mallinfo2();
    EXPECT_EQ(held.hblkhd, before.hblkhd) << "no mapping of its own";
    EXPECT_GE(held.uordblks, before.uordblks + Bytes);
    std::free(block);
    EXPECT_EQ(mallinfo2().arena, held.arena) << "the heap was not trimmed";
#endif
}

}  // namespace
