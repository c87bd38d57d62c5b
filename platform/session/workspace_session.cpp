// The running applications on Linux: each backend lists them as snapshots of their windows,
// taken afresh for every call, and brings one forward; their records are the same for both.
// Bundles, folders and launching are the freedesktop backend's whatever the session.
#include "platform/freedesktop/app_windows.h"
#include "platform/session/handles_session.h"
#include "platform/session/session.h"
#include "platform/wayland/workspace_wayland.h"
#include "platform/workspace.h"
#include "platform/x11/windows/workspace_x11.h"

namespace platform {

namespace {

struct SnapshotApp : RunningApplication {
    explicit SnapshotApp(freedesktop::AppSnapshot s) : snapshot(std::move(s)) {}
    freedesktop::AppSnapshot snapshot;
};

const freedesktop::AppSnapshot& of(const RunningApplication& app) {
    return static_cast<const SnapshotApp&>(app).snapshot;
}

std::vector<freedesktop::AppSnapshot> snapshots() {
    return session::onWayland() ? wayland::runningAppSnapshots() : x11::runningAppSnapshots();
}

template <typename Wanted>
RunningApp firstApp(Wanted wanted) {
    for (freedesktop::AppSnapshot& app : snapshots()) {
        if (wanted(app)) return std::make_shared<SnapshotApp>(std::move(app));
    }
    return nullptr;
}

}  // namespace

std::vector<RunningApp> runningApplications() {
    std::vector<RunningApp> apps;
    for (freedesktop::AppSnapshot& app : snapshots()) {
        apps.push_back(std::make_shared<SnapshotApp>(std::move(app)));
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
    // Everything else counts as an accessory application.
    return of(app).regular ? activationPolicyRegular : 1;
}
std::optional<Url> bundleUrl(const RunningApplication& app) {
    if (!of(app).bundlePath) return std::nullopt;
    return Url{*of(app).bundlePath};
}

// Neither X nor Wayland has activation options.
void activate(const RunningApplication& app, uint64_t) {
    session::onWayland() ? wayland::activate(of(app)) : x11::activate(of(app));
}

}  // namespace platform
