// The X display connection that stands as the event source, and everything the backend keeps
// about it for the life of the process.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/display/display_server.h"
#include "platform/events.h"
#include "platform/posix/sleep_posix.h"
#include "platform/x11/input/keymap_x11.h"
#include "platform/x11/input/spare_keycodes_x11.h"

namespace platform::x11 {

// Where this helper last put the pointer, in root coordinates.
struct PointerPlace {
    int x = 0;
    int y = 0;
    friend bool operator==(const PointerPlace&, const PointerPlace&) = default;
};

struct EventSource : platform::EventSource {
    Display* display = nullptr;
    bool lost = false;  // the server went away; nothing is posted any more
    // A character could not be typed since the last look: no key could be found to carry it.
    bool dropped = false;
    Keymap keymap;
    SparePool spares;
    // Keys and buttons this helper has pressed and not yet released, in pressing order, so that
    // nothing is left down when it ends.
    std::vector<KeyCode> heldKeys;
    std::vector<unsigned> heldButtons;
    // Set by every motion this helper posts. A button event at that place needs no look at where
    // the pointer is: the click rules have just moved it there.
    std::optional<PointerPlace> placed;
    // When the last event that sent anything began its posting; the pause after it counts from
    // there. Taken by that pause.
    std::optional<posix::MonotonicClock::time_point> postStarted;
};

// Opens the display named by DISPLAY; null when there is none or it lacks XTEST.
EventSource* openEventSource();
// The source opened at start-up, or null.
EventSource* openedEventSource();

// Serialises every use of the display between the request thread and the termination thread.
std::timed_mutex& displayLock();

}  // namespace platform::x11
