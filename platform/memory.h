// Handing memory back to the system.
#pragma once

namespace platform {

// Gives back to the system the memory that the allocator keeps free for later allocations,
// as far as the allocator lets it. Called after a request much larger than usual.
void releaseFreeMemory();

}  // namespace platform
