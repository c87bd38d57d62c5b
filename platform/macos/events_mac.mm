// Event operations on macOS: CoreGraphics events made from one HID-state source and posted at the
// HID event tap. Every event here follows the Create rule and is given back with CFRelease. Each
// call runs in its own autorelease pool, as every call into the frameworks here does: the request
// loop's thread has none.
//
// Availability, for the macOS 12 deployment target: CGEventCreateScrollWheelEvent2 needs 10.13;
// CGEventSourceCreate, CGEventCreateMouseEvent, CGEventSetIntegerValueField,
// CGEventCreateKeyboardEvent, CGEventKeyboardSetUnicodeString, CGEventSetFlags and CGEventPost
// date from 10.4, CFRelease from 10.0.
#include "platform/events.h"

#import <ApplicationServices/ApplicationServices.h>

#include "platform/macos/casts_mac.h"
#include "platform/macos/held_mac.h"

static_assert(sizeof(char16_t) == sizeof(UniChar), "UTF-16 units are passed through as they are");

namespace platform {

namespace {

CGEventType cgMouseType(MouseType type) {
    switch (type) {
        case MouseType::leftDown:
            return kCGEventLeftMouseDown;
        case MouseType::leftUp:
            return kCGEventLeftMouseUp;
        case MouseType::rightDown:
            return kCGEventRightMouseDown;
        case MouseType::rightUp:
            return kCGEventRightMouseUp;
        case MouseType::moved:
            return kCGEventMouseMoved;
        case MouseType::leftDragged:
            return kCGEventLeftMouseDragged;
        case MouseType::rightDragged:
            return kCGEventRightMouseDragged;
        case MouseType::otherDown:
            return kCGEventOtherMouseDown;
        case MouseType::otherUp:
            return kCGEventOtherMouseUp;
        case MouseType::otherDragged:
            return kCGEventOtherMouseDragged;
    }
    return kCGEventMouseMoved;
}

CGMouseButton cgButton(MouseButton button) {
    switch (button) {
        case MouseButton::left:
            return kCGMouseButtonLeft;
        case MouseButton::right:
            return kCGMouseButtonRight;
        case MouseButton::center:
            return kCGMouseButtonCenter;
    }
    return kCGMouseButtonLeft;
}

}  // namespace

// Never released: the one source lives as long as the process. A null source is passed on as it
// is, and CoreGraphics still makes events without one.
EventSource* createEventSource() {
    @autoreleasepool {
        CGEventSourceRef source = CGEventSourceCreate(kCGEventSourceStateHIDSystemState);
        releaseHeldOnTermination(source);
        return eventSource(source);
    }
}

Event* createMouseEvent(EventSource* source, MouseType type, Point at, MouseButton button) {
    @autoreleasepool {
        return platformEvent(CGEventCreateMouseEvent(cgSource(source), cgMouseType(type),
                                                     CGPointMake(at.x, at.y), cgButton(button)));
    }
}

void setClickState(Event* event, int64_t clickState) {
    @autoreleasepool {
        CGEventSetIntegerValueField(cgEvent(event), kCGMouseEventClickState, clickState);
    }
}

Event* createScrollEvent(EventSource* source, int32_t wheel1, int32_t wheel2, int32_t wheel3) {
    @autoreleasepool {
        return platformEvent(CGEventCreateScrollWheelEvent2(
            cgSource(source), kCGScrollEventUnitLine, 2, wheel1, wheel2, wheel3));
    }
}

Event* createKeyboardEvent(EventSource* source, uint16_t keyCode, bool keyDown) {
    @autoreleasepool {
        return platformEvent(CGEventCreateKeyboardEvent(cgSource(source), keyCode, keyDown));
    }
}

void setUnicodeString(Event* event, const char16_t* units, std::size_t count) {
    @autoreleasepool {
        CGEventKeyboardSetUnicodeString(cgEvent(event), count,
                                        reinterpret_cast<const UniChar*>(units));
    }
}

void setFlags(Event* event, uint64_t flags) {
    @autoreleasepool {
        CGEventSetFlags(cgEvent(event), static_cast<CGEventFlags>(flags));
    }
}

void postEvent(Event* event) {
    @autoreleasepool {
        CGEventPost(kCGHIDEventTap, cgEvent(event));
        noteHeld(cgEvent(event));
    }
}

void releaseEvent(Event* event) {
    @autoreleasepool {
        if (event) CFRelease(cgEvent(event));
    }
}

// The event tap takes events as they are posted; there is nothing to wait for.
bool deliverPosted() { return true; }

}  // namespace platform
