// Pauses between events. A pause follows the event before it, as it would after an event that
// is posted without waiting: it counts from the moment that event's posting began, so the
// round trips that make the server deliver the event before the helper sleeps (a few hundred
// microseconds each on a virtual machine) do not stretch the rhythm. At most a small part of a
// pause is taken up this way; a pause that follows no event counts from its call.
#include <algorithm>

#include "input/events.h"
#include "platform/posix/sleep_posix.h"
#include "platform/x11/display_x11.h"

namespace platform {

namespace {
constexpr long mostAbsorbedNanoseconds = 2000000;
}

void sleepMicroseconds(uint32_t microseconds) {
    const long pause = static_cast<long>(microseconds) * 1000;
    const timespec now = monotonicNow();
    timespec start = now;
    EventSource* source = openedEventSource();
    if (source && source->postStarted) {
        const timespec posted = *source->postStarted;
        source->postStarted.reset();
        const timespec earliest = later(now, -std::min(pause, mostAbsorbedNanoseconds));
        const bool recent = posted.tv_sec > earliest.tv_sec || (posted.tv_sec == earliest.tv_sec &&
                                                                posted.tv_nsec >= earliest.tv_nsec);
        start = recent ? posted : earliest;
    }
    sleepUntil(later(start, pause));
}

}  // namespace platform
