#include "platform/freedesktop/accessible_apps.h"

#include "platform/freedesktop/atspi_focus.h"
#include "platform/freedesktop/desktop_entries.h"

namespace platform::freedesktop {

std::vector<AppSnapshot> accessibleAppSnapshots(std::string_view desktopShell) {
    const std::vector<AccessibleApplication> applications = accessibleApplications();
    std::vector<AppWindow> windows;
    uint64_t id = 0;
    for (const AccessibleApplication& application : applications) {
        if (application.name == desktopShell || application.name.empty()) continue;
        // The name plays the part of an X window's class: a GTK application's is its program
        // name, which is also its Wayland app id.
        windows.push_back(
            {++id, application.pid, true, application.name, application.name, application.name});
    }
    return groupWindows(windows, installedEntries(), messagesLocale(), activeApplicationPid());
}

}  // namespace platform::freedesktop
