// Prints every mouse, key and scroll event that reaches the login session, one JSON object per
// line, for the smoke test to compare with what the helper meant to post. A listen-only tap: it
// sees events and changes none. It needs the Input Monitoring (or Accessibility) permission;
// without it the tap cannot be made, and the recorder says so and ends.
#include <ApplicationServices/ApplicationServices.h>

#include <cstdio>

namespace {

CFMachPortRef tap = nullptr;

void print(CGEventType type, CGEventRef event) {
    std::printf(
        "{\"type\":%u,\"pid\":%lld,\"click\":%lld,\"button\":%lld,\"flags\":%llu",
        static_cast<unsigned>(type),
        static_cast<long long>(CGEventGetIntegerValueField(event, kCGEventSourceUnixProcessID)),
        static_cast<long long>(CGEventGetIntegerValueField(event, kCGMouseEventClickState)),
        static_cast<long long>(CGEventGetIntegerValueField(event, kCGMouseEventButtonNumber)),
        static_cast<unsigned long long>(CGEventGetFlags(event)));
    if (type == kCGEventKeyDown || type == kCGEventKeyUp || type == kCGEventFlagsChanged) {
        UniChar units[32];
        UniCharCount count = 0;
        CGEventKeyboardGetUnicodeString(event, 32, &count, units);
        std::printf(",\"key\":%lld,\"units\":[", static_cast<long long>(CGEventGetIntegerValueField(
                                                     event, kCGKeyboardEventKeycode)));
        for (UniCharCount i = 0; i < count; ++i) std::printf(i ? ",%u" : "%u", units[i]);
        std::printf("]");
    }
    if (type == kCGEventScrollWheel) {
        std::printf(",\"axis1\":%lld,\"axis2\":%lld",
                    static_cast<long long>(
                        CGEventGetIntegerValueField(event, kCGScrollWheelEventDeltaAxis1)),
                    static_cast<long long>(
                        CGEventGetIntegerValueField(event, kCGScrollWheelEventDeltaAxis2)));
    }
    std::printf("}\n");
    std::fflush(stdout);
}

CGEventRef record(CGEventTapProxy, CGEventType type, CGEventRef event, void*) {
    // The system turns off a tap that it finds slow; the recorder turns it back on.
    if (type == kCGEventTapDisabledByTimeout || type == kCGEventTapDisabledByUserInput) {
        CGEventTapEnable(tap, true);
    } else {
        print(type, event);
    }
    return event;
}

}  // namespace

int main() {
    const CGEventType types[] = {kCGEventLeftMouseDown,  kCGEventLeftMouseUp,
                                 kCGEventRightMouseDown, kCGEventRightMouseUp,
                                 kCGEventMouseMoved,     kCGEventLeftMouseDragged,
                                 kCGEventKeyDown,        kCGEventKeyUp,
                                 kCGEventFlagsChanged,   kCGEventScrollWheel};
    CGEventMask mask = 0;
    for (const CGEventType type : types) mask |= CGEventMaskBit(type);
    tap = CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap, kCGEventTapOptionListenOnly,
                           mask, record, nullptr);
    if (!tap) {
        std::printf("{\"error\":\"no event tap: grant Input Monitoring to this terminal\"}\n");
        return 1;
    }
    CFRunLoopSourceRef source = CFMachPortCreateRunLoopSource(kCFAllocatorDefault, tap, 0);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopCommonModes);
    CGEventTapEnable(tap, true);
    std::printf("{\"ready\":true}\n");
    std::fflush(stdout);
    CFRunLoopRun();
    return 0;
}
