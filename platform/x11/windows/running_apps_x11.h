// The running applications of an X11 desktop: the processes owning top-level client windows,
// named after their desktop entries where one matches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/freedesktop/desktop_entries.h"
#include "platform/x11/windows/client_window_x11.h"

namespace platform::x11 {

struct AppSnapshot {
    int32_t pid = 0;
    std::optional<std::string> name;
    std::optional<std::string> bundleId;
    std::optional<std::string> bundlePath;
    bool active = false;
    bool regular = false;
    std::vector<WindowId> windows;  // in the order the workspace lists them
};

// The entry describing an application with these windows: by _GTK_APPLICATION_ID, then
// StartupWMClass against WM_CLASS, then the entry id against the WM_CLASS instance or class,
// all ignoring ASCII case.
const freedesktop::DesktopEntry* matchingEntry(
    const std::vector<ClientWindow>& windows,
    const std::vector<freedesktop::DesktopEntry>& entries);

// Groups windows by owning process, in the order of each process's first window; windows whose
// owner cannot be told are left out.
std::vector<AppSnapshot> groupWindows(const std::vector<ClientWindow>& windows,
                                      const std::vector<freedesktop::DesktopEntry>& entries,
                                      const std::string& locale, std::optional<int32_t> activePid);

// The applications on the display now; nothing without a display.
std::vector<AppSnapshot> runningAppSnapshots();

}  // namespace platform::x11
