#include "platform/system/MemoryUse.h"

// Any C library header tells which C library this is.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void returnLargeBlocksToTheSystem() {
#if defined(__GLIBC__)
  // Above this a block is mapped on its own. A fixed value also stops the allocator from raising it
  // after each large free, which is what sends later bitmaps into the threads' heaps.
  constexpr int LARGE_BLOCK_BYTES = 256 * 1024;
  mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK_BYTES);
#endif
}

void giveFreedMemoryBack() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace platform
