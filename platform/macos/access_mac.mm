// Accessibility on macOS: the trust checks and the AXUIElement reads of ApplicationServices.
// Elements and values come from Create and Copy calls, so the caller owns each one and gives it
// back through releaseAccessibilityObject.
//
// Every call runs inside its own autorelease pool: the request loop's thread has none, and what
// the frameworks autorelease there would never be freed.
//
// Availability, for the macOS 12 deployment target: AXIsProcessTrustedWithOptions and
// kAXTrustedCheckOptionPrompt need 10.9; AXIsProcessTrusted and AXUIElementSetMessagingTimeout
// date from 10.4;
// AXUIElementCreateSystemWide, AXUIElementCopyAttributeValue, AXUIElementCopyElementAtPosition
// and AXUIElementGetPid from 10.2; CFGetTypeID, CFStringGetTypeID and CFRelease from 10.0.
#include "platform/accessibility.h"

#import <ApplicationServices/ApplicationServices.h>
#import <Foundation/Foundation.h>

#include <type_traits>

#include "platform/macos/bridge_mac.h"
#include "platform/macos/casts_mac.h"
#include "platform/trace.h"

static_assert(std::is_same_v<pid_t, int32_t>, "the pid is stored straight into the caller's place");
static_assert(platform::axSuccess == kAXErrorSuccess &&
              platform::cannotComplete == kAXErrorCannotComplete &&
              platform::noValue == kAXErrorNoValue);

namespace platform {

namespace {

// A read waits for the other application's answer, and the system's own bound is several
// seconds: a hung application would hold every "appAt" and "secureFocus" that long. A responsive
// application answers in milliseconds, and a second leaves room for one that is busy for a
// moment. A read that runs out fails with kAXErrorCannotComplete, as any failed read does.
constexpr float messagingTimeoutSeconds = 1.0f;

// A read that runs out reads as any failed one, so the trace is where an operator can tell them
// apart.
void traceUnanswered(AXError status, const char* call, const std::string& attribute = {}) {
    if (status != kAXErrorCannotComplete || !tracing()) return;
    trace(std::string("ax ") + call + (attribute.empty() ? "" : " " + traceWord(attribute)) +
          " failed: no answer within the messaging timeout, or messaging failed");
}

}  // namespace

bool isProcessTrusted() {
    @autoreleasepool {
        return AXIsProcessTrusted();
    }
}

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

// Set on the system-wide element, the bound holds for every element of this process that has
// none of its own, which is every element the helper reads.
AccessibilityObject* createSystemWideElement() {
    @autoreleasepool {
        const AXUIElementRef systemWide = AXUIElementCreateSystemWide();
        if (systemWide) AXUIElementSetMessagingTimeout(systemWide, messagingTimeoutSeconds);
        return accessibilityObject(systemWide);
    }
}

int copyAttributeValue(AccessibilityObject* element, const std::string& attribute,
                       AccessibilityObject** value) {
    @autoreleasepool {
        CFTypeRef copied = nullptr;
        const AXError status = AXUIElementCopyAttributeValue(
            axElement(element), (__bridge CFStringRef)nsString(attribute), &copied);
        *value = accessibilityObject(copied);
        traceUnanswered(status, "AXUIElementCopyAttributeValue", attribute);
        return status;
    }
}

int copyElementAtPosition(AccessibilityObject* systemWide, float x, float y,
                          AccessibilityObject** element) {
    @autoreleasepool {
        AXUIElementRef hit = nullptr;
        const AXError status = AXUIElementCopyElementAtPosition(axElement(systemWide), x, y, &hit);
        *element = accessibilityObject(hit);
        traceUnanswered(status, "AXUIElementCopyElementAtPosition");
        return status;
    }
}

// The status is not looked at: the call either stores the pid or leaves the place alone.
void elementPid(AccessibilityObject* element, int32_t* pid) {
    @autoreleasepool {
        AXUIElementGetPid(axElement(element), pid);
    }
}

std::optional<std::string> textValue(AccessibilityObject* value) {
    if (!value || CFGetTypeID(cfObject(value)) != CFStringGetTypeID()) return std::nullopt;
    @autoreleasepool {
        return utf8((__bridge NSString*)cfObject(value));
    }
}

void releaseAccessibilityObject(AccessibilityObject* object) {
    @autoreleasepool {
        if (object) CFRelease(cfObject(object));
    }
}

}  // namespace platform
