// Accessibility on macOS: the trust checks and the AXUIElement reads of ApplicationServices.
// Elements and values come from Create and Copy calls, so the caller owns each one and gives it
// back through releaseAccessibilityObject.
//
// Availability, for the macOS 12 deployment target: AXIsProcessTrustedWithOptions and
// kAXTrustedCheckOptionPrompt need 10.9; AXIsProcessTrusted dates from 10.4;
// AXUIElementCreateSystemWide, AXUIElementCopyAttributeValue, AXUIElementCopyElementAtPosition
// and AXUIElementGetPid from 10.2; CFGetTypeID, CFStringGetTypeID and CFRelease from 10.0.
#include "platform/accessibility.h"

#import <ApplicationServices/ApplicationServices.h>
#import <Foundation/Foundation.h>

#include <type_traits>

#include "platform/macos/bridge_mac.h"
#include "platform/macos/casts_mac.h"

static_assert(std::is_same_v<pid_t, int32_t>, "the pid is stored straight into the caller's place");
static_assert(platform::axSuccess == kAXErrorSuccess &&
              platform::cannotComplete == kAXErrorCannotComplete &&
              platform::noValue == kAXErrorNoValue);

namespace platform {

bool isProcessTrusted() { return AXIsProcessTrusted(); }

// The dictionary is handed over to CoreFoundation's ownership so that it certainly outlives the
// call, and released right after it.
bool isProcessTrustedWithPrompt() {
    @autoreleasepool {
        CFDictionaryRef options = (__bridge_retained CFDictionaryRef)
            @{(__bridge NSString*)kAXTrustedCheckOptionPrompt : @YES};
        const bool trusted = AXIsProcessTrustedWithOptions(options);
        CFRelease(options);
        return trusted;
    }
}

AccessibilityObject* createSystemWideElement() {
    return accessibilityObject(AXUIElementCreateSystemWide());
}

int copyAttributeValue(AccessibilityObject* element, const std::string& attribute,
                       AccessibilityObject** value) {
    @autoreleasepool {
        CFTypeRef copied = nullptr;
        const AXError status = AXUIElementCopyAttributeValue(
            axElement(element), (__bridge CFStringRef)nsString(attribute), &copied);
        *value = accessibilityObject(copied);
        return status;
    }
}

int copyElementAtPosition(AccessibilityObject* systemWide, float x, float y,
                          AccessibilityObject** element) {
    AXUIElementRef hit = nullptr;
    const AXError status = AXUIElementCopyElementAtPosition(axElement(systemWide), x, y, &hit);
    *element = accessibilityObject(hit);
    return status;
}

// The status is not looked at: the call either stores the pid or leaves the place alone.
void elementPid(AccessibilityObject* element, int32_t* pid) {
    AXUIElementGetPid(axElement(element), pid);
}

std::optional<std::string> textValue(AccessibilityObject* value) {
    if (!value || CFGetTypeID(cfObject(value)) != CFStringGetTypeID()) return std::nullopt;
    @autoreleasepool {
        return utf8((__bridge NSString*)cfObject(value));
    }
}

void releaseAccessibilityObject(AccessibilityObject* object) {
    if (object) CFRelease(cfObject(object));
}

}  // namespace platform
