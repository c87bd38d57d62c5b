#include "platform/wayland/workspace_wayland.h"

#include "platform/freedesktop/app_windows.h"
#include "platform/session/handles_session.h"
#include "platform/wayland/windows_wayland.h"

namespace platform::wayland {

namespace {

struct WaylandApp : RunningApplication {
    explicit WaylandApp(freedesktop::AppSnapshot s) : snapshot(std::move(s)) {}
    freedesktop::AppSnapshot snapshot;
};

const freedesktop::AppSnapshot& of(const RunningApplication& app) {
    return static_cast<const WaylandApp&>(app).snapshot;
}

std::vector<freedesktop::AppSnapshot> snapshots() {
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

template <typename Wanted>
RunningApp firstApp(Wanted wanted) {
    for (freedesktop::AppSnapshot& app : snapshots()) {
        if (wanted(app)) return std::make_shared<WaylandApp>(std::move(app));
    }
    return nullptr;
}

}  // namespace

std::vector<RunningApp> runningApplications() {
    std::vector<RunningApp> apps;
    for (freedesktop::AppSnapshot& app : snapshots()) {
        apps.push_back(std::make_shared<WaylandApp>(std::move(app)));
    }
    return apps;
}

RunningApp frontmostApplication() {
    return firstApp([](const freedesktop::AppSnapshot& app) { return app.active; });
}

RunningApp runningApplicationWithPid(int32_t pid) {
    return firstApp([pid](const freedesktop::AppSnapshot& app) { return app.pid == pid; });
}

std::optional<std::string> localizedName(const RunningApplication& app) { return of(app).name; }
std::optional<std::string> bundleIdentifier(const RunningApplication& app) {
    return of(app).bundleId;
}
int32_t processIdentifier(const RunningApplication& app) { return of(app).pid; }
bool isActive(const RunningApplication& app) { return of(app).active; }
int64_t activationPolicy(const RunningApplication& app) {
    return of(app).regular ? activationPolicyRegular : 1;
}
std::optional<Url> bundleUrl(const RunningApplication& app) {
    if (!of(app).bundlePath) return std::nullopt;
    return Url{*of(app).bundlePath};
}

// The compositor chooses how a window comes forward; there are no options to pass.
void activate(const RunningApplication& app, uint64_t) {
    for (const uint64_t serial : of(app).windows) {
        if (activateWindow(serial)) return;
    }
}

}  // namespace platform::wayland
