// Pauses between events. A pause follows the event before it, as it would after an event that
// is posted without waiting: it counts from the moment that event's posting began, so the
// round trips that make the server deliver the event before the helper sleeps (a few hundred
// microseconds each on a virtual machine) do not stretch the rhythm. At most a small part of a
// pause is taken up this way; a pause that follows no event counts from its call.
#include <algorithm>

#include "platform/posix/sleep_posix.h"
#include "platform/sleep.h"
#include "platform/x11/input/display_x11.h"

namespace platform {

void sleepMicroseconds(uint32_t microseconds) {
    constexpr posix::MonotonicClock::duration mostAbsorbed = std::chrono::milliseconds(2);
    const posix::MonotonicClock::duration pause = std::chrono::microseconds(microseconds);
    const posix::MonotonicClock::time_point now = posix::MonotonicClock::now();
    posix::MonotonicClock::time_point start = now;
    EventSource* source = x11::openedEventSource();
    if (source && source->postStarted) {
        start = std::max(*source->postStarted, now - std::min(pause, mostAbsorbed));
        source->postStarted.reset();
    }
    posix::sleepUntil(start + pause);
}

}  // namespace platform
