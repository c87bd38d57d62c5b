// Accessibility trust on X11. X has no permission to ask for: the helper is trusted when its events
// will be delivered, that is when the display and XTEST are there. The elements are in
// elements_x11.cpp.
#include "platform/x11/input/display_x11.h"
#include "platform/x11/windows/elements_x11.h"

namespace platform::x11 {

bool isProcessTrusted() {
    const EventSource* source = openedEventSource();
    return source && !source->lost;
}

}  // namespace platform::x11
