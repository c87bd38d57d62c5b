// Sleeping to a deadline on the monotonic clock.
#pragma once

#include <chrono>

namespace platform::posix {

using MonotonicClock = std::chrono::steady_clock;

// Returns at the deadline, not a signal sooner and hardly a microsecond later.
void sleepUntil(MonotonicClock::time_point deadline);

}  // namespace platform::posix
