// The running applications of an X11 desktop: the processes owning top-level client windows,
// named after their desktop entries where one matches.
#pragma once

#include <vector>

#include "platform/x11/windows/client_window_x11.h"

namespace platform::x11 {

// The applications on the display now; nothing without a display.
std::vector<AppSnapshot> runningAppSnapshots();

}  // namespace platform::x11
