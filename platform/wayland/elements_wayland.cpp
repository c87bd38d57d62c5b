// Accessibility on Wayland: the active window is the activated toplevel, its owner sway's to
// tell; the window at a point is sway's too. Without sway, no window has a known owner.
#include "platform/wayland/accessibility_wayland.h"
#include "platform/wayland/source_wayland.h"
#include "platform/wayland/windows_wayland.h"

namespace platform::wayland {

bool isProcessTrusted() {
    const Source* source = openedSource();
    return source && !source->connection->lost;
}

display::ActiveOwner activeWindowOwner() {
    const std::vector<Window> windows = currentWindows();
    if (windows.empty()) return {cannotComplete};
    for (const Window& window : windows) {
        if (!window.activated) continue;
        if (!window.pid) return {cannotComplete};
        return {axSuccess, *window.pid, false};
    }
    return {noValue};
}

std::optional<std::optional<int32_t>> windowOwnerAt(float x, float y) {
    const std::optional<std::vector<SwayWindow>> windows = swayWindows();
    if (!windows) return std::nullopt;
    const std::optional<int32_t> pid = pidAt(*windows, x, y);
    if (!pid) return std::nullopt;
    return pid;
}

}  // namespace platform::wayland
