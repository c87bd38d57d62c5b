// Accessibility elements on X11. The focused element comes from the accessibility bus; the
// element under a point is the top-level client window there, which knows its owner and nothing
// else.
#include <string>

#include "platform/accessibility.h"
#include "platform/freedesktop/atspi_focus.h"
#include "platform/x11/coordinates_x11.h"
#include "platform/x11/windows/windows_x11.h"
#include "platform/x11/windows/workspace_display_x11.h"

namespace platform {

struct AccessibilityObject {
    enum Kind { systemWide, element, text } kind = systemWide;
    std::optional<int32_t> pid;       // an element's owner
    std::optional<std::string> role;  // a focused element's role
    std::string value;                // a text's value
};

namespace {

// The first platform's name for a password field; every other role keeps its AT-SPI name.
const std::string secureTextField = "AXSecureTextField";
const std::string passwordText = "password text";

int copyFocusedElement(AccessibilityObject** value) {
    Display* display = x11::workspaceDisplay();
    if (!display) return cannotComplete;
    const std::optional<Window> active = x11::activeWindow(display, x11::hasWindowManager(display));
    if (!active) return noValue;
    const std::optional<int32_t> pid = x11::windowPid(display, *active);
    if (!pid) return cannotComplete;
    // The bus launcher publishes the address on the display it was started for.
    std::optional<std::string> role =
        freedesktop::focusedRoleInProcess(*pid, x11::rootHasProperty(display, "AT_SPI_BUS"));
    if (!role) return cannotComplete;
    if (*role == passwordText) role = secureTextField;
    *value = new AccessibilityObject{AccessibilityObject::element, pid, std::move(role), {}};
    return axSuccess;
}

}  // namespace

AccessibilityObject* createSystemWideElement() { return new AccessibilityObject; }

int copyAttributeValue(AccessibilityObject* element, const std::string& attribute,
                       AccessibilityObject** value) {
    *value = nullptr;
    if (!element) return cannotComplete;
    if (element->kind == AccessibilityObject::systemWide && attribute == "AXFocusedUIElement") {
        return copyFocusedElement(value);
    }
    if (element->kind == AccessibilityObject::element && attribute == "AXRole" && element->role) {
        *value = new AccessibilityObject{AccessibilityObject::text, {}, {}, *element->role};
        return axSuccess;
    }
    return noValue;
}

int copyElementAtPosition(AccessibilityObject* systemWide, float x, float y,
                          AccessibilityObject** element) {
    *element = nullptr;
    Display* display = x11::workspaceDisplay();
    if (!systemWide || !display) return cannotComplete;
    const std::optional<Window> window =
        x11::clientWindowAt(display, x11::rootCoordinate(x), x11::rootCoordinate(y));
    if (!window) return cannotComplete;
    *element = new AccessibilityObject{
        AccessibilityObject::element, x11::windowPid(display, *window), {}, {}};
    return axSuccess;
}

void elementPid(AccessibilityObject* element, int32_t* pid) {
    if (element && element->pid) *pid = *element->pid;
}

std::optional<std::string> textValue(AccessibilityObject* value) {
    if (!value || value->kind != AccessibilityObject::text) return std::nullopt;
    return value->value;
}

void releaseAccessibilityObject(AccessibilityObject* object) { delete object; }

}  // namespace platform
