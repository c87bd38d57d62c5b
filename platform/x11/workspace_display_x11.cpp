// The workspace keeps a connection of its own, apart from the event source: it works without
// XTEST, and the event source's connection is shared with the thread that releases held keys.
#include "platform/x11/windows_x11.h"

namespace platform::x11 {

namespace {

// Windows come and go while the helper looks at them: a request on one that has just gone fails,
// and the property read it belongs to simply gives nothing. Xlib's default would print and exit.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// Xlib's default prints to stderr first; the exit handler below decides what follows.
int quietIOError(Display*) { return 0; }

// A lost server leaves the workspace as it is without a display: no application runs. Xlib marks
// the connection dead, so the calls under way return at once.
bool lost = false;
void markLost(Display*, void*) { lost = true; }

}  // namespace

Display* workspaceDisplay() {
    static Display* display = nullptr;
    if (lost) return nullptr;
    if (!display) {
        XSetErrorHandler(ignoreError);
        XSetIOErrorHandler(quietIOError);
        display = XOpenDisplay(nullptr);
        if (display) XSetIOErrorExitHandler(display, markLost, nullptr);
    }
    return display;
}

}  // namespace platform::x11
