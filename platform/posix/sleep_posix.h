// Sleeping to a deadline on the monotonic clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace platform::posix {

using MonotonicClock = std::chrono::steady_clock;

// Returns at the deadline, not a signal sooner and hardly a microsecond later.
void sleepUntil(MonotonicClock::time_point deadline);

// A pause between events, counted from the moment the posting of the event before it began
// (`postStarted`, which it takes), so that the round trips that deliver an event do not stretch
// the rhythm. At most a small part of a pause is taken up this way; a pause that follows no
// event counts from its call.
void pauseAfterPosting(std::optional<MonotonicClock::time_point>& postStarted,
                       uint32_t microseconds);

}  // namespace platform::posix
