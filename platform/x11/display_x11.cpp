#include "platform/x11/display_x11.h"

#include <X11/extensions/XTest.h>
#include <unistd.h>

namespace platform {

namespace {

// Xlib's default handlers print to stderr and, for a request error, end the process. A failed
// request here (say a keycode another client has just rebound) only loses that one event.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// A lost server cannot be recovered from. Xlib would print, then exit through the atexit clean-up,
// which would talk to the dead connection again; every reply is already flushed line by line.
int quietIOError(Display*) { _exit(1); }

bool hasXTest(Display* display) {
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(display, &event, &error, &major, &minor) == True;
}

EventSource* opened = nullptr;

}  // namespace

EventSource* openedEventSource() { return opened; }

std::mutex& displayLock() {
    static std::mutex lock;
    return lock;
}

EventSource* openEventSource() {
    XSetErrorHandler(ignoreError);
    XSetIOErrorHandler(quietIOError);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    if (!hasXTest(display)) {
        XCloseDisplay(display);
        return nullptr;
    }
    auto* source = new EventSource;
    source->display = display;
    opened = source;
    return source;
}

}  // namespace platform
