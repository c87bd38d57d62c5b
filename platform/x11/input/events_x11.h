// The event operations of the X11 backend, as the session hands them on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/events.h"

namespace platform::x11 {

platform::EventSource* createEventSource();
platform::Event* createMouseEvent(platform::EventSource* source, MouseType type, Point at,
                                  MouseButton button);
platform::Event* createScrollEvent(platform::EventSource* source, int32_t wheel1, int32_t wheel2);
platform::Event* createKeyboardEvent(platform::EventSource* source, uint16_t keyCode, bool keyDown);
void setUnicodeString(platform::Event* event, const char16_t* units, std::size_t count);
void setFlags(platform::Event* event, uint64_t flags);
void postEvent(platform::Event* event);
void releaseEvent(platform::Event* event);
void sleepMicroseconds(uint32_t microseconds);

}  // namespace platform::x11
