// The running applications, handed to the backend of the session. Bundles, folders and
// launching are the freedesktop backend's whatever the session.
#include "platform/session/session.h"
#include "platform/wayland/workspace_wayland.h"
#include "platform/workspace.h"
#include "platform/x11/windows/workspace_x11.h"

namespace platform {

std::vector<RunningApp> runningApplications() {
    return session::onWayland() ? wayland::runningApplications() : x11::runningApplications();
}

RunningApp frontmostApplication() {
    return session::onWayland() ? wayland::frontmostApplication() : x11::frontmostApplication();
}

RunningApp runningApplicationWithPid(int32_t pid) {
    return session::onWayland() ? wayland::runningApplicationWithPid(pid)
                                : x11::runningApplicationWithPid(pid);
}

std::optional<std::string> localizedName(const RunningApplication& app) {
    return session::onWayland() ? wayland::localizedName(app) : x11::localizedName(app);
}

std::optional<std::string> bundleIdentifier(const RunningApplication& app) {
    return session::onWayland() ? wayland::bundleIdentifier(app) : x11::bundleIdentifier(app);
}

int32_t processIdentifier(const RunningApplication& app) {
    return session::onWayland() ? wayland::processIdentifier(app) : x11::processIdentifier(app);
}

bool isActive(const RunningApplication& app) {
    return session::onWayland() ? wayland::isActive(app) : x11::isActive(app);
}

int64_t activationPolicy(const RunningApplication& app) {
    return session::onWayland() ? wayland::activationPolicy(app) : x11::activationPolicy(app);
}

std::optional<Url> bundleUrl(const RunningApplication& app) {
    return session::onWayland() ? wayland::bundleUrl(app) : x11::bundleUrl(app);
}

void activate(const RunningApplication& app, uint64_t options) {
    session::onWayland() ? wayland::activate(app, options) : x11::activate(app, options);
}

}  // namespace platform
