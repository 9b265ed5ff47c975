// The program's one setting of the allocator: large blocks kept on the heap.
//
// Owns a start-up setting of glibc's allocator for the whole process, made once in main before
// any thread starts; main's comment holds what it was measured to gain and to cost. Places
// nothing itself and guesses nothing about where another library allocates. Elsewhere (other
// allocators, the sanitizers' among them) it does nothing, and only the speed changes.
#pragma once

// Blocks up to 32 MB come from the heap instead of mappings of their own, the heap grows in
// 64 MB steps, and up to 256 MB of freed memory stays at its top: memory a block had, once
// touched, serves the next block of its size without a page fault per 4 KB page.
void KeepLargeBlocksOnTheHeap();
