#include "access/secure_focus.h"

#include <string>

#include "platform/accessibility.h"

namespace accessibility {

namespace {

const std::string secureTextField = "AXSecureTextField";

// The attribute's value when the read gives a text; the empty text otherwise, whatever the
// read's status.
std::string textAttribute(platform::AccessibilityObject* element, const std::string& name) {
    platform::AccessibilityObject* raw = nullptr;
    platform::copyAttributeValue(element, name, &raw);
    const platform::AccessibilityPtr value{raw};
    if (!value) return {};
    return platform::textValue(value.get()).value_or(std::string{});
}

}  // namespace

bool focusedIsSecure() {
    const platform::AccessibilityPtr systemWide{platform::createSystemWideElement()};
    platform::AccessibilityObject* raw = nullptr;
    const int status = platform::copyAttributeValue(systemWide.get(), "AXFocusedUIElement", &raw);
    const platform::AccessibilityPtr focused{raw};
    if (status != platform::axSuccess || !focused) return false;

    // Both are read before either is compared.
    const std::string role = textAttribute(focused.get(), "AXRole");
    const std::string subrole = textAttribute(focused.get(), "AXSubrole");
    return role == secureTextField || subrole == secureTextField;
}

}  // namespace accessibility
