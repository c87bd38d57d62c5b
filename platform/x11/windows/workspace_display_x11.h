// The workspace's own connection to the display, apart from the event source's.
#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

// The workspace's own connection to the display named by DISPLAY, opened on first use; null when
// there is no display.
Display* workspaceDisplay();

}  // namespace platform::x11
