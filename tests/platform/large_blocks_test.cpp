// Memory for large blocks: ours on whole huge pages, and where the driver's block of texture
// size will go, fresh heap memory marked for huge pages before anyone touches it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/LargeBlocks.h"

namespace {

std::string TransparentHugePageMode() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(setting, modes);
    const auto open = modes.find('['), close = modes.find(']');
    return open == std::string::npos || close == std::string::npos
               ? std::string()
               : modes.substr(open + 1, close - open - 1);
}

// The "THPeligible" entry of the mapping that holds the address, from /proc/self/smaps; -1
// when no mapping holds it.
int HugePageEligible(const void* address) {
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        if (std::istringstream(line) >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= wanted && wanted < to;
        } else if (inside && line.rfind("THPeligible:", 0) == 0) {
            return std::atoi(line.c_str() + std::strlen("THPeligible:"));
        }
    }
    return -1;
}

TEST(LargeBlocks, OursFromTwoMegabytesUpLieOnWholeHugePages) {
    const bool onRequest = TransparentHugePageMode() == "madvise";
    for (const std::size_t bytes : {std::size_t{2} << 20, std::size_t{5} << 19}) {
        void* block = AllocateLargeBlock(bytes);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (std::size_t{2} << 20), 0u) << bytes;
        if (onRequest) {
            EXPECT_EQ(HugePageEligible(block), 1) << bytes;
        }
        std::memset(block, 1, bytes);
        FreeLargeBlock(block, bytes);
    }
    // Smaller ones are ordinary allocations, freed as such.
    void* small = AllocateLargeBlock(100);
    std::memset(small, 1, 100);
    FreeLargeBlock(small, 100);
}

TEST(LargeBlocks, TheHeapWhereALargeBlockWillGoIsMarkedForHugePages) {
    if (TransparentHugePageMode() != "madvise")
        GTEST_SKIP() << "huge pages are given on request only in the \"madvise\" mode";
    KeepLargeBlocksOnTheHeap();
    constexpr std::size_t Bytes = std::size_t{8} << 20;
    PrepareHeapForLargeBlock(Bytes);
    void* block = std::malloc(Bytes);
    ASSERT_NE(block, nullptr);
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    if (address + Bytes > reinterpret_cast<std::uintptr_t>(sbrk(0))) {
        std::free(block);
        GTEST_SKIP() << "the block did not come from the heap (a sanitizer's allocator)";
    }
    // The block's middle lies in a whole 2 MB page, whatever the block's alignment.
    EXPECT_EQ(HugePageEligible(static_cast<char*>(block) + Bytes / 2), 1);
    std::memset(block, 1, Bytes);
    std::free(block);
}

}  // namespace
