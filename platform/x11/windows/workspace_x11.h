// What the X11 server answers for the workspace: the running applications are the processes
// owning top-level client windows.
#pragma once

#include "platform/freedesktop/app_windows.h"
#include "platform/x11/windows/running_apps_x11.h"

namespace platform::x11 {

// Asks the window manager to bring the application's topmost window forward with its focus.
void activate(const freedesktop::AppSnapshot& app);

}  // namespace platform::x11
