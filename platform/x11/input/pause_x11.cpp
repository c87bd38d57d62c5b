// Pauses between events. A pause follows the event before it, as it would after an event that
// is posted without waiting: it counts from the moment that event's posting began, so the
// round trips that make the server deliver the event before the helper sleeps (a few hundred
// microseconds each on a virtual machine) do not stretch the rhythm.
#include "platform/posix/sleep_posix.h"
#include "platform/x11/input/display_x11.h"
#include "platform/x11/input/events_x11.h"

namespace platform::x11 {

void sleepMicroseconds(uint32_t microseconds) {
    std::optional<posix::MonotonicClock::time_point> none;
    EventSource* source = openedEventSource();
    posix::pauseAfterPosting(source ? source->postStarted : none, microseconds);
}

}  // namespace platform::x11
