#include <malloc/malloc.h>

#include "platform/memory.h"

namespace platform {

void releaseFreeMemory() {
    // Every zone gives back what it can.
    malloc_zone_pressure_relief(nullptr, 0);
}

}  // namespace platform
