// The running applications on Windows, as snapshots taken afresh for every call.
#include "platform/windows/apps_windows.h"
#include "platform/windows/windows_windows.h"
#include "platform/workspace.h"

namespace platform {

struct RunningApplication {
    windows::AppSnapshot snapshot;
};

namespace {

RunningApp appOf(windows::AppSnapshot snapshot) {
    return std::make_shared<RunningApplication>(RunningApplication{std::move(snapshot)});
}

}  // namespace

std::vector<RunningApp> runningApplications() {
    std::vector<RunningApp> apps;
    for (windows::AppSnapshot& app : windows::runningSnapshots())
        apps.push_back(appOf(std::move(app)));
    return apps;
}

RunningApp frontmostApplication() {
    const HWND foreground = GetForegroundWindow();
    if (!foreground) return nullptr;
    std::optional<windows::AppSnapshot> app =
        windows::snapshotOfProcess(windows::windowProcess(foreground));
    if (!app) return nullptr;
    return appOf(std::move(*app));
}

RunningApp runningApplicationWithPid(int32_t pid) {
    if (pid <= 0) return nullptr;
    std::optional<windows::AppSnapshot> app = windows::snapshotOfProcess(static_cast<DWORD>(pid));
    if (!app) return nullptr;
    return appOf(std::move(*app));
}

std::optional<std::string> localizedName(const RunningApplication& app) {
    return app.snapshot.name;
}
std::optional<std::string> bundleIdentifier(const RunningApplication& app) {
    return app.snapshot.identifier;
}
int32_t processIdentifier(const RunningApplication& app) {
    return static_cast<int32_t>(app.snapshot.pid);
}
bool isActive(const RunningApplication& app) { return app.snapshot.active; }
// A process with an application window is a regular application; one without counts as an
// accessory, as a background process does on the first platform.
int64_t activationPolicy(const RunningApplication& app) {
    return app.snapshot.window ? activationPolicyRegular : 1;
}
std::optional<Url> bundleUrl(const RunningApplication& app) {
    if (!app.snapshot.executable) return std::nullopt;
    return Url{*app.snapshot.executable};
}

// Windows has no activation options: its topmost application window comes forward.
void activate(const RunningApplication& app, uint64_t) {
    if (app.snapshot.window) windows::bringForward(app.snapshot.window);
}

}  // namespace platform
