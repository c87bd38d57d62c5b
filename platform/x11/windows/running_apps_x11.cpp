/*
 * Collects the client windows and the active window's process from the X server and leaves
 * grouping and naming to the freedesktop code.
 */
#include "platform/x11/windows/running_apps_x11.h"

#include "platform/x11/windows/windows_x11.h"
#include "platform/x11/windows/workspace_display_x11.h"

namespace platform::x11 {

std::vector<AppSnapshot> runningAppSnapshots() {
    Display* display = workspaceDisplay();
    if (!display) return {};
    const bool managed = hasWindowManager(display);
    const std::vector<ClientWindow> windows = clientWindows(display, managed);
    // Returning here spares reading the installed entries when there is nothing to name.
    if (windows.empty()) return {};
    std::optional<int32_t> activePid;
    if (const std::optional<Window> active = activeWindow(display, managed)) {
        activePid = windowPid(display, *active);
    }
    return freedesktop::groupWindows(windows, freedesktop::installedEntries(),
                                     freedesktop::messagesLocale(), activePid);
}

}  // namespace platform::x11
