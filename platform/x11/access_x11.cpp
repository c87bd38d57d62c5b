// Accessibility on X11. X has no permission to ask for: the helper is trusted when its events
// will be delivered, that is when the display and XTEST are there. Without an accessibility bus
// there is no focused element.
#include "access/accessibility.h"
#include "platform/x11/display_x11.h"

namespace platform {

bool isProcessTrusted() {
    const EventSource* source = openedEventSource();
    return source && !source->lost;
}
bool isProcessTrustedWithPrompt() { return isProcessTrusted(); }

AccessibilityObject* createSystemWideElement() { return nullptr; }

int copyAttributeValue(AccessibilityObject*, const std::string&, AccessibilityObject** value) {
    *value = nullptr;
    return noValue;
}

int copyElementAtPosition(AccessibilityObject*, float, float, AccessibilityObject** element) {
    *element = nullptr;
    return cannotComplete;
}

void elementPid(AccessibilityObject*, int32_t*) {}
std::optional<std::string> textValue(AccessibilityObject*) { return std::nullopt; }
void releaseAccessibilityObject(AccessibilityObject*) {}

}  // namespace platform
