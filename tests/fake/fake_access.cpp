/*
 * Stands in for the accessibility calls: each one except textValue logs a line, and the answers
 * come from the settings in fake. Objects handed out are heap allocated and counted in
 * fake.liveObjects until releaseAccessibilityObject deletes them, so a test can see a leak as a
 * count above zero.
 */
#include "fake.h"
#include "platform/accessibility.h"

namespace platform {

// The name serves the log only, while the value is what textValue reads.
struct AccessibilityObject {
    std::string name;
    FakeValue value;
};

namespace {

AccessibilityObject* newObject(std::string name, FakeValue value = {}) {
    ++fake.liveObjects;
    return new AccessibilityObject{std::move(name), std::move(value)};
}

}  // namespace

bool isProcessTrusted() {
    fake.log.push_back("isProcessTrusted");
    return fake.trusted;
}

bool isProcessTrustedWithPrompt() {
    fake.log.push_back("isProcessTrustedWithPrompt");
    return fake.trustedAfterPrompt;
}

AccessibilityObject* createSystemWideElement() {
    fake.log.push_back("createSystemWideElement");
    return newObject("systemWide");
}

int copyAttributeValue(AccessibilityObject* element, const std::string& attribute,
                       AccessibilityObject** value) {
    fake.log.push_back("copyAttributeValue " + element->name + " " + attribute);
    // Any attribute but these three answers -25205 and no value. Status and value are set
    // independently, so a test can pair a success status with a missing value.
    const FakeAttribute& answer = attribute == "AXFocusedUIElement" ? fake.focused
                                  : attribute == "AXRole"           ? fake.role
                                  : attribute == "AXSubrole"        ? fake.subrole
                                                                    : FakeAttribute{-25205, {}};
    *value =
        answer.value.kind == FakeValue::absent
            ? nullptr
            : newObject(attribute == "AXFocusedUIElement" ? "focused" : attribute, answer.value);
    return answer.status;
}

int copyElementAtPosition(AccessibilityObject* systemWide, float x, float y,
                          AccessibilityObject** element) {
    fake.log.push_back("copyElementAtPosition " + systemWide->name + " " + exact(x) + "," +
                       exact(y));
    *element = fake.hitGivesElement ? newObject("hit") : nullptr;
    return fake.hitStatus;
}

void elementPid(AccessibilityObject* element, int32_t* pid) {
    fake.log.push_back("elementPid " + element->name);
    // With no hitPid set, the caller's variable keeps what it held.
    if (fake.hitPid) *pid = *fake.hitPid;
}

std::optional<std::string> textValue(AccessibilityObject* value) {
    // A number and an absent value both give nullopt, so callers can't tell them apart here.
    if (value->value.kind != FakeValue::text) return std::nullopt;
    return value->value.textValue;
}

void releaseAccessibilityObject(AccessibilityObject* object) {
    fake.log.push_back("release " + object->name);
    --fake.liveObjects;
    delete object;
}

}  // namespace platform
