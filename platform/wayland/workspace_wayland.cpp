#include "platform/wayland/workspace_wayland.h"

#include "platform/wayland/windows_wayland.h"

namespace platform::wayland {

std::vector<freedesktop::AppSnapshot> runningAppSnapshots() {
    const std::vector<Window> windows = currentWindows();
    if (windows.empty()) return {};
    std::vector<freedesktop::AppWindow> appWindows;
    std::optional<int32_t> activePid;
    for (const Window& window : windows) {
        // The app id plays the part of an X window's class: the name of last resort, and what
        // desktop entries are matched against.
        appWindows.push_back(
            {window.serial, window.pid, !window.child, window.appId, window.appId, window.appId});
        if (window.activated && window.pid) activePid = window.pid;
    }
    return freedesktop::groupWindows(appWindows, freedesktop::installedEntries(),
                                     freedesktop::messagesLocale(), activePid);
}

void activate(const freedesktop::AppSnapshot& app) {
    for (const uint64_t serial : app.windows) {
        if (activateWindow(serial)) return;
    }
}

}  // namespace platform::wayland
