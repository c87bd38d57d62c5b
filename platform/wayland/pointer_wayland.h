// The virtual pointer: one for the life of the helper, moved absolutely over the output layout.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/events.h"
#include "platform/wayland/connection_wayland.h"

struct zwlr_virtual_pointer_v1;

namespace platform::wayland {

// Notches sent for one wheel in one event at most: a larger count scrolls this far, and no
// 32-bit delta can overflow the axis value.
constexpr int32_t maxNotchesPerWheel = 10000;

struct Pointer {
    zwlr_virtual_pointer_v1* device = nullptr;
    std::vector<uint32_t> held;   // buttons pressed and not yet released
    std::optional<Point> placed;  // where this helper last moved the pointer
};

Pointer* createPointer(Connection& connection);

void movePointer(Connection& connection, Pointer& pointer, Point at);
void pressButton(Pointer& pointer, uint32_t button);
void releaseButton(Pointer& pointer, uint32_t button);
// Lines on each wheel; positive is up on the first and left on the second.
void scrollWheels(Pointer& pointer, int32_t vertical, int32_t horizontal);

void releaseAll(Pointer& pointer);

}  // namespace platform::wayland
