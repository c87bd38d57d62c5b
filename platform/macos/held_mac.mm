// Availability, for the macOS 12 deployment target: CGEventGetType, CGEventGetFlags,
// CGEventGetIntegerValueField and CGEventGetLocation date from 10.4; dispatch signal sources
// from 10.6.
#include "platform/macos/held_mac.h"

#include <dispatch/dispatch.h>

#include <algorithm>
#include <csignal>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct ModifierKey {
    int64_t keyCode;
    CGEventFlags flag;
};

constexpr ModifierKey modifierKeys[] = {
    {55, kCGEventFlagMaskCommand},     {56, kCGEventFlagMaskShift},
    {58, kCGEventFlagMaskAlternate},   {59, kCGEventFlagMaskControl},
    {63, kCGEventFlagMaskSecondaryFn},
};

struct Held {
    std::mutex lock;
    std::vector<int64_t> keys;  // modifier key codes
    std::vector<CGMouseButton> buttons;
    CGEventSourceRef source = nullptr;
};

Held& held() {
    static Held* const h = new Held;  // used by a signal's handler until the very end
    return *h;
}

template <typename T>
void note(std::vector<T>& list, T item, bool down) {
    const auto at = std::find(list.begin(), list.end(), item);
    if (down && at == list.end()) list.push_back(item);
    if (!down && at != list.end()) list.erase(at);
}

// Whether a keyboard event presses its modifier key: a key-down, or (as CoreGraphics makes
// events for modifier keys) a flags change whose flags hold that modifier.
bool pressesModifier(CGEventRef event, const ModifierKey& key) {
    const CGEventType type = CGEventGetType(event);
    if (type == kCGEventKeyDown) return true;
    if (type == kCGEventFlagsChanged) return (CGEventGetFlags(event) & key.flag) != 0;
    return false;
}

void postReleases() {
    Held& h = held();
    const std::lock_guard<std::mutex> guard{h.lock};
    const CGPoint at = [] {
        CGEventRef now = CGEventCreate(nullptr);
        const CGPoint p = now ? CGEventGetLocation(now) : CGPointZero;
        if (now) CFRelease(now);
        return p;
    }();
    for (const CGMouseButton button : h.buttons) {
        const CGEventType up = button == kCGMouseButtonLeft    ? kCGEventLeftMouseUp
                               : button == kCGMouseButtonRight ? kCGEventRightMouseUp
                                                               : kCGEventOtherMouseUp;
        if (CGEventRef event = CGEventCreateMouseEvent(h.source, up, at, button)) {
            CGEventPost(kCGHIDEventTap, event);
            CFRelease(event);
        }
    }
    for (auto key = h.keys.rbegin(); key != h.keys.rend(); ++key) {
        if (CGEventRef event =
                CGEventCreateKeyboardEvent(h.source, static_cast<CGKeyCode>(*key), false)) {
            CGEventSetFlags(event, 0);
            CGEventPost(kCGHIDEventTap, event);
            CFRelease(event);
        }
    }
    h.keys.clear();
    h.buttons.clear();
}

}  // namespace

void noteHeld(CGEventRef event) {
    if (!event) return;
    Held& h = held();
    const std::lock_guard<std::mutex> guard{h.lock};
    switch (CGEventGetType(event)) {
        case kCGEventLeftMouseDown:
        case kCGEventLeftMouseUp:
        case kCGEventRightMouseDown:
        case kCGEventRightMouseUp:
        case kCGEventOtherMouseDown:
        case kCGEventOtherMouseUp: {
            const CGEventType type = CGEventGetType(event);
            const bool down = type == kCGEventLeftMouseDown || type == kCGEventRightMouseDown ||
                              type == kCGEventOtherMouseDown;
            const auto button = static_cast<CGMouseButton>(
                CGEventGetIntegerValueField(event, kCGMouseEventButtonNumber));
            note(h.buttons, button, down);
            return;
        }
        case kCGEventKeyDown:
        case kCGEventKeyUp:
        case kCGEventFlagsChanged: {
            const int64_t code = CGEventGetIntegerValueField(event, kCGKeyboardEventKeycode);
            for (const ModifierKey& key : modifierKeys) {
                if (key.keyCode == code) note(h.keys, code, pressesModifier(event, key));
            }
            return;
        }
        default:
            return;
    }
}

void releaseHeldOnTermination(CGEventSourceRef source) {
    static dispatch_once_t once;
    dispatch_once(&once, ^{
      held().source = source;
      dispatch_queue_t queue = dispatch_get_global_queue(QOS_CLASS_USER_INITIATED, 0);
      for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
          // A dispatch source hears a signal only once its default action is off.
          std::signal(number, SIG_IGN);
          dispatch_source_t heard =
              dispatch_source_create(DISPATCH_SOURCE_TYPE_SIGNAL, number, 0, queue);
          dispatch_source_set_event_handler(heard, ^{
            postReleases();
            std::signal(number, SIG_DFL);
            raise(number);
          });
          dispatch_resume(heard);
      }
    });
}

}  // namespace platform
