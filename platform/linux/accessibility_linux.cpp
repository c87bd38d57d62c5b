// Accessibility on Linux. The focused element comes from the accessibility bus, in the
// application that owns the active window; the element under a point is the top-level window
// there, which knows its owner and nothing else. Which windows those are, and whether the helper
// is trusted, the chosen display server tells.
#include <string>

#include "platform/accessibility.h"
#include "platform/freedesktop/atspi_focus.h"
#include "platform/linux/servers_linux.h"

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
    display::DisplayServer* server = linuxos::server();
    if (!server) return cannotComplete;
    const display::ActiveOwner owner = server->activeWindowOwner();
    if (owner.status != axSuccess) return owner.status;
    std::optional<std::string> role =
        freedesktop::focusedRoleInProcess(owner.pid, owner.displayNamesBus);
    if (!role) return cannotComplete;
    if (*role == passwordText) role = secureTextField;
    *value = new AccessibilityObject{AccessibilityObject::element, owner.pid, std::move(role), {}};
    return axSuccess;
}

}  // namespace

// Trusted where the events will arrive. In a session whose own display server could not be
// served (a Wayland compositor that takes no virtual devices), the events go to a server that
// reaches none of the session's applications: then the helper is not trusted, whatever that
// server says.
bool isProcessTrusted() {
    display::DisplayServer* server = linuxos::server();
    return server && !linuxos::passedOver() && server->isProcessTrusted();
}
// The servers that need the user's consent (the desktop portal's remote desktop) ask for it here.
bool isProcessTrustedWithPrompt() {
    display::DisplayServer* server = linuxos::server();
    return server && !linuxos::passedOver() && server->isProcessTrustedWithPrompt();
}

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
    if (!systemWide) return cannotComplete;
    display::DisplayServer* server = linuxos::server();
    if (!server) return cannotComplete;
    const std::optional<std::optional<int32_t>> owner = server->windowOwnerAt(x, y);
    if (!owner) return cannotComplete;
    *element = new AccessibilityObject{AccessibilityObject::element, *owner, {}, {}};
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
