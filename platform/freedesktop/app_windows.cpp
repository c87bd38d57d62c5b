/*
 * Turns a flat list of top-level windows into one snapshot per owning process, named after the
 * desktop entry that describes it. groupWindows gathers the windows by pid and hands each group to
 * matchingEntry, which tries its rules one after another. A name that no entry supplies comes from
 * a window class, then from the kernel's name for the process. Nothing is kept between calls.
 */
#include "platform/freedesktop/app_windows.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "text/ascii.h"
#include "text/utf8.h"

namespace platform::freedesktop {

namespace {

// An empty class or id names nothing.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return !a.empty() && text::equalIgnoringAsciiCase(a, b);
}

// The kernel cuts this name to 15 bytes, so a longer program name comes back shortened. A process
// that has already ended has no such file, and the failed read gives nothing.
std::optional<std::string> processName(int32_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (!std::getline(in, name) || name.empty()) return std::nullopt;
    return name;
}

// Windows are the outer loop, so an earlier window's match beats an earlier entry's. The result
// points into `entries` and must not outlive it.
template <typename Matches>
const DesktopEntry* firstEntry(const std::vector<AppWindow>& windows,
                               const std::vector<DesktopEntry>& entries, Matches matches) {
    for (const AppWindow& window : windows) {
        for (const DesktopEntry& entry : entries) {
            if (matches(window, entry)) return &entry;
        }
    }
    return nullptr;
}

}  // namespace

const DesktopEntry* matchingEntry(const std::vector<AppWindow>& windows,
                                  const std::vector<DesktopEntry>& entries) {
    // Each rule sees all the windows before the next one starts, so a later window's application
    // id still beats an earlier window's class.
    if (const DesktopEntry* e =
            firstEntry(windows, entries, [](const AppWindow& w, const DesktopEntry& e) {
                return sameIgnoringCase(w.applicationId, identifierOf(e));
            })) {
        return e;
    }
    if (const DesktopEntry* e =
            firstEntry(windows, entries, [](const AppWindow& w, const DesktopEntry& e) {
                // An entry without this key yields an empty string, which sameIgnoringCase
                // refuses, so it cannot claim a window whose class is empty too.
                const std::string wmClass = e.value("StartupWMClass").value_or("");
                return sameIgnoringCase(wmClass, w.windowClass) ||
                       sameIgnoringCase(wmClass, w.instance);
            })) {
        return e;
    }
    return firstEntry(windows, entries, [](const AppWindow& w, const DesktopEntry& e) {
        const std::string id = identifierOf(e);
        return sameIgnoringCase(id, w.instance) || sameIgnoringCase(id, w.windowClass);
    });
}

std::vector<AppSnapshot> groupWindows(const std::vector<AppWindow>& windows,
                                      const std::vector<DesktopEntry>& entries,
                                      const std::string& locale, std::optional<int32_t> activePid) {
    // The map sorts by pid, so the order of first sight is kept apart: windows of pids 7, 3, 7
    // give 7, then 3.
    std::vector<int32_t> order;
    std::map<int32_t, std::vector<AppWindow>> byPid;
    for (const AppWindow& window : windows) {
        if (!window.pid) continue;
        auto& group = byPid[*window.pid];
        if (group.empty()) order.push_back(*window.pid);
        group.push_back(window);
    }
    std::vector<AppSnapshot> apps;
    for (int32_t pid : order) {
        const std::vector<AppWindow>& group = byPid[pid];
        AppSnapshot app;
        app.pid = pid;
        // An empty activePid equals no pid, so then no application is marked active.
        app.active = activePid == pid;
        for (const AppWindow& window : group) {
            app.windows.push_back(window.id);
            app.regular = app.regular || window.regular;
        }
        if (const DesktopEntry* entry = matchingEntry(group, entries)) {
            app.name = localizedValue(entry->keys, "Name", locale);
            app.bundleId = identifierOf(*entry);
            app.bundlePath = entry->path;
        }
        // Reached also when an entry matched but has no name; its id and path stay.
        if (!app.name) {
            for (const AppWindow& window : group) {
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

}  // namespace platform::freedesktop
