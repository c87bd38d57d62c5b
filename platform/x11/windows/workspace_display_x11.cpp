// The workspace keeps a connection of its own, apart from the event source: it works without
// XTEST, and the event source's connection is shared with the thread that releases held keys.
#include "platform/x11/windows/workspace_display_x11.h"

#include "platform/x11/errors_x11.h"

namespace platform::x11 {

namespace {

// A lost server leaves the workspace as it is without a display: no application runs. Xlib marks
// the connection dead, so the calls under way return at once.
bool lost = false;
void markLost(Display*, void*) {
    lost = true;
    traceLostDisplay("workspace");
}

}  // namespace

Display* workspaceDisplay() {
    static Display* display = nullptr;
    if (lost) return nullptr;
    if (!display) {
        display = openDisplay("workspace");
        if (display) XSetIOErrorExitHandler(display, markLost, nullptr);
    }
    return display;
}

}  // namespace platform::x11
