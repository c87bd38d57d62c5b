// Giving memory back on Windows: the C runtime's heap returns what it keeps free, and the
// process heap under it is compacted.
//
// Availability: HeapCompact and GetProcessHeap date from Windows 2000; _heapmin is the C
// runtime's.
#include <windows.h>
// The rest of the system's headers need windows.h before them.
#include <malloc.h>

#include "platform/memory.h"

namespace platform {

void releaseFreeMemory() {
    _heapmin();
    HeapCompact(GetProcessHeap(), 0);
}

}  // namespace platform
