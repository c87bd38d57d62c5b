#include "platform/x11/errors_x11.h"

#include <X11/Xlib.h>

namespace platform::x11 {

namespace {

int ignoreError(Display*, XErrorEvent*) { return 0; }

// Xlib's default prints and then ends the process; the exit handler set per display decides
// what follows.
int quietIOError(Display*) { return 0; }

}  // namespace

void quietenXlibErrors() {
    XSetErrorHandler(ignoreError);
    XSetIOErrorHandler(quietIOError);
}

}  // namespace platform::x11
