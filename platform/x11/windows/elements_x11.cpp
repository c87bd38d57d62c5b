// Accessibility elements on X11: the active window is the one the window manager names, the
// element under a point the top-level client window there, which knows its owner and nothing
// else.
#include "platform/x11/windows/elements_x11.h"

#include "platform/x11/coordinates_x11.h"
#include "platform/x11/windows/windows_x11.h"
#include "platform/x11/windows/workspace_display_x11.h"

namespace platform::x11 {

display::ActiveOwner activeWindowOwner() {
    Display* display = workspaceDisplay();
    if (!display) return {cannotComplete};
    const std::optional<Window> active = activeWindow(display, hasWindowManager(display));
    if (!active) return {noValue};
    const std::optional<int32_t> pid = windowPid(display, *active);
    if (!pid) return {cannotComplete};
    return {axSuccess, *pid, rootHasProperty(display, "AT_SPI_BUS")};
}

std::optional<std::optional<int32_t>> windowOwnerAt(float x, float y) {
    Display* display = workspaceDisplay();
    if (!display) return std::nullopt;
    const std::optional<Window> window =
        clientWindowAt(display, rootCoordinate(x), rootCoordinate(y));
    if (!window) return std::nullopt;
    return windowPid(display, *window);
}

}  // namespace platform::x11
