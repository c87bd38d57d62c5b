// The X11 backend's one export: the display server that posts through XTest on the display
// DISPLAY names and reads the workspace from the windows its window manager lists.
#pragma once

#include "platform/display/display_server.h"

namespace platform::x11 {

// Always a server: X11 is the last resort, and serves also without a display, where it posts
// nothing, lists no application and is not trusted.
display::Opening openDisplayServer();

}  // namespace platform::x11
