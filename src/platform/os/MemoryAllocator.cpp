#include "platform/os/MemoryAllocator.h"

#include <malloc.h>

namespace platform::os {

void keepLargeBlocksMapped() {
    // glibc's initial threshold; setting it at all stops its adjustment.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

} // namespace platform::os
