// The platform layer's opaque handles are CoreFoundation objects in disguise. The casts live here
// alone, for the macOS service files and their tests.
#pragma once

#import <ApplicationServices/ApplicationServices.h>

#include "platform/accessibility.h"
#include "platform/events.h"

namespace platform {

inline CGEventSourceRef cgSource(EventSource* source) {
    return reinterpret_cast<CGEventSourceRef>(source);
}
inline EventSource* eventSource(CGEventSourceRef source) {
    return reinterpret_cast<EventSource*>(source);
}

inline CGEventRef cgEvent(Event* event) { return reinterpret_cast<CGEventRef>(event); }
inline Event* platformEvent(CGEventRef event) { return reinterpret_cast<Event*>(event); }

// Elements and attribute values alike: any CoreFoundation object the accessibility calls give.
inline CFTypeRef cfObject(AccessibilityObject* object) { return object; }
inline AXUIElementRef axElement(AccessibilityObject* object) {
    return static_cast<AXUIElementRef>(cfObject(object));
}
inline AccessibilityObject* accessibilityObject(CFTypeRef object) {
    return static_cast<AccessibilityObject*>(const_cast<void*>(object));
}

}  // namespace platform
