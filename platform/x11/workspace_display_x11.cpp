// The workspace keeps a connection of its own, apart from the event source: it works without
// XTEST, and the event source's connection is shared with the thread that releases held keys.
#include <unistd.h>

#include "platform/x11/windows_x11.h"

namespace platform::x11 {

namespace {

// Windows come and go while the helper looks at them: a request on one that has just gone fails,
// and the property read it belongs to simply gives nothing. Xlib's default would print and exit.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// A lost server cannot be recovered from, and Xlib's default would print to stderr first.
int quietIOError(Display*) { _exit(1); }

}  // namespace

Display* workspaceDisplay() {
    static Display* display = nullptr;
    if (!display) {
        XSetErrorHandler(ignoreError);
        XSetIOErrorHandler(quietIOError);
        display = XOpenDisplay(nullptr);
    }
    return display;
}

}  // namespace platform::x11
