// What the events ask of the X11 backend, as the session hands them on.
#pragma once

#include <cstdint>

#include "platform/session/event_record_session.h"

namespace platform::x11 {

// The display named by DISPLAY, prepared; null without one.
platform::EventSource* createEventSource();
void postEvent(const session::EventRecord& event);
void sleepMicroseconds(uint32_t microseconds);
// Waits for the server to have taken every request; false when a character could not be typed
// since the last call, or the server is gone.
bool deliverPosted();

}  // namespace platform::x11
