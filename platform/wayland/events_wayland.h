// The event operations of the Wayland backend, as the Linux selector hands them on.
#pragma once

#include "platform/events.h"

namespace platform::wayland {

EventSource* createEventSource();
Event* createMouseEvent(EventSource* source, MouseType type, Point at, MouseButton button);
Event* createScrollEvent(EventSource* source, int32_t wheel1, int32_t wheel2);
Event* createKeyboardEvent(EventSource* source, uint16_t keyCode, bool keyDown);
void setUnicodeString(Event* event, const char16_t* units, std::size_t count);
void setFlags(Event* event, uint64_t flags);
void postEvent(Event* event);
void releaseEvent(Event* event);
void sleepMicroseconds(uint32_t microseconds);

}  // namespace platform::wayland
