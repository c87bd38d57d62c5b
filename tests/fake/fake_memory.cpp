#include "platform/memory.h"

namespace platform {

// The tests' allocator is the process's; there is nothing to record.
void releaseFreeMemory() {}

}  // namespace platform
