// On Linux the platform's opaque handles are made by whichever backend was chosen at start-up:
// each backend's own kinds derive from these, and only the backend that made a handle takes it
// back.
#pragma once

#include <cstdint>

#include "platform/accessibility.h"

namespace platform {

struct EventSource {};
struct Event {};
struct RunningApplication {};

}  // namespace platform

namespace platform::session {

// The owner of the active window, as a backend tells it, or the status code that says why there
// is none. The bus launcher publishes the accessibility bus on the X display it was started
// for: `displayNamesBus` tells whether it did there.
struct ActiveOwner {
    int status = axSuccess;
    int32_t pid = 0;
    bool displayNamesBus = false;
};

}  // namespace platform::session
