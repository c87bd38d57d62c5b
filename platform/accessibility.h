// The accessibility operations: trust, the system-wide element, attribute reads and hit tests.
// Elements and attribute values are both platform objects the caller owns and releases.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct AccessibilityObject;  // an element or an attribute value

// Status codes, with the first platform's values.
constexpr int axSuccess = 0;
constexpr int cannotComplete = -25204;
constexpr int noValue = -25212;

bool isProcessTrusted();
// Asks once with the option that lets the system prompt the user; answers the trust at that moment.
bool isProcessTrustedWithPrompt();

AccessibilityObject* createSystemWideElement();

// Reads an attribute; on success (axSuccess) *value is set to an object the caller releases.
int copyAttributeValue(AccessibilityObject* element, const std::string& attribute,
                       AccessibilityObject** value);

// Hit test; on success *element is set to an element the caller releases.
int copyElementAtPosition(AccessibilityObject* systemWide, float x, float y,
                          AccessibilityObject** element);

// Stores the owner's process identifier in *pid; leaves it alone when the platform cannot say.
void elementPid(AccessibilityObject* element, int32_t* pid);

// The value as text when it is a text; nothing for any other kind.
std::optional<std::string> textValue(AccessibilityObject* value);

void releaseAccessibilityObject(AccessibilityObject* object);

// Owns an element or a value so that it is released on every path.
struct AccessibilityRelease {
    void operator()(AccessibilityObject* object) const { releaseAccessibilityObject(object); }
};
using AccessibilityPtr = std::unique_ptr<AccessibilityObject, AccessibilityRelease>;

}  // namespace platform
