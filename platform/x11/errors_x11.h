// Xlib's default error handlers print to stderr and end the process. Here a failed request only
// loses what it was for: a keycode another client has just rebound, a window that has just gone
// (its property read simply gives nothing). Each failure is named in the trace. A lost connection
// is followed by each display's own exit handler.
#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

// Opens the display named by DISPLAY with the helper's error handlers in place, and tells the
// trace what came of it; `use` names the connection there ("events", "workspace").
Display* openDisplay(const char* use);

// Tells the trace that the connection `use` has been lost.
void traceLostDisplay(const char* use);

}  // namespace platform::x11
