/*
 * Groups top-level windows into applications by owning process and names each from a desktop entry
 * where one matches. runningAppSnapshots collects the windows and the active process from the X
 * server, then hands them to groupWindows, which needs no display itself. For each process,
 * groupWindows asks matchingEntry for the entry and falls back to the window class and then the
 * process name. Names and identifiers pass through validUtf8 last, because they come from outside
 * as raw bytes.
 */
#include "platform/x11/running_apps_x11.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "platform/x11/utf8_x11.h"
#include "platform/x11/windows_x11.h"

namespace platform::x11 {

namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Empty text matches nothing, not even empty text; otherwise an entry without StartupWMClass would
// match each window without a class.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return !a.empty() && a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

std::optional<std::string> processName(int32_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    // The file cannot be opened once the process has ended, which gives nothing. Linux keeps at
    // most 15 bytes of the name here.
    if (!std::getline(in, name) || name.empty()) return std::nullopt;
    return name;
}

template <typename Matches>
const DesktopEntry* firstEntry(const std::vector<ClientWindow>& windows,
                               const std::vector<DesktopEntry>& entries, Matches matches) {
    // Windows are the outer loop: an entry matching the first window wins over an earlier entry
    // matching only the second.
    for (const ClientWindow& window : windows) {
        for (const DesktopEntry& entry : entries) {
            if (matches(window, entry)) return &entry;
        }
    }
    return nullptr;
}

}  // namespace

// Tries three rules from strongest to weakest, each over all windows before the next: application
// id, StartupWMClass, then the entry's identifier against the window's class and instance. The
// result points into `entries`, which must outlive it.
const DesktopEntry* matchingEntry(const std::vector<ClientWindow>& windows,
                                  const std::vector<DesktopEntry>& entries) {
    if (const DesktopEntry* e =
            firstEntry(windows, entries, [](const ClientWindow& w, const DesktopEntry& e) {
                return sameIgnoringCase(w.applicationId, identifierOf(e));
            })) {
        return e;
    }
    if (const DesktopEntry* e =
            firstEntry(windows, entries, [](const ClientWindow& w, const DesktopEntry& e) {
                const std::string wmClass = e.value("StartupWMClass").value_or("");
                return sameIgnoringCase(wmClass, w.windowClass) ||
                       sameIgnoringCase(wmClass, w.instance);
            })) {
        return e;
    }
    return firstEntry(windows, entries, [](const ClientWindow& w, const DesktopEntry& e) {
        const std::string id = identifierOf(e);
        return sameIgnoringCase(id, w.instance) || sameIgnoringCase(id, w.windowClass);
    });
}

std::vector<AppSnapshot> groupWindows(const std::vector<ClientWindow>& windows,
                                      const std::vector<DesktopEntry>& entries,
                                      const std::string& locale, std::optional<int32_t> activePid) {
    // The map sorts by pid, so the order of first appearance is kept apart: windows of pids 9, 4,
    // 9 give 9 then 4, the first with two windows.
    std::vector<int32_t> order;
    std::map<int32_t, std::vector<ClientWindow>> byPid;
    for (const ClientWindow& window : windows) {
        // A window without a known owner belongs to no application and is left out.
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
        // An empty activePid equals no pid, so then no application is active.
        app.active = activePid == pid;
        for (const ClientWindow& window : group) {
            app.windows.push_back(window.id);
            // One regular window is enough to make the application regular.
            app.regular = app.regular || window.regular;
        }
        if (const DesktopEntry* entry = matchingEntry(group, entries)) {
            app.name = localizedValue(entry->keys, "Name", locale);
            app.bundleId = identifierOf(*entry);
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
        if (app.name) app.name = validUtf8(*app.name);
        if (app.bundleId) app.bundleId = validUtf8(*app.bundleId);
        apps.push_back(std::move(app));
    }
    return apps;
}

std::vector<AppSnapshot> runningAppSnapshots() {
    Display* display = workspaceDisplay();
    if (!display) return {};
    const bool managed = hasWindowManager(display);
    const std::vector<ClientWindow> windows = clientWindows(display, managed);
    // Without windows there is nothing to name, so the desktop entries are not read.
    if (windows.empty()) return {};
    std::optional<int32_t> activePid;
    if (const std::optional<Window> active = activeWindow(display, managed)) {
        activePid = windowPid(display, *active);
    }
    return groupWindows(windows, installedEntries(), messagesLocale(), activePid);
}

}  // namespace platform::x11
