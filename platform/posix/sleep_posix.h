// Sleeping to a deadline on the monotonic clock.
#pragma once

#include <ctime>

namespace platform {

timespec monotonicNow();
timespec later(timespec at, long nanoseconds);
// Returns at the deadline, not a signal sooner and hardly a microsecond later.
void sleepUntil(const timespec& deadline);

}  // namespace platform
