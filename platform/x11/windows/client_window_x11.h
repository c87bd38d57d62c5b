// A top-level client window as the application list sees it, free of Xlib's headers (their
// macros clash with much else).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::x11 {

using WindowId = unsigned long;  // an X window (XID)

struct ClientWindow {
    WindowId id = 0;
    std::optional<int32_t> pid;
    // A normal or dialog window, neither transient nor kept off the taskbar.
    bool regular = false;
    std::string instance;       // WM_CLASS, first part
    std::string windowClass;    // WM_CLASS, second part
    std::string applicationId;  // _GTK_APPLICATION_ID
};

}  // namespace platform::x11
