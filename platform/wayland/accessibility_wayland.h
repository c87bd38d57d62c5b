// What the Wayland server answers for accessibility: trust, the owner of the active window and
// the owner of the window at a point.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/display/display_server.h"

namespace platform::wayland {

// The compositor took both virtual devices, and is still there.
bool isProcessTrusted();

display::ActiveOwner activeWindowOwner();

// The owner of the topmost window at a point, from sway's window places; nothing when there is
// no window there or no sway to ask.
std::optional<std::optional<int32_t>> windowOwnerAt(float x, float y);

}  // namespace platform::wayland
