// The workspace on X11: the running applications are the processes owning top-level client
// windows, read afresh for every call.
#include "platform/x11/windows/workspace_x11.h"

#include <algorithm>

#include "platform/session/handles_session.h"
#include "platform/x11/windows/running_apps_x11.h"
#include "platform/x11/windows/windows_x11.h"
#include "platform/x11/windows/workspace_display_x11.h"

namespace platform::x11 {

namespace {

struct X11App : RunningApplication {
    explicit X11App(AppSnapshot s) : snapshot(std::move(s)) {}
    AppSnapshot snapshot;
};

const AppSnapshot& of(const RunningApplication& app) {
    return static_cast<const X11App&>(app).snapshot;
}

template <typename Wanted>
RunningApp firstApp(Wanted wanted) {
    for (AppSnapshot& app : runningAppSnapshots()) {
        if (wanted(app)) return std::make_shared<X11App>(std::move(app));
    }
    return nullptr;
}

}  // namespace

std::vector<RunningApp> runningApplications() {
    std::vector<RunningApp> apps;
    for (AppSnapshot& app : runningAppSnapshots()) {
        apps.push_back(std::make_shared<X11App>(std::move(app)));
    }
    return apps;
}

RunningApp frontmostApplication() {
    return firstApp([](const AppSnapshot& app) { return app.active; });
}

RunningApp runningApplicationWithPid(int32_t pid) {
    return firstApp([pid](const AppSnapshot& app) { return app.pid == pid; });
}

std::optional<std::string> localizedName(const RunningApplication& app) { return of(app).name; }
std::optional<std::string> bundleIdentifier(const RunningApplication& app) {
    return of(app).bundleId;
}
int32_t processIdentifier(const RunningApplication& app) { return of(app).pid; }
bool isActive(const RunningApplication& app) { return of(app).active; }
int64_t activationPolicy(const RunningApplication& app) {
    // Everything else counts as an accessory application.
    return of(app).regular ? activationPolicyRegular : 1;
}
std::optional<Url> bundleUrl(const RunningApplication& app) {
    if (!of(app).bundlePath) return std::nullopt;
    return Url{*of(app).bundlePath};
}

// X has no activation options: the window manager brings the window forward with its focus.
void activate(const RunningApplication& app, uint64_t) {
    Display* display = workspaceDisplay();
    if (!display || of(app).windows.empty()) return;
    const bool managed = hasWindowManager(display);
    const std::vector<Window> stack = stackingOrder(display, managed);
    const auto& own = of(app).windows;
    const auto topmost = std::find_if(stack.rbegin(), stack.rend(), [&own](Window w) {
        return std::find(own.begin(), own.end(), w) != own.end();
    });
    activateWindow(display, topmost != stack.rend() ? *topmost : own.front(), managed);
}

}  // namespace platform::x11
