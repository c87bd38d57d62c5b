// Accessibility on X11. Without an event connection there is nothing to trust, and without an
// accessibility bus there is no focused element.
#include "access/accessibility.h"

namespace platform {

bool isProcessTrusted() { return false; }
bool isProcessTrustedWithPrompt() { return false; }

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
