// What the X server and the window manager say about top-level client windows: which there are,
// who owns them, which is active, which lies under a point, and how to bring one forward.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/windows/client_window_x11.h"

namespace platform::x11 {

// An EWMH window manager is running (its check window is valid).
bool hasWindowManager(Display* display);

// The top-level client windows: the window manager's client list, oldest first; without one,
// the root's viewable children that are not override-redirect, bottom first.
std::vector<ClientWindow> clientWindows(Display* display, bool managed);

// The client windows from bottom to top of the stack.
std::vector<Window> stackingOrder(Display* display, bool managed);

// The active client window (_NET_ACTIVE_WINDOW); without a window manager, the top-level window
// holding the input focus. Nothing when there is none.
std::optional<Window> activeWindow(Display* display, bool managed);

// Asks the window manager to activate the window as a pager would; without one, raises it and
// gives it the input focus.
void activateWindow(Display* display, Window window, bool managed);

// The top-level client window under a point in root coordinates; nothing over the bare root.
std::optional<Window> clientWindowAt(Display* display, int x, int y);

// The root window carries a property of that name.
bool rootHasProperty(Display* display, const char* name);

// The process owning a window: _NET_WM_PID, else the X-Resource extension's client pid.
std::optional<int32_t> windowPid(Display* display, Window window);

}  // namespace platform::x11
