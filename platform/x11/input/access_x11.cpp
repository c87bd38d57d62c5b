// Accessibility trust on X11. X has no permission to ask for: the helper is trusted when its events
// will be delivered, that is when the display and XTEST are there. The elements are in
// elements_x11.cpp.
#include "platform/accessibility.h"
#include "platform/x11/input/display_x11.h"

namespace platform {

bool isProcessTrusted() {
    const EventSource* source = x11::openedEventSource();
    return source && !source->lost;
}
bool isProcessTrustedWithPrompt() { return isProcessTrusted(); }

}  // namespace platform
