// Xlib's default error handlers print to stderr and end the process. Here a failed request only
// loses what it was for: a keycode another client has just rebound, a window that has just gone
// (its property read simply gives nothing). A lost connection is followed by each display's own
// exit handler.
#pragma once

namespace platform::x11 {

// For every display of the process; harmless to call again.
void quietenXlibErrors();

}  // namespace platform::x11
