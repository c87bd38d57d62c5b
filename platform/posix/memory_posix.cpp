#include <cstdlib>  // defines __GLIBC__ on glibc

#include "platform/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void releaseFreeMemory() {
#if defined(__GLIBC__)
    // glibc keeps freed blocks in its heap, and raises its threshold for mapping large blocks of
    // their own after one is freed, so a large request's memory would stay with the process.
    // This returns the free pages anywhere in the heap, not only at its top.
    malloc_trim(0);
#endif
}

}  // namespace platform
