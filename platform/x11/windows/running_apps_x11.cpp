#include "platform/x11/windows/running_apps_x11.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "platform/x11/windows/windows_x11.h"
#include "platform/x11/windows/workspace_display_x11.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace platform::x11 {

namespace {

// An empty class or id names nothing.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return !a.empty() && text::equalIgnoringAsciiCase(a, b);
}

std::optional<std::string> processName(int32_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (!std::getline(in, name) || name.empty()) return std::nullopt;
    return name;
}

template <typename Matches>
const freedesktop::DesktopEntry* firstEntry(const std::vector<ClientWindow>& windows,
                                            const std::vector<freedesktop::DesktopEntry>& entries,
                                            Matches matches) {
    for (const ClientWindow& window : windows) {
        for (const freedesktop::DesktopEntry& entry : entries) {
            if (matches(window, entry)) return &entry;
        }
    }
    return nullptr;
}

}  // namespace

const freedesktop::DesktopEntry* matchingEntry(
    const std::vector<ClientWindow>& windows,
    const std::vector<freedesktop::DesktopEntry>& entries) {
    if (const freedesktop::DesktopEntry* e = firstEntry(
            windows, entries, [](const ClientWindow& w, const freedesktop::DesktopEntry& e) {
                return sameIgnoringCase(w.applicationId, freedesktop::identifierOf(e));
            })) {
        return e;
    }
    if (const freedesktop::DesktopEntry* e = firstEntry(
            windows, entries, [](const ClientWindow& w, const freedesktop::DesktopEntry& e) {
                const std::string wmClass = e.value("StartupWMClass").value_or("");
                return sameIgnoringCase(wmClass, w.windowClass) ||
                       sameIgnoringCase(wmClass, w.instance);
            })) {
        return e;
    }
    return firstEntry(
        windows, entries, [](const ClientWindow& w, const freedesktop::DesktopEntry& e) {
            const std::string id = freedesktop::identifierOf(e);
            return sameIgnoringCase(id, w.instance) || sameIgnoringCase(id, w.windowClass);
        });
}

std::vector<AppSnapshot> groupWindows(const std::vector<ClientWindow>& windows,
                                      const std::vector<freedesktop::DesktopEntry>& entries,
                                      const std::string& locale, std::optional<int32_t> activePid) {
    std::vector<int32_t> order;
    std::map<int32_t, std::vector<ClientWindow>> byPid;
    for (const ClientWindow& window : windows) {
        if (!window.pid) continue;
        auto& group = byPid[*window.pid];
        if (group.empty()) order.push_back(*window.pid);
        group.push_back(window);
    }
    std::vector<AppSnapshot> apps;
    for (int32_t pid : order) {
        const std::vector<ClientWindow>& group = byPid[pid];
        AppSnapshot app;
        app.pid = pid;
        app.active = activePid == pid;
        for (const ClientWindow& window : group) {
            app.windows.push_back(window.id);
            app.regular = app.regular || window.regular;
        }
        if (const freedesktop::DesktopEntry* entry = matchingEntry(group, entries)) {
            app.name = freedesktop::localizedValue(entry->keys, "Name", locale);
            app.bundleId = freedesktop::identifierOf(*entry);
            app.bundlePath = entry->path;
        }
        if (!app.name) {
            for (const ClientWindow& window : group) {
                if (!window.windowClass.empty()) {
                    app.name = window.windowClass;
                    break;
                }
            }
        }
        if (!app.name) app.name = processName(pid);
        if (app.name) app.name = text::validUtf8(*app.name);
        if (app.bundleId) app.bundleId = text::validUtf8(*app.bundleId);
        apps.push_back(std::move(app));
    }
    return apps;
}

std::vector<AppSnapshot> runningAppSnapshots() {
    Display* display = workspaceDisplay();
    if (!display) return {};
    const bool managed = hasWindowManager(display);
    const std::vector<ClientWindow> windows = clientWindows(display, managed);
    if (windows.empty()) return {};
    std::optional<int32_t> activePid;
    if (const std::optional<Window> active = activeWindow(display, managed)) {
        activePid = windowPid(display, *active);
    }
    return groupWindows(windows, freedesktop::installedEntries(), freedesktop::messagesLocale(),
                        activePid);
}

}  // namespace platform::x11
