// What the events ask of the Wayland backend, as the session hands them on.
#pragma once

#include <cstdint>

#include "platform/session/event_record_session.h"

namespace platform::wayland {

// The virtual devices on the compositor WAYLAND_DISPLAY names; null unless it offers them.
platform::EventSource* createEventSource();
void postEvent(const session::EventRecord& event);
void sleepMicroseconds(uint32_t microseconds);
// True once the compositor has taken every event posted since the last call, within its time
// limit, and every character had a key.
bool deliverPosted();

}  // namespace platform::wayland
