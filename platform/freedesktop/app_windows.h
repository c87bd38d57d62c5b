// Running applications made from their top-level windows: grouped by owning process and named
// after the desktop entries that match them. X11 and Wayland windows alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/freedesktop/desktop_entries.h"

namespace platform::freedesktop {

struct AppWindow {
    uint64_t id = 0;  // the backend's name for the window
    std::optional<int32_t> pid;
    // A normal or dialog window, neither transient nor kept off the taskbar.
    bool regular = false;
    std::string instance;       // X: WM_CLASS, first part
    std::string windowClass;    // X: WM_CLASS, second part
    std::string applicationId;  // X: _GTK_APPLICATION_ID; Wayland: the app id
};

struct AppSnapshot {
    int32_t pid = 0;
    std::optional<std::string> name;
    std::optional<std::string> bundleId;
    std::optional<std::string> bundlePath;
    bool active = false;
    bool regular = false;
    std::vector<uint64_t> windows;  // in the order the workspace lists them
};

// The entry describing an application with these windows: by application id, then
// StartupWMClass against the class or instance, then the entry id against the instance or
// class, all ignoring ASCII case.
const DesktopEntry* matchingEntry(const std::vector<AppWindow>& windows,
                                  const std::vector<DesktopEntry>& entries);

// Groups windows by owning process, in the order of each process's first window; windows whose
// owner cannot be told are left out.
std::vector<AppSnapshot> groupWindows(const std::vector<AppWindow>& windows,
                                      const std::vector<DesktopEntry>& entries,
                                      const std::string& locale, std::optional<int32_t> activePid);

}  // namespace platform::freedesktop
