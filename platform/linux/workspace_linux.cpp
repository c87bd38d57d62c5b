// The running applications on Linux: the chosen display server lists them as snapshots of their
// windows, taken afresh for every call, and brings one forward; their records are the same for
// every server. Bundles, folders and launching are the freedesktop backend's whatever the server.
#include "platform/freedesktop/app_windows.h"
#include "platform/linux/servers_linux.h"
#include "platform/workspace.h"

namespace platform {

struct RunningApplication {
    freedesktop::AppSnapshot snapshot;
};

namespace {

const freedesktop::AppSnapshot& of(const RunningApplication& app) { return app.snapshot; }

std::vector<freedesktop::AppSnapshot> snapshots() {
    display::DisplayServer* server = linuxos::server();
    if (!server) return {};
    return server->runningApps();
}

RunningApp recordOf(freedesktop::AppSnapshot snapshot) {
    return std::make_shared<RunningApplication>(RunningApplication{std::move(snapshot)});
}

template <typename Wanted>
RunningApp firstApp(Wanted wanted) {
    for (freedesktop::AppSnapshot& app : snapshots()) {
        if (wanted(app)) return recordOf(std::move(app));
    }
    return nullptr;
}

}  // namespace

std::vector<RunningApp> runningApplications() {
    std::vector<RunningApp> apps;
    for (freedesktop::AppSnapshot& app : snapshots()) apps.push_back(recordOf(std::move(app)));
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

// No Linux display server has activation options.
void activate(const RunningApplication& app, uint64_t) {
    if (display::DisplayServer* server = linuxos::server()) server->activate(of(app));
}

}  // namespace platform
