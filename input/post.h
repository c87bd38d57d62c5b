// The two building blocks every input action is made of, and the process-wide event source.
#pragma once

#include <cstdint>

#include "platform/events.h"

namespace input {

// Created once at start-up; null when the system gives no source, and passed on as it is.
extern platform::EventSource* source;

// How long a key or a button is held down between its press and its release.
constexpr uint32_t pressHold = 20000;

// Posts the event unless it is null; the caller still owns it.
void post(platform::Event* event);

// Creates a mouse event from `source`, gives it the click state and any modifier flags, posts and
// releases it. A mouse event the platform cannot create is skipped.
void mouse(platform::MouseType type, platform::Point at, platform::MouseButton button,
           int64_t clicks = 1, uint64_t flags = 0);

}  // namespace input
