// What the Wayland server answers for the workspace: the running applications are the owners of
// the compositor's toplevel windows.
#pragma once

#include <vector>

#include "platform/freedesktop/app_windows.h"

namespace platform::wayland {

// The applications of the toplevels now, read afresh; nothing without the toplevel list.
std::vector<freedesktop::AppSnapshot> runningAppSnapshots();

// Asks the compositor to activate the application's first toplevel that is still there; it
// chooses how the window comes forward, and takes no options.
void activate(const freedesktop::AppSnapshot& app);

}  // namespace platform::wayland
