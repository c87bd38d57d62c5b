// A top-level client window as the application list sees it, free of Xlib's headers (their
// macros clash with much else): the window kind every freedesktop backend groups into
// applications, its id an X window (XID).
#pragma once

#include "platform/freedesktop/app_windows.h"

namespace platform::x11 {

using ClientWindow = freedesktop::AppWindow;
using AppSnapshot = freedesktop::AppSnapshot;

}  // namespace platform::x11
