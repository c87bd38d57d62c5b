#include "platform/x11/input/display_x11.h"

#include <X11/extensions/XTest.h>

#include "platform/trace.h"
#include "platform/x11/errors_x11.h"

namespace platform::x11 {

namespace {

// A lost server leaves the helper as it is without a display: every command still answered,
// nothing posted. Xlib marks the connection dead, so the calls under way return at once.
void markLost(Display*, void* source) {
    static_cast<EventSource*>(source)->lost = true;
    traceLostDisplay("events");
}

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
    Display* display = openDisplay("events");
    if (!display) return nullptr;
    if (!hasXTest(display)) {
        if (tracing()) trace("x11 events display lacks XTEST");
        XCloseDisplay(display);
        return nullptr;
    }
    auto* source = new EventSource;
    source->display = display;
    XSetIOErrorExitHandler(display, markLost, source);
    opened = source;
    return source;
}

}  // namespace platform::x11
