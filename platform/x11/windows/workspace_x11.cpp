// The workspace on X11: the running applications are the processes owning top-level client
// windows, read afresh for every call.
#include "platform/x11/windows/workspace_x11.h"

#include <algorithm>

#include "platform/x11/windows/windows_x11.h"
#include "platform/x11/windows/workspace_display_x11.h"

namespace platform::x11 {

// X has no activation options: the window manager brings the window forward with its focus.
void activate(const freedesktop::AppSnapshot& app) {
    Display* display = workspaceDisplay();
    if (!display || app.windows.empty()) return;
    const bool managed = hasWindowManager(display);
    const std::vector<Window> stack = stackingOrder(display, managed);
    const auto& own = app.windows;
    const auto topmost = std::find_if(stack.rbegin(), stack.rend(), [&own](Window w) {
        return std::find(own.begin(), own.end(), w) != own.end();
    });
    activateWindow(display, topmost != stack.rend() ? *topmost : own.front(), managed);
}

}  // namespace platform::x11
