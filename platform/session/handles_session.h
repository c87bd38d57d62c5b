// On Linux the platform's opaque handles are made by whichever backend was chosen at start-up:
// each backend's own kinds derive from these, and only the backend that made a handle takes it
// back.
#pragma once

namespace platform {

struct EventSource {};
struct Event {};
struct RunningApplication {};

}  // namespace platform
