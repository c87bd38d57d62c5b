#include "platform/x11/display_x11.h"

#include <X11/extensions/XTest.h>

namespace platform {

namespace {

// Xlib's default handlers print to stderr and, for a request error, end the process. A failed
// request here (say a keycode another client has just rebound) only loses that one event.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// Xlib's default prints and then ends the process.
int quietIOError(Display*) { return 0; }

// A lost server leaves the helper as it is without a display: every command still answered,
// nothing posted. Xlib marks the connection dead, so the calls under way return at once.
void markLost(Display*, void* source) { static_cast<EventSource*>(source)->lost = true; }

bool hasXTest(Display* display) {
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(display, &event, &error, &major, &minor) == True;
}

EventSource* opened = nullptr;

}  // namespace

EventSource* openedEventSource() { return opened; }

std::timed_mutex& displayLock() {
    static std::timed_mutex lock;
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
    XSetIOErrorExitHandler(display, markLost, source);
    opened = source;
    return source;
}

}  // namespace platform
