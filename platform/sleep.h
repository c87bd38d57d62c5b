// The fixed pauses between synthetic events.
#pragma once

#include <cstdint>

namespace platform {

// Returns after the pause, also when a signal arrives in between. A backend may count the pause
// from the start of posting the event before it, so that its own round trips do not stretch it.
void sleepMicroseconds(uint32_t microseconds);

}  // namespace platform
