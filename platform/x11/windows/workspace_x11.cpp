// The workspace on X11: the running applications are the processes owning top-level client
// windows, read afresh for every call.
#include <algorithm>

#include "platform/workspace.h"
#include "platform/x11/windows/running_apps_x11.h"
#include "platform/x11/windows/windows_x11.h"
#include "platform/x11/windows/workspace_display_x11.h"

namespace platform {

struct RunningApplication {
    x11::AppSnapshot snapshot;
};

namespace {

template <typename Wanted>
RunningApp firstApp(Wanted wanted) {
    for (x11::AppSnapshot& app : x11::runningAppSnapshots()) {
        if (wanted(app)) return std::make_shared<RunningApplication>(std::move(app));
    }
    return nullptr;
}

}  // namespace

std::vector<RunningApp> runningApplications() {
    std::vector<RunningApp> apps;
    for (x11::AppSnapshot& app : x11::runningAppSnapshots()) {
        apps.push_back(std::make_shared<RunningApplication>(std::move(app)));
    }
    return apps;
}

RunningApp frontmostApplication() {
    return firstApp([](const x11::AppSnapshot& app) { return app.active; });
}

RunningApp runningApplicationWithPid(int32_t pid) {
    return firstApp([pid](const x11::AppSnapshot& app) { return app.pid == pid; });
}

std::optional<std::string> localizedName(const RunningApplication& app) {
    return app.snapshot.name;
}
std::optional<std::string> bundleIdentifier(const RunningApplication& app) {
    return app.snapshot.bundleId;
}
int32_t processIdentifier(const RunningApplication& app) { return app.snapshot.pid; }
bool isActive(const RunningApplication& app) { return app.snapshot.active; }
int64_t activationPolicy(const RunningApplication& app) {
    // Everything else counts as an accessory application.
    return app.snapshot.regular ? activationPolicyRegular : 1;
}
std::optional<Url> bundleUrl(const RunningApplication& app) {
    if (!app.snapshot.bundlePath) return std::nullopt;
    return Url{*app.snapshot.bundlePath};
}

// X has no activation options: the window manager brings the window forward with its focus.
void activate(const RunningApplication& app, uint64_t) {
    Display* display = x11::workspaceDisplay();
    if (!display || app.snapshot.windows.empty()) return;
    const bool managed = x11::hasWindowManager(display);
    const std::vector<Window> stack = x11::stackingOrder(display, managed);
    const auto& own = app.snapshot.windows;
    const auto topmost = std::find_if(stack.rbegin(), stack.rend(), [&own](Window w) {
        return std::find(own.begin(), own.end(), w) != own.end();
    });
    x11::activateWindow(display, topmost != stack.rend() ? *topmost : own.front(), managed);
}

}  // namespace platform
